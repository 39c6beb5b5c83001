#pragma once

#include "sim/bytes.h"

#include <array>
#include <cstdint>
#include <map>

namespace sim {

// A large address space of which only the written parts take memory.
// Bytes never written read as the fill value.
class SparseMemory {
  public:
    explicit SparseMemory(std::uint8_t fill) : fill_(fill) {}

    Bytes read(std::uint32_t address, std::size_t length) const;
    void write(std::uint32_t address, const Bytes& data);

  private:
    static constexpr std::uint32_t kPageSize = 256;
    using Page = std::array<std::uint8_t, kPageSize>;

    std::uint8_t fill_;
    std::map<std::uint32_t, Page> pages_;
};

} // namespace sim

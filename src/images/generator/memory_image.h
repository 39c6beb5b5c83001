#pragma once

#include "generator/generated_item.h"

#include <cstdint>
#include <string_view>

namespace generator {

// A device's address space as the catalogue stores it: erased flash (0xFF)
// except where code is placed.
class MemoryImage {
  public:
    explicit MemoryImage(std::uint32_t size) : bytes_(size, 0xFF) {}

    // Fills first..last (inclusive) with code-like bytes seeded by the
    // seed text, led by a readable tag naming the seed.
    void fillCode(std::uint32_t first, std::uint32_t last, std::string_view seed);
    void put(std::uint32_t address, std::initializer_list<std::uint8_t> values);

    const Bytes& plain() const { return bytes_; }
    // Every byte in the stored form of an application image: the index at
    // which the plain byte stands in the scramble table.
    Bytes scrambled() const;

  private:
    Bytes bytes_;
};

} // namespace generator

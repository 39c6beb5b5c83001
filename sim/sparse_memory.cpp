/*
 * Stores a 32-bit address space as 256-byte pages that come into being on their first write;
 * reading creates none.
 */
#include "sim/sparse_memory.h"

namespace sim {

Bytes SparseMemory::read(std::uint32_t address, std::size_t length) const {
    Bytes out(length, fill_);
    for (std::size_t i = 0; i < length; ++i) {
        std::uint32_t at = address + static_cast<std::uint32_t>(i);
        // Address 0x1FF is page 1, offset 255; the next byte is page 2, offset 0.
        auto page = pages_.find(at / kPageSize);
        if (page != pages_.end())
            out[i] = page->second[at % kPageSize];
    }
    return out;
}

void SparseMemory::write(std::uint32_t address, const Bytes& data) {
    for (std::size_t i = 0; i < data.size(); ++i) {
        std::uint32_t at = address + static_cast<std::uint32_t>(i);
        auto [page, inserted] = pages_.try_emplace(at / kPageSize);
        // Bytes of a new page that this write misses must still read as fill_.
        if (inserted)
            page->second.fill(fill_);
        page->second[at % kPageSize] = data[i];
    }
}

} // namespace sim

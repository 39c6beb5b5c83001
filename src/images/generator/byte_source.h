#pragma once

#include <cstdint>
#include <string_view>

namespace generator {

// A deterministic stream of bytes seeded by a text (splitmix64 over an
// FNV-1a hash), so that every item has its own, repeatable contents.
class ByteSource {
  public:
    explicit ByteSource(std::string_view seed) {
        std::uint64_t hash = 0xcbf29ce484222325ull;
        for (char c : seed)
            hash = (hash ^ static_cast<std::uint8_t>(c)) * 0x100000001b3ull;
        state_ = hash;
    }

    std::uint64_t next64() {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }

    std::uint8_t next() { return static_cast<std::uint8_t>(next64() >> 56); }

    // A number in [0, bound).
    std::uint32_t below(std::uint32_t bound) { return static_cast<std::uint32_t>(next64() % bound); }

  private:
    std::uint64_t state_;
};

} // namespace generator

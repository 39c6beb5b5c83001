#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// One embedded item: a read-only byte array and its length. A FirmwareImage
// is only a reference (start, length); the bytes live in the program for its
// whole life and are never written. A procedure that must change bytes copies
// the range it needs first.
class FirmwareImage {
  public:
    constexpr FirmwareImage() = default;
    constexpr FirmwareImage(const std::uint8_t* begin, const std::uint8_t* end) : begin_(begin), end_(end) {}

    const std::uint8_t* data() const { return begin_; }
    std::uint32_t size() const { return static_cast<std::uint32_t>(end_ - begin_); }
    bool empty() const { return begin_ == end_; }
    const std::uint8_t* begin() const { return begin_; }
    const std::uint8_t* end() const { return end_; }
    std::span<const std::uint8_t> bytes() const { return {begin_, end_}; }
    // No bounds check, like a span; use window() where an offset comes from outside.
    std::uint8_t operator[](std::uint32_t offset) const { return begin_[offset]; }

    // The bytes [offset, offset + length) cut to the item's end; empty when
    // offset lies beyond it. A reference never reaches past the item.
    FirmwareImage window(std::uint32_t offset, std::uint32_t length) const {
        const std::uint32_t total = size();
        if (offset >= total)
            return FirmwareImage(end_, end_);
        const std::uint32_t available = total - offset;
        return FirmwareImage(begin_ + offset, begin_ + offset + (length < available ? length : available));
    }

    friend bool operator==(const FirmwareImage& a, const FirmwareImage& b) {
        return a.begin_ == b.begin_ && a.end_ == b.end_;
    }

  private:
    // Two addresses rather than address and length, so that an item can be
    // constant-initialised from the symbols its embedding defines.
    const std::uint8_t* begin_ = nullptr;
    const std::uint8_t* end_ = nullptr;
};

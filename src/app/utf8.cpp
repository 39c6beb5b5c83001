/*
 * Walks the text one sequence at a time: the lead byte gives the length, and each following byte
 * adds six bits to the code point. Empty text passes.
 */
#include "app/utf8.h"

bool isValidUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        auto byte = static_cast<unsigned char>(s[i]);
        int length = byte < 0x80           ? 1
                     : (byte >> 5) == 0x6  ? 2
                     : (byte >> 4) == 0xE  ? 3
                     : (byte >> 3) == 0x1E ? 4
                                           : 0;
        if (length == 0 || i + length > s.size())
            return false;
        unsigned codePoint = length == 1 ? byte : byte & (0x7F >> length);
        for (int k = 1; k < length; ++k) {
            auto next = static_cast<unsigned char>(s[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        static constexpr unsigned smallestOfLength[] = {0, 0, 0x80, 0x800, 0x10000};
        // A code point too small for its length is an overlong form: C0 80 decodes to 0, below the
        // 0x80 that two bytes must reach.
        if (codePoint < smallestOfLength[length] || codePoint > 0x10FFFF ||
            (codePoint >= 0xD800 && codePoint <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

/*
 * Checks what is taken out of a decrypted reply. openRead copies the data that the padding leaves,
 * up to the length asked for, and returns the count or one of the codes withoutData and malformed;
 * writeAccepted just says yes or no. Replies with regular padding come straight from cipher.seal,
 * those with a chosen last byte from rawBlock.
 */
#include "link/secure_reply.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const SecureCipher cipher("admin", "zimt");

std::vector<std::uint8_t> bytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

// One sealed block whose plaintext is exactly these 16 bytes, whatever its last byte says:
// the first block of a longer message decrypts alone, the initialisation vector being fixed.
std::vector<std::uint8_t> rawBlock(const std::string& sixteen) {
    // Sixteen bytes fill a block, so the padding lands in a second one, which the resize drops. A
    // shorter text would keep its real pad byte in the first block and spoil the case.
    std::vector<std::uint8_t> sealed = cipher.seal(bytesOf(sixteen));
    sealed.resize(SecureCipher::blockSize);
    return sealed;
}

TEST(SecureReply, ReadCopiesTheDataItsPaddingLeavesNeverMoreThanAsked) {
    // The data length is 16 minus the pad byte: 0 leaves 16 bytes even though 20 are asked for,
    // 0x10 leaves none, and 0xC8, which is 200, cannot be right for a block of 16. Fifteen bytes
    // hold no block at all and are malformed.
    const struct {
        const char* name;
        std::vector<std::uint8_t> sealed;
        std::uint16_t asked;
        int result;
        std::string copied;
    } cases[] = {
        {"the data asked for", cipher.seal(bytesOf("abc")), 3, 3, "abc"},
        {"more data than asked", cipher.seal(bytesOf("0123456789")), 4, 4, "0123"},
        {"less data than asked", cipher.seal(bytesOf("ab")), 5, 2, "ab"},
        {"pad byte zero keeps the whole block", rawBlock(std::string(15, 'z') + '\0'), 20, 16,
         std::string(15, 'z') + '\0'},
        {"pad byte as long as the block", rawBlock(std::string(15, 'z') + '\x10'), 4,
         SecureReply::withoutData, ""},
        {"pad byte beyond the block", rawBlock(std::string(15, 'z') + '\xC8'), 4, SecureReply::withoutData,
         ""},
        {"no whole block", std::vector<std::uint8_t>(15), 4, SecureReply::malformed, ""},
        {"nothing", {}, 4, SecureReply::malformed, ""},
    };
    for (const auto& c : cases) {
        // Filled with dashes, so that a byte written by mistake can be seen.
        std::string destination(c.asked, '-');
        const int result = SecureReply::openRead(
            cipher, c.sealed, reinterpret_cast<std::uint8_t*>(destination.data()), c.asked);
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(destination.substr(0, c.copied.size()), c.copied) << c.name;
        if (result < 0) {
            EXPECT_EQ(destination, std::string(c.asked, '-')) << c.name << ": nothing copied";
        }
    }
}

// With no data to copy, only the pad byte counts: 0 passes, 0x11 is 17 and exceeds the block.
// Twenty bytes are one block and four over, so they are refused, as is an empty reply.
TEST(SecureReply, WriteIsAcceptedOnlyWithAPadByteABlockCanHold) {
    EXPECT_TRUE(SecureReply::writeAccepted(cipher, cipher.seal({})));
    EXPECT_TRUE(SecureReply::writeAccepted(cipher, rawBlock(std::string(15, 'w') + '\0')));
    EXPECT_FALSE(SecureReply::writeAccepted(cipher, rawBlock(std::string(15, 'w') + '\x11')));
    EXPECT_FALSE(SecureReply::writeAccepted(cipher, std::vector<std::uint8_t>(20)));
    EXPECT_FALSE(SecureReply::writeAccepted(cipher, {}));
}

} // namespace

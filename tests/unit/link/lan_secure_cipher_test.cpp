/*
 * Pins the cipher's key derivation, padding and encryption against fixed byte strings, so that
 * seal() and open() are not merely checked against each other. fromHex() and bytesOf() bring both
 * sides of a comparison into plain byte vectors. The remaining tests cover size arithmetic,
 * refused input lengths and the key's dependence on the password.
 */
#include "link/secure_cipher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::uint8_t> fromHex(const std::string& hex) {
    std::vector<std::uint8_t> bytes;
    // Digits are taken in pairs; an odd last digit would be dropped.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

std::vector<std::uint8_t> bytesOf(const SecureCipher::Block& block) {
    return {block.begin(), block.end()};
}

// Reference values computed with Python's hashlib and `openssl enc -aes-128-cbc -nopad`.
const std::string adminZimtKey = "07b9f225a99029ffe780eb6d5ed4a55a";
// Each byte is the key byte XORed with its index: at index 2, 0xf2 ^ 2 = 0xf0.
const std::string adminZimtIv = "07b8f026ad952ff8ef89e16652d9ab55";

TEST(SecureCipher, KeyIsMd5OfUserNameThenPasswordAndIvXorsTheIndex) {
    const SecureCipher cipher("admin", "zimt");
    EXPECT_EQ(bytesOf(cipher.key()), fromHex(adminZimtKey));
    EXPECT_EQ(bytesOf(cipher.initialisationVector()), fromHex(adminZimtIv));
    // No separator between the two: the split point does not matter.
    EXPECT_EQ(SecureCipher("adm", "inzimt").key(), cipher.key());
    EXPECT_EQ(bytesOf(SecureCipher("", "").key()), fromHex("d41d8cd98f00b204e9800998ecf8427e"));
}

TEST(SecureCipher, SealPadsAndEncryptsLikeTheReference) {
    const SecureCipher cipher("admin", "zimt");
    // The login probe's header: read 1 byte at 0xFED2, bank 0.
    const std::vector<std::uint8_t> probe = fromHex("000000fed20001d1");
    // The 8 header bytes are padded to one 16-byte block before encryption.
    EXPECT_EQ(cipher.seal(probe), fromHex("5183416c2ffc07d05838325fe73ffb90"));
    // A whole block of plaintext gets a whole block of padding.
    const std::string block = "0123456789abcdef";
    EXPECT_EQ(cipher.seal(std::vector<std::uint8_t>(block.begin(), block.end())),
              fromHex("da80d1e34ffaf463de4aef06848acb54f6d82af2d01d82310f504b760b1fff66"));
}

TEST(SecureCipher, SealedSizeAddsOneToSixteenPadBytes) {
    const struct {
        std::size_t plain;
        std::size_t sealed;
    } cases[] = {{0, 16}, {1, 16}, {8, 16}, {9, 16}, {15, 16}, {16, 32}, {17, 32}, {31, 32}, {32, 48}};
    const SecureCipher cipher("u", "p");
    for (const auto& c : cases) {
        EXPECT_EQ(SecureCipher::sealedSize(c.plain), c.sealed) << c.plain;
        EXPECT_EQ(cipher.seal(std::vector<std::uint8_t>(c.plain, 0xAA)).size(), c.sealed) << c.plain;
    }
}

TEST(SecureCipher, OpenReturnsThePaddedPlaintext) {
    const SecureCipher cipher("admin", "zimt");
    const std::vector<std::uint8_t> opened = cipher.open(fromHex("5183416c2ffc07d05838325fe73ffb90"));
    // The padding is left in place: eight bytes of 0x08 follow the header, so a caller gets 16
    // bytes back for 8 sealed.
    EXPECT_EQ(opened, fromHex("000000fed20001d10808080808080808"));
}

TEST(SecureCipher, OpenRefusesLengthsThatAreNotWholeBlocks) {
    const SecureCipher cipher("admin", "zimt");
    // CBC decrypts whole 16-byte blocks only; a refusal shows as an empty result, not as an
    // exception.
    EXPECT_TRUE(cipher.open({}).empty());
    EXPECT_TRUE(cipher.open(std::vector<std::uint8_t>(15)).empty());
    EXPECT_TRUE(cipher.open(std::vector<std::uint8_t>(17)).empty());
}

TEST(SecureCipher, AnotherPasswordGivesAnotherKey) {
    EXPECT_NE(SecureCipher("admin", "zimt").key(), SecureCipher("admin", "zimu").key());
}

} // namespace

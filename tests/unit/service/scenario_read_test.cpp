/*
 * Checks the request that asks for a scenario by its code and the reading of the reply. Both carry
 * a sum of the bytes before it, cut to 8 bits, as their last byte. A reply is tested for length,
 * then sum, then its first byte, and only then is the name taken.
 */
#include "service/scenario_read.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds a valid reply: name from byte 5, sum of bytes 0 to 20 in byte 21. The name may have at
// most 16 characters, or it would run into the sum.
Bytes reply(std::uint8_t first, const std::string& name) {
    Bytes bytes(ScenarioRead::replySize, 0);
    bytes[0] = first;
    std::copy(name.begin(), name.end(), bytes.begin() + 5);
    bytes[21] = static_cast<std::uint8_t>(std::accumulate(bytes.begin(), bytes.begin() + 21, 0u));
    return bytes;
}

} // namespace

TEST(ScenarioRequest, CodeDigitsThenUnusedBytesThenTheSum) {
    const auto request = ScenarioRead::requestFor("0001");
    ASSERT_TRUE(request);
    // Digits are sent as values and unused places as 0xFF. The sum is 2 + 1 + 255 + 255 = 513, or
    // 0x201, of which 0x01 is sent.
    EXPECT_EQ(*request, (ScenarioRead::Request{0x02, 0x00, 0x00, 0x00, 0x01, 0xFF, 0xFF, 0x01}));
    EXPECT_EQ(*ScenarioRead::requestFor("987654"),
              (ScenarioRead::Request{0x02, 9, 8, 7, 6, 5, 4, std::uint8_t(2 + 9 + 8 + 7 + 6 + 5 + 4)}));
}

TEST(ScenarioRequest, OnlyUpToSixDecimalDigits) {
    for (const char* code : {"", "1234567", "12a4", "-1", " 12", "0x1"}) {
        SCOPED_TRACE(code);
        EXPECT_FALSE(ScenarioRead::requestFor(code));
    }
}

TEST(ScenarioReply, ChecksInTheirOrder) {
    const Bytes good = reply(0x01, "Casa notte      ");
    EXPECT_EQ(ScenarioRead::meaningOf(good).name, "Casa notte      ");

    const Bytes shortReply(good.begin(), good.begin() + 21);
    EXPECT_EQ(ScenarioRead::meaningOf(shortReply).message, "Errore il numero di caratteri ricevuto e' 21 ");
    EXPECT_EQ(ScenarioRead::meaningOf({}).message, "Errore il numero di caratteri ricevuto e' 0 ");

    // The first byte 0xFF alone would mean no active scenario, so the checksum message proves that
    // the sum is tested first.
    Bytes badSum = reply(0xFF, "");
    badSum[21] ^= 1;
    EXPECT_EQ(ScenarioRead::meaningOf(badSum).message, "Errore checksum");
    EXPECT_FALSE(ScenarioRead::meaningOf(badSum).name);

    EXPECT_EQ(ScenarioRead::meaningOf(reply(0xFF, "whatever")).message,
              "Nessuno scenario attivo oppure codice non valido");
}

TEST(ScenarioReply, NameBytesAboveAsciiAreLatinOneAndControlBytesBlanks) {
    // 0xE0 becomes the two UTF-8 bytes C3 A0. The control byte and the ten zero bytes after it
    // give the 11 blanks.
    EXPECT_EQ(ScenarioRead::meaningOf(reply(0x02, "Citt\xE0\x01")).name,
              "Citt\xC3\xA0" + std::string(11, ' '));
}

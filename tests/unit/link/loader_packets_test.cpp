/*
 * Checks the byte layout of the 64-byte kernel packet and the 128-byte flash packet, address first
 * and data after it, and the flash packet's sum over both.
 */
#include "link/loader_packets.h"

#include <gtest/gtest.h>

#include <numeric>

TEST(LoaderPackets, KernelPacketCarriesTheAddressMostSignificantByteFirst) {
    std::array<std::uint8_t, 64> data{};
    // The data counts from 1 to 64, so its first and last bytes can be recognised in the packet.
    std::iota(data.begin(), data.end(), 1);
    const KernelPacket packet = kernelPacket(0x0C40, data);
    EXPECT_EQ(packet[0], 0x0C);
    EXPECT_EQ(packet[1], 0x40);
    EXPECT_EQ(packet[2], 1);
    EXPECT_EQ(packet[65], 64);
}

TEST(LoaderPackets, FlashPacketAddressAndSum) {
    std::array<std::uint8_t, 128> data{};
    data.fill(0x01);
    const FlashPacket packet = flashPacket(0x00023F80, data);
    EXPECT_EQ(packet[0], 0x00);
    EXPECT_EQ(packet[1], 0x02);
    EXPECT_EQ(packet[2], 0x3F);
    EXPECT_EQ(packet[3], 0x80);
    EXPECT_EQ(packet[4], 0x01);
    EXPECT_EQ(packet[131], 0x01);
    // 0x02 + 0x3F + 0x80 + 128 x 1 = 0x141, kept modulo 256.
    EXPECT_EQ(flashPacketSum(packet), 0x41);
}

// The simulated panel's boot loader on its own: what it answers in each
// state, what it refuses, and the faults a scenario plans for its packets.
#include "sim/boot/panel_boot_loader.h"
#include "sim/scenario.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using sim::Bytes;
using sim::boot::PanelBootLoader;

// A two-byte address, high byte first, and 64 data bytes. The constant fill makes sums easy to
// follow: for address 0x400 they add up to 64 * 0x11 + 0x04 = 0x444, so the reply is 0x44.
Bytes kernelPacket(std::uint16_t address, std::uint8_t fill = 0x11) {
    Bytes p(66, fill);
    p[0] = static_cast<std::uint8_t>(address >> 8);
    p[1] = static_cast<std::uint8_t>(address);
    return p;
}

// A four-byte address, high byte first, and 128 data bytes. The shift falls from 24 to 0, so
// 0x4080 becomes 00 00 40 80.
Bytes flashPacket(std::uint32_t address, std::uint8_t fill = 0x22) {
    Bytes p(132, fill);
    for (int i = 0; i < 4; ++i)
        p[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(address >> (24 - 8 * i));
    return p;
}

// Adds up the address bytes as well as the data and keeps the low eight bits, which is the reply
// the loader gives to an accepted packet.
std::uint8_t sumOf(const Bytes& bytes) {
    unsigned s = 0;
    for (std::uint8_t b : bytes)
        s += b;
    return static_cast<std::uint8_t>(s);
}

// Feeds a packet and returns the reply bytes.
Bytes send(PanelBootLoader& loader, const Bytes& packet) {
    std::vector<std::string> notes;
    std::size_t consumed = 0;
    Bytes replies;
    std::size_t at = 0;
    // The loader may take less than it is offered and reports how much in consumed, so the rest is
    // offered again. A call that consumed nothing would keep this loop from ending.
    while (at < packet.size()) {
        for (const auto& r : loader.receive(packet.data() + at, packet.size() - at,
                                            PanelBootLoader::Clock::now(), notes, consumed))
            replies.push_back(r.byte);
        at += consumed;
    }
    return replies;
}

// Update mode has to be requested before the loader takes the line; the tests start from that
// state.
PanelBootLoader loaderTakingTheLine(sim::boot::BootLoaderConfig config = {}) {
    PanelBootLoader loader(std::move(config));
    loader.requestUpdateMode();
    loader.takeLine();
    return loader;
}

// Forty packets of 64 bytes cover 0x400 to 0xDFF, the last one starting at 0xDC0. A smaller count
// leaves the end of the kernel missing.
void sendKernel(PanelBootLoader& loader, int packets = 40) {
    for (int n = 0; n < packets; ++n)
        send(loader, kernelPacket(static_cast<std::uint16_t>(0x400 + 64 * n)));
}

TEST(SimBootLoader, AnswersKernelAndFlashPacketsWithTheirSums) {
    PanelBootLoader loader = loaderTakingTheLine();
    const Bytes first = kernelPacket(0x400);
    EXPECT_EQ(send(loader, first), Bytes{sumOf(first)});
    // Sends the packet at 0x400 a second time, which the loader accepts.
    sendKernel(loader);
    // Address 0 carries no kernel data to store: it starts the kernel, and flash packets are taken
    // from then on.
    const Bytes start = kernelPacket(0x0000);
    EXPECT_EQ(send(loader, start), Bytes{sumOf(start)});
    const Bytes flash = flashPacket(0x4000);
    EXPECT_EQ(send(loader, flash), Bytes{sumOf(flash)});
    EXPECT_EQ(send(loader, flash), Bytes{sumOf(flash)}) << "the last packet again, its reply lost";
    EXPECT_EQ(loader.flash(0x4000, 2), (Bytes{0x22, 0x22}));
    // The packet filled 0x4000 to 0x407F, so the next byte still reads as erased.
    EXPECT_EQ(loader.flash(0x4080, 1), Bytes{0xFF});
}

TEST(SimBootLoader, RefusesWhatItsStateDoesNotAllow) {
    {
        SCOPED_TRACE("start before the kernel is complete");
        PanelBootLoader loader = loaderTakingTheLine();
        // One packet short: the block at 0xDC0 is missing, and the start packet hangs the loader
        // instead of being answered.
        sendKernel(loader, 39);
        EXPECT_TRUE(send(loader, kernelPacket(0)).empty());
        EXPECT_TRUE(loader.record().hung);
        EXPECT_TRUE(send(loader, kernelPacket(0x400)).empty()) << "hung for good";
    }
    {
        SCOPED_TRACE("flash out of order");
        PanelBootLoader loader = loaderTakingTheLine();
        sendKernel(loader);
        send(loader, kernelPacket(0));
        // The first flash packet must be for 0x4000. One that comes too early gets no reply, and
        // its address is recorded.
        EXPECT_TRUE(send(loader, flashPacket(0x4080)).empty());
        EXPECT_EQ(loader.record().refused, std::vector<std::uint32_t>{0x4080});
    }
    {
        SCOPED_TRACE("end packet before the flash is complete");
        PanelBootLoader loader = loaderTakingTheLine();
        sendKernel(loader);
        send(loader, kernelPacket(0));
        send(loader, flashPacket(0x4000));
        // A flash packet for address 0 ends the update. Sent after one block it hangs the loader,
        // and no reset into new firmware follows.
        EXPECT_TRUE(send(loader, flashPacket(0)).empty());
        EXPECT_TRUE(loader.record().hung);
        EXPECT_EQ(loader.record().resets, 0);
    }
}

TEST(SimBootLoader, RestartErasesTheFlashAndStartsAgainAt0x4000) {
    PanelBootLoader loader = loaderTakingTheLine();
    sendKernel(loader);
    send(loader, kernelPacket(0));
    send(loader, flashPacket(0x4000));
    send(loader, flashPacket(0x4080));
    // A flash packet for address 1 is the restart command and, unlike the end packet, is answered
    // with its sum.
    const Bytes restart = flashPacket(1);
    EXPECT_EQ(send(loader, restart), Bytes{sumOf(restart)});
    EXPECT_EQ(loader.flash(0x4000, 1), Bytes{0xFF});
    // 0x4100 would have been next without the restart, so its refusal shows that the expected
    // address went back to 0x4000.
    EXPECT_TRUE(send(loader, flashPacket(0x4100)).empty());
    EXPECT_FALSE(send(loader, flashPacket(0x4000)).empty());
    EXPECT_EQ(loader.record().restarts, 1);
}

TEST(SimBootLoader, CompleteFlashResetsIntoTheNewFirmware) {
    PanelBootLoader loader = loaderTakingTheLine();
    sendKernel(loader);
    send(loader, kernelPacket(0));
    // 0x20000 bytes in blocks of 128 make 1024 packets, each of which must be answered before the
    // next is sent.
    for (std::uint32_t a = 0x4000; a < 0x24000; a += 128)
        ASSERT_EQ(send(loader, flashPacket(a)).size(), 1u);
    EXPECT_TRUE(send(loader, flashPacket(0)).empty()) << "the end packet has no reply";
    // The reset happens when the loader's clock is advanced, not on receipt of the end packet;
    // only then is the line given up.
    EXPECT_TRUE(loader.advance(PanelBootLoader::Clock::now()));
    EXPECT_FALSE(loader.ownsLine());
    EXPECT_EQ(loader.record().resets, 1);
}

TEST(SimBootLoader, ScenarioFaultsHitTheNamedPacketsAsOftenAsPlanned) {
    // The kernel fault hits one address twice. The flash fault names neither address nor count, so
    // it hits the first flash packet, once; together that makes the three faults counted below.
    const sim::Scenario s = sim::Scenario::fromJson(R"({"bootLoader": {"faults": [
        {"packet": "kernel", "address": "0x0440", "kind": "noReply", "count": 2},
        {"packet": "flash", "kind": "wrongSum"}]}})");
    PanelBootLoader loader = loaderTakingTheLine(s.bootLoader);
    send(loader, kernelPacket(0x400));
    EXPECT_TRUE(send(loader, kernelPacket(0x440)).empty());
    EXPECT_TRUE(send(loader, kernelPacket(0x440)).empty());
    EXPECT_FALSE(send(loader, kernelPacket(0x440)).empty());
    sendKernel(loader);
    send(loader, kernelPacket(0));
    const Bytes flash = flashPacket(0x4000);
    // The wrong sum is one above the right one, cut to a byte so that 0xFF would become 0x00.
    EXPECT_EQ(send(loader, flash), Bytes{static_cast<std::uint8_t>(sumOf(flash) + 1)});
    EXPECT_EQ(send(loader, flash), Bytes{sumOf(flash)});
    EXPECT_EQ(loader.record().faultsApplied, 3);

    // Unknown words are refused when the scenario is parsed, so a misspelt fault cannot silently
    // leave a test without one.
    EXPECT_THROW(
        sim::Scenario::fromJson(R"({"bootLoader": {"faults": [{"packet": "boot", "kind": "noReply"}]}})"),
        sim::ScenarioError);
    EXPECT_THROW(sim::Scenario::fromJson(R"({"hardware": "32k"})"), sim::ScenarioError);
}

} // namespace

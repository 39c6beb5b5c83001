// The link says why it failed, serial or LAN, with one error type; the
// trace keeps the frames behind it.
#include "lan_fixture.h"
#include "link_sim_fixture.h"

#include "sim/fault.h"

namespace {

using LinkErrors = LinkAgainstSimulator;

// Goes from a port that cannot open through a good frame to three injected faults. readFrame makes
// a single attempt, so each fault gives one failure at once, where readBlock would retry and hide
// it.
TEST_F(LinkErrors, SerialFailuresHaveTheirKinds) {
    mapMissingDevice(2);
    EXPECT_EQ(link.open(2), 1);
    EXPECT_EQ(link.openError().kind, LinkErrorKind::PortCannotOpen);
    EXPECT_EQ(link.openError().text(), link.openFailureText());

    sim::Installation& panel = startPanel(panelScenario());
    ASSERT_EQ(link.open(1), 0);
    // An error object tests false when there is none; the successful open has cleared the one left
    // by port 2.
    EXPECT_FALSE(link.openError());
    std::uint8_t code[5]{};
    ASSERT_EQ(link.readFrame(code, 0x4005, 5, 0, 0), 0);
    EXPECT_FALSE(link.lastError());

    panel.failNextFrames(sim::FaultKind::BadChecksum, 1);
    EXPECT_EQ(link.readFrame(code, 0x4005, 5, 0, 0), -1);
    EXPECT_EQ(link.lastError().kind, LinkErrorKind::BadSum);

    panel.failNextFrames(sim::FaultKind::NoReply, 1);
    EXPECT_EQ(link.readFrame(code, 0x4005, 5, 0, 0), -1);
    EXPECT_EQ(link.lastError().kind, LinkErrorKind::NoAnswer);
    const TraceEntry* failure = link.lastFailedExchange();
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->address, 0x4005u);
    EXPECT_EQ(failure->result, LinkErrorKind::NoAnswer);
    // One good exchange and two failed ones: the trace holds successes too, and the failed open of
    // port 2 added no entry.
    EXPECT_EQ(link.trace().entries().size(), 3u);

    panel.failNextFrames(sim::FaultKind::HangUp, 1);
    EXPECT_EQ(link.readFrame(code, 0x4005, 5, 0, 0), -1);
    EXPECT_EQ(link.lastError().kind, LinkErrorKind::HungUp) << link.lastFailure();
}

using LanErrors = LanTest;

TEST_F(LanErrors, ConnectionAndLoginFailuresHaveTheirKinds) {
    // The .invalid domain is reserved and has no hosts, so the name lookup is bound to fail.
    EXPECT_EQ(lan.open("no-such-host.invalid", "", 5000), LanLink::connectFailed);
    EXPECT_EQ(lan.lastError().kind, LinkErrorKind::UnknownHost);

    int closedPort = 0;
    {
        sim::net::NetworkBoard gone(panel, {});
        closedPort = gone.port();
    }
    EXPECT_EQ(lan.open(host, "", closedPort), LanLink::connectFailed);
    EXPECT_EQ(lan.lastError().kind, LinkErrorKind::Refused);

    startNewerBoard();
    lan.setPassword("not-the-password");
    EXPECT_NE(link.open(1), 0);
    EXPECT_EQ(link.openError().kind, LinkErrorKind::WrongCredentials);
    // The reason names the rejected login without repeating the password that was tried.
    EXPECT_EQ(link.openError().reason.find("not-the-password"), std::string::npos);
    const LinkTrace* trace = &lan.trace();
    ASSERT_NE(trace, nullptr);
    ASSERT_NE(trace->lastFailure(), nullptr) << "the plain probe that the locked board refused";
    EXPECT_EQ(trace->lastFailure()->address, 0x4005u);
}

} // namespace

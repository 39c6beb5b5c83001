// The window stays alive while procedures wait for devices that do not
// answer: the longest time its event loop goes without a turn, measured with
// a 20 ms timer while the real window runs a procedure against the simulator.
#include "event_loop_probe.h"
#include "window_fixture.h"

#include "app/clock.h"
#include "link/lan_link.h"
#include "link/panel_link.h"
#include "sim/installation.h"
#include "sim/net/network_board.h"
#include "sim/panel.h"
#include "sim/scenario.h"
#include "text/message_catalogue.h"
#include "ui/event_pumping_clock.h"

#include <pty.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace MainWindowId;

namespace {

// The goal is 100 ms; the machines that run the tests are shared and noisy.
constexpr double longestGapAllowedMs = 250;

// A serial line with nobody at the other end.
class SilentLine {
  public:
    SilentLine() {
        char name[256] = {};
        if (::openpty(&master_, &slave_, name, nullptr, nullptr) == 0)
            path_ = name;
    }
    ~SilentLine() {
        ::close(slave_);
        ::close(master_);
    }
    SilentLine(const SilentLine&) = delete;
    SilentLine& operator=(const SilentLine&) = delete;
    const std::string& path() const { return path_; }

  private:
    int master_ = -1;
    int slave_ = -1;
    std::string path_;
};

std::string keypadScenario(bool withIsolators, const std::string& keypadFaults) {
    std::string devices = R"({"kind": "keypad", "page": 0, "keypadKind": "brisko")" + keypadFaults + "}";
    for (int page = 0; withIsolators && page < 15; ++page)
        devices += R"(, {"kind": "isolator", "page": )" + std::to_string(page) + "}";
    return R"({"model": "704", "release": "5.1", "brand": 1,
               "layout": {"keypadsConfigured": [0], "keypadsKindB": [], "keypadsLost": []},
               "devices": [)" +
           devices + "]}";
}

std::string serialSettings(const std::vector<std::string>& devicePaths) {
    std::string settings = "[parametri]\nlingua=1\n[serial]\ndefaults=0\n";
    for (std::size_t i = 0; i < devicePaths.size(); ++i)
        settings += "com" + std::to_string(i + 1) + "=" + devicePaths[i] + "\n";
    return settings;
}

bool contains(const std::vector<std::string>& texts, const std::string& wanted) {
    for (const std::string& text : texts)
        if (text.find(wanted) != std::string::npos)
            return true;
    return false;
}

class WindowResponsiveness : public WindowTest {
  protected:
    void SetUp() override { installClock(&clock_); }
    void TearDown() override {
        WindowTest::TearDown();
        panelLink().setLanMode(false);
        lanLink().setPassword("");
        installClock(nullptr);
    }

    // Clicks the control from inside the running event loop and returns the
    // longest gap; `meanwhile` queues what the user does while the procedure runs.
    double clickAndMeasure(wxWindowID id, const char* what, const std::function<void()>& meanwhile = {}) {
        const EventLoopGaps gaps = measureEventLoopGaps([&] {
            if (meanwhile)
                meanwhile();
            click(id);
        });
        // Time spent waiting for a processor is the machine's, not the program's: shown to tell them apart.
        std::printf("[ gap      ] %-52s %6.0f ms (%.0f waiting for a processor; own longest %.0f)\n", what,
                    gaps.longestMs, gaps.waitingForProcessorMs, gaps.longestOwnMs);
        RecordProperty(what, static_cast<int>(gaps.longestMs));
        return gaps.longestMs;
    }

    EventPumpingClock clock_;
    AnswerEveryBox boxes_;
};

TEST_F(WindowResponsiveness, IsolatorPreparationWithAbsentIsolators) {
    sim::Installation installation(sim::Scenario::fromJson(keypadScenario(false, "")));
    installation.start();
    startWindow(serialSettings({installation.ptyPath()}));
    EXPECT_LE(clickAndMeasure(ID_BUTTON2, "keypad update, 15 absent isolators"), longestGapAllowedMs);
    EXPECT_NE(logText().find(MessageCatalogue::text(24)), std::string::npos) << logText();
}

TEST_F(WindowResponsiveness, SearchPanelWithNoPanelOnAnyPort) {
    const SilentLine lines[3];
    startWindow(serialSettings({lines[0].path(), lines[1].path(), lines[2].path()}));
    // What a user may do while the scan waits: press another procedure, close the window.
    const auto pressAndClose = [this] {
        frame_->CallAfter([this] { click(ID_BUTTON2); });
        frame_->CallAfter([this] { frame_->Close(); });
    };
    EXPECT_LE(clickAndMeasure(ID_BUTTON19, "\"Search panel\", three silent ports", pressAndClose),
              longestGapAllowedMs);
    EXPECT_EQ(boxes_.texts(), std::vector<std::string>{MessageCatalogue::text(191)})
        << "the keypad update did not start inside the scan";
    EXPECT_EQ(logText(), MessageCatalogue::text(191));
    EXPECT_TRUE(frame_ && !frame_->IsBeingDeleted()) << "the close was refused while the scan ran";
}

TEST_F(WindowResponsiveness, ADescriptorWaitProcessesEventsUntilTheDescriptorIsReady) {
    startWindowInLanguage(1);
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    WaitOutcome outcome = WaitOutcome::Failed;
    longestEventLoopGapMs([&] {
        // Only an event processed during the wait can end it before its time-out.
        frame_->CallAfter([&] {
            const char byte = 'x';
            EXPECT_EQ(::write(pipeEnds[1], &byte, 1), 1);
        });
        outcome = waitForDescriptor(pipeEnds[0], Readiness::Readable, 60'000);
    });
    EXPECT_EQ(outcome, WaitOutcome::Ready);
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
}

TEST_F(WindowResponsiveness, KeypadThatStopsAnsweringMidTransfer) {
    sim::Installation installation(
        sim::Scenario::fromJson(keypadScenario(true, R"(, "faults": {"applicationWrite": 1000})")));
    installation.start();
    startWindow(serialSettings({installation.ptyPath()}));
    EXPECT_LE(clickAndMeasure(ID_BUTTON2, "keypad update, keypad silent mid-transfer"), longestGapAllowedMs);
    EXPECT_TRUE(contains(boxes_.texts(), MessageCatalogue::text(212)));
}

TEST_F(WindowResponsiveness, LanLoginAgainstALockedBoard) {
    sim::Scenario scenario;
    sim::Panel panel(scenario);
    sim::net::BoardConfig config;
    config.kind = sim::net::BoardKind::Newer;
    sim::net::NetworkBoard board(panel, config);
    startWindow("[parametri]\nlingua=1\n[ip_features]\nnvo_type=1\nurl=127.0.0.1\nusername=" +
                config.userName + "\nporta=" + std::to_string(board.port()) + "\n");
    lanLink().setPassword(config.password + "-wrong");
    setChecked(ID_CHECKBOX13, true);
    EXPECT_LE(clickAndMeasure(ID_BUTTON2, "keypad update over LAN, locked board, wrong password"),
              longestGapAllowedMs);
    EXPECT_TRUE(contains(boxes_.texts(), MessageCatalogue::text(76)));
    EXPECT_EQ(board.counters().unlocks, 0);
}

} // namespace

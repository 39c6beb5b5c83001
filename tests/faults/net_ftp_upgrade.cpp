// The FTP upgrades of the newer network board and of the keypad ("Send
// firmware": the package, the start trigger, the device's markers, the reset
// trigger, each session on a worker thread) against the FTP device going
// wrong under them.
#include "ftp/recording_view.h"
#include "images/catalogue.h"
#include "matrix_report.h"
#include "net/ftp_upgrade.h"
#include "net_fault_clock.h"
#include "net_fault_kinds.h"
#include "net_leftovers.h"
#include "support/ftp_device_process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

namespace {

using namespace net_faults;
using fault_matrix::Moment;

constexpr const char* devicePassword = "t4kv8prz2";
const std::string upgradeError = "Firmware upgrade error!";
const std::string upgraded = "Firmware upgraded!";
// Short enough that a device that does not answer costs little, long enough
// for a loaded machine's answers.
constexpr FtpTimeouts faultRunTimeouts{1000, 400};
constexpr FtpTimeouts secondRunTimeouts{2000, 5000};
// The device's unpacking and markers take real time: the pauses of the
// upgrade's look-fors (50 rounds of 5 s) take a hundredth of theirs, so that
// the device is still unpacking in the middle and done well before the end.
constexpr unsigned pauseSpeedUp = 100;
// A device that stops answering for this long answers again afterwards.
constexpr int lateMs = 3 * faultRunTimeouts.transferMs;

// What tells the two devices apart here.
struct FtpDevice {
    const char* matrixName;
    const FtpDeviceProfile& profile;
    // What the device's hardware check reads, and the package it then gets.
    const char* hardwareFile;
    const char* hardwareDescription;
    const FirmwareImage& package;
    // The status once the start trigger is on its way: the board's look-for
    // of its unpacked marker, the keypad's fixed countdown.
    const char* startStatus;
};

const FtpDevice networkBoard{"FTP upgrade (board)", netvoraRProfile,
                             "/etc/ethers",         "",
                             NetvoraRPackageQX103,  "Sending start command... 40 secs"};
const FtpDevice keypad{"FTP upgrade (keypad)", arveloProfile,  "/etc/HW_ARVELO",
                       "MODEL_RZ820\n",        ArveloPackageS, "Sending start command... 10 secs"};

// The status the upgrade shows at each moment: before the package's upload,
// once the start trigger is on its way, before the reset trigger.
std::string statusAt(const FtpDevice& device, Moment moment) {
    switch (moment) {
    case Moment::Beginning:
        return "Sending firmware";
    case Moment::Middle:
        return device.startStatus;
    case Moment::End:
        return "Sendig reset command";
    }
    return "";
}

std::string startTriggerReceived(const FtpDevice& device) {
    return std::string("received ") + device.profile.triggerDirectory + "/" + device.profile.startTrigger;
}

// The upgrade dialog's part, striking once when the upgrade shows `status`.
class StrikingView : public RecordingView {
  public:
    StrikingView(std::string status, std::function<void()> strike)
        : status_(std::move(status)), strike_(std::move(strike)) {}
    void setStatus(const std::string& text) override {
        RecordingView::setStatus(text);
        if (!struck_ && text == status_ && strike_) {
            struck_ = true;
            strike_();
        }
    }

  private:
    std::string status_;
    std::function<void()> strike_;
    bool struck_ = false;
};

bool hasEvent(const FtpDeviceProcess& device, const std::string& event) {
    for (const std::string& e : device.events())
        if (e == event)
            return true;
    return false;
}

// In the middle the device has taken the start trigger and is unpacking or
// writing; the trigger's session has had a moment to end.
void awaitStartTrigger(const FtpDeviceProcess& process, const FtpDevice& device) {
    for (int wait = 0; wait < 200 && !hasEvent(process, startTriggerReceived(device)); ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
}

// The faults of an FTP device. There is no sum in FTP (TCP checks its own):
// "wrong sum" is not a cell here. No reply: the device's process stops;
// late reply: it stops for three transfer time-outs, then goes on; server
// gone: it is killed; refusal: its "/tmp" is gone, so every change of
// directory into it is refused; TCP connection dropped: the device drops its
// connections at the first byte, the middle or the last byte of the package.
struct FtpCell {
    const FtpDevice* device;
    NetFault fault;
    Moment moment;
};

struct Expected {
    bool upgraded;
    bool startTriggerSent;
    bool resetSent;
};

Expected expectedFor(const FtpCell& cell) {
    if (cell.moment == Moment::Beginning || cell.fault == NetFault::Dropped)
        return {false, false, false};
    if (cell.moment == Moment::Middle)
        return cell.fault == NetFault::LateReply ? Expected{true, true, true} : Expected{false, true, false};
    return {true, true, false};
}

FtpDeviceProcess::Options deviceOptions(const FtpCell& cell) {
    FtpDeviceProcess::Options options;
    options.password = devicePassword;
    // Long enough that the middle of the upgrade finds the device still unpacking.
    options.unpackDelaySecs = 0.5;
    if (cell.fault == NetFault::Dropped) {
        const long size = static_cast<long>(cell.device->package.size());
        options.dropUploadAfterBytes = cell.moment == Moment::Beginning ? 1
                                       : cell.moment == Moment::Middle  ? size / 2
                                                                        : size - 1;
    }
    return options;
}

struct Upgrade {
    Verification verification;
    SendOutcome outcome;
    std::chrono::milliseconds took{0};
};

void prepareDevice(const FtpDeviceProcess& process, const FtpDevice& device) {
    process.writeFile(device.hardwareFile, device.hardwareDescription);
}

Upgrade upgradeDevice(const FtpDeviceProcess& process, const FtpDevice& device, const FtpTimeouts& timeouts,
                      RecordingView& view) {
    const FtpDeviceProfile& profile = device.profile;
    const FtpTarget target{"127.0.0.1", process.portText(), devicePassword, devicePassword, timeouts};
    FtpScratchDirectory scratch;
    Upgrade upgrade;
    upgrade.verification = verifyDevice(profile, target, scratch, view);
    EXPECT_EQ(upgrade.verification.outcome, VerificationOutcome::Verified) << upgrade.verification.status;
    EXPECT_TRUE(upgrade.verification.package && upgrade.verification.package->package == &device.package);
    EXPECT_TRUE(prepareTriggerFiles(profile, scratch));
    const auto start = std::chrono::steady_clock::now();
    upgrade.outcome = sendFirmware(profile, target, scratch, view);
    upgrade.took =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    return upgrade;
}

// The upgrade's own bound: every session it may open (the package, the two
// triggers, two look-fors of 50 rounds) waiting out its connect and each of
// its dozen replies and transfers, and the pauses (a thousandth on this clock).
std::chrono::milliseconds upgradeBound(const FtpTimeouts& timeouts) {
    constexpr int sessions = 3 + 2 * FtpLookFor::rounds;
    constexpr int waitsPerSession = 12;
    constexpr std::uint64_t pausesMs = 2 * FtpLookFor::rounds * FtpLookFor::pauseMs + 400 * 1000;
    return std::chrono::milliseconds(sessions * (timeouts.connectMs + waitsPerSession * timeouts.transferMs) +
                                     pausesMs / pauseSpeedUp);
}

class FtpUpgrade : public ::testing::TestWithParam<FtpCell> {};

TEST_P(FtpUpgrade, EndsAsSpecifiedAndRunsAgain) {
    const FtpCell& cell = GetParam();
    const FtpDevice& ftpDevice = *cell.device;
    fault_matrix::Cell matrixCell(ftpDevice.matrixName, faultName(cell.fault), cell.moment);
    const Leftovers before = currentLeftovers();
    {
        const InstalledFaultClock clock(pauseSpeedUp);
        FtpDeviceProcess device(deviceOptions(cell));
        ASSERT_TRUE(device.running()) << device.startFailure();
        prepareDevice(device, ftpDevice);

        std::thread resume;
        const auto strike = [&] {
            if (cell.moment == Moment::Middle)
                awaitStartTrigger(device, ftpDevice);
            switch (cell.fault) {
            case NetFault::ServerGone:
                device.signal(SIGKILL);
                break;
            case NetFault::NoReply:
                device.signal(SIGSTOP);
                break;
            case NetFault::LateReply:
                device.signal(SIGSTOP);
                resume = std::thread([&device] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(lateMs));
                    device.signal(SIGCONT);
                });
                break;
            case NetFault::Refusal:
                std::filesystem::remove_all(device.path("/tmp"));
                break;
            default:
                break;
            }
        };
        StrikingView view(statusAt(ftpDevice, cell.moment), strike);
        const Upgrade upgrade = upgradeDevice(device, ftpDevice, faultRunTimeouts, view);
        if (resume.joinable())
            resume.join();
        device.signal(SIGCONT);
        matrixCell.setOutcome(upgrade.outcome.status);

        const Expected expected = expectedFor(cell);
        EXPECT_EQ(upgrade.outcome.upgraded, expected.upgraded);
        EXPECT_EQ(upgrade.outcome.status.rfind(expected.upgraded ? upgraded : upgradeError, 0), 0u)
            << upgrade.outcome.status;
        if (expected.upgraded && !expected.resetSent) {
            EXPECT_NE(upgrade.outcome.status.find("Reset not sent"), std::string::npos)
                << upgrade.outcome.status;
        }
        EXPECT_EQ(hasEvent(device, startTriggerReceived(ftpDevice)), expected.startTriggerSent);
        EXPECT_EQ(hasEvent(device, "reset"), expected.resetSent);
        EXPECT_LE(upgrade.took, upgradeBound(faultRunTimeouts)) << "beyond the upgrade's bound";
    }
    {
        const InstalledFaultClock clock(pauseSpeedUp);
        FtpDeviceProcess device({.password = devicePassword});
        ASSERT_TRUE(device.running()) << device.startFailure();
        prepareDevice(device, ftpDevice);
        RecordingView view;
        const Upgrade again = upgradeDevice(device, ftpDevice, secondRunTimeouts, view);
        EXPECT_TRUE(again.outcome.upgraded) << "second run: " << again.outcome.status;
        EXPECT_EQ(again.outcome.status, upgraded) << "second run";
        EXPECT_TRUE(hasEvent(device, "reset")) << "second run";
    }
    expectNothingLeftSince(before);
}

std::vector<FtpCell> ftpCells(const FtpDevice& device) {
    std::vector<FtpCell> cells;
    for (NetFault f :
         {NetFault::NoReply, NetFault::LateReply, NetFault::Dropped, NetFault::Refusal, NetFault::ServerGone})
        for (Moment m : {Moment::Beginning, Moment::Middle, Moment::End})
            cells.push_back({&device, f, m});
    return cells;
}

std::string ftpCellName(const ::testing::TestParamInfo<FtpCell>& info) {
    return cellName(info.param.fault, info.param.moment);
}

INSTANTIATE_TEST_SUITE_P(Board, FtpUpgrade, ::testing::ValuesIn(ftpCells(networkBoard)), ftpCellName);
INSTANTIATE_TEST_SUITE_P(Keypad, FtpUpgrade, ::testing::ValuesIn(ftpCells(keypad)), ftpCellName);

} // namespace

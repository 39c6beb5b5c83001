// "Verify connection" and "Send firmware" for both devices, as the dialogs
// run them, against the device script on 127.0.0.1.
#include "app/clock.h"
#include "images/catalogue.h"
#include "net/ftp_upgrade.h"
#include "recording_view.h"
#include "support/ftp_device_process.h"
#include "support/scaled_clock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// Plays the two steps of an upgrade through verifyDevice() and sendFirmware(), each with the
// board's or the keypad's profile. Verification looks at files planted on the scripted device,
// chooses a package and writes it into the scratch directory. prepareTriggerFiles() then adds the
// small files that start the upgrade and the reset, and sending uploads from that same directory,
// so the three calls have to come in this order and share one scratch directory. The device's
// event list shows what arrived and in what order, while the recording view keeps the boxes,
// status texts and gauge values. A scaled clock shortens the pauses.
class FtpUpgradeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(device.running()) << device.startFailure();
        installClock(&clock);
    }
    // Takes the clock out while the member it points to still exists.
    void TearDown() override { installClock(nullptr); }

    // Carries both the typed password and the profile's factory password, so a test that types a
    // wrong one still offers the second to the code under test.
    FtpTarget target(const FtpDeviceProfile& profile, const std::string& password) const {
        return {"127.0.0.1", device.portText(), password, profile.defaultFactoryPassword, {2000, 5000}};
    }

    Verification verify(const FtpDeviceProfile& profile, const std::string& password = "t4kv8prz2") {
        return verifyDevice(profile, target(profile, password), scratch, view);
    }

    // Asks for the directory first: after a clear() or a failed verification there may be none to
    // look in.
    bool packageWritten(const FtpDeviceProfile& profile) const {
        return scratch.exists() && std::filesystem::exists(scratch.file(profile.packageName));
    }

    // The four-iterator form of std::equal compares the lengths too, so a cut-off or overlong
    // package does not pass.
    static bool sameBytes(const std::vector<std::uint8_t>& received, const FirmwareImage& package) {
        return std::equal(received.begin(), received.end(), package.begin(), package.end());
    }

    FtpDeviceProcess device;
    ScaledClock clock;
    RecordingView view;
    FtpScratchDirectory scratch;
};

} // namespace

TEST_F(FtpUpgradeTest, BoardVerificationChoosesThePackageByTheMarkerInEtc) {
    struct Case {
        std::vector<const char*> files;
        VerificationOutcome outcome;
        const char* label;
        const FirmwareImage* package;
    };
    // In the first case both files are present and NVR_AM1705 decides, so it outranks ethers. In
    // the last, NVR_AM1705.old does not count as the marker, and with no ethers either there is no
    // package to choose.
    const Case cases[] = {
        {{"NVR_AM1705", "ethers"}, VerificationOutcome::Verified, "Found QX104", &NetvoraRPackageQX104},
        {{"ethers"}, VerificationOutcome::Verified, "Found QX103", &NetvoraRPackageQX103},
        {{"hosts", "NVR_AM1705.old"}, VerificationOutcome::FirmwareError, "Firmware Error!", nullptr},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(device.path("/etc"));
        std::filesystem::create_directory(device.path("/etc"));
        for (const char* file : c.files)
            device.writeFile(std::string("/etc/") + file, "");
        // Drops the package of the case before; without this the last case would find the QX103
        // package still there and take it for its own.
        scratch.clear();

        const Verification result = verify(netvoraRProfile);
        EXPECT_EQ(result.outcome, c.outcome) << c.label;
        EXPECT_EQ(result.buttonLabel, c.label);
        // Fatal, because the code below opens the package when one is expected.
        ASSERT_EQ(packageWritten(netvoraRProfile), c.package != nullptr) << c.label;
        if (c.package) {
            EXPECT_EQ(result.status, "Send firmware");
            std::ifstream file(scratch.file("NVR_UPGRADE.pkg"), std::ios::binary);
            const std::vector<std::uint8_t> written{std::istreambuf_iterator<char>(file), {}};
            EXPECT_TRUE(sameBytes(written, *c.package)) << c.label;
        } else {
            EXPECT_EQ(result.status, "Error! Firmware unavailable\nfor your netvora version");
        }
    }
}

TEST_F(FtpUpgradeTest, KeypadVerificationChoosesThePackageByTheFirstLineOfItsDescription) {
    struct Case {
        const char* description;
        VerificationOutcome outcome;
        const char* label;
        const FirmwareImage* package;
    };
    // The first line has to match as a whole once its line end is gone: "MODEL_RZ820\r\n" gives
    // the S package, while "MODEL_RZ820X" merely begins like a known model and gives none. An
    // empty description is handled as an unknown one.
    const Case cases[] = {
        {"MODEL_QTV740\nrev 3\n", VerificationOutcome::Verified, "Versione: ARVELO/G", &ArveloPackageG},
        {"MODEL_RZ820\r\n", VerificationOutcome::Verified, "Versione: ARVELO/S", &ArveloPackageS},
        {"MODEL_RZ820X\n", VerificationOutcome::NotVerified, "Not Verified", nullptr},
        {"", VerificationOutcome::NotVerified, "Not Verified", nullptr},
    };
    for (const Case& c : cases) {
        device.writeFile("/etc/HW_ARVELO", c.description);
        // Removes the earlier package, so that the two cases without one really show that nothing
        // was written.
        scratch.clear();
        const Verification result = verify(arveloProfile);
        EXPECT_EQ(result.outcome, c.outcome) << c.description;
        EXPECT_EQ(result.buttonLabel, c.label);
        EXPECT_EQ(packageWritten(arveloProfile), c.package != nullptr) << c.description;
        if (c.package)
            EXPECT_EQ(std::filesystem::file_size(scratch.file("ARVELO_UPGRADE.pkg")), c.package->size());
        else
            EXPECT_EQ(result.status.rfind("Error! Firmware unavailable\nfor your arvelo version", 0), 0u)
                << result.status;
    }
    // The downloaded description does not stay behind.
    EXPECT_FALSE(std::filesystem::exists(scratch.file("HW_ARVELO")));
}

TEST_F(FtpUpgradeTest, KeypadWithoutItsDescriptionIsNotVerified) {
    // Nothing has been planted in /etc, so the download of the description fails; the user sees
    // the same opening text as for an unknown model.
    const Verification result = verify(arveloProfile);
    EXPECT_EQ(result.outcome, VerificationOutcome::NotVerified);
    // rfind() with position 0 tests for a prefix, which leaves room for a reason after the fixed
    // text.
    EXPECT_EQ(result.status.rfind("Error! Firmware unavailable\nfor your arvelo version", 0), 0u);
}

TEST_F(FtpUpgradeTest, FactoryPasswordVerifiesTheBoardButNotTheKeypad) {
    // Both devices' files are planted, so neither verification can fail for want of a file: what
    // differs is the login.
    device.writeFile("/etc/ethers", "");
    device.writeFile("/etc/HW_ARVELO", "MODEL_QTV740\n");
    // The device's root password is the board's factory password.
    EXPECT_EQ(verify(netvoraRProfile, "wrong").outcome, VerificationOutcome::Verified);
    const Verification keypad = verify(arveloProfile, "wrong");
    EXPECT_EQ(keypad.outcome, VerificationOutcome::NotVerified);
    // The device's own refusal code has to reach the status text, so the user can tell a login
    // problem from unavailable firmware.
    EXPECT_NE(keypad.status.find("530"), std::string::npos) << keypad.status;
}

TEST_F(FtpUpgradeTest, PortOutOfRangeShowsTheBoxAndTriesNothing) {
    for (const char* port : {"0", "65536", "abc"}) {
        FtpTarget t = target(netvoraRProfile, "x");
        t.port = port;
        // Boxes add up across calls; emptied here so that the count of one below holds for each
        // port.
        view.boxes.clear();
        EXPECT_EQ(verifyDevice(netvoraRProfile, t, scratch, view).outcome, VerificationOutcome::PortRefused);
        ASSERT_EQ(view.boxes.size(), 1u) << port;
        EXPECT_EQ(view.boxes[0],
                  "Info: Port value not allowed! The port value must be a number between 1 and 65535");
    }
    EXPECT_TRUE(device.events().empty());
}

TEST_F(FtpUpgradeTest, NoDeviceAtTheAddressIsNotVerifiedWithTheReason) {
    FtpTarget t = target(netvoraRProfile, "x");
    // 65535 is the highest port that passes the range check, so the attempt gets as far as
    // connecting and is refused there.
    t.port = "65535";
    const Verification result = verifyDevice(netvoraRProfile, t, scratch, view);
    EXPECT_EQ(result.outcome, VerificationOutcome::NotVerified);
    EXPECT_EQ(result.buttonLabel, "Not Verified");
    EXPECT_NE(result.status.find("refused"), std::string::npos) << result.status;
    // A failed connection is reported in the status alone; the box is kept for a port that is out
    // of range.
    EXPECT_TRUE(view.boxes.empty());
}

TEST_F(FtpUpgradeTest, BoardSendFirmwareUploadsStartsFollowsAndResets) {
    device.writeFile("/etc/NVR_AM1705", "");
    // Fatal, since sending needs the package that this verification leaves in the scratch
    // directory.
    ASSERT_EQ(verify(netvoraRProfile).outcome, VerificationOutcome::Verified);
    ASSERT_TRUE(prepareTriggerFiles(netvoraRProfile, scratch));

    const SendOutcome outcome =
        sendFirmware(netvoraRProfile, target(netvoraRProfile, "t4kv8prz2"), scratch, view);
    EXPECT_TRUE(outcome.upgraded);
    EXPECT_EQ(outcome.status, "Firmware upgraded!");
    EXPECT_TRUE(sameBytes(device.read("/tmp/NVR_UPGRADE.pkg"), NetvoraRPackageQX104));
    EXPECT_TRUE(device.exists("/tmp/NVR_UPGRADE_go"));
    EXPECT_TRUE(device.exists("/tmp/reset"));
    // The order is the point: the package is complete before the start trigger, both markers
    // appear before the reset file is sent, and the device resets last. A reset sent earlier would
    // break off the unpacking or the writing.
    const std::vector<std::string> expected = {
        "received /tmp/NVR_UPGRADE.pkg", "received /tmp/NVR_UPGRADE_go", "marker /tmp/NVR_UPGRADE.tar",
        "marker /tmp/NVR_UPGRADE_done",  "received /tmp/reset",          "reset"};
    EXPECT_EQ(device.events(), expected);

    EXPECT_EQ(view.statuses.front(), "Sending firmware");
    // The board's first countdown begins at 40 and the one for writing at 250.
    EXPECT_TRUE(view.showed("Sending start command... 40 secs"));
    EXPECT_TRUE(view.showed("Writing firmware... 250 secs"));
    EXPECT_TRUE(view.showed("Sendig reset command"));
    EXPECT_TRUE(view.showed("Sending reset command"));
    // Compared as a whole list, so an extra, missing or repeated step of the overall gauge fails
    // the test as well.
    EXPECT_EQ(view.overallGauge, (std::vector<int>{0, 30, 80, 100}));
    EXPECT_EQ(view.jobGauge.back(), 100);
}

// The keypad differs from the board in three ways seen here: its package goes to /var while the
// triggers still go to /tmp, there is no .tar marker between start and done, and the reset file is
// sent without the status text the board shows for it.
TEST_F(FtpUpgradeTest, KeypadSendFirmwareUploadsIntoVarAndCountsTheStartDown) {
    device.writeFile("/etc/HW_ARVELO", "MODEL_RZ820\n");
    ASSERT_EQ(verify(arveloProfile).outcome, VerificationOutcome::Verified);
    ASSERT_TRUE(prepareTriggerFiles(arveloProfile, scratch));

    const SendOutcome outcome =
        sendFirmware(arveloProfile, target(arveloProfile, "t4kv8prz2"), scratch, view);
    EXPECT_TRUE(outcome.upgraded);
    EXPECT_EQ(outcome.status, "Firmware upgraded!");
    EXPECT_TRUE(sameBytes(device.read("/var/ARVELO_UPGRADE.pkg"), ArveloPackageS));
    EXPECT_TRUE(device.exists("/tmp/ARVELO_UPGRADE_go"));
    const std::vector<std::string> expected = {
        "received /var/ARVELO_UPGRADE.pkg", "received /tmp/ARVELO_UPGRADE_go",
        "marker /tmp/ARVELO_UPGRADE_done", "received /tmp/reset", "reset"};
    EXPECT_EQ(device.events(), expected);
    // The countdown shows 10 down to 1 and stops there; the check after the loop makes sure that 0
    // is not shown.
    for (int secs = 10; secs >= 1; --secs)
        EXPECT_TRUE(view.showed("Sending start command... " + std::to_string(secs) + " secs")) << secs;
    EXPECT_FALSE(view.showed("Sending start command... 0 secs"));
    EXPECT_FALSE(view.showed("Sending reset command"));
}

TEST_F(FtpUpgradeTest, PackageThatCannotBeUploadedStopsBeforeTheStartTrigger) {
    device.writeFile("/etc/ethers", "");
    ASSERT_EQ(verify(netvoraRProfile).outcome, VerificationOutcome::Verified);
    ASSERT_TRUE(prepareTriggerFiles(netvoraRProfile, scratch));
    // Without /tmp the board's package has nowhere to go. remove() deletes only an empty
    // directory, so this has to come before anything is uploaded.
    std::filesystem::remove(device.path("/tmp"));
    const SendOutcome outcome =
        sendFirmware(netvoraRProfile, target(netvoraRProfile, "t4kv8prz2"), scratch, view);
    EXPECT_FALSE(outcome.upgraded);
    EXPECT_EQ(outcome.status.rfind("Firmware upgrade error!\n", 0), 0u) << outcome.status;
    // An empty list proves that neither the package nor the start trigger arrived.
    EXPECT_TRUE(device.events().empty());
}

TEST_F(FtpUpgradeTest, MarkerThatNeverComesEndsInUpgradeErrorWithoutReset) {
    // The delay is fixed when the device starts, so this test needs a device of its own. At 100000
    // seconds the done marker cannot appear before the look-for has used up its rounds.
    FtpDeviceProcess stuck({.unpackDelaySecs = 100000});
    ASSERT_TRUE(stuck.running()) << stuck.startFailure();
    stuck.writeFile("/etc/HW_ARVELO", "MODEL_QTV740\n");
    FtpTarget t = target(arveloProfile, "t4kv8prz2");
    t.port = stuck.portText();
    ASSERT_EQ(verifyDevice(arveloProfile, t, scratch, view).outcome, VerificationOutcome::Verified);
    ASSERT_TRUE(prepareTriggerFiles(arveloProfile, scratch));

    const SendOutcome outcome = sendFirmware(arveloProfile, t, scratch, view);
    EXPECT_FALSE(outcome.upgraded);
    // The exact text with no second line: a marker that stays away gives no reason to add, whereas
    // a failed upload does.
    EXPECT_EQ(outcome.status, "Firmware upgrade error!");
    // The reset must wait for the done marker; sent without it, the device could restart in the
    // middle of an upgrade.
    EXPECT_FALSE(stuck.exists("/tmp/reset"));
}

TEST_F(FtpUpgradeTest, UnpackingLongerThanTheCountdownShowsNegativeSecondsAndGoesOn) {
    // A second in 10 ms: the unpacking's 1.2 s are some 120 seconds of
    // countdown, well inside the look-for's 50 rounds of 50 ms.
    ScaledClock slower(100);
    installClock(&slower);
    FtpDeviceProcess slow({.unpackDelaySecs = 1.2});
    ASSERT_TRUE(slow.running()) << slow.startFailure();
    slow.writeFile("/etc/ethers", "");
    FtpTarget t = target(netvoraRProfile, "t4kv8prz2");
    t.port = slow.portText();
    ASSERT_EQ(verifyDevice(netvoraRProfile, t, scratch, view).outcome, VerificationOutcome::Verified);
    ASSERT_TRUE(prepareTriggerFiles(netvoraRProfile, scratch));

    const SendOutcome outcome = sendFirmware(netvoraRProfile, t, scratch, view);
    EXPECT_TRUE(outcome.upgraded) << outcome.status;
    // From 40, the countdown reaches -1 after about 41 of its seconds, some 0.41 s of real time at
    // this scale, while the device goes on unpacking until 1.2 s.
    EXPECT_TRUE(view.showed("Sending start command... -1 secs"));
    EXPECT_TRUE(slow.exists("/tmp/reset"));
    // Puts the fixture's clock back before the local one goes out of scope.
    installClock(&clock);
}

TEST_F(FtpUpgradeTest, StartTriggerThatCannotBeSentEndsTheWaitForTheDevice) {
    device.writeFile("/etc/ethers", "");
    ASSERT_EQ(verify(netvoraRProfile).outcome, VerificationOutcome::Verified);
    // No trigger file to send: the put fails at once.
    std::filesystem::remove(scratch.file("NVR_UPGRADE_go"));

    const SendOutcome outcome =
        sendFirmware(netvoraRProfile, target(netvoraRProfile, "t4kv8prz2"), scratch, view);
    EXPECT_FALSE(outcome.upgraded);
    // The reason on the second line comes from the failed put, so the wait ended because of it and
    // not by running out of rounds.
    EXPECT_EQ(outcome.status.rfind("Firmware upgrade error!\nCannot read ", 0), 0u) << outcome.status;
    EXPECT_FALSE(view.showed("Writing firmware... 250 secs"));
    // Nothing was started on the device, so it must not be reset either.
    EXPECT_FALSE(device.exists("/tmp/reset"));
}

// The jobs one by one against the device script: binary puts, the presence
// check's exact match, the repeated look-for on a test clock, cancelling.
#include "app/clock.h"
#include "net/ftp_job.h"
#include "net/ftp_job_thread.h"
#include "net/ftp_scratch_directory.h"
#include "recording_view.h"
#include "support/ftp_device_process.h"
#include "support/scaled_clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>

namespace {

// Runs single FTP jobs against a scripted device whose files the tests can plant and read back. A
// job takes its local files from a scratch directory, and its remote directory follows from the
// kind of job and a flag. The fixture installs a manual clock, so the pauses between rounds are
// counted instead of waited for and a test can check their exact sum. The last job tests move to
// FtpJobThread, whose end reaches the owner only when the view's posted events are pumped.
class FtpJobTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(device.running()) << device.startFailure();
        ASSERT_TRUE(scratch.create());
        installClock(&clock);
    }
    // The installed clock is a member of the fixture, so it is taken out before the fixture is
    // destroyed.
    void TearDown() override { installClock(nullptr); }

    // The flag picks the remote directory: a put goes to /tmp with 0 and to /var with 1, while a
    // look-for repeats in /tmp with 0 and checks /etc once with 1. The local file has the same
    // name as the remote one.
    FtpJob job(FtpJobKind kind, const std::string& name, int directoryFlag) {
        FtpJob j;
        j.kind = kind;
        j.target = {"127.0.0.1", device.portText(), "t4kv8prz2", "t4kv8prz2", {2000, 5000}};
        j.remoteName = name;
        j.localPath = scratch.file(name);
        j.directoryFlag = directoryFlag;
        j.scratchDirectory = scratch.path();
        return j;
    }

    bool scratchIsEmpty() const { return std::filesystem::is_empty(scratch.path()); }

    FtpDeviceProcess device;
    FtpScratchDirectory scratch;
    ManualClock clock;
    std::atomic<bool> notCancelled{false};
};

} // namespace

TEST_F(FtpJobTest, PutSendsTheFileByteForByteIntoTheFlaggedDirectory) {
    std::vector<std::uint8_t> bytes(300000);
    // A fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 random(7);
    for (std::uint8_t& b : bytes)
        b = std::uint8_t(random());
    // Line ends and NULs must arrive untouched: binary mode.
    bytes[10] = '\r';
    bytes[11] = '\n';
    bytes[12] = '\0';
    // The temporary stream closes at the end of this statement, so the file is complete on disk
    // before the job reads it.
    std::ofstream(scratch.file("ARVELO_UPGRADE.pkg"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));

    const FtpJobResult result = runFtpJob(job(FtpJobKind::Put, "ARVELO_UPGRADE.pkg", 1), notCancelled);
    EXPECT_TRUE(result.succeeded) << result.failure;
    const std::vector<std::uint8_t> received = device.read("/var/ARVELO_UPGRADE.pkg");
    EXPECT_EQ(received, bytes);

    // An empty file: a put of no bytes must still succeed and create the file on the device.
    std::ofstream(scratch.file("reset"));
    EXPECT_TRUE(runFtpJob(job(FtpJobKind::Put, "reset", 0), notCancelled).succeeded);
    EXPECT_TRUE(device.exists("/tmp/reset"));
}

TEST(FtpJobDroppedUpload, AnUploadTheDeviceDoesNotConfirmFails) {
    // The device takes every byte, then hangs up before its closing reply.
    const std::size_t size = 200000;
    // The limit equals the file's size, so all the data gets through and just the closing reply is
    // lost; success must rest on that reply, not on the bytes sent.
    FtpDeviceProcess device({.dropUploadAfterBytes = static_cast<long>(size)});
    ASSERT_TRUE(device.running()) << device.startFailure();
    FtpScratchDirectory scratch;
    ASSERT_TRUE(scratch.create());
    std::ofstream(scratch.file("NVR_UPGRADE.pkg"), std::ios::binary) << std::string(size, 'x');
    ManualClock clock;
    // Installed after the last ASSERT: no early return can leave the program holding a pointer to
    // this local clock.
    installClock(&clock);
    FtpJob put;
    put.kind = FtpJobKind::Put;
    put.target = {"127.0.0.1", device.portText(), "t4kv8prz2", "t4kv8prz2", {2000, 5000}};
    put.remoteName = "NVR_UPGRADE.pkg";
    put.localPath = scratch.file(put.remoteName);
    put.scratchDirectory = scratch.path();
    const std::atomic<bool> notCancelled{false};
    const FtpJobResult result = runFtpJob(put, notCancelled);
    installClock(nullptr);
    EXPECT_FALSE(result.succeeded);
    EXPECT_NE(result.failure.find("not confirmed"), std::string::npos) << result.failure;
}

TEST_F(FtpJobTest, PutOfAMissingLocalFileFails) {
    const FtpJobResult result = runFtpJob(job(FtpJobKind::Put, "NVR_UPGRADE.pkg", 0), notCancelled);
    EXPECT_FALSE(result.succeeded);
    EXPECT_FALSE(device.exists("/tmp/NVR_UPGRADE.pkg"));
}

TEST_F(FtpJobTest, SingleCheckInEtcMatchesWholeNamesOnly) {
    struct Case {
        const char* file;
        bool found;
    };
    const Case cases[] = {{"NVR_AM1705", true}, {"NVR_AM1705.bak", false}, {"xNVR_AM1705", false}};
    for (const Case& c : cases) {
        // Starts each case with an empty /etc; otherwise the exact name planted by the first case
        // would still be found in the next two.
        std::filesystem::remove_all(device.path("/etc"));
        std::filesystem::create_directory(device.path("/etc"));
        std::string path = "/etc/";
        path += c.file;
        device.writeFile(path, "");
        const FtpJobResult result = runFtpJob(job(FtpJobKind::LookFor, "NVR_AM1705", 1), notCancelled);
        EXPECT_EQ(result.found, c.found) << c.file;
        // For a single check, absence is an answer and not an error, unlike the repeated look-for
        // that runs out of rounds.
        EXPECT_FALSE(result.error);
    }
    // One session, no pause; and the listing is gone.
    EXPECT_EQ(clock.totalSlept(), 0u);
    EXPECT_TRUE(scratchIsEmpty());
}

TEST_F(FtpJobTest, RepeatedLookForGivesUpAfterFiftyRoundsOfFiveSeconds) {
    const FtpJobResult result = runFtpJob(job(FtpJobKind::LookFor, "NVR_UPGRADE_done", 0), notCancelled);
    EXPECT_TRUE(result.error);
    EXPECT_FALSE(result.found);
    // The pause follows the last round too: 50 rounds make 50 pauses, 250000 ms in all, not 49.
    EXPECT_EQ(clock.totalSlept(), 50u * 5000u);
    EXPECT_TRUE(scratchIsEmpty());
}

TEST_F(FtpJobTest, RepeatedLookForPausesAfterTheSuccessfulCheckToo) {
    device.writeFile("/tmp/NVR_UPGRADE.tar", "");
    const FtpJobResult result = runFtpJob(job(FtpJobKind::LookFor, "NVR_UPGRADE.tar", 0), notCancelled);
    EXPECT_TRUE(result.found);
    EXPECT_FALSE(result.error);
    // The file is there in the first round, so one round's pause is the whole sum.
    EXPECT_EQ(clock.totalSlept(), 5000u);
}

TEST_F(FtpJobTest, LookForAtAnUnreachableDeviceCountsAsAbsentAndSaysWhy) {
    const std::string nobodyListens = "1";
    FtpJob j = job(FtpJobKind::LookFor, "NVR_AM1705", 1);
    // Only the port changes, so the job is otherwise the same as a check that can succeed.
    j.target.port = nobodyListens;
    const FtpJobResult result = runFtpJob(j, notCancelled);
    EXPECT_FALSE(result.found);
    EXPECT_NE(result.failure.find("refused"), std::string::npos) << result.failure;
}

TEST_F(FtpJobTest, HardwareDescriptionGivesTheFirstLineAndLeavesNoFile) {
    // The CR LF must be cut off along with the second line: firstLine is compared without a
    // trailing '\r'.
    device.writeFile("/etc/HW_ARVELO", "MODEL_RZ820\r\nSERIAL 1234\r\n");
    FtpJob j = job(FtpJobKind::HardwareDescription, "HW_ARVELO", 0);
    j.transferMode = 'A';
    const FtpJobResult result = runFtpJob(j, notCancelled);
    EXPECT_TRUE(result.succeeded) << result.failure;
    EXPECT_EQ(result.firstLine, "MODEL_RZ820");
    EXPECT_TRUE(scratchIsEmpty());

    std::filesystem::remove(device.path("/etc/HW_ARVELO"));
    const FtpJobResult missing = runFtpJob(j, notCancelled);
    EXPECT_FALSE(missing.succeeded);
    // The login flag tells a missing file apart from a refused login, though both leave succeeded
    // false.
    EXPECT_TRUE(missing.loggedIn);
    EXPECT_TRUE(scratchIsEmpty());
}

TEST_F(FtpJobTest, JobThreadDeliversItsEndThroughThePostedCall) {
    RecordingView view;
    device.writeFile("/etc/ethers", "");
    FtpJobThread thread(job(FtpJobKind::LookFor, "ethers", 1), view.poster());
    thread.start();
    // Until the window's thread has run the posted call, the job counts as running.
    for (int i = 0; i < 2000 && thread.running(); ++i) {
        view.pumpEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Fatal, because the result may be read only after the job has ended.
    ASSERT_FALSE(thread.running());
    EXPECT_TRUE(thread.result().found);
}

TEST_F(FtpJobTest, DestroyingARunningLookForCancelsItAndWaitsForTheWorker) {
    ScaledClock scaled; // pauses that take a little real time: the job is surely still running
    installClock(&scaled);
    RecordingView view;
    {
        FtpJobThread thread(job(FtpJobKind::LookFor, "NVR_UPGRADE_done", 0), view.poster());
        thread.start();
        // Gives the worker time to get into its rounds; the file it looks for is never planted, so
        // it cannot finish by finding it.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_TRUE(thread.running());
    }
    // The worker has ended before its fifty rounds; its posted end is harmless now.
    EXPECT_LT(scaled.totalSlept(), 50u * 5000u);
    // Runs what the worker posted after its FtpJobThread is gone: the posted call must not touch
    // the destroyed object.
    view.pumpEvents();
}

TEST(FtpScratchDirectoryTest, IsPrivateAndGoesWithEverythingInIt) {
    std::string path;
    {
        FtpScratchDirectory scratch;
        ASSERT_TRUE(scratch.create());
        path = scratch.path();
        const auto permissions = std::filesystem::status(path).permissions();
        // The mask leaves the nine permission bits, which must be exactly 0700: full access for
        // the owner and none for group or others.
        EXPECT_EQ(permissions & std::filesystem::perms::all, std::filesystem::perms::owner_all);
        std::ofstream(scratch.file("NVR_UPGRADE.pkg")) << "package";
        EXPECT_FALSE(uniqueScratchFile(path, "listing_").empty());
    }
    EXPECT_FALSE(std::filesystem::exists(path));
}

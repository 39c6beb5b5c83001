/*
 * Drives an FTP firmware upgrade from the window's thread: it identifies the hardware and writes
 * the matching package to the scratch directory, then uploads it, triggers the device and follows
 * its marker files. Each FTP step is a job on an FtpJobThread; this thread loops in waitFor,
 * moving gauges and pumping events until the job ends, then reads the result. The two halves share
 * no variables, only the scratch directory. sendFirmware uploads what verifyDevice and
 * prepareTriggerFiles left there, so both must have succeeded before it is called.
 */
#include "net/ftp_upgrade.h"

#include "app/clock.h"
#include "images/placeholder_items.h"
#include "link/placeholder_guard.h"
#include "net/ftp_listing.h"
#include "net/ftp_session.h"
#include "text/program_texts.h"

#include <functional>

namespace {

using namespace FtpUpgradeText;

constexpr unsigned pollMs = 1000;
constexpr int gaugeStep = 10;
constexpr int gaugeFull = 100;
// The overall gauge goes from 0 to 30 when the package job has ended, to 80 when the reset begins
// and to 100 at the end.
constexpr int overallAfterPackage = 30;
constexpr int overallBeforeReset = 80;
// The start and write countdowns only set the number first shown in the status; the wait itself
// lasts until the look-for job ends.
constexpr int startCountdownSecs = 40;
constexpr int writeCountdownSecs = 250;
// Unlike the two countdowns above, this one is a real wait: ten rounds of pollMs, about 10
// seconds.
constexpr int keypadStartSecs = 10;
constexpr unsigned resetPauseMs = 5000;

// The dialog's poll: once a second `eachSecond` runs, pending events are
// processed (a job's end arrives among them) and the clock sleeps a second.
void waitFor(const FtpJobThread& job, FtpUpgradeView& view, const std::function<void()>& eachSecond) {
    // A job that has already ended skips the loop, so waiting twice for the same job is harmless.
    while (job.running()) {
        eachSecond();
        view.pumpEvents();
        sleepMs(pollMs);
    }
}

// Hands the job back so that starting it and waiting for it fit in one expression.
FtpJobThread& started(FtpJobThread& job) {
    job.start();
    return job;
}

// Copies the scratch path into the job, so the directory must have been created before this is
// called.
FtpJob jobFor(FtpJobKind kind, const FtpTarget& target, const FtpScratchDirectory& scratch) {
    FtpJob job;
    job.kind = kind;
    job.target = target;
    job.scratchDirectory = scratch.path();
    return job;
}

// The file has the same name locally and on the device, so it must already lie in the scratch
// directory under that name. The flag is 1 for "/var" and 0 for any other directory.
FtpJob putJob(const FtpTarget& target, const FtpScratchDirectory& scratch, const std::string& name,
              const std::string& directory) {
    FtpJob job = jobFor(FtpJobKind::Put, target, scratch);
    job.remoteName = name;
    job.localPath = scratch.file(name);
    job.directoryFlag = directory == "/var" ? 1 : 0;
    return job;
}

// Verification passes true for a single check; followMarker passes false to have the look-for
// repeated.
FtpJob lookForJob(const FtpTarget& target, const FtpScratchDirectory& scratch, const std::string& name,
                  bool singleCheckInEtc) {
    FtpJob job = jobFor(FtpJobKind::LookFor, target, scratch);
    job.remoteName = name;
    job.directoryFlag = singleCheckInEtc ? 1 : 0;
    return job;
}

// An empty reason adds no line break, so callers can pass a failure text without testing it first.
std::string withReason(const std::string& text, const std::string& reason) {
    return reason.empty() ? text : text + "\n" + reason;
}

Verification notVerifiedBecause(const std::string& status) {
    return {VerificationOutcome::NotVerified, FtpUpgradeText::notVerified, status, nullptr};
}

// The package is chosen here, before anything is sent: placeholder firmware goes to the simulator only.
Verification verifiedWith(const FtpDeviceProfile& device, const FtpPackageChoice& choice,
                          const FtpTarget& target, const FtpScratchDirectory& scratch) {
    const FirmwareImage& package = *choice.package;
    if (ImageCatalogue::isPlaceholder(package) &&
        !SimulatorTarget::isSimulator({LinkTarget::Kind::NetworkHost, target.host}))
        return notVerifiedBecause(ProgramText::placeholderFirmwareRefused());
    // Whichever package is chosen, it is written under the profile's one package name, which is
    // the name sendFirmware uploads.
    if (!writeWholeFile(scratch.file(device.packageName), package.data(), package.size()))
        return notVerifiedBecause("Cannot write the package into " + scratch.path());
    // The result points into the device profile's package list, so the profile must outlive it.
    return {VerificationOutcome::Verified, choice.verifiedLabel, FtpUpgradeText::sendFirmware, &choice};
}

// Tries the packages in profile order and takes the first whose marker file is found. Logging in
// first keeps a connection or password problem from being reported as unknown hardware.
Verification verifyBoard(const FtpDeviceProfile& device, const FtpTarget& target,
                         const FtpScratchDirectory& scratch, FtpUpgradeView& view) {
    const auto nothing = [] {};
    FtpJobThread login(jobFor(FtpJobKind::LoginCheck, target, scratch), view.poster());
    waitFor(started(login), view, nothing);
    if (!login.result().succeeded)
        return notVerifiedBecause(login.result().failure);

    for (int i = 0; i < device.packageCount; ++i) {
        const FtpPackageChoice& choice = device.packages[i];
        FtpJobThread look(lookForJob(target, scratch, choice.hardwareMarker, true), view.poster());
        waitFor(started(look), view, nothing);
        if (look.result().found)
            return verifiedWith(device, choice, target, scratch);
        // A check that could not look is no answer about the hardware.
        if (!look.result().failure.empty())
            return notVerifiedBecause(look.result().failure);
    }
    // Reached only when every look-for ran without a failure and found nothing, so the hardware
    // itself is what is unknown.
    return {VerificationOutcome::FirmwareError, firmwareError, device.unknownHardwareStatus, nullptr};
}

// Fetches the hardware description as text and compares its first line with each package's marker.
// The match is exact: a differing case or an extra space means unknown hardware.
Verification verifyKeypad(const FtpDeviceProfile& device, const FtpTarget& target,
                          const FtpScratchDirectory& scratch, FtpUpgradeView& view) {
    FtpJob job = jobFor(FtpJobKind::HardwareDescription, target, scratch);
    job.remoteName = hardwareDescriptionName;
    job.transferMode = 'A';
    job.factoryPasswordAllowed = false;
    FtpJobThread identify(std::move(job), view.poster());
    waitFor(started(identify), view, [] {});
    const FtpJobResult& result = identify.result();
    // After a successful login the failure concerns the description, so the unknown-hardware text
    // leads and the reason follows. Without a login nothing is known about the hardware and the
    // failure stands alone.
    if (!result.succeeded)
        return notVerifiedBecause(result.loggedIn ? withReason(device.unknownHardwareStatus, result.failure)
                                                  : result.failure);
    for (int i = 0; i < device.packageCount; ++i)
        if (result.firstLine == device.packages[i].hardwareMarker)
            return verifiedWith(device, device.packages[i], target, scratch);
    return notVerifiedBecause(withReason(device.unknownHardwareStatus, quotedLine(result.firstLine)));
}

// The job gauge of the poll: 10 more every second, round at 100.
class JobGauge {
  public:
    explicit JobGauge(FtpUpgradeView& view) : view_(view) {}
    // From 90 the next value is (90 + 10) % 100 = 0, so advancing never shows 100; only set does.
    void advance() { set((value_ + gaugeStep) % gaugeFull); }
    void set(int value) {
        value_ = value;
        view_.setJobGauge(value_);
    }

  private:
    FtpUpgradeView& view_;
    int value_ = 0;
};

std::string countdown(const char* text, int secs) {
    return std::string(text) + std::to_string(secs) + " secs";
}

SendOutcome upgradeFailed(const std::string& reason) {
    return {false, withReason(FtpUpgradeText::upgradeError, reason)};
}

// Follows a marker with a repeated look-for, the status counting down from `secs`.
// `abandon` is asked every second whether the look-for is pointless now.
FtpJobResult followMarker(const FtpTarget& target, const FtpScratchDirectory& scratch,
                          const std::string& marker, const char* text, int secs, JobGauge& gauge,
                          FtpUpgradeView& view, const std::function<bool()>& abandon) {
    FtpJobThread look(lookForJob(target, scratch, marker, false), view.poster());
    // The lambda changes the local countdown by reference, which is sound because waitFor returns
    // before this function does. With secs at 40 the first status shows 40, the next 39.
    waitFor(started(look), view, [&] {
        gauge.advance();
        view.setStatus(countdown(text, secs--));
        // Cancelling does not leave the loop: waitFor goes on until the job has really ended, so
        // the result is read only afterwards.
        if (abandon())
            look.cancel();
    });
    return look.result();
}

// Resets the device once the upgrade is done. A reset that cannot be sent
// leaves the upgrade done: the status says so below the result.
SendOutcome resetDevice(const FtpDeviceProfile& device, const FtpTarget& target,
                        const FtpScratchDirectory& scratch, JobGauge& gauge, FtpUpgradeView& view) {
    view.setOverallGauge(overallBeforeReset);
    view.setStatus("Sendig reset command");
    FtpJobThread reset(putJob(target, scratch, device.resetTrigger, device.triggerDirectory), view.poster());
    // Started apart from the wait, so that the job already runs during the pause below.
    reset.start();
    if (device.unpackedMarker) {
        view.setStatus("Sending reset command");
        sleepMs(resetPauseMs);
    }
    waitFor(reset, view, [&] { gauge.advance(); });
    if (!device.unpackedMarker)
        gauge.set(0);
    gauge.set(gaugeFull);
    view.setOverallGauge(gaugeFull);
    const std::string reason =
        reset.result().succeeded ? std::string() : "Reset not sent: " + reset.result().failure;
    // The upgrade counts as done even when the reset failed; the reason only adds a second line to
    // the status.
    return {true, withReason(upgraded, reason)};
}

} // namespace

Verification verifyDevice(const FtpDeviceProfile& device, const FtpTarget& target,
                          FtpScratchDirectory& scratch, FtpUpgradeView& view) {
    // Checked before anything is created or sent, so a refused port leaves no scratch directory
    // behind.
    if (!validFtpPort(target.port)) {
        view.showInfo(portNotAllowed, portNotAllowedCaption);
        return {VerificationOutcome::PortRefused, verifyConnection, {}, nullptr};
    }
    if (!scratch.create())
        return notVerifiedBecause(scratch.failure());
    if (device.hardwareCheck == HardwareCheck::MarkerFile)
        return verifyBoard(device, target, scratch, view);
    return verifyKeypad(device, target, scratch, view);
}

bool prepareTriggerFiles(const FtpDeviceProfile& device, FtpScratchDirectory& scratch) {
    // Null with length 0 gives empty files: the device is triggered by a file's name, not its
    // content. The first step that fails skips the rest.
    return scratch.create() && writeWholeFile(scratch.file(device.startTrigger), nullptr, 0) &&
           writeWholeFile(scratch.file(device.resetTrigger), nullptr, 0);
}

SendOutcome sendFirmware(const FtpDeviceProfile& device, const FtpTarget& target,
                         const FtpScratchDirectory& scratch, FtpUpgradeView& view) {
    JobGauge gauge(view);
    view.setOverallGauge(0);
    view.setStatus(sending);

    FtpJobThread package(putJob(target, scratch, device.packageName, device.packageDirectory), view.poster());
    waitFor(started(package), view, [&] { gauge.advance(); });
    gauge.set(0);
    view.setOverallGauge(overallAfterPackage);
    // A package that did not arrive whole must not be started.
    if (!package.result().succeeded)
        return upgradeFailed(package.result().failure);

    FtpJobThread trigger(putJob(target, scratch, device.startTrigger, device.triggerDirectory),
                         view.poster());
    trigger.start();
    // The result is looked at only once the job has stopped running; while it runs, the trigger
    // does not count as failed.
    const auto triggerFailed = [&trigger] { return !trigger.running() && !trigger.result().succeeded; };

    // With an unpacked marker the look-for runs beside the trigger upload and is abandoned if that
    // upload fails. Without one there is nothing to look for, so a fixed countdown gives the
    // device time to start.
    if (device.unpackedMarker) {
        const FtpJobResult unpacked =
            followMarker(target, scratch, device.unpackedMarker, "Sending start command... ",
                         startCountdownSecs, gauge, view, triggerFailed);
        // A failed trigger is the cause and an abandoned look-for merely its consequence, so the
        // trigger's reason is the one shown.
        if (unpacked.error)
            return upgradeFailed(triggerFailed() ? trigger.result().failure : unpacked.failure);
        waitFor(trigger, view, [&] { gauge.advance(); });
    } else {
        gauge.set(0);
        for (int secs = keypadStartSecs; secs > 0; --secs) {
            view.setStatus(countdown("Sending start command... ", secs));
            gauge.advance();
            view.pumpEvents();
            sleepMs(pollMs);
        }
        gauge.set(0);
        waitFor(trigger, view, [&] { gauge.advance(); });
    }
    // Covers both branches: the trigger job has ended by now, so its result is final.
    if (triggerFailed())
        return upgradeFailed(trigger.result().failure);

    // Nothing can make this look-for pointless, since the trigger has already arrived; hence it is
    // never abandoned.
    const FtpJobResult done = followMarker(target, scratch, device.doneMarker, "Writing firmware... ",
                                           writeCountdownSecs, gauge, view, [] { return false; });
    if (done.error)
        return upgradeFailed(done.failure);
    return resetDevice(device, target, scratch, gauge, view);
}

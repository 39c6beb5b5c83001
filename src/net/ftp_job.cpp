/*
 * Runs one FTP job from start to end on the calling thread and returns its outcome as a value.
 * runFtpJob picks a function by the job's kind; each opens its session through openSession and
 * chains the steps with &&, so the first failure skips the rest and the session's own text becomes
 * the reason. Listings and downloads pass through scratch files that are removed before the
 * function returns. The cancel flag is read only by the repeated look-for, between sessions and
 * during its pauses.
 */
#include "net/ftp_job.h"

#include "app/clock.h"
#include "net/ftp_device_profile.h"
#include "net/ftp_listing.h"
#include "net/ftp_scratch_directory.h"
#include "net/ftp_session.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace {

// The longest delay before a pause notices a cancel: the 5000 ms between rounds is slept in 20
// slices.
constexpr unsigned pauseSliceMs = 250;

// Connects and logs in as "root": the typed password, then the factory one.
bool openSession(FtpSession& session, const FtpTarget& target, bool factoryPasswordAllowed) {
    if (!session.connect(target.host, target.port))
        return false;
    if (session.login(ftpUser, target.password))
        return true;
    // The second login is tried on the connection that refused the first; there is no reconnect.
    return factoryPasswordAllowed && session.login(ftpUser, target.factoryPassword);
}

// One session: is the file in the directory? A failed connection or login counts as "not present".
bool presenceCheck(const FtpJob& job, const std::string& directory, std::string& failure) {
    // The file is created here already, so it has to be removed below even when the session fails.
    const std::string listingPath = uniqueScratchFile(job.scratchDirectory, "listing_");
    if (listingPath.empty()) {
        failure = "Cannot create a temporary file in " + job.scratchDirectory;
        return false;
    }
    FtpSession session(job.target.timeouts);
    const bool listed = openSession(session, job.target, true) && session.changeDirectory(directory) &&
                        session.listNames(listingPath);
    std::ifstream listing(listingPath);
    const bool present = listed && listingHolds(listing, job.remoteName);
    std::remove(listingPath.c_str());
    // Empty when the listing arrived but lacks the name: an absent file is not a failure of the
    // session.
    failure = listed ? std::string() : session.failure();
    return present;
}

// A pause through the clock, cut short when the job is cancelled.
void pauseUnlessCancelled(unsigned milliseconds, const std::atomic<bool>& cancelled) {
    while (milliseconds > 0 && !cancelled) {
        // The last slice is only what remains (600 ms gives 250, 250 and 100), so the unsigned
        // count ends at exactly 0 and cannot wrap.
        const unsigned slice = std::min(milliseconds, pauseSliceMs);
        sleepMs(slice);
        milliseconds -= slice;
    }
}

FtpJobResult put(const FtpJob& job) {
    FtpJobResult result;
    FtpSession session(job.target.timeouts);
    result.succeeded = openSession(session, job.target, true) && session.changeDirectory(jobDirectory(job)) &&
                       session.put(job.localPath, job.remoteName, job.transferMode);
    if (!result.succeeded)
        result.failure = session.failure();
    return result;
}

FtpJobResult lookFor(const FtpJob& job, const std::atomic<bool>& cancelled) {
    FtpJobResult result;
    const std::string directory = jobDirectory(job);
    // A single check reports a missing file through found alone and leaves error false; only the
    // repeated search sets error.
    if (job.directoryFlag == 1) {
        result.found = presenceCheck(job, directory, result.failure);
    } else {
        // The pauses alone can take 50 times 5 s, a little over four minutes, and the sessions add
        // to that. Each round overwrites the failure text, so the last one is what the caller
        // sees.
        for (int round = 0; round < FtpLookFor::rounds && !result.found && !cancelled; ++round) {
            result.found = presenceCheck(job, directory, result.failure);
            // The pause follows every check, the successful one too: it spares the device.
            pauseUnlessCancelled(FtpLookFor::pauseMs, cancelled);
        }
        // Also set when a cancel ends the search before the file was seen.
        result.error = !result.found;
    }
    result.succeeded = result.found;
    return result;
}

FtpJobResult loginCheck(const FtpJob& job) {
    FtpJobResult result;
    FtpSession session(job.target.timeouts);
    result.succeeded = openSession(session, job.target, job.factoryPasswordAllowed);
    result.loggedIn = result.succeeded;
    if (!result.succeeded)
        result.failure = session.failure();
    return result;
}

FtpJobResult hardwareDescription(const FtpJob& job) {
    FtpJobResult result;
    const std::string localPath = uniqueScratchFile(job.scratchDirectory, "hw_");
    if (localPath.empty()) {
        result.failure = "Cannot create a temporary file in " + job.scratchDirectory;
        return result;
    }
    FtpSession session(job.target.timeouts);
    // Kept apart from succeeded, so the caller can tell a refused login from a description that
    // could not be fetched.
    result.loggedIn = openSession(session, job.target, job.factoryPasswordAllowed);
    result.succeeded = result.loggedIn && session.changeDirectory(hardwareDirectory) &&
                       session.get(localPath, job.remoteName, job.transferMode);
    if (result.succeeded) {
        std::ifstream file(localPath);
        result.firstLine = firstLineOf(file);
    } else {
        result.failure = session.failure();
    }
    std::remove(localPath.c_str());
    return result;
}

} // namespace

// The same flag means different directories by kind: 1 is "/etc" for a look-for and "/var"
// otherwise.
std::string jobDirectory(const FtpJob& job) {
    if (job.kind == FtpJobKind::LookFor)
        return job.directoryFlag == 1 ? "/etc" : "/tmp";
    return job.directoryFlag == 1 ? "/var" : "/tmp";
}

FtpJobResult runFtpJob(const FtpJob& job, const std::atomic<bool>& cancelled) {
    switch (job.kind) {
    case FtpJobKind::Put:
        return put(job);
    case FtpJobKind::LookFor:
        return lookFor(job, cancelled);
    case FtpJobKind::LoginCheck:
        return loginCheck(job);
    case FtpJobKind::HardwareDescription:
        return hardwareDescription(job);
    }
    return {};
}

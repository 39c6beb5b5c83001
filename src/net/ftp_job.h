#pragma once

#include "net/ftp_socket_limits.h"

#include <atomic>
#include <string>

// Where and how to reach a device: the dialog's fields and the device's
// factory password. The passwords are used for the login only.
struct FtpTarget {
    std::string host;
    std::string port;
    std::string password;
    std::string factoryPassword;
    FtpTimeouts timeouts;
};

enum class FtpJobKind {
    Put = 0,     // upload a file
    LookFor = 1, // look for a file in a remote directory
    // The verification sessions, on a worker too so that the window stays alive.
    LoginCheck = 2,          // connect and log in
    HardwareDescription = 3, // the keypad's "HW_ARVELO": its first line
};

// One job: one FTP session (a repeated look-for: one per round).
struct FtpJob {
    FtpJobKind kind = FtpJobKind::Put;
    FtpTarget target;
    std::string remoteName;
    std::string localPath; // Put: the file to upload
    // Put: 1 = "/var", 0 = "/tmp". LookFor: 1 = a single check in "/etc",
    // 0 = repeated checks in "/tmp".
    int directoryFlag = 0;
    char transferMode = 'I';
    // LoginCheck, HardwareDescription: whether the factory password is tried
    // after the typed one.
    bool factoryPasswordAllowed = true;
    // Where listings and downloads are written (private to the program).
    std::string scratchDirectory;
};

struct FtpJobResult {
    bool succeeded = false; // the session did all it had to (LookFor: the file was found)
    bool error = false;     // a repeated look-for gave up after its rounds
    bool found = false;     // a look-for saw the file
    bool loggedIn = false;  // the last session got past its login
    std::string firstLine;  // HardwareDescription: the first line of the downloaded file
    std::string failure;    // why the last session failed, for the user; empty when none did
};

namespace FtpLookFor {
inline constexpr int rounds = 50;
inline constexpr unsigned pauseMs = 5000;
} // namespace FtpLookFor

// Runs the job on the calling thread. `cancelled` ends a repeated look-for
// between sessions and cuts its pauses short.
FtpJobResult runFtpJob(const FtpJob& job, const std::atomic<bool>& cancelled);

// The remote directory of a put or a look-for, by the directory flag.
std::string jobDirectory(const FtpJob& job);

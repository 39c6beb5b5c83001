/*
 * Runs the device script as a child process and learns its port from the first line it prints. The
 * constructor does not throw when starting fails: it leaves a reason in startFailure_ and the port
 * at 0, so a test has to check running() first. The file methods do not go through FTP but work
 * directly on the temporary tree that the script serves. The destructor ends the process before it
 * removes that tree.
 */
#include "ftp_device_process.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <sstream>

extern char** environ;

namespace {

constexpr int startTimeoutMs = 15000;

// mkdtemp fills in the six X characters in place, so it needs a writable string. An empty path
// reports failure to the constructor.
std::filesystem::path freshDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vesta_ftp_device_XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        return {};
    return pattern;
}

// The first line the process writes, waited for at most `timeoutMs`.
std::string firstLine(int descriptor, int timeoutMs) {
    std::string line;
    // The deadline is fixed once, so output arriving in pieces does not lengthen the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (line.find('\n') == std::string::npos) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                .count();
        pollfd wanted{descriptor, POLLIN, 0};
        // The check on the time left has to come first, because a negative timeout would make poll
        // wait without end.
        if (left <= 0 || poll(&wanted, 1, int(left)) <= 0)
            break;
        char buffer[256];
        const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
        if (count <= 0)
            break;
        line.append(buffer, std::size_t(count));
    }
    // Without a newline, find gives npos and the partial text is returned whole. It then appears
    // in the failure message.
    return line.substr(0, line.find('\n'));
}

} // namespace

FtpDeviceProcess::FtpDeviceProcess() : FtpDeviceProcess(Options{}) {}

FtpDeviceProcess::FtpDeviceProcess(const Options& options) : directory_(freshDirectory()) {
    if (directory_.empty()) {
        startFailure_ = "no temporary directory";
        return;
    }
    int output[2];
    if (pipe(output) != 0) {
        startFailure_ = "no pipe";
        return;
    }
    const std::string root = (directory_ / "root").string();
    const std::string unpack = std::to_string(options.unpackDelaySecs);
    const std::string done = std::to_string(options.doneDelaySecs);
    std::vector<std::string> arguments = {
        "/usr/bin/python3", VESTA_FTP_DEVICE_SCRIPT, "--root", root,           "--password",
        options.password,   "--unpack-delay",        unpack,   "--done-delay", done};
    arguments.insert(arguments.end(), {"--drop-upload-after", std::to_string(options.dropUploadAfterBytes)});
    // These pointers lead into the strings of `arguments`, so that vector must be complete before
    // this point and stay unchanged until the spawn.
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child gets the pipe as its standard output and drops both original ends. The parent
    // closes its own write end after the spawn; otherwise a script that died early would not show
    // as end of file.
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    posix_spawn_file_actions_addclose(&actions, output[1]);
    const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(output[1]);
    if (spawned != 0) {
        // After a failed spawn the value of pid_ is unspecified, and the destructor would signal
        // whatever it named.
        pid_ = -1;
        ::close(output[0]);
        startFailure_ = "cannot start " + arguments[0];
        return;
    }
    const std::string ready = firstLine(output[0], startTimeoutMs);
    ::close(output[0]);
    // "ready 40123" gives port 40123. Text that is no number gives 0 and counts as a failure.
    if (ready.rfind("ready ", 0) == 0)
        port_ = std::atoi(ready.c_str() + 6);
    if (port_ <= 0)
        startFailure_ = "the device script did not report ready: \"" + ready + "\"";
}

FtpDeviceProcess::~FtpDeviceProcess() {
    if (pid_ > 0) {
        kill(pid_, SIGCONT); // a stopped device would not take the SIGTERM
        kill(pid_, SIGTERM);
        int status = 0;
        // Waits for the exit, so that no zombie remains and nothing writes into the tree while it
        // is being removed.
        waitpid(pid_, &status, 0);
    }
    if (!directory_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(directory_, ignored);
    }
}

std::filesystem::path FtpDeviceProcess::path(const std::string& devicePath) const {
    // Joining with an absolute path would discard the left side, so the leading slash is removed
    // first: "/etc/ethers" becomes root/etc/ethers in the temporary directory.
    return directory_ / "root" / std::filesystem::path(devicePath).relative_path();
}

void FtpDeviceProcess::writeFile(const std::string& devicePath, const std::string& content) const {
    std::ofstream(path(devicePath), std::ios::binary) << content;
}

bool FtpDeviceProcess::exists(const std::string& devicePath) const {
    return std::filesystem::exists(path(devicePath));
}

// A missing file gives an empty vector, just like an empty one; exists() tells them apart.
std::vector<std::uint8_t> FtpDeviceProcess::read(const std::string& devicePath) const {
    std::ifstream file(path(devicePath), std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::vector<std::string> FtpDeviceProcess::events() const {
    std::ifstream file(directory_ / "device-events.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    return lines;
}

void FtpDeviceProcess::signal(int number) const {
    if (pid_ > 0)
        kill(pid_, number);
}

#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// A simulated Linux-based device for the FTP upgrade: the device script
// (pyftpdlib with the device's upgrade service) in its own process on
// 127.0.0.1, over a fresh temporary tree with "/etc", "/tmp" and "/var".
// Started by the constructor, stopped by PID in the destructor.
class FtpDeviceProcess {
  public:
    struct Options {
        std::string password = "t4kv8prz2";
        // Short, so that a look-for on a test clock (50 rounds of 5 ms) sees the markers.
        double unpackDelaySecs = 0.05;
        double doneDelaySecs = 0.05;
        // The device drops its connections once an upload has brought this many bytes; 0: never.
        long dropUploadAfterBytes = 0;
    };

    FtpDeviceProcess();
    explicit FtpDeviceProcess(const Options& options);
    ~FtpDeviceProcess();
    FtpDeviceProcess(const FtpDeviceProcess&) = delete;
    FtpDeviceProcess& operator=(const FtpDeviceProcess&) = delete;

    // False when the script did not come up (the reason is in startFailure()).
    bool running() const { return port_ > 0; }
    const std::string& startFailure() const { return startFailure_; }
    int port() const { return port_; }
    std::string portText() const { return std::to_string(port_); }

    // The device's files, by their path on the device ("/etc/ethers").
    std::filesystem::path path(const std::string& devicePath) const;
    void writeFile(const std::string& devicePath, const std::string& content) const;
    bool exists(const std::string& devicePath) const;
    std::vector<std::uint8_t> read(const std::string& devicePath) const;
    // What the device did, one line each: "received /tmp/reset", "marker /tmp/X", "reset".
    std::vector<std::string> events() const;
    // Sends the device's process a signal (SIGSTOP, SIGCONT, SIGKILL: the
    // device hangs, comes back, is gone); the destructor still reaps it.
    void signal(int number) const;

  private:
    std::filesystem::path directory_;
    pid_t pid_ = -1;
    int port_ = 0;
    std::string startFailure_;
};

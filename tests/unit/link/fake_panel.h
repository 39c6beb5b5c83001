#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A minimal panel on the far side of a pseudo-terminal, for testing the link
// mechanics without the full simulator: it undoes the scramble, records each
// request and answers from a byte pattern (or registers set by the test),
// unless the test scripted a fault for that request.
class FakePanel {
  public:
    enum class Fault {
        None,
        Silent,      // no answer at all
        BadChecksum, // a read answer whose last byte is wrong; a wrong acknowledge for a write
        Short,       // half the answer, then nothing
        Late,        // the right answer, after the frame's time-out has passed
    };

    struct Request {
        std::uint8_t command = 0;
        std::uint8_t pageByte = 0;
        std::uint8_t bankByte = 0;
        std::uint32_t address = 0; // bits 0-15 (0-23 for extended reads)
        std::uint16_t length = 0;  // data bytes written or asked for
        std::vector<std::uint8_t> data;
        bool isWrite() const { return command == 0x01 || command == 0x11; }
    };

    // key: the link key the panel answers to; positionScramble: the debug page's switch.
    explicit FakePanel(std::uint8_t key, bool positionScramble = false);
    ~FakePanel();

    // The device path the link opens (a symbolic link to the pty, so a test can remove it).
    const std::filesystem::path& devicePath() const { return linkPath_; }

    // Faults for the next requests, in order; requests beyond the script are answered normally.
    void script(const std::vector<Fault>& faults);
    // Bytes the panel answers for a bank-0 read starting at this address.
    void setRegister(std::uint16_t address, const std::string& bytes);
    // Called with each request as it is received, before answering.
    void onRequest(std::function<void(const Request&)> hook);
    // The byte a read of (address + i) returns when no register covers it.
    static std::uint8_t patternByte(std::uint32_t address) {
        return static_cast<std::uint8_t>(address * 7 + 3);
    }

    std::vector<Request> requests() const;
    // Waits (real time, at most timeoutMs) until `count` answers have gone out; false on time-out.
    bool waitForAnswers(int count, int timeoutMs) const;

  private:
    void serve();
    // Reads and unscrambles request bytes [offset, offset + count); false when stopping.
    bool receive(std::uint8_t* buffer, std::size_t offset, std::size_t count);
    void skipUntilQuiet();
    void answer(const Request& request, Fault fault);
    std::vector<std::uint8_t> dataFor(const Request& request) const;
    void send(std::vector<std::uint8_t> reply);

    std::uint8_t key_;
    bool positionScramble_;
    int master_ = -1;
    int slave_ = -1;
    std::filesystem::path directory_;
    std::filesystem::path linkPath_;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::deque<Fault> faults_;
    std::map<std::uint16_t, std::string> registers_;
    std::vector<Request> requests_;
    std::function<void(const Request&)> hook_;
    std::atomic<int> answersSent_{0};
    std::thread thread_;
};

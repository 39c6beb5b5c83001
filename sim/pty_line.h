#pragma once

#include <string>

namespace sim {

// The panel's end of a serial line, made of a pseudo-terminal. The host
// opens `linkPath`, a symbolic link to the slave side, as it would open a
// COM port. The simulator keeps a slave descriptor of its own open, so that
// the host may close and reopen the port without the line going away.
class PtyLine {
  public:
    explicit PtyLine(std::string linkPath) : linkPath_(std::move(linkPath)) {}
    ~PtyLine() { close(); }
    PtyLine(const PtyLine&) = delete;
    PtyLine& operator=(const PtyLine&) = delete;

    // Makes the pseudo-terminal (raw, 8 bits) and points the link at it. Throws std::runtime_error.
    void open();
    // Closes everything and removes the link (only if it still points at this line).
    void close();

    // A hang-up: a new pseudo-terminal takes the link's place and the old one
    // is closed, so the host's open port fails (EIO/POLLHUP) until it reopens
    // the link, as when a cable is pulled and plugged in again.
    void hangUp();

    int masterFd() const { return master_; }
    const std::string& slavePath() const { return slavePath_; }
    const std::string& linkPath() const { return linkPath_; }

    // The rate the host set on its port (the pair shares one termios), 0 when unknown.
    int hostBaud() const;

  private:
    struct Pair {
        int master = -1;
        int slave = -1;
        std::string slavePath;
    };
    static Pair makePair();
    void pointLinkAt(const std::string& target);

    std::string linkPath_;
    int master_ = -1;
    int heldSlave_ = -1;
    std::string slavePath_;
};

} // namespace sim

#pragma once

#include "sim/bytes.h"

#include <cstddef>
#include <cstdint>

// Sockets of the simulated network devices: they listen on 127.0.0.1 only.
namespace sim::net {

// One accepted TCP connection, seen from the device.
class Stream {
  public:
    explicit Stream(int socket) : socket_(socket) {}
    ~Stream();
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    // Reads until `count` bytes are in; fewer when the peer closed or the
    // time-out passed.
    Bytes read(std::size_t count, int timeoutMs);
    bool write(const Bytes& bytes);
    // True once a read has seen the peer close.
    bool peerClosed() const { return peerClosed_; }
    // Waits up to `timeoutMs` without taking any input; true when the peer
    // closed the connection meanwhile.
    bool closedWithin(int timeoutMs);

  private:
    int socket_;
    bool peerClosed_ = false;
};

// A listening TCP socket on 127.0.0.1.
class Listener {
  public:
    // Port 0 lets the system choose; valid() tells whether the bind worked.
    explicit Listener(int port);
    ~Listener();
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    bool valid() const { return socket_ >= 0; }
    int port() const { return port_; }
    // The next connection's socket, or -1 when none came within the time-out.
    int accept(int timeoutMs);

  private:
    int socket_ = -1;
    int port_ = 0;
};

} // namespace sim::net

#pragma once

#include "link/byte_stream.h"
#include "link/link_error.h"

#include <cstddef>
#include <cstdint>
#include <string>

// A blocking IPv4 TCP client connection with time-outs: the network links'
// only contact with the operating system's sockets.
class TcpConnection : public ByteStream {
  public:
    TcpConnection() = default;
    ~TcpConnection() override;
    TcpConnection(TcpConnection&& other) noexcept;
    TcpConnection& operator=(TcpConnection&& other) noexcept;
    TcpConnection(const TcpConnection&) = delete;
    TcpConnection& operator=(const TcpConnection&) = delete;

    // Resolves the host (IPv4 dotted form or a name) and connects within the
    // time-out, closing any connection held before. False on failure, with
    // the reason in lastError().
    bool connect(const std::string& host, int port, int timeoutMs);
    bool isOpen() const override { return socket_ >= 0; }
    void close() override;

    // Sends all bytes; returns the count sent (short only on failure) or -1
    // when nothing could be sent.
    long send(const std::uint8_t* data, std::size_t count);

    enum class Wait { Readable, TimedOut, Failed };
    // Waits until bytes (or the peer's close) can be read.
    Wait waitReadable(int timeoutMs);
    // Reads what is waiting, at most count bytes: the count read, 0 when the
    // peer has closed the connection, nothingWaiting, or -1 on error.
    static constexpr long nothingWaiting = -2;
    long readAvailable(std::uint8_t* destination, std::size_t count);

    // Reads until count bytes are in, the peer closes or the time-out passes.
    // Returns the count read.
    std::size_t readExactly(std::uint8_t* destination, std::size_t count, int timeoutMs);
    // True once a read has seen the peer close the connection.
    bool peerClosed() const { return peerClosed_; }

    // The byte stream of the LAN link. A read waits up to the full time-out
    // for the first bytes, then at most one second plus the sub-second part
    // of the time-out for each further piece; it stops when the count is in,
    // the peer closes or a wait expires, and returns the count read (-1 on error).
    void discardInput() override;
    long writeAll(const std::uint8_t* data, std::size_t count) override { return send(data, count); }
    long readFor(std::uint8_t* destination, std::size_t count, unsigned timeoutMs) override;
    bool hungUp() const override { return peerClosed_; }
    std::string failureText() const override { return lastError_; }

    const std::string& lastError() const { return lastError_; }
    // Why the last connect failed: unknown host, refused or timed out.
    LinkErrorKind connectFailure() const { return connectFailure_; }

  private:
    void fail(const std::string& what, int error);

    int socket_ = -1;
    bool peerClosed_ = false;
    std::string lastError_;
    LinkErrorKind connectFailure_ = LinkErrorKind::None;
};

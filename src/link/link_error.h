#pragma once

#include <string>

// Why a link operation failed: the one error type of the serial and the LAN
// link. The operations themselves keep returning 0 or a small code for their
// callers; the link keeps the last error beside it for the user's message
// and the support trace.
enum class LinkErrorKind {
    None,
    NoAnswer,         // nothing, or too little, came back within the time-out
    BadSum,           // the answer's checksum or the acknowledge did not match
    PortCannotOpen,   // the COM port could not be opened (OS reason and remedy in the reason)
    NotOpen,          // no open port or connection
    SendFailed,       // the request could not be sent
    Refused,          // the board refused the connection
    UnknownHost,      // the board's name does not resolve
    TimedOut,         // the connection could not be made in time
    WrongCredentials, // the newer board did not accept the user name and password
    HungUp,           // the other side closed the line or the connection
    Unavailable,      // no LAN transport in this build
};

struct LinkError {
    LinkErrorKind kind = LinkErrorKind::None;
    // What the link knows beyond the kind: the OS's words, the remedy, how
    // much came back. Never a password or a key.
    std::string reason;

    explicit operator bool() const { return kind != LinkErrorKind::None; }
    // For the user: the reason when there is one, otherwise what the kind means.
    std::string text() const;
};

// What a kind means, in a few words ("no answer", "wrong checksum").
const char* describe(LinkErrorKind kind);

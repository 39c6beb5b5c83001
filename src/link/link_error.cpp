/*
 * Puts link errors into words: describe() gives a fixed text for a kind, and LinkError::text()
 * falls back on it when no reason was recorded.
 */
#include "link/link_error.h"

const char* describe(LinkErrorKind kind) {
    // There is no default label, so a compiler can warn when a new kind is missing here; the
    // return after the switch catches values outside the enumeration.
    switch (kind) {
    case LinkErrorKind::None:
        return "no error";
    case LinkErrorKind::NoAnswer:
        return "no answer";
    case LinkErrorKind::BadSum:
        return "wrong checksum in the answer";
    case LinkErrorKind::PortCannotOpen:
        return "the port cannot be opened";
    case LinkErrorKind::NotOpen:
        return "not connected";
    case LinkErrorKind::SendFailed:
        return "the request could not be sent";
    case LinkErrorKind::Refused:
        return "connection refused";
    case LinkErrorKind::UnknownHost:
        return "unknown host";
    case LinkErrorKind::TimedOut:
        return "connection timed out";
    case LinkErrorKind::WrongCredentials:
        return "wrong user name or password";
    case LinkErrorKind::HungUp:
        return "the other side hung up";
    case LinkErrorKind::Unavailable:
        return "LAN link is not available in this build";
    }
    return "unknown error";
}

std::string LinkError::text() const {
    // A reason wins whatever the kind is; an empty error reads "no error".
    return reason.empty() ? std::string(describe(kind)) : reason;
}

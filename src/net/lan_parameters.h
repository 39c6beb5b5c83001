#pragma once

#include <cstddef>
#include <optional>
#include <string>

class LanLink;
class PanelLink;

// What the LAN settings dialog does with its fields, without the dialog.

// The fields as typed (UTF-8).
struct LanParameterFields {
    std::string host;
    std::string port;
    std::string userName;
    std::string password;
};

// An entry refused for its length: the message box text is the message with
// the limit in place of %d, its caption message 71 ("Error").
struct EntryRefusal {
    int message;
    std::size_t limit;

    std::string text() const;
    friend bool operator==(const EntryRefusal&, const EntryRefusal&) = default;
};

// A message box to show: catalogue message and caption message, and what
// the link knows about the failure (may be empty).
struct Notice {
    int message;
    int caption;
    std::string detail;

    friend bool operator==(const Notice&, const Notice&) = default;
};

// The host, port and user name of the settings file; the password is never stored.
LanParameterFields readLanParameterFields();
// The first entry longer than the link state holds: host (message 70), user
// name (68), password (69); none when all fit.
std::optional<EntryRefusal> refuseLanParameters(const LanParameterFields& fields);
// Into the link: host, port (decimal value), user name, and the password as
// both the password and the greeting.
void copyLanParameters(const LanParameterFields& fields, LanLink& link);
// Writes host, port and user name, never the password.
void saveLanParameters(const LanParameterFields& fields);
// Opens the panel link, reads the model code and closes the link again: the
// panel found, or why not.
Notice testPanelConnection(PanelLink& link);

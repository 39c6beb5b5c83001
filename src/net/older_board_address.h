#pragma once

#include "net/lan_parameters.h"

#include <array>
#include <optional>
#include <string>

class LanLink;

// What the older network board's address dialog does with its fields.

// The fields as typed (UTF-8).
struct OlderBoardAddressFields {
    std::array<std::string, 4> address; // the four decimal fields of the IPv4 address
    std::string port;
    std::string password;
};

// The address and port of the settings file; the password is never stored.
OlderBoardAddressFields readOlderBoardAddressFields();
// The four fields joined by ".", as typed.
std::string joinedAddress(const OlderBoardAddressFields& fields);
// A joined address of more than 249 characters (message 70) or a password of
// more than 49 (message 69); none when both fit.
std::optional<EntryRefusal> refuseOlderBoardAddress(const OlderBoardAddressFields& fields);
// Into the link (host, port, the password as greeting), sets the
// address-confirmed flag and writes the address and port to the settings.
void confirmOlderBoardAddress(const OlderBoardAddressFields& fields, LanLink& link);

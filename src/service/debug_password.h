#pragma once

#include <string>

// The password the "Debug" page's direct network mode starts with: the
// settings file's /ip_address/password when present, otherwise the network
// boards' factory password. The program reads the key and never writes it.
std::string initialDebugPassword();

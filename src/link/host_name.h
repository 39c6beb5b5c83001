#pragma once

#include <string_view>

// True for a name under the reserved top-level domain "invalid" (RFC 6761):
// such a name never resolves, so it is refused at once, without asking a
// name server that would only be told a name nobody can own.
bool isReservedInvalidName(std::string_view host);

#pragma once

#include <optional>

// The voice-message renumbering of the voice board's releases, as the panel's
// programming data refer to messages by number.

// The old-layout map (261 pairs): the new number of an old message, or none.
std::optional<int> oldLayoutMessage(int oldNumber);
// The 3.00 map (52 pairs): the new number of a message, or none.
std::optional<int> release300Message(int oldNumber);

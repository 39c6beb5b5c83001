#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

// Consecutive old message numbers that go to consecutive new numbers.
struct MessageRun {
    int firstOld;
    int lastOld;
    int firstNew;
};

// (old number, new number), in the order of the runs.
using MessagePair = std::pair<int, int>;

// The renumbering of the voice messages from one layout to the next.
namespace VoiceMaps {
std::span<const MessageRun> oldLayout();  // the layouts before release 2.00 -> 2.00 (261 pairs)
std::span<const MessageRun> release300(); // 2.00 -> 3.00 (52 pairs)
std::span<const MessageRun> release400(); // 3.00 -> 4.00 (58 pairs)
} // namespace VoiceMaps

std::vector<MessagePair> pairsOf(std::span<const MessageRun> runs);
// The old column of a map, in order: the messages to read from the board.
std::vector<int> oldNumbersOf(std::span<const MessageRun> runs);

// The fixed slot of a message of the 5.00 partition: its start and end
// address. The partition lays messages 166-486 down from the top of the
// data; 1-165 have no fixed slot.
struct PartitionSlot {
    int message;
    std::uint32_t start;
    std::uint32_t end;
};
std::vector<PartitionSlot> partitionSlots();

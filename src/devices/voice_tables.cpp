/*
 * Holds the renumbering maps as runs of consecutive numbers and the 5.00 partition as groups of
 * messages, and expands both on request. Pairs and old numbers come out in table order, which is
 * also the order in which messages are read from the board. Slot addresses are worked out from
 * tenths of a second below the top of the data area, at 250 bytes per tenth.
 */
#include "devices/voice_tables.h"

#include "devices/voice_memory.h"

namespace {

// Old 97-110 become 241-254, for example. Old 111-120 stand in no run and are therefore neither
// read nor carried over.
constexpr MessageRun oldLayoutRuns[] = {
    {1, 25, 1},      {26, 30, 255},   {31, 96, 166},   {97, 110, 241},  {121, 170, 271},
    {171, 180, 371}, {181, 213, 386}, {214, 219, 260}, {261, 312, 426},
};

// The runs leave the new numbers 432, 444, 453, 454, 465 and 469 without an old message.
constexpr MessageRun release300Runs[] = {
    {426, 431, 426}, {432, 442, 433}, {443, 450, 445}, {451, 460, 455}, {461, 463, 466}, {464, 477, 470},
};

// Old and new ranges overlap: old 432 becomes 426 while old 426 becomes 420.
constexpr MessageRun release400Runs[] = {
    {426, 444, 420}, {445, 454, 440}, {455, 465, 451}, {466, 469, 463},
    {470, 475, 468}, {476, 482, 475}, {483, 483, 483},
};

// Messages that share an interval of the memory, given in tenths of a second
// below the top; each gets an even share, or a fixed one where given. A
// group of one spans its interval.
struct PartitionGroup {
    int firstMessage;
    int lastMessage;
    std::uint32_t lowTenthsBelowTop;
    std::uint32_t highTenthsBelowTop;
    std::uint32_t tenthsEach = 0;
};

// From the top of the memory downwards.
constexpr PartitionGroup partitionGroups[] = {
    {486, 486, 600, 0},           {478, 485, 920, 600},     {426, 477, 3000, 920},
    {419, 425, 3280, 3000},       {416, 418, 3400, 3280},   {411, 415, 3600, 3400},
    {406, 410, 3800, 3600},       {396, 405, 4200, 3800},   {386, 395, 4600, 4200},
    {371, 385, 5350, 4600},       {271, 370, 10350, 5350},  {266, 270, 10550, 10350},
    {262, 265, 10710, 10550, 40}, {261, 261, 10740, 10710}, {260, 260, 10770, 10740},
    {259, 259, 10820, 10770},     {255, 258, 11020, 10820}, {245, 254, 11420, 11020},
    {244, 244, 11520, 11420},     {243, 243, 11540, 11520}, {242, 242, 11550, 11540},
    {241, 241, 11570, 11550},     {232, 240, 11930, 11570}, {196, 231, 13370, 11930},
    {166, 195, 14570, 13370},
};

constexpr std::uint32_t bytesPerTenth = 250;
// Whole tenths only: 4320360 bytes give 17281, so the top of the partition is 4325250, 110 bytes
// below the marker.
constexpr std::uint32_t topTenth = (VoiceMemory::markerAddress - VoiceMemory::dataStart) / bytesPerTenth;

std::uint32_t addressBelowTop(std::uint32_t tenths) {
    // `tenths` must not exceed topTenth, or the unsigned subtraction wraps. 600 tenths below the
    // top is address 4175250.
    return VoiceMemory::dataStart + bytesPerTenth * (topTenth - tenths);
}

} // namespace

namespace VoiceMaps {
std::span<const MessageRun> oldLayout() {
    return oldLayoutRuns;
}
std::span<const MessageRun> release300() {
    return release300Runs;
}
std::span<const MessageRun> release400() {
    return release400Runs;
}
} // namespace VoiceMaps

std::vector<MessagePair> pairsOf(std::span<const MessageRun> runs) {
    std::vector<MessagePair> pairs;
    for (const MessageRun& run : runs)
        for (int old = run.firstOld; old <= run.lastOld; ++old)
            pairs.emplace_back(old, run.firstNew + (old - run.firstOld));
    return pairs;
}

std::vector<int> oldNumbersOf(std::span<const MessageRun> runs) {
    std::vector<int> numbers;
    for (const MessagePair& pair : pairsOf(runs))
        numbers.push_back(pair.first);
    return numbers;
}

std::vector<PartitionSlot> partitionSlots() {
    std::vector<PartitionSlot> slots;
    for (const PartitionGroup& group : partitionGroups) {
        const std::uint32_t low = addressBelowTop(group.lowTenthsBelowTop);
        const std::uint32_t high = addressBelowTop(group.highTenthsBelowTop);
        const auto count = static_cast<std::uint32_t>(group.lastMessage - group.firstMessage + 1);
        // The 1 taken off keeps an even share's last end below `high`: messages 478-485 share
        // 80000 bytes and get 79999 / 8 = 9999 each. The fixed 40 tenths give 262-265 10000 bytes
        // each, which fills their interval exactly.
        const std::uint32_t each =
            group.tenthsEach ? group.tenthsEach * bytesPerTenth : (high - low - 1) / count;
        for (std::uint32_t k = 0; k < count; ++k) {
            const std::uint32_t start = low + k * each;
            // The end is exclusive, so it is also the start of the group's next slot.
            slots.push_back({group.firstMessage + static_cast<int>(k), start, start + each});
        }
    }
    return slots;
}

/*
 * Works out the messages an update must write from a directory of what the board holds. The
 * from... functions run the steps in rising order, 300, 400 and 500, entering at the one their
 * release needs; the old layout first passes through convertOldLayout. One set of flagged numbers
 * grows across the steps, while the directories are replaced or copied between them. written()
 * reads the last destination, so it has to follow the last step.
 */
#include "voice_expected.h"

#include "images/catalogue.h"
#include "text/message_catalogue.h"

#include <algorithm>
#include <set>

namespace voice_expected {
namespace {

// Consecutive old numbers, both ends included, that keep their order: {26, 30, 255} turns 26 into
// 255 and 30 into 259.
struct Run {
    int firstOld, lastOld, firstNew;
};

std::vector<std::pair<int, int>> expand(std::initializer_list<Run> runs) {
    std::vector<std::pair<int, int>> pairs;
    for (const Run& r : runs)
        for (int o = r.firstOld; o <= r.lastOld; ++o)
            pairs.emplace_back(o, r.firstNew + o - r.firstOld);
    return pairs;
}

// Starts at the last byte because the least significant one comes first in memory: 88 13 gives
// 0x1388, which is 5000.
std::uint32_t le(const std::uint8_t* p, int width) {
    std::uint32_t v = 0;
    for (int i = width - 1; i >= 0; --i)
        v = v << 8 | p[i];
    return v;
}

Bytes referenceBytes(std::uint32_t start, std::uint32_t end) {
    return Bytes(VoiceReferenceSet.begin() + start, VoiceReferenceSet.begin() + end);
}

// `dst` keeps its start and takes the length, type and recording of `src`.
void copy(Directory& to, int dst, const Directory& from, int src, std::set<int>& flagged) {
    // A number absent from `from` counts as an empty message of type 0. Its target is still
    // flagged, and written() drops it later because of that type.
    const Message source = from.count(src) ? from.at(src) : Message{};
    Message& target = to[dst];
    target.end = target.start + (source.end - source.start);
    target.type = source.type;
    target.data = source.data;
    flagged.insert(dst);
}

void step300(Directory& destination, const Directory& source, const Directory& reference,
             std::set<int>& flagged) {
    auto pairs = release300Pairs();
    std::reverse(pairs.begin(), pairs.end());
    for (const auto& [o, n] : pairs)
        copy(destination, n, source, o, flagged);
    // The map gives 432, 444, 453, 454, 465 and 469 no source, so the reference fills them. Its
    // number is the one step400 moves the message to afterwards: 432 gets recording 426 because
    // release400Pairs turns 432 into 426. 232 is refreshed under its own number.
    for (const auto& [n, r] : std::vector<std::pair<int, int>>{
             {232, 232}, {432, 426}, {444, 438}, {453, 448}, {454, 449}, {465, 461}, {469, 466}})
        copy(destination, n, reference, r, flagged);
}

void step400(Directory& destination, const Directory& source, const Directory& reference,
             std::set<int>& flagged) {
    for (const auto& [o, n] : release400Pairs())
        copy(destination, n, source, o, flagged);
    // These are the new numbers release400Pairs skips: its first run ends at 438 and its second
    // begins at 440, which leaves 439.
    for (int n : {439, 450, 462, 467, 474, 482})
        copy(destination, n, reference, n, flagged);
}

void step500(Directory& destination, const Directory& reference, std::set<int>& flagged) {
    copy(destination, 484, reference, 484, flagged);
}

Outcome written(const Directory& destination, const std::set<int>& flagged,
                std::vector<std::string> notices) {
    Outcome outcome{{}, std::move(notices)};
    // A flag can outlive a change of destination, so the content comes from the final directory,
    // whichever step set the flag.
    for (int m : flagged)
        if (destination.count(m) && destination.at(m).type != 0)
            outcome.written[m] = destination.at(m);
    return outcome;
}

// Only the messages of the map's old column come over from the board.
Directory readFromBoard(const Directory& board, const std::vector<std::pair<int, int>>& pairs) {
    Directory read;
    for (const auto& [o, n] : pairs)
        if (board.count(o))
            read[o] = board.at(o);
    return read;
}

} // namespace

std::uint8_t referenceByte(std::uint32_t address) {
    return VoiceReferenceSet[address];
}

Directory referenceDirectory() {
    Directory directory;
    // The 500 entries of ten bytes fill the first 5000 bytes of the set. All-zero entries stay out
    // of the map, so at() throws for them.
    for (int m = 1; m <= 500; ++m) {
        const std::uint8_t* e = VoiceReferenceSet.data() + (m - 1) * 10;
        Message message{le(e, 4), le(e + 4, 4), static_cast<std::uint16_t>(le(e + 8, 2)), {}};
        if (message.start == 0 && message.end == 0 && message.type == 0)
            continue;
        message.data = referenceBytes(message.start, message.end);
        directory[m] = message;
    }
    return directory;
}

std::vector<std::pair<int, int>> oldLayoutPairs() {
    return expand({{1, 25, 1},
                   {26, 30, 255},
                   {31, 96, 166},
                   {97, 110, 241},
                   {121, 170, 271},
                   {171, 180, 371},
                   {181, 213, 386},
                   {214, 219, 260},
                   {261, 312, 426}});
}

std::vector<std::pair<int, int>> release300Pairs() {
    return expand({{426, 431, 426},
                   {432, 442, 433},
                   {443, 450, 445},
                   {451, 460, 455},
                   {461, 463, 466},
                   {464, 477, 470}});
}

std::vector<std::pair<int, int>> release400Pairs() {
    return expand({{426, 444, 420},
                   {445, 454, 440},
                   {455, 465, 451},
                   {466, 469, 463},
                   {470, 475, 468},
                   {476, 482, 475},
                   {483, 483, 483}});
}

std::map<int, std::pair<std::uint32_t, std::uint32_t>> partitionSlots() {
    struct Group {
        int first, last;
        std::uint32_t low, high, tenthsEach;
    };
    const Group groups[] = {
        {486, 486, 600, 0, 0},        {478, 485, 920, 600, 0},     {426, 477, 3000, 920, 0},
        {419, 425, 3280, 3000, 0},    {416, 418, 3400, 3280, 0},   {411, 415, 3600, 3400, 0},
        {406, 410, 3800, 3600, 0},    {396, 405, 4200, 3800, 0},   {386, 395, 4600, 4200, 0},
        {371, 385, 5350, 4600, 0},    {271, 370, 10350, 5350, 0},  {266, 270, 10550, 10350, 0},
        {262, 265, 10710, 10550, 40}, {261, 261, 10740, 10710, 0}, {260, 260, 10770, 10740, 0},
        {259, 259, 10820, 10770, 0},  {255, 258, 11020, 10820, 0}, {245, 254, 11420, 11020, 0},
        {244, 244, 11520, 11420, 0},  {243, 243, 11540, 11520, 0}, {242, 242, 11550, 11540, 0},
        {241, 241, 11570, 11550, 0},  {232, 240, 11930, 11570, 0}, {196, 231, 13370, 11930, 0},
        {166, 195, 14570, 13370, 0},
    };
    // Borders count down from the top in units of 250 bytes, so a larger border is a lower
    // address. Border 0 lies at 5000 + 250 * 17281 = 4325250.
    const std::uint32_t top = 4320360 / 250;
    const auto address = [&](std::uint32_t below) { return 5000 + 250 * (top - below); };
    std::map<int, std::pair<std::uint32_t, std::uint32_t>> slots;
    for (const Group& g : groups) {
        const std::uint32_t low = address(g.low);
        const std::uint32_t count = static_cast<std::uint32_t>(g.last - g.first + 1);
        // Without a fixed size, the slots share the group's span less one byte. Group 426 to 477
        // spans 2080 * 250 = 520000 bytes, so each of its 52 slots gets 519999 / 52 = 9999. Group
        // 262 to 265 has 10000 bytes each, which fills its span exactly.
        const std::uint32_t each = g.tenthsEach ? g.tenthsEach * 250 : (address(g.high) - low - 1) / count;
        for (std::uint32_t k = 0; k < count; ++k)
            slots[g.first + static_cast<int>(k)] = {low + k * each, low + (k + 1) * each};
    }
    return slots;
}

// Each placement changes the room left for its neighbours, so the pairs must be taken in map
// order. Partition messages begin as type 2 with their whole slot, which makes them borders before
// anything is placed. `work` ends up holding all 500 numbers.
Conversion convertOldLayout(const Directory& board) {
    const Directory reference = referenceDirectory();
    Conversion c;
    for (const auto& [m, slot] : partitionSlots())
        c.work[m] = {slot.first, slot.second, 2, {}};
    const auto typed = [&](int m) { return c.work.count(m) && c.work.at(m).type != 0; };
    // The free slot of n: [first, last]; none when last < first.
    const auto freeSlot = [&](int n, std::uint32_t& first, std::uint32_t& last) {
        first = 5000;
        // Numbers below 166 have no partition slot and pack upwards: if 1 takes 5000 to 5100, 2
        // may start at 5101. A number that is already typed keeps its own start instead.
        for (int k = n - 1; k >= 1; --k)
            if (typed(k)) {
                first = std::max<std::uint32_t>(5000, c.work.at(k).end + 1);
                break;
            }
        if (typed(n))
            first = c.work.at(n).start;
        last = markerAddress;
        for (int k = n + 1; k <= 500; ++k)
            if (typed(k)) {
                last = std::min<std::uint32_t>(markerAddress, c.work.at(k).start - 1);
                break;
            }
        return last >= first;
    };
    bool absent26to31 = false;
    for (const auto& [o, n] : oldLayoutPairs()) {
        const bool present = board.count(o) && board.at(o).type != 0;
        std::uint32_t first = 0, last = 0;
        if (present) {
            if (!freeSlot(n, first, last)) {
                c.notices.push_back(MessageCatalogue::format(42, n - 1));
                continue;
            }
            // Once any of 26 to 31 was absent, old message 77 is replaced by the reference
            // recording of its new number, 212. Those numbers come earlier in the pairs, so the
            // flag is settled by then.
            const Message& content = (o == 77 && absent26to31) ? reference.at(n) : board.at(o);
            std::uint32_t length = content.end - content.start;
            if (last - first < length) {
                // The lost part is reported rounded down. Slot 426 offers 9998 bytes at first, so
                // a type 2 recording of 12998 bytes loses 3000, reported as 3000 / 250 = 12.
                const std::uint32_t perTenth = content.type == 1 ? 400 : 250;
                c.notices.push_back(
                    MessageCatalogue::format(43, o - 1, n - 1, (length - (last - first)) / perTenth));
                length = last - first;
            }
            // A recording of ten bytes or fewer is not placed, and the last loop then cuts its
            // number down to one byte.
            if (length > 10) {
                c.work[n] = {first, first + length, content.type,
                             Bytes(content.data.begin(), content.data.begin() + length)};
                c.placed[n] = true;
            }
        } else if (o >= 26 && o <= 31) {
            if (freeSlot(n, first, last)) {
                const Message& content = reference.at(n);
                const std::uint32_t length = std::min(content.end - content.start, last - first);
                c.work[n] = {first, first + length, content.type,
                             Bytes(content.data.begin(), content.data.begin() + length)};
                c.placed[n] = true;
            }
            absent26to31 = true;
        }
    }
    // These take the reference entry whole, with its own start and end in place of the partition
    // slot. The map fills 371 to 380 from old 171 to 180.
    for (int m = 321; m <= 385; ++m)
        if (m <= 370 || m >= 381) {
            c.work[m] = reference.at(m);
            c.placed[m] = true;
        }
    // What was not placed keeps its start and type but shrinks to one byte; a number without a
    // slot gets start 0 and type 0. Reading c.placed[m] also inserts false, so users of `placed`
    // must check the value.
    for (int m = 1; m <= 500; ++m)
        if (!c.placed[m]) {
            Message& message = c.work[m];
            message.end = message.start + 1;
            // What the destination (the reference copy) holds there.
            message.data = Bytes{referenceByte(message.start)};
        }
    return c;
}

Outcome fromRelease400() {
    const Directory reference = referenceDirectory();
    Directory destination = reference;
    std::set<int> flagged;
    step500(destination, reference, flagged);
    return written(destination, flagged, {});
}

Outcome fromRelease300(const Directory& board) {
    const Directory reference = referenceDirectory();
    const Directory source = readFromBoard(board, release400Pairs());
    Directory destination = reference;
    std::set<int> flagged;
    step400(destination, source, reference, flagged);
    step500(destination, reference, flagged);
    return written(destination, flagged, {});
}

Outcome fromRelease200(const Directory& board) {
    const Directory reference = referenceDirectory();
    Directory source = readFromBoard(board, release300Pairs());
    Directory destination = reference;
    std::set<int> flagged;
    step300(destination, source, reference, flagged);
    // The result of step300 becomes the source of step400. 232 is flagged by step300 alone, so
    // after the reset it is written as the reference holds it.
    source = destination;
    destination = reference;
    step400(destination, source, reference, flagged);
    step500(destination, reference, flagged);
    return written(destination, flagged, {});
}

Outcome fromOldLayout(const Directory& board) {
    const Directory reference = referenceDirectory();
    const Conversion conversion = convertOldLayout(readFromBoard(board, oldLayoutPairs()));
    Directory destination = conversion.work;
    std::set<int> flagged;
    for (const auto& [m, placed] : conversion.placed)
        if (placed)
            flagged.insert(m);
    // The steps read from a snapshot, so an overwritten message can still be found. The
    // destination is not reset to the reference, because messages must keep the starts the
    // conversion gave them.
    Directory source = destination;
    step300(destination, source, reference, flagged);
    source = destination;
    step400(destination, source, reference, flagged);
    step500(destination, reference, flagged);
    return written(destination, flagged, conversion.notices);
}

std::array<std::uint8_t, 10> entryBytes(const Message& m) {
    std::array<std::uint8_t, 10> bytes{};
    for (int i = 0; i < 4; ++i) {
        bytes[i] = static_cast<std::uint8_t>(m.start >> (8 * i));
        bytes[4 + i] = static_cast<std::uint8_t>(m.end >> (8 * i));
    }
    bytes[8] = static_cast<std::uint8_t>(m.type);
    bytes[9] = static_cast<std::uint8_t>(m.type >> 8);
    return bytes;
}

// The copies do not grow `before`, so it must already reach past the marker and past the end of
// each recording.
Bytes boardAfter(Bytes before, const Directory& written) {
    for (const auto& [m, message] : written) {
        const auto entry = entryBytes(message);
        std::copy(entry.begin(), entry.end(), before.begin() + (m - 1) * 10);
        std::copy(message.data.begin(), message.data.end(), before.begin() + message.start);
    }
    const char marker[] = "5.00";
    std::copy(marker, marker + 4, before.begin() + markerAddress);
    return before;
}

} // namespace voice_expected

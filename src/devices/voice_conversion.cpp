/*
 * Brings a voice image from one release's message numbering to another. convertFromOldLayout
 * rebuilds the messages in a work image through OldLayoutConversion and then delivers them. The
 * three release steps instead copy single messages with copyMessage, from the source, the
 * reference image or both, and end by setting the release marker. Messages that get a recording
 * are set in the caller's VoiceWriteFlags. A recording that is corrupt or does not fit is left out
 * or cut, and the run goes on.
 */
#include "devices/voice_conversion.h"

#include "devices/voice_tables.h"
#include "text/message_catalogue.h"
#include "text/message_ids.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

namespace {

// Reference messages each release brings in: (new number, reference number).
constexpr std::array<MessagePair, 7> release300FromReference{
    {{232, 232}, {432, 426}, {444, 438}, {453, 448}, {454, 449}, {465, 461}, {469, 466}}};
constexpr std::array<int, 6> release400FromReference{439, 450, 462, 467, 474, 482};
constexpr int release500FromReference = 484;

// Reference messages the old-layout conversion keeps in place.
constexpr std::array<std::pair<int, int>, 2> referenceRangesKept{{{321, 370}, {381, 385}}};
// Old messages whose absence lets old message 77 take the reference recording.
constexpr int firstAbsenceOld = 26;
constexpr int lastAbsenceOld = 31;
constexpr int replacedOld = 77;
// A converted recording this short is not worth a place.
constexpr std::uint32_t shortestPlaced = 10;

// The sum is taken in 64 bits, so a start near the top of 32 bits cannot wrap back into range. A
// length of 0 passes whatever the start, since nothing would be copied.
bool insideData(std::uint64_t start, std::uint64_t length) {
    return length == 0 || (start >= VoiceMemory::dataStart && start + length <= VoiceMemory::markerAddress);
}

// Checks no bounds itself. memmove lets both ranges lie in one image and overlap, which memcpy
// would not.
void copyData(VoiceImage& to, std::uint32_t at, const VoiceImage& from, std::uint32_t start,
              std::uint32_t length) {
    std::memmove(to.data() + at, from.data() + start, length);
}

// The addresses a message may take in the work directory: its own start when
// it has one, else just past the nearest lower message with a type; up to
// just before the nearest higher message with a type.
struct Slot {
    std::uint32_t start;
    std::uint32_t end;
    std::uint32_t length() const { return end - start; }
};

// Inside the data area, with the nearest lower typed message ending at 5000 and the nearest higher
// one starting at 6000, an untyped message gets 5001 to 5999, which is 998 bytes by length().
// Nothing is returned when the start lies past the end, as when the neighbours leave no gap.
std::optional<Slot> freeSlot(const VoiceImage& work, int message) {
    std::uint32_t low = VoiceMemory::dataStart;
    for (int lower = message - 1; lower >= 1; --lower) {
        const VoiceEntry entry = work.entry(lower);
        if (entry.hasType()) {
            low = std::max(low, entry.end + 1);
            break;
        }
    }
    std::uint32_t high = VoiceMemory::markerAddress;
    for (int higher = message + 1; higher <= VoiceMemory::messageCount; ++higher) {
        const VoiceEntry entry = work.entry(higher);
        if (entry.hasType()) {
            // Taking 1 from a start of 0 would wrap to the top of the unsigned range and make the
            // slot look huge, so 0 is kept as the end.
            high = entry.start == 0 ? 0 : std::min(high, entry.start - 1);
            break;
        }
    }
    const VoiceEntry own = work.entry(message);
    const std::uint32_t start = own.hasType() ? own.start : low;
    if (high < start)
        return std::nullopt;
    return Slot{start, high};
}

// One conversion, called in the order convertFromOldLayout shows. work_ and placed_ carry the
// state between the calls: an entry in work_ may be no more than a reserved place, and placed_
// tells which ones hold a recording. The class keeps references, so its arguments, the log
// included, must outlive it.
class OldLayoutConversion {
  public:
    OldLayoutConversion(const VoiceImage& source, const VoiceImage& reference, VoiceImage& work,
                        VoiceWriteFlags& flags, const VoiceLog& log)
        : source_(source), reference_(reference), work_(work), flags_(flags), log_(log) {}

    // The reserved entries have a type, so freeSlot takes their starts as fixed and ends the slots
    // of lower messages before them.
    void layDownPartition() {
        work_.clear();
        for (const PartitionSlot& slot : partitionSlots())
            work_.setEntry(slot.message, {slot.start, slot.end, VoiceType::slow});
    }

    // Old messages 26 to 31 are special when they have no type: the reference recording is tried
    // instead and absenceMet_ is set, which changes old message 77 if that comes later in the map.
    // Another old message without a type places nothing.
    void carryOver(int old, int message) {
        const VoiceEntry entry = source_.entry(old);
        if (entry.hasType()) {
            if (old == replacedOld && absenceMet_)
                placeCut(old, message, reference_, reference_.entry(message));
            else
                placeCut(old, message, source_, entry);
        } else if (old >= firstAbsenceOld && old <= lastAbsenceOld) {
            placeWhole(message, reference_.entry(message));
            absenceMet_ = true;
        }
    }

    // Runs after carryOver, so for its two ranges the reference entry replaces whatever was
    // carried there. Entries keep the reference's own addresses without going through freeSlot,
    // hence the bounds test; one that fails it is passed over.
    void keepReferenceMessages() {
        for (const auto& [first, last] : referenceRangesKept)
            for (int message = first; message <= last; ++message) {
                const VoiceEntry entry = reference_.entry(message);
                if (!insideData(entry.start, entry.length()))
                    continue;
                work_.setEntry(message, entry);
                copyData(work_, entry.start, reference_, entry.start, entry.length());
                markPlaced(message);
            }
    }

    // Must come after all placing, because freeSlot reads the reserved ends that are shortened
    // here. An unplaced entry reserved from 5000 to 9000 becomes 5000 to 5001.
    void closeUnplaced() {
        for (int message = 1; message <= VoiceMemory::messageCount; ++message) {
            if (placed_[static_cast<std::size_t>(message)])
                continue;
            VoiceEntry entry = work_.entry(message);
            entry.end = entry.start + 1;
            work_.setEntry(message, entry);
        }
    }

    // The directory goes over whole, the data just for placed messages; other bytes in the
    // destination's data area keep their old content.
    void deliverTo(VoiceImage& destination) const {
        std::memcpy(destination.data(), work_.data(), VoiceMemory::directorySize);
        for (int message = 1; message <= VoiceMemory::messageCount; ++message) {
            if (!placed_[static_cast<std::size_t>(message)])
                continue;
            const VoiceEntry entry = work_.entry(message);
            copyData(destination, entry.start, work_, entry.start, entry.length());
        }
    }

  private:
    // The recording goes into the message's free slot, cut to it with the loss logged.
    void placeCut(int old, int message, const VoiceImage& from, const VoiceEntry& content) {
        const std::optional<Slot> slot = freeSlot(work_, message);
        if (!slot || isCorrupted(content)) {
            log_(MessageCatalogue::format(Msg::voiceMessageCorruptedLine, message - 1));
            return;
        }
        // A recording of 1200 bytes in a 998-byte slot is placed with 998, and the missing 202 are
        // logged as tenths worked out from its type.
        std::uint32_t length = content.length();
        if (slot->length() < length) {
            log_(MessageCatalogue::format(Msg::voiceMessageTenthsLostLine, old - 1, message - 1,
                                          tenthsOf(length - slot->length(), content.type)));
            length = slot->length();
        }
        // With 10 bytes or fewer the message stays unplaced, and closeUnplaced shortens its entry
        // later.
        if (length > shortestPlaced)
            place(message, *slot, from, content, length);
    }

    // Unlike placeCut this logs nothing: a recording too long for the slot is cut and a corrupt
    // one passed over in silence. No shortest length applies either.
    void placeWhole(int message, const VoiceEntry& content) {
        const std::optional<Slot> slot = freeSlot(work_, message);
        if (!slot || isCorrupted(content))
            return;
        place(message, *slot, reference_, content, std::min(content.length(), slot->length()));
    }

    // The new entry takes the recording's type in place of the reserved one and ends where the
    // data end, so a later message without a start of its own can begin just past it.
    void place(int message, const Slot& slot, const VoiceImage& from, const VoiceEntry& content,
               std::uint32_t length) {
        copyData(work_, slot.start, from, content.start, length);
        work_.setEntry(message, {slot.start, slot.start + length, content.type});
        markPlaced(message);
    }

    void markPlaced(int message) {
        placed_[static_cast<std::size_t>(message)] = true;
        flags_.set(message);
    }

    const VoiceImage& source_;
    const VoiceImage& reference_;
    VoiceImage& work_;
    VoiceWriteFlags& flags_;
    const VoiceLog& log_;
    // One more than messageCount because message numbers start at 1; element 0 is unused.
    std::array<bool, VoiceMemory::messageCount + 1> placed_{};
    bool absenceMet_ = false;
};

} // namespace

void copyMessage(int dst, int src, VoiceImage& destination, const VoiceImage& from, VoiceWriteFlags& flags,
                 const VoiceLog& log) {
    const VoiceEntry source = from.entry(src);
    const VoiceEntry target = destination.entry(dst);
    // An end below the start is tested first, since the length would wrap. Of the target's entry
    // just the start is used; its old end plays no part, so its bounds test takes the source's
    // length.
    if (source.end < source.start || !insideData(source.start, source.length()) ||
        !insideData(target.start, source.length())) {
        log(MessageCatalogue::format(Msg::voiceMessageCorruptedLine, dst));
        return;
    }
    copyData(destination, target.start, from, source.start, source.length());
    destination.setEntry(dst, {target.start, target.start + source.length(), source.type});
    flags.set(dst);
}

void convertFromOldLayout(const VoiceImage& source, const VoiceImage& reference, VoiceImage& work,
                          VoiceImage& destination, VoiceWriteFlags& flags, const VoiceLog& log) {
    OldLayoutConversion conversion(source, reference, work, flags, log);
    conversion.layDownPartition();
    for (const auto& [old, message] : pairsOf(VoiceMaps::oldLayout()))
        conversion.carryOver(old, message);
    conversion.keepReferenceMessages();
    conversion.closeUnplaced();
    conversion.deliverTo(destination);
}

void applyRelease300Step(VoiceImage& destination, const VoiceImage& source, const VoiceImage& reference,
                         VoiceWriteFlags& flags, const VoiceLog& log) {
    const std::vector<MessagePair> pairs = pairsOf(VoiceMaps::release300());
    // Goes through the map backwards. Where messages move to higher numbers within one image, this
    // reads each before it is overwritten: for 10 to 11 and 11 to 12, 11 must go first, or 12
    // would get the recording of 10.
    for (auto pair = pairs.rbegin(); pair != pairs.rend(); ++pair)
        copyMessage(pair->second, pair->first, destination, source, flags, log);
    // Comes after the source copies, so the reference wins where both name a number. The numbering
    // can differ between the two images: reference message 426 becomes 432.
    for (const auto& [message, fromReference] : release300FromReference)
        copyMessage(message, fromReference, destination, reference, flags, log);
    // Set last, and also when copyMessage has logged a message as corrupt and left it out; the
    // later steps do the same.
    destination.setMarker("3.00");
}

void applyRelease400Step(VoiceImage& destination, const VoiceImage& source, const VoiceImage& reference,
                         VoiceWriteFlags& flags, const VoiceLog& log) {
    for (const auto& [old, message] : pairsOf(VoiceMaps::release400()))
        copyMessage(message, old, destination, source, flags, log);
    // These messages have the same number in the reference and the destination, so a plain list is
    // enough.
    for (int message : release400FromReference)
        copyMessage(message, message, destination, reference, flags, log);
    destination.setMarker("4.00");
}

// Takes no source image: apart from message 484 and the marker, the destination stays as it came
// in.
void applyRelease500Step(VoiceImage& destination, const VoiceImage& reference, VoiceWriteFlags& flags,
                         const VoiceLog& log) {
    copyMessage(release500FromReference, release500FromReference, destination, reference, flags, log);
    destination.setMarker("5.00");
}

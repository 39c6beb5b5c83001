#include "generator/byte_source.h"
#include "generator/generated_item.h"

#include <array>
#include <stdexcept>
#include <string>

// The voice board's reference set of release 5.00: the whole voice memory
// with its directory, messages 166-486 in the fixed slots of the 5.00
// partition and 1-165 packed upwards from the start of the message data.
namespace generator {
namespace {

constexpr std::uint32_t memorySize = 0x420000;
constexpr std::uint32_t dataStart = 5000;
constexpr std::uint32_t markerAddress = 0x41FFF0;
constexpr std::uint32_t directoryEntries = 500;
constexpr std::uint32_t topTenth = 4320360 / 250;
constexpr std::uint16_t typeFast = 1; // 400 bytes per tenth of a second
constexpr std::uint16_t typeSlow = 2; // 250 bytes per tenth of a second

struct PartitionGroup {
    unsigned firstMessage;
    unsigned lastMessage;
    unsigned lowTenthsBelowTop; // the interval's low end
    unsigned highTenthsBelowTop;
};

// Intervals in tenths below the top, shared evenly by their messages.
constexpr std::array<PartitionGroup, 25> partition{{
    {486, 486, 600, 0},       {478, 485, 920, 600},     {426, 477, 3000, 920},    {419, 425, 3280, 3000},
    {416, 418, 3400, 3280},   {411, 415, 3600, 3400},   {406, 410, 3800, 3600},   {396, 405, 4200, 3800},
    {386, 395, 4600, 4200},   {371, 385, 5350, 4600},   {271, 370, 10350, 5350},  {266, 270, 10550, 10350},
    {262, 265, 10710, 10550}, {261, 261, 10740, 10710}, {260, 260, 10770, 10740}, {259, 259, 10820, 10770},
    {255, 258, 11020, 10820}, {245, 254, 11420, 11020}, {244, 244, 11520, 11420}, {243, 243, 11540, 11520},
    {242, 242, 11550, 11540}, {241, 241, 11570, 11550}, {232, 240, 11930, 11570}, {196, 231, 13370, 11930},
    {166, 195, 14570, 13370},
}};

std::uint32_t tenthAddress(unsigned tenthsBelowTop) {
    return dataStart + 250 * (topTenth - tenthsBelowTop);
}

class VoiceMemory {
  public:
    VoiceMemory() : bytes_(memorySize, 0xFF) {
        for (std::uint32_t i = 0; i < directoryEntries * 10; ++i)
            bytes_[i] = 0; // type 0: no message
    }

    // Records message n of the given length at start, with recorded-sound
    // bytes of its own.
    void record(unsigned message, std::uint32_t start, std::uint32_t length, std::uint16_t type) {
        const std::uint32_t end = start + length;
        if (start < dataStart || end > markerAddress)
            throw std::logic_error("voice message outside the data area: " + std::to_string(message));
        std::uint8_t* entry = &bytes_[(message - 1) * 10];
        putLittleEndian(entry, start, 4);
        putLittleEndian(entry + 4, end, 4);
        putLittleEndian(entry + 8, type, 2);
        ByteSource sound("VoiceReferenceSet message " + std::to_string(message));
        std::uint8_t sample = 0x80;
        for (std::uint32_t address = start; address < end; ++address) {
            sample = static_cast<std::uint8_t>(sample + (sound.next() % 17) - 8);
            bytes_[address] = sample;
        }
    }

    void mark(const char* release) {
        for (unsigned i = 0; release[i] != '\0'; ++i)
            bytes_[markerAddress + i] = static_cast<std::uint8_t>(release[i]);
    }

    Bytes take() { return std::move(bytes_); }

  private:
    static void putLittleEndian(std::uint8_t* at, std::uint32_t value, unsigned width) {
        for (unsigned i = 0; i < width; ++i)
            at[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }

    Bytes bytes_;
};

// Whole tenths that fit strictly inside a slot of the given bytes.
std::uint32_t recordingLength(std::uint32_t slotBytes, std::uint32_t bytesPerTenth) {
    return (slotBytes - 1) / bytesPerTenth * bytesPerTenth;
}

Bytes voiceReferenceSet() {
    VoiceMemory memory;
    for (const PartitionGroup& group : partition) {
        const std::uint32_t low = tenthAddress(group.lowTenthsBelowTop);
        const std::uint32_t high = tenthAddress(group.highTenthsBelowTop);
        const unsigned count = group.lastMessage - group.firstMessage + 1;
        const std::uint32_t slot = (high - low - 1) / count;
        for (unsigned k = 0; k < count; ++k)
            memory.record(group.firstMessage + k, low + k * slot, recordingLength(slot, 250), typeSlow);
    }
    const std::uint32_t packedLimit = tenthAddress(partition.back().lowTenthsBelowTop);
    std::uint32_t next = dataStart;
    for (unsigned message = 1; message <= 165; ++message) {
        const std::uint16_t type = message % 3 == 0 ? typeFast : typeSlow;
        const std::uint32_t tenths = 5 + (message * 7) % 11;
        const std::uint32_t length = tenths * (type == typeFast ? 400 : 250);
        if (next + length > packedLimit)
            throw std::logic_error("voice messages 1-165 do not fit below the partition");
        memory.record(message, next, length, type);
        next += length;
    }
    memory.mark("5.00");
    return memory.take();
}

} // namespace

std::vector<GeneratedItem> voiceItems() {
    return {{"VoiceReferenceSet", voiceReferenceSet}};
}

} // namespace generator

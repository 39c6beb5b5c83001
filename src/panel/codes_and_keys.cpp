/*
 * Copies the user codes, the keys and two key bitmaps between the panel's memory and a record in
 * the voice board's memory. Each entry point builds one CodesAndKeysRun, whose start() opens the
 * link, identifies the panel and locates the record area; save() and restore() then move the same
 * four tables in opposite directions. The table sizes come from the current panel layout, which
 * start() matches to the model, so nothing may be transferred before it succeeds. Once the
 * procedure has begun, each exit goes through end(), which closes the link.
 */
#include "panel/codes_and_keys.h"

#include "link/frame_codec.h"
#include "link/open_failure_message.h"
#include "link/support_trace.h"
#include "panel/panel_info.h"
#include "panel/panel_layout.h"
#include "text/message_catalogue.h"
#include "text/message_ids.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr const char* restoreDoneText = "Operazione effettuata\n"; // fixed, in every language

// The voice board words that bound the area kept for the save record.
constexpr std::uint32_t areaStartWord = 0x956;
constexpr std::uint32_t areaEndWord = 0x960;
// Ten bytes are read at each word, but only the first four are used, as a little-endian address.
constexpr std::uint32_t areaWordLength = 10;
// The largest record (a 704's) ends here: the area must hold this many bytes.
constexpr std::int64_t saveRecordLength = 1300;
// Voice memory addresses are 24 bits wide.
constexpr std::int64_t voiceAddressLimit = 0x1000000;

// The save record at the start of the area.
namespace SaveRecord {
// Offsets in bytes from the start of the area. Codes take 6 bytes each, so 100 of them fill
// 100..699; keys take 4 bytes each, so 150 of them fill 700..1299 and end exactly at
// saveRecordLength. A larger count or record size would need new offsets here.
constexpr std::uint32_t modelCode = 0;
constexpr std::uint32_t codeCount = 10;
constexpr std::uint32_t keyCount = 14;
constexpr std::uint32_t keyBits1 = 20;
constexpr std::uint32_t keyBits2 = 50;
constexpr std::uint32_t codes = 100;
constexpr std::uint32_t keys = 700;
} // namespace SaveRecord

constexpr std::uint32_t codeRecordSize = 6;
constexpr std::uint32_t keyRecordSize = 4;

enum class Operation { Save, Restore };

// The panel side of the codes and keys: layout tables 17 to 20.
struct PanelTables {
    // lookUpTables fills these by position, so their order must stay that of its table list: 17,
    // 18, 19, 20.
    std::uint32_t codes, keys, keyBits1, keyBits2;
};

// One object serves one operation: modelCode_ and areaStart_ are set by start() and mean nothing
// until it has returned true.
class CodesAndKeysRun {
  public:
    CodesAndKeysRun(ProgressSink& sink, ProcedureContext& context)
        : sink_(sink), context_(context), link_(panelLink()) {}

    int save();
    int restore();

  private:
    bool start(Operation operation);
    std::optional<std::string> readRecordModel();
    std::optional<PanelTables> lookUpTables();
    bool transfer(std::uint32_t from, std::uint8_t fromBank, std::uint32_t to, std::uint8_t toBank,
                  std::uint32_t length, bool withGauge);
    bool write(std::uint32_t address, const std::vector<std::uint8_t>& bytes);
    std::optional<std::uint32_t> readCount(std::uint32_t address);
    void box(int message) { sink_.ask(MessageCatalogue::text(message), messageCaption, AskButtons::Ok); }
    bool confirm(int message) {
        return sink_.ask(MessageCatalogue::text(message), MessageCatalogue::text(Msg::confirmCaption),
                         AskButtons::YesNo) == Answer::Yes;
    }
    // Shows the message, then closes the link and the procedure; the result is 1 so that callers
    // can return it directly.
    int fail(int message) {
        box(message);
        return end(1);
    }
    // Reports a refusal of the opening checks and ends; always false.
    bool refuse(int message) {
        fail(message);
        return false;
    }
    int end(int result) {
        link_.close();
        sink_.endProcedure();
        return result;
    }

    ProgressSink& sink_;
    ProcedureContext& context_;
    PanelLink& link_;
    std::string modelCode_;
    std::uint32_t areaStart_ = 0;
};

// A record counts as present when its first bytes are the code of a known model; there is no other
// mark or checksum.
bool isSavedModelCode(const std::string& code) {
    return modelIndexOf(code).has_value();
}

std::uint32_t littleEndian32(const std::uint8_t* bytes) {
    // The top byte is widened to unsigned before its shift, because shifting it by 24 as an int
    // could reach the sign bit.
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

std::vector<std::uint8_t> asLittleEndian32(std::uint32_t value) {
    return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}

// One byte more than the whole bytes in the count, so a remainder always has room: 150 keys give
// 19 bytes, 64 keys give 9.
std::uint32_t keyBitBytes(std::uint32_t keys) {
    return keys / 8 + 1;
}

// Open, the model, the voice board and its area: what both operations check first.
bool CodesAndKeysRun::start(Operation operation) {
    link_.setProgressSink(&sink_);
    // The procedure has not begun at this point, so a failed open returns without going through
    // end().
    if (link_.open(context_.portNumber) != 0) {
        sink_.ask(openFailureMessage(link_), messageCaption, AskButtons::Ok);
        return false;
    }
    sink_.beginProcedure();
    sink_.showGauge(100);
    sink_.clearLog();

    std::array<std::uint8_t, PanelRegister::modelCodeLength> code{};
    if (link_.readBlock(code.data(), PanelRegister::modelCode, code.size(), registerBank, 0) != 0)
        return refuse(Msg::deviceDisconnected);
    modelCode_.assign(code.begin(), code.end());
    const std::optional<int> model = modelIndexOf(modelCode_);
    if (!model)
        return refuse(Msg::wrongPanelType);
    sink_.log(MessageCatalogue::text(panelModel(*model)->foundMessage));
    // Selects the layout that lookUpTables and the counts in save() and restore() rely on, so it
    // must come before them.
    matchPanelLayout(*model);

    // The status has three outcomes: 1 is a voice board present, 0 is none, and anything else is
    // reported as a lost connection.
    const int voiceBoard = PanelInfo(link_).status(StatusTest::byte1Bit7Clear);
    if (voiceBoard != 1)
        return refuse(voiceBoard == 0 ? Msg::noVoiceBoardFound : Msg::deviceDisconnected);

    std::array<std::uint8_t, areaWordLength> startWord{};
    std::array<std::uint8_t, areaWordLength> endWord{};
    if (link_.readBlock(startWord.data(), areaStartWord, areaWordLength, voiceMemoryBank, 0) != 0 ||
        link_.readBlock(endWord.data(), areaEndWord, areaWordLength, voiceMemoryBank, 0) != 0)
        return refuse(Msg::deviceDisconnected);
    // Signed 64-bit values let an end below the start give a negative length instead of wrapping
    // to a huge one. With a start of 0x1000 the lowest accepted end is 0x1514, which is 1300 bytes
    // further on.
    const std::int64_t start = littleEndian32(startWord.data());
    const std::int64_t end = littleEndian32(endWord.data());
    // An area beyond the board's 24-bit addresses is as unusable as a small one.
    if (end - start < saveRecordLength || start + saveRecordLength > voiceAddressLimit)
        return refuse(operation == Operation::Save ? Msg::storageSpaceInsufficient
                                                   : Msg::unableToCompleteOperation);
    areaStart_ = static_cast<std::uint32_t>(start);
    return true;
}

// Returns nothing only when the read fails; unknown bytes come back as text for isSavedModelCode
// to judge.
std::optional<std::string> CodesAndKeysRun::readRecordModel() {
    std::array<std::uint8_t, PanelRegister::modelCodeLength> code{};
    if (link_.readBlock(code.data(), areaStart_ + SaveRecord::modelCode, code.size(), voiceMemoryBank, 0) !=
        0)
        return std::nullopt;
    return std::string(code.begin(), code.end());
}

// All four addresses are needed: one missing table gives up the whole lookup, before any data has
// moved.
std::optional<PanelTables> CodesAndKeysRun::lookUpTables() {
    PanelInfo info(link_);
    std::array<std::uint32_t, 4> addresses{};
    const std::array<int, 4> tables{LayoutTable::codesAndKeys17, LayoutTable::codesAndKeys18,
                                    LayoutTable::codesAndKeys19, LayoutTable::codesAndKeys20};
    for (std::size_t i = 0; i < tables.size(); ++i) {
        const std::uint16_t address = info.layoutAddress(tables[i]);
        // A 701 at release 1.0 has no tables (address 0): nothing is read from there.
        if (address == noLayoutAddress || address == 0)
            return std::nullopt;
        addresses[i] = address;
    }
    return PanelTables{addresses[0], addresses[1], addresses[2], addresses[3]};
}

// Reads the whole block into memory before writing any of it, so a failed read leaves the
// destination untouched. A failed write can leave it partly changed.
bool CodesAndKeysRun::transfer(std::uint32_t from, std::uint8_t fromBank, std::uint32_t to,
                               std::uint8_t toBank, std::uint32_t length, bool withGauge) {
    // Lives until the function returns, so it spans both the read and the write.
    const TraceSecret secret("user codes and keys");
    std::vector<std::uint8_t> bytes(length);
    if (withGauge)
        sink_.attachGauge();
    if (link_.readBlock(bytes.data(), from, length, fromBank, 0) != 0)
        return false;
    if (withGauge)
        sink_.attachGauge();
    return link_.writeBlock(bytes.data(), to, length, toBank, 0) == 0;
}

bool CodesAndKeysRun::write(std::uint32_t address, const std::vector<std::uint8_t>& bytes) {
    return link_.writeBlock(bytes.data(), address, static_cast<std::uint32_t>(bytes.size()), voiceMemoryBank,
                            0) == 0;
}

// Counts are stored as four little-endian bytes, the form asLittleEndian32 writes. A failed read
// gives nothing, which keeps it apart from a stored count of 0.
std::optional<std::uint32_t> CodesAndKeysRun::readCount(std::uint32_t address) {
    std::array<std::uint8_t, 4> bytes{};
    if (link_.readBlock(bytes.data(), address, bytes.size(), voiceMemoryBank, 0) != 0)
        return std::nullopt;
    return littleEndian32(bytes.data());
}

int CodesAndKeysRun::save() {
    if (!start(Operation::Save))
        return 1;
    const std::optional<std::string> saved = readRecordModel();
    if (!saved)
        return fail(Msg::deviceDisconnected);
    // The question comes before the first write, so declining leaves the old record whole. It ends
    // with 1 and no further message.
    if (isSavedModelCode(*saved) && !confirm(Msg::dataAlreadyInMemoryQuestion))
        return end(1);
    const std::optional<PanelTables> tables = lookUpTables();
    if (!tables)
        return fail(Msg::deviceDisconnected);

    // The counts in force at save time go into the record, so that restore() can tell how much of
    // it is filled.
    const LayoutCounts& counts = currentPanelLayout().counts;
    const std::uint32_t s = areaStart_;
    const std::vector<std::uint8_t> code(modelCode_.begin(), modelCode_.end());
    // The chain stops at the first step that fails, and the later ones are not attempted. Codes
    // and keys go in ahead of the model code that marks the record as present, and both bitmaps
    // follow it.
    const bool done = transfer(tables->codes, panelMemoryBank, s + SaveRecord::codes, voiceMemoryBank,
                               counts.codes * codeRecordSize, true) &&
                      transfer(tables->keys, panelMemoryBank, s + SaveRecord::keys, voiceMemoryBank,
                               counts.keys * keyRecordSize, true) &&
                      write(s + SaveRecord::modelCode, code) &&
                      write(s + SaveRecord::codeCount, asLittleEndian32(counts.codes)) &&
                      write(s + SaveRecord::keyCount, asLittleEndian32(counts.keys)) &&
                      transfer(tables->keyBits1, panelMemoryBank, s + SaveRecord::keyBits1, voiceMemoryBank,
                               keyBitBytes(counts.keys), false) &&
                      transfer(tables->keyBits2, panelMemoryBank, s + SaveRecord::keyBits2, voiceMemoryBank,
                               keyBitBytes(counts.keys), false);
    if (!done)
        return fail(Msg::deviceDisconnected);
    link_.sendCommand(PanelRegister::modelCode);
    sink_.log(MessageCatalogue::text(Msg::doneLine));
    return end(0);
}

int CodesAndKeysRun::restore() {
    if (!start(Operation::Restore))
        return 1;
    const std::optional<std::string> saved = readRecordModel();
    if (!saved)
        return fail(Msg::deviceDisconnected);
    // Tested before the comparison with this panel, so an area without a record gives its own
    // message and not the question about a different model.
    if (!isSavedModelCode(*saved))
        return fail(Msg::noDataInMemory);
    // A record of another model may still be restored if the user agrees; the smaller counts below
    // then limit what is moved.
    if (*saved != modelCode_ && !confirm(Msg::dataNotMatchingPanelQuestion))
        return end(1);
    const std::optional<PanelTables> tables = lookUpTables();
    if (!tables)
        return fail(Msg::deviceDisconnected);
    const std::uint32_t s = areaStart_;
    // Both counts are read before the layout is changed or the panel is written.
    const std::optional<std::uint32_t> storedCodes = readCount(s + SaveRecord::codeCount);
    const std::optional<std::uint32_t> storedKeys = readCount(s + SaveRecord::keyCount);
    if (!storedCodes || !storedKeys)
        return fail(Msg::deviceDisconnected);

    // The smaller counts stay in force until the next model match builds the layout again.
    LayoutCounts& counts = currentPanelLayout().counts;
    // With 100 codes in the layout and 50 in the record, 50 codes or 300 bytes are moved. A stored
    // count of 0xFFFFFFFF leaves the layout's own count, so a transfer cannot outgrow the panel's
    // table.
    counts.codes = std::min(counts.codes, *storedCodes);
    counts.keys = std::min(counts.keys, *storedKeys);

    // The lengths use the reduced counts, for the bitmaps too, so panel entries beyond them are
    // not written. The chain stops at the first failure, and tables already written stay written.
    const bool done = transfer(s + SaveRecord::codes, voiceMemoryBank, tables->codes, panelMemoryBank,
                               counts.codes * codeRecordSize, true) &&
                      transfer(s + SaveRecord::keys, voiceMemoryBank, tables->keys, panelMemoryBank,
                               counts.keys * keyRecordSize, true) &&
                      transfer(s + SaveRecord::keyBits1, voiceMemoryBank, tables->keyBits1, panelMemoryBank,
                               keyBitBytes(counts.keys), false) &&
                      transfer(s + SaveRecord::keyBits2, voiceMemoryBank, tables->keyBits2, panelMemoryBank,
                               keyBitBytes(counts.keys), false);
    if (!done)
        return fail(Msg::deviceDisconnected);
    link_.sendCommand(PanelRegister::modelCode);
    sink_.log(restoreDoneText);
    return end(0);
}

} // namespace

int SaveCodesAndKeys(ProgressSink& sink, ProcedureContext& context) {
    return CodesAndKeysRun(sink, context).save();
}

int RestoreCodesAndKeys(ProgressSink& sink, ProcedureContext& context) {
    return CodesAndKeysRun(sink, context).restore();
}

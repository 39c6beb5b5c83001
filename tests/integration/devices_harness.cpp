/*
 * Runs a peripheral update against a simulated installation and checks what the simulated devices
 * received. The UpdateRun constructor turns each fault's predicate into a frame number by running
 * the procedure once per fault, then runs it a last time with all faults and the test's own box
 * answers. The queries afterwards read the simulator and sink which that last run left behind. The
 * free functions describe faults, build the bytes a device should hold and walk a device's writes
 * in order. Clock, link, language and brand are process-wide settings, so execute sets them before
 * the procedure and takes the clock and link away after it.
 */
#include "devices_harness.h"

#include "devices/peripheral_update.h"
#include "images/brand_table.h"
#include "images/scramble_table.h"
#include "link/com_port_map.h"
#include "link/panel_link.h"
#include "sim/bus/modelled_bus.h"
#include "text/message_catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <stdexcept>

namespace devices_test {

// Lets tests write bytes as plain int literals. The cast keeps the low eight bits, so 0x1FF would
// become 0xFF.
Bytes hex(std::initializer_list<int> bytes) {
    Bytes out;
    for (int b : bytes)
        out.push_back(static_cast<std::uint8_t>(b));
    return out;
}

Bytes ascii(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

namespace {

// Two digits, a space and the terminator fill the 4-byte buffer exactly. {0x0A, 0xFF} becomes "0a
// ff".
std::string hexText(const Bytes& bytes) {
    std::string out;
    char buffer[4];
    for (std::uint8_t b : bytes) {
        std::snprintf(buffer, sizeof buffer, "%02x ", b);
        out += buffer;
    }
    // Drops the space after the last byte. pop_back on an empty string is undefined, and an empty
    // byte list does get here as an empty string.
    if (!out.empty())
        out.pop_back();
    return out;
}

// Pads to four digits and grows beyond that: 0x0B gives "0x000B", 0x12345 gives "0x12345". The
// longest result is 10 characters, which fits the buffer.
std::string number(std::uint32_t value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%04X", value);
    return buffer;
}

// The frame numbers of the faults in a run where the earlier faults are in place.
int frameNumberOf(const std::vector<sim::wire::Request>& frames, const FrameFault& fault) {
    int seen = 0;
    // The count goes up only for a frame that matches, because && skips ++seen otherwise. Frames
    // are numbered from 1: with occurrence 2 and matches at indexes 3 and 6, the result is 7.
    for (std::size_t i = 0; i < frames.size(); ++i)
        if (fault.matches(frames[i]) && ++seen == fault.occurrence)
            return static_cast<int>(i) + 1;
    // Frame numbers start at 1, so 0 is free to mean that too few frames matched.
    return 0;
}

} // namespace

// Adds isolators at pages 0 to 14 to a copy of the list. Both json() and
// UpdateRun::refusedRequests go through here, so the devices simulated and the devices checked
// stay the same set.
std::vector<Device> Installation::allDevices() const {
    std::vector<Device> all = devices;
    if (withIsolators)
        for (int page = 0; page < 15; ++page)
            all.push_back({"isolator", isolatorBank, page});
    return all;
}

// Writes the scenario by hand and escapes nothing, so model, release, kinds and layout names must
// not hold quotes or backslashes. The status and each device's model string are pasted in as ready
// JSON.
std::string Installation::json() const {
    std::ostringstream out;
    out << R"({"model": ")" << model << R"(", "release": ")" << release << R"(", "brand": 1, "status": )"
        << status << R"(, "layout": {)";
    // Empty before the first entry and ", " after it, so there is no comma at either end and an
    // empty layout still gives valid JSON.
    const char* separator = "";
    for (const auto& [name, indexes] : layout) {
        out << separator << '"' << name << "\": [";
        for (std::size_t i = 0; i < indexes.size(); ++i)
            out << (i ? ", " : "") << indexes[i];
        out << ']';
        separator = ", ";
    }
    out << R"(}, "devices": [)";
    // The layout loop may have left ", " here, which would put a comma before the first device.
    separator = "";
    for (const Device& device : allDevices()) {
        out << separator << R"({"kind": ")" << device.kind << R"(", "bank": )" << device.bank
            << R"(, "page": )" << device.page;
        if (!device.identity.empty())
            out << R"(, "identity": ")" << hexText(device.identity) << '"';
        // The string holds whole members without a leading comma, such as "boot": "old"; further
        // members bring their own commas inside it.
        if (!device.model.empty())
            out << ", " << device.model;
        out << R"(, "memory": {)";
        const char* inner = "";
        // JSON keys must be strings, so the address goes through number() and is quoted: 0x0C00
        // becomes the key "0x0C00".
        for (const auto& [address, bytes] : device.memory) {
            out << inner << '"' << number(address) << "\": \"" << hexText(bytes) << '"';
            inner = ", ";
        }
        out << "}}";
        separator = ", ";
    }
    out << "]}";
    return out.str();
}

// Captures by value, because the predicate is stored in a FrameFault and called long after this
// function returned. Only the start address is compared: a longer write that begins earlier and
// covers the address does not match.
std::function<bool(const sim::wire::Request&)> writeTo(int bank, int page, std::uint32_t address) {
    return [=](const sim::wire::Request& r) {
        return r.kind == sim::wire::Kind::Write && r.bank == bank && r.page == page && r.address == address;
    };
}

std::function<bool(const sim::wire::Request&)> readFrom(int bank, int page, std::uint32_t address) {
    return [=](const sim::wire::Request& r) {
        return r.kind == sim::wire::Kind::Read && r.bank == bank && r.page == page && r.address == address;
    };
}

// A panel command is matched as a write to bank 0, page 0.
std::function<bool(const sim::wire::Request&)> panelCommand(std::uint16_t address) {
    return writeTo(0, 0, address);
}

// Two faults take three runs: the first, without faults, finds the frame of fault one; the second,
// with fault one in place, finds that of fault two; the third is the one the test sees. This
// relies on runs with the same faults sending the same frames, and on the caller listing faults in
// the order they occur.
UpdateRun::UpdateRun(const Installation& installation, const PeripheralSpec& kind,
                     const std::vector<FrameFault>& faults, const std::vector<Box>& boxes) {
    // Each fault is found in a run where the faults before it are already in place.
    std::vector<sim::Fault> placed;
    for (const FrameFault& fault : faults) {
        execute(installation, kind, placed, boxes, false);
        // sim_ still holds the search run that just ended, so its frame list shows the retries
        // caused by the faults already placed.
        const int frame = frameNumberOf(sim_->frames(), fault);
        EXPECT_NE(frame, 0) << "a fault matches no frame of the run";
        placed.push_back({sim::FaultKind::BadChecksum, frame, fault.count});
    }
    // This run replaces the search runs' simulator and sink, so the accessors never show what
    // those runs did.
    execute(installation, kind, placed, boxes, true);
    // A lost acknowledge makes the link repeat what the device already did,
    // which its new state may refuse; without faults nothing may be refused.
    if (faults.empty()) {
        // Comparing with an empty list, rather than testing for emptiness, makes a failure print
        // each refused request.
        EXPECT_EQ(refusedRequests(installation), std::vector<std::string>{})
            << "requests the devices' states did not allow";
    }
}

UpdateRun::~UpdateRun() = default;

// Builds a new simulator and a new sink each time, so frames, device states and answers start
// afresh. The clock is a member and is the same object in every run.
void UpdateRun::execute(const Installation& installation, const PeripheralSpec& kind,
                        const std::vector<sim::Fault>& faults, const std::vector<Box>& boxes, bool finalRun) {
    sim_ = std::make_unique<sim::Installation>(sim::Scenario::fromJson(installation.json()));
    // Faults name frames counted from the start of the run, so they go in before the simulator
    // starts.
    for (const sim::Fault& f : faults)
        sim_->injectFault(f);
    sim_->start();
    sink_ = std::make_unique<ScriptedSink>();
    // The procedure runs on this thread and asks its questions while it runs, so the answers have
    // to be queued beforehand, in the order of the boxes.
    for (const Box& box : boxes)
        sink_->answer(box.answer);
    // A run that only finds where the next fault goes may show fewer or other boxes.
    if (!finalRun)
        for (int spare = 0; spare < 40; ++spare)
            sink_->answer(Answer::Ok);

    PanelLink link;
    // Port 1 leads to the simulator's pseudo-terminal. The number must be the same as
    // context.portNumber below.
    link.setPortMap(ComPortMap({{1, sim_->ptyPath()}}, false));
    installPanelLink(&link);
    installClock(&clock_);
    MessageCatalogue::select(MessageCatalogue::English);
    // Must agree with the "brand": 1 that json() writes and with the brand whose images the tests
    // expect.
    selectBrand(1);

    ProcedureContext context;
    context.portNumber = 1;
    runPeripheralUpdate(*sink_, context, kind);

    // The installed pointers refer to a member and to a local variable of this function. They are
    // taken back here so that nothing reaches the link after it is destroyed at the closing brace.
    installClock(nullptr);
    installPanelLink(nullptr);
    sim_->stop();
}

// Asks every device of the installation for the requests it received and keeps those without an
// answer, grouped by device in the order of allDevices().
std::vector<std::string> UpdateRun::refusedRequests(const Installation& installation) const {
    std::vector<std::string> lines;
    sim_->withDeviceBus([&](sim::DeviceBus& bus) {
        // A cast to a reference throws std::bad_cast when the bus is of another type, so the check
        // cannot pass silently on a bus that records nothing.
        const auto& modelled = dynamic_cast<const sim::bus::ModelledBus&>(bus);
        for (const Device& device : installation.allDevices()) {
            const sim::bus::BusDevice* model =
                modelled.device(device.bank, static_cast<std::uint8_t>(device.page));
            if (!model)
                continue;
            for (const sim::bus::Received& r : model->received()) {
                if (r.answered)
                    continue;
                std::ostringstream line;
                // Devices are numbered from 1 in the text: an unanswered 50-byte write to page 1
                // reads "keypad 2: write 0x4000 length 50".
                line << device.kind << " " << device.page + 1 << ": "
                     << (r.op == sim::bus::Received::Op::Write ? "write " : "read ") << number(r.address)
                     << " length " << r.length;
                lines.push_back(line.str());
            }
        }
    });
    return lines;
}

// Tries the two loader families in turn, so a test need not know which one the device belongs to.
Bytes UpdateRun::memory(int bank, int page, std::uint32_t address, std::size_t length) const {
    if (auto kernelDevice = sim::bus::kernelLoaderDevice(*sim_, bank, static_cast<std::uint8_t>(page)))
        return kernelDevice->memory(address, length);
    if (auto blockDevice = sim::bus::blockLoaderDevice(*sim_, bank, static_cast<std::uint8_t>(page)))
        return blockDevice->memory(address, length);
    // Marks the test as failed but lets it go on with an empty result, whereas kernelLoader and
    // blockLoader throw.
    ADD_FAILURE() << "no device at bank " << bank << " page " << page;
    return {};
}

// Returns the device by value and has no empty device to give back, so a wrong bank, page or
// loader family ends the test with an exception.
sim::bus::KernelLoaderDevice UpdateRun::kernelLoader(int bank, int page) const {
    auto device = sim::bus::kernelLoaderDevice(*sim_, bank, static_cast<std::uint8_t>(page));
    if (!device)
        throw std::logic_error("no kernel-loading device at bank " + std::to_string(bank) + " page " +
                               std::to_string(page));
    return *device;
}

sim::bus::BlockLoaderDevice UpdateRun::blockLoader(int bank, int page) const {
    auto device = sim::bus::blockLoaderDevice(*sim_, bank, static_cast<std::uint8_t>(page));
    if (!device)
        throw std::logic_error("no block-loading device at bank " + std::to_string(bank) + " page " +
                               std::to_string(page));
    return *device;
}

std::vector<std::string> UpdateRun::boxTexts() const {
    std::vector<std::string> texts;
    for (const auto& question : sink_->questions())
        texts.push_back(question.text);
    return texts;
}

// Filters the log of the whole installation and keeps its order. Neighbours in the result are
// therefore successive writes to this one device, even if writes to others came between;
// expectLoaded depends on that.
std::vector<sim::MemoryWrite> UpdateRun::writesTo(int bank, int page) const {
    std::vector<sim::MemoryWrite> found;
    for (const sim::MemoryWrite& write : sim_->writes())
        if (write.bank == bank && write.page == page)
            found.push_back(write);
    return found;
}

// The image is indexed by device address, the result by address minus `first`. The range must
// cover the identity block and 0xFFDF to 0xFFFB, or the patches below would fall outside it. With
// `first` 0x4800, the identity at 0xFEC0 starts at index 0xB6C0.
Bytes expectedApplication(const FirmwareImage& image, std::uint32_t first, std::uint32_t length,
                          const Bytes& identity, const std::array<std::uint8_t, 7>& idCode, bool scrambled,
                          std::uint32_t identityAddress) {
    Bytes expected(image.begin() + first, image.begin() + first + length);
    // The table leads from a stored byte to its plain value, so the way back is a search for the
    // index whose entry is the plain byte. Bytes copied from the image are already in stored form;
    // only the patched ones need this.
    const auto stored = [&](std::uint8_t plain) {
        if (!scrambled)
            return plain;
        // The counter is an int because a uint8_t would wrap before reaching 256. The cast on
        // return keeps the lambda's return type the same in every branch.
        for (int s = 0; s < 256; ++s)
            if (ImageScrambleTable[static_cast<std::uint32_t>(s)] == plain)
                return static_cast<std::uint8_t>(s);
        ADD_FAILURE() << "the scramble table lacks " << int(plain);
        return plain;
    };
    for (std::size_t i = 0; i < identity.size(); ++i)
        expected[identityAddress + i - first] = stored(identity[i]);
    // Entry i takes idCode[i], so the order matters. The places are four bytes apart except for
    // the step of eight from 0xFFE3 to 0xFFEB.
    const std::uint32_t idCodeAddresses[] = {0xFFDF, 0xFFE3, 0xFFEB, 0xFFEF, 0xFFF3, 0xFFF7, 0xFFFB};
    for (std::size_t i = 0; i < idCode.size(); ++i)
        expected[idCodeAddresses[i] - first] = stored(idCode[i]);
    return expected;
}

// One iterator moves through the device's writes and each phase begins where the last one stopped,
// so a missing, extra or misplaced write shows up. A failed ASSERT leaves only this function; the
// calling test goes on.
void expectLoaded(const UpdateRun& run, const Loaded& loaded) {
    SCOPED_TRACE("device " + std::to_string(loaded.page + 1) + " of bank " + std::to_string(loaded.bank));
    const auto writes = run.writesTo(loaded.bank, loaded.page);
    // Writes before the first one to the command register are skipped and not checked.
    auto at = std::find_if(writes.begin(), writes.end(),
                           [&](const sim::MemoryWrite& w) { return w.address == loaded.commandRegister; });
    ASSERT_NE(at, writes.end()) << "no loader command";
    for (int command = 0; command < 4; ++command, ++at) {
        ASSERT_NE(at, writes.end());
        EXPECT_EQ(at->address, loaded.commandRegister);
        EXPECT_EQ(at->data, Bytes{loaded.command});
    }
    const FirmwareImage& kernel = loaded.kernel;
    // kernelLength must be a multiple of 50, since each expected block is a full one. For 1550
    // bytes from 0x0400 that makes 31 blocks, the last at 0x09DC.
    for (std::uint32_t a = loaded.kernelFirst; a < loaded.kernelFirst + loaded.kernelLength; a += 50, ++at) {
        ASSERT_NE(at, writes.end());
        EXPECT_EQ(at->address, a);
        EXPECT_EQ(at->data, Bytes(kernel.begin() + a, kernel.begin() + a + 50)) << "kernel block at " << a;
    }
    ASSERT_NE(at, writes.end());
    EXPECT_EQ(at->address, 0x0000u);
    // The expected value is the kernel array's first byte after the kernel, at 0x0A0E for the
    // range 0x0400 plus 1550.
    EXPECT_EQ(at->data, Bytes{kernel[loaded.kernelFirst + loaded.kernelLength]}) << "autoexecution byte";
    ++at;
    Bytes application;
    // Joins writes as long as each starts where the one before ended, so the block size does not
    // matter. `next` has 32 bits and reaches 0x10000 after a range that ends at 0xFFFF, instead of
    // wrapping to 0.
    std::uint32_t next = loaded.applicationAddress;
    for (; at != writes.end() && at->address == next && at->address != 0x000A; ++at) {
        application.insert(application.end(), at->data.begin(), at->data.end());
        next += static_cast<std::uint32_t>(at->data.size());
    }
    EXPECT_EQ(application.size(), loaded.application.size());
    EXPECT_TRUE(application == loaded.application) << "the application differs";
    ASSERT_NE(at, writes.end()) << "no RESET";
    EXPECT_EQ(at->address, 0x000Au);
    // The value comes from the kernel array at the application's address, not from the application
    // image, so the kernel array must reach that far.
    EXPECT_EQ(at->data, Bytes{kernel[loaded.applicationAddress]}) << "RESET byte";

    // The device's own account: its loader took the whole kernel and range and restarted.
    const sim::bus::KernelLoaderDevice device = run.kernelLoader(loaded.bank, loaded.page);
    // The record is read through `device`, a copy that has to stay in scope as long as the record
    // is used.
    const sim::bus::LoaderRecord& record = device.record();
    EXPECT_TRUE(record.kernelComplete);
    EXPECT_TRUE(record.kernel == Bytes(kernel.begin() + loaded.kernelFirst,
                                       kernel.begin() + loaded.kernelFirst + loaded.kernelLength));
    EXPECT_TRUE(record.applicationComplete);
    EXPECT_TRUE(record.application == loaded.application) << "the device's record of the application differs";
    EXPECT_EQ(record.resets, 1);
    EXPECT_EQ(device.state(), sim::bus::KernelLoaderDevice::State::Application);
}

// Both sides are compared as hex text so that a failure prints readable bytes. The length read
// follows from `kept`, so an empty `kept` would check nothing at that address.
void expectKept(const UpdateRun& run, int bank, int page, std::uint32_t address, const Bytes& kept,
                const std::array<std::uint8_t, 7>& idCode) {
    SCOPED_TRACE("device " + std::to_string(page + 1) + " of bank " + std::to_string(bank));
    const sim::bus::KernelLoaderDevice device = run.kernelLoader(bank, page);
    EXPECT_EQ(hexText(device.memory(address, kept.size())), hexText(kept))
        << "kept bytes at " << number(address);
    EXPECT_EQ(hexText(device.flashIdCode()), hexText(Bytes(idCode.begin(), idCode.end()))) << "flash ID code";
}

std::string message(int n) {
    return MessageCatalogue::text(MessageCatalogue::English, n);
}

// format takes no language, so English is selected first. The selection is process-wide and stays
// in force after the call.
std::string message(int n, int number) {
    MessageCatalogue::select(MessageCatalogue::English);
    return MessageCatalogue::format(n, number);
}

} // namespace devices_test

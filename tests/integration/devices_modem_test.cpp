// The modem update against the simulated modem on a pseudo-terminal of its
// own: the maker's modem at 19200 baud, a standard modem at 57600 baud after
// its text command.
#include "app/clock.h"
#include "devices/modem_update.h"
#include "images/brand_table.h"
#include "images/catalogue.h"
#include "images/device_secrets.h"
#include "link/com_port_map.h"
#include "link/panel_link.h"
#include "sim/modem/modem_line.h"
#include "support/scripted_sink.h"
#include "text/message_catalogue.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Written out here so that the check does not lean on the program's own list. Entry i belongs to
// idCode[i].
constexpr std::uint32_t idCodePlaces[] = {0xFFDF, 0xFFE3, 0xFFEB, 0xFFEF, 0xFFF3, 0xFFF7, 0xFFFB};

std::string text(int n) {
    return MessageCatalogue::text(MessageCatalogue::English, n);
}

std::string phase(int n) {
    return "Phase " + std::to_string(n) + "\n";
}

// The constructor does the whole update, from starting the modem to stopping it; the methods only
// read what is left. The clock and link are members because they are installed by pointer and must
// live through the run.
class ModemUpdateRun {
  public:
    explicit ModemUpdateRun(const std::string& modemJson, bool lanMode = false)
        : modem_(sim::modem::modemConfigFromJson(modemJson)) {
        modem_.start();
        link_.setPortMap(ComPortMap({{1, modem_.ptyPath()}}, false));
        installPanelLink(&link_);
        installClock(&clock_);
        MessageCatalogue::select(MessageCatalogue::English);
        selectBrand(1);
        // More answers than a run needs, so an unexpected box does not lack one. The tests find
        // such a box by comparing boxes() afterwards.
        for (int spare = 0; spare < 3; ++spare)
            sink_.answer(Answer::Ok);
        ProcedureContext context;
        context.portNumber = 1;
        context.lanMode = lanMode;
        runModemUpdate(sink_, context);
        // Taken back before the object can be destroyed, because both pointers refer to its
        // members.
        installClock(nullptr);
        installPanelLink(nullptr);
        // The end packet is written without an answer: give the modem its moment to read it.
        for (int wait = 0; wait < 100 && !modem_.modem().record().flashAddresses.empty() &&
                           !modem_.modem().record().endPacketAddress;
             ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // The wait above lasts at most 100 times 10 ms, one second. It is skipped when no flash
        // packet arrived, and lasts the full second when the update broke off among the flash
        // packets, since no end packet comes then.
        modem_.stop();
    }

    std::vector<std::string> boxes() const {
        std::vector<std::string> texts;
        for (const auto& q : sink_.questions())
            texts.push_back(q.text);
        return texts;
    }
    const ScriptedSink& sink() const { return sink_; }
    // Hands out the modem by value, so a caller that wants to keep a reference to its record must
    // first store the modem in a variable.
    sim::modem::Modem modem() const { return modem_.modem(); }

  private:
    ManualClock clock_;
    PanelLink link_;
    ScriptedSink sink_;
    sim::modem::ModemLine modem_;
};

struct ModemKind {
    const char* name;
    const char* json;
    // The images and ID codes are held by reference, so a parameter set may only name objects that
    // outlive the tests.
    const FirmwareImage& image;
    const FirmwareImage& kernel;
    std::uint32_t first;
    // Flash packets of 128 bytes from `first` up to 0x10000: 0x6000 / 128 = 192 for the Telquo,
    // 0xC000 / 128 = 384 for the standard modem.
    std::size_t packets;
    const std::array<std::uint8_t, 7>& idCode;
    std::vector<int> logMessages; // before the phases
};

// Must equal the identity in both modem configurations below. It holds 0x00, 0xFF and bytes above
// 0x7F, so code that treated it as text or as signed values would not keep it intact.
const Bytes identity{0x49, 0x44, 0x2D, 0x00, 0x01, 0x02, 0xFE, 0xFF, 0x80, 0x7F, 0x10, 0x20, 0x30, 0x40};

class ModemKinds : public ::testing::TestWithParam<ModemKind> {};

TEST_P(ModemKinds, KernelStartApplicationAndEndPacketWithTheModemsIdentityKept) {
    const ModemKind& kind = GetParam();
    const ModemUpdateRun run(kind.json);
    EXPECT_EQ(run.boxes(), std::vector<std::string>{text(90)});
    std::string log;
    for (int message : kind.logMessages)
        log += text(message);
    EXPECT_EQ(run.sink().logText(), log + phase(1) + phase(2) + phase(3) + phase(4) + text(24));
    EXPECT_FALSE(run.sink().running());

    const sim::modem::Modem modem = run.modem();
    const sim::modem::ModemRecord& record = modem.record();
    // Three acknowledged writes and the fourth one, each sent once when nothing goes wrong.
    EXPECT_EQ(record.updateModeWrites, 4);
    std::vector<std::uint32_t> kernelAddresses;
    // 1536 bytes in packets of 64 make 24 addresses, the last one 0x09C0.
    for (std::uint32_t a = 0x0400; a < 0x0A00; a += 64)
        kernelAddresses.push_back(a);
    EXPECT_EQ(record.kernelAddresses, kernelAddresses);
    // The kernel array starts at index 0 for address 0x0400, unlike the keypad kernels, which are
    // indexed by the address itself.
    EXPECT_EQ(record.kernel, Bytes(kind.kernel.begin(), kind.kernel.begin() + 1536));
    EXPECT_TRUE(record.kernelStarted);

    // An ASSERT, because front(), back() and the slice of the last 128 bytes below need packets to
    // be there.
    ASSERT_EQ(record.flashAddresses.size(), kind.packets);
    EXPECT_EQ(record.flashAddresses.front(), kind.first);
    // The last packet of 128 bytes before 0x10000.
    EXPECT_EQ(record.flashAddresses.back(), 0xFF80u);
    ASSERT_TRUE(record.endPacketAddress.has_value());
    EXPECT_EQ(*record.endPacketAddress, 0u);
    // The end packet carries address 0 and repeats the last 128 bytes of the application.
    EXPECT_EQ(record.endPacketData, Bytes(record.application.end() - 128, record.application.end()));

    // The modem's identity and its loader family's ID code, as the new firmware reads them.
    EXPECT_EQ(modem.flash(0xFEC0, 14), identity);
    for (std::size_t i = 0; i < 7; ++i)
        EXPECT_EQ(modem.flash(idCodePlaces[i], 1), Bytes{kind.idCode[i]}) << "ID code byte " << i;
    // Everything else as the image holds it.
    Bytes received = record.application;
    // Puts the image's bytes back over the 14 identity bytes and, below, over the seven ID code
    // places. After that the whole range must equal the image, which shows that the update changed
    // nothing else. For the Telquo, 0xFEC0 is index 0x5EC0.
    for (std::uint32_t a = 0xFEC0; a < 0xFECE; ++a)
        received[a - kind.first] = kind.image[a];
    for (std::uint32_t a : idCodePlaces)
        received[a - kind.first] = kind.image[a];
    EXPECT_TRUE(received == Bytes(kind.image.begin() + kind.first, kind.image.end()));
}

// The two kinds differ in their acknowledge value, 0 or 0xFF, as well as in images and range. The
// names become part of the test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    , ModemKinds,
    ::testing::Values(
        ModemKind{"Telquo",
                  R"({"kind": "telquo", "ack": 0, "identity": "49 44 2d 00 01 02 fe ff 80 7f 10 20 30 40"})",
                  TelquoModemImage,
                  TelquoModemKernel,
                  0xA000,
                  192,
                  device_secrets::flashIdFamilyA,
                  {19}},
        ModemKind{
            "Standard",
            R"({"kind": "standard", "ack": "0xFF", "identity": "49 44 2d 00 01 02 fe ff 80 7f 10 20 30 40"})",
            StandardModemImage,
            StandardModemKernel,
            0x4000,
            384,
            device_secrets::flashIdFamilyB,
            {182, 183}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ModemUpdate, TheKernelGaugeRunsTo1536AgainstARangeOf1500) {
    const ModemUpdateRun run(R"({"kind": "telquo"})");
    const std::vector<int>& values = run.sink().gaugeValues();
    // The first packet moves the gauge to 64, which marks where the kernel's values begin in the
    // list of all gauge values.
    const auto first = std::find(values.begin(), values.end(), 64);
    ASSERT_NE(first, values.end());
    // 24 packets of 64 bytes end at 1536, beyond the range of 1500 that the test's name mentions.
    for (int n = 0; n < 24; ++n)
        EXPECT_EQ(*(first + n), 64 * (n + 1));
    // The last range set is that of the application, 0x10000 - 0xA000 bytes.
    EXPECT_EQ(run.sink().gaugeRanges().back(), 0x6000);
}

TEST(ModemUpdate, AStandardModemThatAnswersSomethingElseGetsOneTextCommand) {
    const ModemUpdateRun run(R"({"kind": "standard", "modeText": "MODEM XX"})");
    EXPECT_EQ(run.boxes(), std::vector<std::string>{text(77)});
    // The text command is sent once and not repeated, and the update ends before any update-mode
    // write.
    EXPECT_EQ(run.modem().record().textCommands, 1);
    EXPECT_EQ(run.modem().record().updateModeWrites, 0);
    EXPECT_FALSE(run.sink().running());
}

// Frames of the Telquo modem: 1 the presence read, 2 the identity block,
// 3-5 the acknowledged update-mode writes, 6 the fourth one.
struct LoaderFault {
    const char* name;
    // A JSON array, pasted as it stands into the modem's configuration.
    const char* faults;
    int box;
    int updateModeWrites;
    int address = -1; // filled into the box's text
};

class ModemFaults : public ::testing::TestWithParam<LoaderFault> {};

TEST_P(ModemFaults, EndsWithItsBoxAndClosesTheLink) {
    const LoaderFault& f = GetParam();
    const ModemUpdateRun run(std::string(R"({"kind": "telquo", "faults": )") + f.faults + "}");
    // Only the flash packet case has an address; its message needs format to fill it in, the
    // others are plain texts.
    const std::string box = f.address < 0 ? text(f.box) : MessageCatalogue::format(f.box, f.address);
    EXPECT_EQ(run.boxes(), std::vector<std::string>{box});
    EXPECT_EQ(run.modem().record().updateModeWrites, f.updateModeWrites);
    EXPECT_FALSE(run.sink().running());
}

// The write counts follow from ten tries per frame. Frame 6 is the fourth update-mode write: 3 +
// 10 = 13, and the update still succeeds because that one needs no acknowledge. Frame 4 is the
// second: 1 + 10 = 11, and the update ends. Nine bad kernel packets leave a tenth try that works,
// ten do not. Packet indexes count from 0, so flash packet 7 is at 0xA000 + 7 * 128 = 0xA380.
INSTANTIATE_TEST_SUITE_P(
    , ModemFaults,
    ::testing::Values(
        LoaderFault{"FourthUpdateModeWriteIgnored", R"([{"frame": 6, "kind": "badChecksum", "count": 10}])",
                    90, 13},
        LoaderFault{"UpdateModeRefused", R"([{"frame": 4, "kind": "badChecksum", "count": 10}])", 84, 11},
        LoaderFault{"IdentityUnreadable", R"([{"frame": 2, "kind": "badChecksum", "count": 10}])", 95, 0},
        LoaderFault{"KernelPacketNineTimes", R"([{"packet": "kernel", "index": 5, "count": 9}])", 90, 4},
        LoaderFault{"KernelPacketTenTimes", R"([{"packet": "kernel", "index": 5, "count": 10}])", 96, 4},
        LoaderFault{"StartPacketTenTimes", R"([{"packet": "start", "count": 10}])", 96, 4},
        LoaderFault{"FlashPacketTenTimes", R"([{"packet": "flash", "index": 7, "count": 10}])", 97, 4,
                    0xA380}),
    [](const auto& info) { return std::string(info.param.name); });

// Index 191 is the last of the 192 packets: 0xA000 + 191 * 128 = 0xFF80. Even a failure this late
// must keep the end packet from being sent.
TEST(ModemUpdate, AnUnacknowledgedFlashPacketNamesItsAddressInAnErrorBox) {
    const ModemUpdateRun run(
        R"({"kind": "telquo", "faults": [{"packet": "flash", "index": 191, "count": 10}]})");
    ASSERT_EQ(run.sink().questions().size(), 1u);
    EXPECT_EQ(run.sink().questions()[0].text,
              "ATTENTION: fatal error during firmware update at address 0xff80");
    EXPECT_EQ(run.sink().questions()[0].caption, text(71));
    EXPECT_FALSE(run.modem().record().endPacketAddress.has_value());
}

TEST(ModemUpdate, RefusesInLanModeWithoutTouchingThePort) {
    const ModemUpdateRun run(R"({"kind": "telquo"})", true);
    ASSERT_EQ(run.sink().questions().size(), 1u);
    EXPECT_NE(run.sink().questions()[0].text.find("serial port"), std::string::npos);
    EXPECT_EQ(run.sink().beginCount(), 0);
    // Both counters must be 0, so a frame that reached the modem at another baud rate would be
    // noticed too.
    EXPECT_EQ(run.modem().record().framesAnswered, 0);
    EXPECT_EQ(run.modem().record().framesAtWrongRate, 0);
}

// Sets everything up by hand because ModemUpdateRun always maps its port to a running simulated
// modem. The box has to name the port number 3, not the path it is mapped to.
TEST(ModemUpdate, PortThatCannotBeOpenedNamesItsNumber) {
    ManualClock clock;
    installClock(&clock);
    PanelLink link;
    link.setPortMap(ComPortMap({{3, "/nonexistent/vesta-modem"}}, false));
    installPanelLink(&link);
    MessageCatalogue::select(MessageCatalogue::English);
    ScriptedSink sink;
    sink.answer(Answer::Ok);
    ProcedureContext context;
    context.portNumber = 3;
    runModemUpdate(sink, context);
    // The link and clock are locals here, so they are taken back before the checks; a failed
    // ASSERT returns at once and would skip anything placed after it.
    installPanelLink(nullptr);
    installClock(nullptr);
    ASSERT_EQ(sink.questions().size(), 1u);
    EXPECT_EQ(sink.questions()[0].text, "Unable to open COM port 3");
    EXPECT_EQ(sink.beginCount(), 0);
}

} // namespace

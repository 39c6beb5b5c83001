// What the simulated bus devices show the host before an update, and how scenarios describe them.
#include "sim_bus_host.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace simbus;

// Starts a simulator with a single device for each entry and reads its memory directly at page 0,
// without stopping the bus first.
TEST(SimBusContents, EachKindShowsItsInformationIdentityAndRegisters) {
    struct Case {
        const char* device;
        int bank;
        std::uint16_t address;
        Bytes expected;
    };
    // Multi-byte values are stored low byte first: calibration -201 is 0xFF37 and reads as 37 FF.
    // Short names are filled with spaces to 16 characters, while short releases are followed by
    // zero bytes. An old boot shows FF FF where a new one has its signature, at offset 20 for
    // readers and 22 for keypads.
    const Case cases[] = {
        {R"({"kind": "reader"})", kReaders, 0x0406, {0x01, 0x00, 0x00, 0x00}},
        {R"({"kind": "reader", "release": "1.2"})", kReaders, 0xFEC0 + 16, {'1', '.', '2', 0, 0xA5, 0xA5}},
        {R"({"kind": "reader", "boot": "old"})", kReaders, 0xFEC0 + 20, {0xFF, 0xFF}},
        {R"({"kind": "transceiver"})", kReaders, 0x0406, {0x01, 0x00, 0x80, 0x00}},
        {R"({"kind": "transceiver"})", kReaders, 0xFEBA, ascii("TOLM-M INTERFACE")},
        {R"({"kind": "transceiver", "name": "TOLM-M"})", kReaders, 0xFEBA, ascii("TOLM-M          ")},
        {R"({"kind": "keypad", "keypadKind": "quillo"})",
         kKeypads,
         0x0456,
         {0, 0, 0, 0x08, 0, 0, 0, 0, 0, 0, 0}},
        {R"({"kind": "keypad", "keypadKind": "0x20"})", kKeypads, 0x0456 + 3, {0x20}},
        {R"({"kind": "keypad", "release": "1.03"})",
         kKeypads,
         0xFEC0 + 16,
         {0, 0, '1', '.', '0', '3', 0x55, 0xAA, 0xFF, 0xFF}},
        {R"({"kind": "keypad", "boot": "old", "alternatePair": true})",
         kKeypads,
         0xFEC0 + 22,
         {0xFF, 0xFF, 0xA5, 0xA5}},
        {R"({"kind": "keypad", "bootSignature": "00 00 ff ff"})",
         kKeypads,
         0xFEC0 + 22,
         {0x00, 0x00, 0xFF, 0xFF}},
        {R"({"kind": "expander"})", kExpanders, 0x0406, Bytes{0x03, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {R"({"kind": "expander", "radio": true, "unrecognised": true})", kExpanders, 0x0406,
         Bytes{0x03, 0x40, 0, 0, 0, 0, 0, 0x20, 0, 0, 0, 0}},
        {R"({"kind": "gsm", "calibration": -201, "release": "2.10"})",
         kGsm,
         0xFEC0 + 16,
         {0x37, 0xFF, '2', '.', '1', '0', 0x00, 0x00, 0x01, 0x00}},
        {R"({"kind": "gsm", "release": "1.11", "kernelB": true, "boot": "old"})",
         kGsm,
         0xFEC0 + 18,
         {'1', '.', '1', '1', 0x01, 0x00, 0x00, 0x00}},
        {R"({"kind": "powerCard"})", kPowerCard, 0x0432, {0x01, 0x00}},
        {R"({"kind": "siren", "loaderRelease": "0xA0"})", kSirens, 0x8080, {0xA0, 0x00}},
        {R"({"kind": "siren"})", kSirens, 0x00EF, {0x00}},
        {R"({"kind": "isolator", "status": 3})", kIsolators, 0x00FF, {0x03}},
        {R"({"kind": "keypad", "identity": "01 02 03"})", kKeypads, 0xFEC0, {0x01, 0x02, 0x03}},
        {R"({"kind": "expander", "memory": {"0x0406": "03 80"}})", kExpanders, 0x0406, {0x03, 0x80}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        RunningSim r(std::string(R"({"devices": [)") + c.device + "]}");
        // The expected bytes also set the length of the read. A silent device gives an empty
        // result, which equals no expected value.
        EXPECT_EQ(read(r, c.bank, 0, c.address, static_cast<std::uint16_t>(c.expected.size())), c.expected);
    }
}

TEST(SimBusContents, IdentitiesDifferFromDeviceToDevice) {
    RunningSim r(R"({"devices": [{"kind": "keypad", "page": 0}, {"kind": "keypad", "page": 1},
                                 {"kind": "reader", "page": 0}]})");
    const auto a = read(r, kKeypads, 0, 0xFEC0, 16);
    const auto b = read(r, kKeypads, 1, 0xFEC0, 16);
    const auto c = read(r, kReaders, 0, 0xFEC0, 16);
    // Needed before the comparisons: a missing answer differs from a real identity, so the checks
    // below could pass without a second identity being read.
    ASSERT_TRUE(a && b && c);
    // The first comparison varies the page within one kind, the second the kind on the same page.
    EXPECT_NE(a, b);
    EXPECT_NE(a, c);
}

TEST(SimBusContents, GsmModuleReleaseComesThroughTheExtendedRead) {
    RunningSim r(R"({"devices": [{"kind": "gsm", "moduleRelease": "1137B02SIM900M64_ST"},
                                 {"kind": "reader"}]})");
    // The requested length covers 8 header bytes and 30 of text. The reply has one byte more, 39
    // in all, with the text at offsets 8 to 37.
    const Bytes request = simhost::extendedHeader(0, kGsm - 1, 12, 30 + 8);
    const Bytes reply = simhost::exchange(*r.port, request, 39, kBrevano);
    ASSERT_EQ(reply.size(), 39u);
    Bytes text = ascii("1137B02SIM900M64_ST");
    // The release has 19 characters, so 11 zero bytes fill the field.
    text.resize(30, 0x00);
    EXPECT_EQ(Bytes(reply.begin() + 8, reply.begin() + 38), text);
    // Other kinds have no module behind them.
    const Bytes toReader = simhost::extendedHeader(0, kReaders - 1, 12, 38);
    // The reader is present in the same scenario, so the silence comes from its kind and not from
    // a missing device.
    EXPECT_TRUE(simhost::exchange(*r.port, toReader, 39, kBrevano, false, kSilence).empty());
}

TEST(SimBusContents, BanksFollowTheBrandAndAbsentDevicesStaySilent) {
    struct Case {
        const char* brand;
        const char* kind;
        int bank;
    };
    for (const Case& c :
         {Case{"Corvane", "keypad", 0x02}, Case{"Kelda", "reader", 0x61}, Case{"Kelda", "gsm", 0x67},
          Case{"Corvane", "powerCard", 75}, Case{"Kelda", "siren", 69}}) {
        SCOPED_TRACE(std::string(c.brand) + " " + c.kind);
        // The entry names no bank, so the one found must come from brand and kind. Parsing is
        // enough here; no simulator is started.
        sim::Scenario s =
            sim::Scenario::fromJson(std::string(R"({"brand": ")") + c.brand + R"(", "devices": [{"kind": ")" +
                                    c.kind + R"(", "page": 4}]})");
        ASSERT_EQ(s.busDevices.size(), 1u);
        EXPECT_EQ(s.busDevices[0].bank, c.bank);
    }
    RunningSim r(R"({"devices": [{"kind": "keypad", "page": 4}]})");
    EXPECT_TRUE(read(r, kKeypads, 4, 0x0456, 11));
    // Same bank, next page: nothing is configured there, so the read ends without an answer.
    EXPECT_FALSE(read(r, kKeypads, 5, 0x0456, 11));
    // Lost or absent, a device the host never addresses has received nothing.
    EXPECT_EQ(loaderDevice(r, kKeypads, 4).received().size(), 1u);
}

TEST(SimBusContents, ScenarioRefusesDeviceEntriesSayingWhereAndWhy) {
    struct Case {
        const char* devices;
        const char* message;
    };
    // A bootSignature must have the length its kind uses: four bytes for keypads, two for readers
    // and GSM devices, and none is accepted for sirens. The refused name has 18 characters where
    // 16 are allowed.
    const Case cases[] = {
        {R"([{"kind": "modem"}])", "devices[0].kind: \"modem\" is none of"},
        {R"([{"kind": "keypad", "colour": 1}])", "devices[0]: unknown key \"colour\""},
        {R"([{"kind": "keypad", "keypadKind": "0x07"}])", "devices[0].keypadKind"},
        {R"([{"kind": "reader", "boot": "newer"}])", "devices[0].boot: must be \"new\" or \"old\""},
        {R"([{"kind": "reader", "faults": {"kernel": 1}}])", "devices[0].faults: unknown key \"kernel\""},
        {R"([{"kind": "reader", "faults": {"reset": "often"}}])", "devices[0].faults.reset"},
        {R"([{"kind": "transceiver", "name": "TOLM-M INTERFACE 2"}])", "devices[0].name: at most 16"},
        {R"([{"kind": "keypad", "identity": "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"}])",
         "devices[0].identity"},
        {R"([{"page": 1}])", "devices[0]: needs a \"bank\" (or a \"kind\")"},
        {R"([{"kind": "keypad", "bootSignature": "55 aa"}])",
         "devices[0].bootSignature: must be 4 bytes, not 2"},
        {R"([{"kind": "reader", "bootSignature": "a5 a5 a5"}])",
         "devices[0].bootSignature: must be 2 bytes, not 3"},
        {R"([{"kind": "gsm", "bootSignature": "01"}])", "devices[0].bootSignature: must be 2 bytes, not 1"},
        {R"([{"kind": "siren", "bootSignature": "00"}])", "devices[0].bootSignature: only readers, keypads"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.devices);
        try {
            sim::Scenario::fromJson(std::string(R"({"devices": )") + c.devices + "}");
            // Reached only if parsing did not throw. An exception of another type is not caught
            // here and fails the test through GoogleTest.
            ADD_FAILURE() << "accepted";
        } catch (const sim::ScenarioError& e) {
            // Looks for a part of the message, so the entries can fix the place and the reason
            // without the complete wording. The full text is printed on a mismatch.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

} // namespace

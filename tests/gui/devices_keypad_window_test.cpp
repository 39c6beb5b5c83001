// The keypad update as an installer runs it: the real window, its settings
// file mapping COM 1 to the simulated demo installation, the "Keypad" button.
#include "instant_clock_window.h"
#include "support/source_tree.h"

#include "app/clock.h"
#include "images/catalogue.h"
#include "images/device_secrets.h"
#include "link/panel_link.h"
#include "sim/bus/inspection.h"
#include "sim/installation.h"
#include "text/message_catalogue.h"
#include "ui/event_pump.h"

#include <filesystem>
#include <map>

using namespace MainWindowId;

namespace {

using Bytes = std::vector<std::uint8_t>;

// The pauses of a procedure take no wall time, but the window still
// processes what is pending at each, as with the program's own clock.
constexpr int keypadBank = 0x42;

// The demo's keypads and what each must have received: the brand's image
// of its kind and boot loader over its application range.
struct DemoKeypad {
    int page;
    const BrandImages& images;
    std::uint32_t first;
    std::uint8_t command;
};

const DemoKeypad demoKeypads[] = {
    {0, BriskoNewBoot, 0x4000, 0x6F},
    {1, QuilloNewBoot, 0x4800, 0x6F},
    {2, TolmKbOldBoot, 0x4800, 0x05},
};

// The received range with the places the update fills for the device (16
// identity bytes, seven ID code bytes) taken back from the image, so that
// everything else can be compared with the image.
Bytes withImageAtDevicePlaces(Bytes received, const FirmwareImage& image, std::uint32_t first) {
    std::vector<std::uint32_t> places{0xFFDF, 0xFFE3, 0xFFEB, 0xFFEF, 0xFFF3, 0xFFF7, 0xFFFB};
    for (std::uint32_t a = 0xFEC0; a < 0xFED0; ++a)
        places.push_back(a);
    for (std::uint32_t a : places)
        received.at(a - first) = image[a];
    return received;
}

using KeypadWindowTest = InstantClockWindowTest;

std::string english(int n, int number) {
    return MessageCatalogue::format(n, number);
}

} // namespace

TEST_F(KeypadWindowTest, KeypadButtonUpdatesTheDemoKeypads) {
    const auto demo = sourceTreeFile("sim/scenarios/demo.json");
    sim::Installation installation(sim::Scenario::fromFile(demo));
    installation.start();
    std::map<int, Bytes> identityBefore;
    for (const DemoKeypad& keypad : demoKeypads)
        identityBefore[keypad.page] =
            sim::bus::kernelLoaderDevice(installation, keypadBank, static_cast<std::uint8_t>(keypad.page))
                .value()
                .memory(0xFEC0, 16);

    startWindow("[parametri]\nlingua=1\n[serial]\ncom1=" + installation.ptyPath() + "\ndefaults=0\n");
    wxTEST_DIALOG(click(ID_BUTTON2), ExpectMessageBox(message(90), "Message", wxID_OK));

    const std::string log = logText();
    EXPECT_EQ(log, "Found panel Tessora 15 terminali\n" + message(203).utf8_string() + english(17, 3) +
                       english(15, 1) + english(16, 2) + "Update completed successfully!\n");
    EXPECT_EQ(installation.counters().busStops, 4);
    EXPECT_EQ(installation.counters().busStarts, 2);
    for (std::uint8_t page = 0; page < 15; ++page)
        EXPECT_EQ(sim::bus::blockLoaderDevice(installation, 70, page).value().record().preparations, 1)
            << "isolator " << page + 1 << " made ready";
    for (const DemoKeypad& keypad : demoKeypads) {
        SCOPED_TRACE("keypad " + std::to_string(keypad.page + 1));
        const auto device =
            sim::bus::kernelLoaderDevice(installation, keypadBank, static_cast<std::uint8_t>(keypad.page))
                .value();
        const sim::bus::LoaderRecord& record = device.record();
        EXPECT_EQ(record.loaderCommands, std::vector<std::uint8_t>(4, keypad.command));
        EXPECT_TRUE(record.kernelComplete);
        ASSERT_TRUE(record.applicationComplete);
        EXPECT_EQ(record.resets, 1);
        EXPECT_EQ(device.state(), sim::bus::KernelLoaderDevice::State::Application);
        const FirmwareImage image = imageForBrand(keypad.images, 1);
        EXPECT_TRUE(withImageAtDevicePlaces(record.application, image, keypad.first) ==
                    Bytes(image.begin() + keypad.first, image.begin() + 0x10000))
            << "the application is the brand's image of the keypad's kind";
        EXPECT_EQ(device.memory(0xFEC0, 16), identityBefore[keypad.page]) << "the keypad keeps its identity";
        EXPECT_EQ(device.flashIdCode(),
                  Bytes(device_secrets::flashIdFamilyB.begin(), device_secrets::flashIdFamilyB.end()));
    }
    installation.stop();
}

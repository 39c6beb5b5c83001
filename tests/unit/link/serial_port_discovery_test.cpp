/*
 * Runs the search for serial devices on a small tree in a temporary directory, so that the result
 * does not depend on the ports of the machine. SetUp builds the tree and hands its two roots to
 * discoverSerialDevices, together with a COM map chosen by each test. The entries are then looked
 * up by device path and, for the USB adapter, also turned into text. The last test needs no tree:
 * it describes an entry made by hand.
 */
#include "link/serial_port_discovery.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <pty.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A device and kernel tree of its own: a USB adapter whose node is a real
// pseudo-terminal, its stable by-id name, an on-board port with hardware and
// one without.
class SerialDiscoveryTest : public testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "vesta_ports_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        roots_ = {(root_ / "dev").string(), (root_ / "sys").string()};
        fs::create_directories(root_ / "dev/serial/by-id");

        char name[64] = {};
        // Both ends stay open until TearDown, because the node of the pseudo-terminal must exist
        // while a test runs the search.
        ASSERT_EQ(openpty(&master_, &slave_, name, nullptr, nullptr), 0);
        pty_ = name;
        fs::create_symlink(pty_, root_ / "dev/ttyUSB0");
        // The target is relative to the link's own directory: two levels up from dev/serial/by-id
        // is dev. The stable name thus leads to dev/ttyUSB0 and from there to the pseudo-terminal.
        fs::create_symlink("../../ttyUSB0", root_ / "dev/serial/by-id" / stableName);

        const fs::path usb = root_ / "sys/devices/usb1/1-1";
        // The identity files lie two levels above the directory the device link points to: from
        // ttyUSB0 up to 1-1:1.0, then to 1-1. The search has to climb to find them.
        fs::create_directories(usb / "1-1:1.0/ttyUSB0");
        write(usb / "idVendor", "0403");
        write(usb / "idProduct", "6001");
        write(usb / "manufacturer", "FTDI");
        write(usb / "product", "FT232R USB UART");
        write(usb / "serial", "A1B2C3");
        fs::create_directories(root_ / "sys/class/tty/ttyUSB0");
        fs::create_symlink(usb / "1-1:1.0/ttyUSB0", root_ / "sys/class/tty/ttyUSB0/device");

        for (const char* port : {"ttyS0", "ttyS1"}) {
            // An empty plain file is enough here, since the tests ask only whether the on-board
            // ports are listed, not whether they open.
            std::ofstream(root_ / "dev" / port) << "";
            fs::create_directories(root_ / "sys/class/tty" / port);
        }
        // The two on-board ports differ in this value alone: type 0 marks the one without
        // hardware, which the search leaves out.
        write(root_ / "sys/class/tty/ttyS0/type", "4");
        write(root_ / "sys/class/tty/ttyS1/type", "0");
    }
    void TearDown() override {
        close(master_);
        close(slave_);
        fs::remove_all(root_);
    }

    // Ends the text with a newline, as kernel attribute files do. The expected values have none,
    // so the search must strip it.
    static void write(const fs::path& file, const std::string& text) { std::ofstream(file) << text << "\n"; }
    std::string dev(const std::string& name) const { return (root_ / "dev" / name).string(); }

    static constexpr const char* stableName = "usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0";
    fs::path root_;
    SerialDiscoveryRoots roots_;
    std::string pty_;
    int master_ = -1;
    int slave_ = -1;
};

// The result points into the caller's vector, so the list has to stay in a variable for as long as
// the pointer is used. No match gives nullptr, which some tests expect.
const SerialDeviceInfo* find(const std::vector<SerialDeviceInfo>& devices, const std::string& path) {
    for (const SerialDeviceInfo& device : devices)
        if (device.devicePath == path)
            return &device;
    return nullptr;
}

TEST_F(SerialDiscoveryTest, UsbAdapterIsListedWithItsIdentityStableNameAndComNumbers) {
    // COM3 names the adapter by its stable name, COM7 by its kernel name.
    const ComPortMap map({{3, dev("serial/by-id/") + stableName}, {7, dev("ttyUSB0")}}, false);
    const auto devices = discoverSerialDevices(map, roots_);

    const SerialDeviceInfo* adapter = find(devices, dev("ttyUSB0"));
    ASSERT_NE(adapter, nullptr);
    EXPECT_EQ(adapter->stableName, dev("serial/by-id/") + stableName);
    EXPECT_EQ(adapter->vendorId, "0403");
    EXPECT_EQ(adapter->productId, "6001");
    EXPECT_EQ(adapter->manufacturer, "FTDI");
    EXPECT_EQ(adapter->product, "FT232R USB UART");
    EXPECT_EQ(adapter->serialNumber, "A1B2C3");
    // Both mapped names resolve to the same node, so their numbers gather on one entry, in
    // ascending order.
    EXPECT_EQ(adapter->comNumbers, (std::vector<int>{3, 7}));
    EXPECT_TRUE(adapter->accessible);

    const std::string text = describeSerialDevices(devices);
    EXPECT_NE(text.find(dev("ttyUSB0") + "  COM3, COM7\n"), std::string::npos) << text;
    EXPECT_NE(text.find("USB 0403:6001 FTDI FT232R USB UART, serial number A1B2C3"), std::string::npos);
}

TEST_F(SerialDiscoveryTest, OnBoardPortsWithoutHardwareAreLeftOut) {
    const auto devices = discoverSerialDevices(ComPortMap({}, false), roots_);
    EXPECT_NE(find(devices, dev("ttyS0")), nullptr);
    EXPECT_EQ(find(devices, dev("ttyS1")), nullptr);
}

TEST_F(SerialDiscoveryTest, AMappedPathOutsideTheDeviceTreeIsListedOnce) {
    // A pseudo-terminal mapped directly, as the simulated installation does,
    // and the same device through its kernel name: one entry.
    const ComPortMap map({{1, pty_}}, false);
    // The mapped path lies outside the dev root, yet dev/ttyUSB0 links to it. COM1 therefore goes
    // to the entry found in the tree, and the pseudo-terminal gets none of its own.
    const auto devices = discoverSerialDevices(map, roots_);
    const SerialDeviceInfo* adapter = find(devices, dev("ttyUSB0"));
    ASSERT_NE(adapter, nullptr);
    EXPECT_EQ(adapter->comNumbers, std::vector<int>{1});
    EXPECT_EQ(find(devices, pty_), nullptr);
}

TEST(SerialDeviceDescription, UnmappedAndForbiddenDevicesSayWhatToDo) {
    SerialDeviceInfo device;
    device.devicePath = "/dev/ttyACM0";
    device.stableName = "/dev/serial/by-id/usb-Maker_Cable-if00";
    device.remedy = "No permission to open /dev/ttyACM0.";
    // The device has no COM number, so the text proposes a mapping. It uses the by-id name rather
    // than /dev/ttyACM0, because kernel names can change when adapters are plugged in again.
    const std::string text = describeSerialDevices({device});
    EXPECT_NE(text.find("no COM number: map one with com<N>=/dev/serial/by-id/usb-Maker_Cable-if00"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("cannot be opened: No permission to open /dev/ttyACM0."), std::string::npos);
    // An empty list still gives a sentence, so the user is not left with a blank output.
    EXPECT_EQ(describeSerialDevices({}), "No serial device found.\n");
}

} // namespace

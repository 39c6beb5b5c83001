/*
 * Pins how a COM port number turns into a Windows device name or a Linux device path. The first
 * two tests check the plain number-to-name functions by table; the others check a ComPortMap built
 * from explicit entries and a defaults flag, or from the settings file. An explicit entry beats
 * the default path, and a port without a path yields nullopt.
 */
#include "link/com_port_map.h"

#include "app/settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

TEST(WindowsDeviceName, ShortFormUpToNineThenDevicePrefix) {
    const struct {
        int com;
        const char* name;
    } cases[] = {{1, "com1"}, {9, "com9"}, {10, "\\\\.\\com10"}, {255, "\\\\.\\com255"}};
    for (const auto& c : cases)
        EXPECT_EQ(windowsDeviceName(c.com), c.name) << c.com;
}

// The rows sit at the range edges: 5 and 12 give ttyUSB0 and ttyUSB7 (number minus 5), 13 and 20
// give ttyACM0 and ttyACM7 (number minus 13).
TEST(DefaultDevicePath, OnBoardThenUsbThenAcm) {
    const struct {
        int com;
        std::optional<std::string> path;
    } cases[] = {
        {0, std::nullopt},    {1, "/dev/ttyS0"},    {4, "/dev/ttyS3"},
        {5, "/dev/ttyUSB0"},  {12, "/dev/ttyUSB7"}, {13, "/dev/ttyACM0"},
        {20, "/dev/ttyACM7"}, {21, std::nullopt},   {-3, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(defaultDevicePath(c.com), c.path) << c.com;
}

TEST(ComPortMap, ExplicitEntriesWinAndDefaultsCanBeSwitchedOff) {
    const ComPortMap withDefaults({{2, "/dev/pts/7"}, {30, "/dev/ttyXR0"}, {5, ""}}, true);
    EXPECT_EQ(withDefaults.devicePath(2), "/dev/pts/7");
    EXPECT_EQ(withDefaults.devicePath(30), "/dev/ttyXR0");
    EXPECT_EQ(withDefaults.devicePath(1), "/dev/ttyS0");
    EXPECT_EQ(withDefaults.devicePath(5), std::nullopt) << "an empty entry hides the port";

    const ComPortMap onlyMapped({{2, "/dev/pts/7"}}, false);
    EXPECT_EQ(onlyMapped.devicePath(2), "/dev/pts/7");
    for (int com = 1; com <= 100; ++com) {
        if (com != 2) {
            EXPECT_EQ(onlyMapped.devicePath(com), std::nullopt) << com;
        }
    }
}

// Runs a test in a directory of its own, the settings file being in the current directory.
class InTemporaryDirectory : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp overwrites the X's in place, so the pattern must be a writable array.
        char pattern[] = "/tmp/com_map_XXXXXX";
        directory_ = ::mkdtemp(pattern);
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(directory_);
    }
    void TearDown() override {
        // Step out first, so that the process is not left in a deleted working directory.
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(directory_);
    }
    std::filesystem::path directory_;
    std::filesystem::path previous_;
};

TEST_F(InTemporaryDirectory, SettingsFileMapsPortsAndSwitchesDefaultsOff) {
    {
        // The inner scope closes the stream, which flushes the text to disk before fromSettings()
        // reads it.
        std::ofstream file(Settings::fileName);
        file << "[serial]\ncom3=/dev/pts/9\ncom40=/dev/ttyUSB9\ndefaults=0\n";
    }
    const ComPortMap map = ComPortMap::fromSettings();
    EXPECT_EQ(map.devicePath(3), "/dev/pts/9");
    EXPECT_EQ(map.devicePath(40), "/dev/ttyUSB9");
    EXPECT_EQ(map.devicePath(1), std::nullopt);
}

TEST_F(InTemporaryDirectory, WithoutSettingsFileTheDefaultsApply) {
    const ComPortMap map = ComPortMap::fromSettings();
    EXPECT_EQ(map.devicePath(1), "/dev/ttyS0");
    EXPECT_EQ(map.devicePath(5), "/dev/ttyUSB0");
    EXPECT_FALSE(std::filesystem::exists(Settings::fileName)) << "reading must not create the file";
}

} // namespace

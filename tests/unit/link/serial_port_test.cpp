/*
 * Drives SerialPort against a pseudo-terminal: the port opens the slave by its path, while the
 * test reads and writes the master as the device at the far end would. The fixture tests cover raw
 * transfer, time-outs, input in pieces, discarding, reopening and a closed port; the other two
 * check the status of a failed open and the text made from a status. The read and write calls
 * return the number of bytes moved, or -1 when the port is closed. The delays are real, so the
 * tests take real time.
 */
#include "link/serial_port.h"
#include "text/message_catalogue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <pty.h>
#include <thread>
#include <unistd.h>

namespace {

// A pseudo-terminal: the port opens the slave, the test plays the far end on the master.
class PtyPair : public ::testing::Test {
  protected:
    void SetUp() override {
        // The test keeps a slave descriptor of its own. On Linux a master whose last slave was
        // closed fails to read with EIO, so this one holds the pair together while a port opens
        // and closes.
        ASSERT_EQ(::openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
        slavePath_ = ::ttyname(slave_);
    }
    void TearDown() override {
        ::close(master_);
        ::close(slave_);
    }
    void farEndWrites(const std::string& bytes) {
        ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    std::string farEndReads(std::size_t count) {
        std::string bytes(count, '\0');
        std::size_t got = 0;
        // A read may return fewer bytes than asked for, so the pieces are put together. The limit
        // on tries keeps reads that fail from repeating for ever.
        for (int tries = 0; got < count && tries < 100; ++tries) {
            const ssize_t n = ::read(master_, bytes.data() + got, count - got);
            if (n > 0)
                got += static_cast<std::size_t>(n);
        }
        // Cuts off the NULs that stand for bytes never received, so that a short answer cannot
        // compare equal.
        bytes.resize(got);
        return bytes;
    }

    int master_ = -1;
    int slave_ = -1;
    std::string slavePath_;
};

TEST_F(PtyPair, OpensRawAndMovesBytesBothWays) {
    SerialPort port;
    ASSERT_EQ(port.open(slavePath_, 57600), SerialStatus::Ok) << port.lastErrorText();
    EXPECT_TRUE(port.isOpen());

    // Raw: no echo, no line discipline; CR, NUL and ^C arrive as they are.
    const std::uint8_t request[] = {0x00, 0x0D, 0x03, 0x0A, 0xFF};
    ASSERT_EQ(port.write(request, sizeof request, 1000), 5);
    // The length is given because the first byte is NUL: without it the expected string would be
    // empty.
    EXPECT_EQ(farEndReads(5), std::string("\x00\x0D\x03\x0A\xFF", 5));

    farEndWrites(std::string("\x11\x13\x00\x7F", 4));
    std::uint8_t reply[4]{};
    ASSERT_EQ(port.read(reply, 4, 1000), 4);
    EXPECT_EQ(reply[0], 0x11) << "XON passes: no software flow control";
    EXPECT_EQ(reply[1], 0x13);
    EXPECT_EQ(reply[3], 0x7F);
}

TEST_F(PtyPair, ReadReturnsWhatCameBeforeTheTimeOut) {
    SerialPort port;
    ASSERT_EQ(port.open(slavePath_, 115200), SerialStatus::Ok);
    farEndWrites("abc");
    std::uint8_t buffer[10]{};
    const auto start = std::chrono::steady_clock::now();
    // Ten bytes are asked for and three come, so read has to wait out the full 150 ms and then
    // return 3, not an error.
    EXPECT_EQ(port.read(buffer, sizeof buffer, 150), 3);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(150)) << "the time-out is real and never cut short";

    // The read above took all three bytes. On an open port, 0 means that nothing is waiting; a
    // closed one gives -1.
    EXPECT_EQ(port.readNow(buffer, sizeof buffer), 0) << "nothing waiting";
}

TEST_F(PtyPair, ReadCollectsBytesArrivingInPieces) {
    SerialPort port;
    ASSERT_EQ(port.open(slavePath_, 57600), SerialStatus::Ok);
    // The pieces come after about 20, 40 and 60 ms, well within the limit of 2000 ms. The read
    // must go on collecting until it has five bytes instead of returning with the first two.
    std::thread farEnd([this] {
        for (const char* piece : {"ab", "cd", "e"}) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            farEndWrites(piece);
        }
    });
    std::uint8_t buffer[5]{};
    EXPECT_EQ(port.read(buffer, 5, 2000), 5);
    // The thread writes to the fixture's master, so it must end before TearDown closes it. The
    // check above is an EXPECT, so that this join is reached even when it fails.
    farEnd.join();
    EXPECT_EQ(std::string(buffer, buffer + 5), "abcde");
}

TEST_F(PtyPair, DiscardInputDropsWhatIsWaiting) {
    SerialPort port;
    ASSERT_EQ(port.open(slavePath_, 57600), SerialStatus::Ok);
    farEndWrites("stale answer");
    // Gives the old bytes time to reach the slave side. Any that arrived after the discard would
    // be read as the start of the new answer.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    port.discardInput();
    farEndWrites("new");
    std::uint8_t buffer[3]{};
    ASSERT_EQ(port.read(buffer, 3, 1000), 3);
    EXPECT_EQ(std::string(buffer, buffer + 3), "new");
}

TEST_F(PtyPair, ReopeningAConfiguredPtyWorks) {
    // A pty drops PARENB, so asking for it again is refused by tcsetattr; the port must still open.
    for (int baud : {57600, 57600, 19200, 115200}) {
        // The port closes at the end of each round, so the next open meets a terminal that is
        // already configured. 57600 comes twice to cover an open with unchanged settings.
        SerialPort port;
        EXPECT_EQ(port.open(slavePath_, baud), SerialStatus::Ok) << baud << ": " << port.lastErrorText();
    }
}

TEST_F(PtyPair, ClosedPortRefusesEverything) {
    SerialPort port;
    std::uint8_t byte = 0;
    EXPECT_EQ(port.readNow(&byte, 1), -1);
    EXPECT_EQ(port.read(&byte, 1, 10), -1);
    EXPECT_EQ(port.write(&byte, 1, 10), -1);
    // Discarding and closing must do no harm on a port that was never opened, and the same object
    // has to open normally afterwards.
    port.discardInput();
    port.close();
    ASSERT_EQ(port.open(slavePath_, 57600), SerialStatus::Ok);
    port.close();
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(port.readNow(&byte, 1), -1);
}

TEST(SerialPortOpen, ReportsWhyItFailed) {
    const std::filesystem::path plainFile = std::filesystem::temp_directory_path() / "serial_port_test_file";
    std::ofstream(plainFile) << "x";
    // The arguments are judged before the device: /dev/null gives InvalidArgument at 9600 baud, a
    // speed the port does not take, but NotATerminal at 57600. An empty path likewise counts as a
    // bad argument, not as a missing port.
    const struct {
        std::string path;
        int baud;
        SerialStatus expected;
    } cases[] = {
        {"/dev/does-not-exist", 57600, SerialStatus::NoSuchPort},
        {"", 57600, SerialStatus::InvalidArgument},
        {"/dev/null", 9600, SerialStatus::InvalidArgument},
        {plainFile.string(), 57600, SerialStatus::NotATerminal},
        {"/dev/null", 57600, SerialStatus::NotATerminal},
        {std::filesystem::temp_directory_path().string(), 57600, SerialStatus::NotATerminal},
    };
    for (const auto& c : cases) {
        SerialPort port;
        EXPECT_EQ(port.open(c.path, c.baud), c.expected) << c.path;
        EXPECT_FALSE(port.isOpen()) << c.path;
        EXPECT_NE(port.lastErrorText().find(c.path), std::string::npos) << port.lastErrorText();
    }
    std::filesystem::remove(plainFile);
}

TEST(SerialOpenFailureText, NamesTheDeviceAndTheGroupToJoin) {
    MessageCatalogue::select(MessageCatalogue::English);
    // /dev/null belongs to group root on Debian; the text must name whatever group owns the device.
    const std::string text = serialOpenFailureText(SerialStatus::PermissionDenied, "/dev/null", "ignored");
    EXPECT_NE(text.find("/dev/null"), std::string::npos) << text;
    EXPECT_NE(text.find("group \"root\""), std::string::npos) << text;

    // A device that is not there has no owning group to look up, so the text falls back to
    // dialout.
    const std::string missing = serialOpenFailureText(SerialStatus::PermissionDenied, "/dev/gone", "x");
    EXPECT_NE(missing.find("\"dialout\""), std::string::npos) << missing;

    // Here the third argument comes back unchanged, whereas Busy gets a wording of its own in the
    // selected language.
    EXPECT_EQ(serialOpenFailureText(SerialStatus::NoSuchPort, "/dev/ttyUSB3", "/dev/ttyUSB3: cannot open"),
              "/dev/ttyUSB3: cannot open");
    EXPECT_NE(serialOpenFailureText(SerialStatus::Busy, "/dev/ttyUSB3", "").find("in use"),
              std::string::npos);
    MessageCatalogue::select(MessageCatalogue::Hungarian);
    EXPECT_NE(serialOpenFailureText(SerialStatus::Busy, "/dev/ttyUSB3", "").find("egy másik program"),
              std::string::npos);
    // The last selection also leaves Italian in force for the tests that follow, as this test has
    // no fixture to restore it.
    MessageCatalogue::select(MessageCatalogue::Italian);
    EXPECT_NE(serialOpenFailureText(SerialStatus::PermissionDenied, "/dev/null", "").find("gruppo \"root\""),
              std::string::npos);
}

} // namespace

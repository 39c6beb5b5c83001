// COM numbers that lead nowhere usable: PanelLink::open refuses them before a
// byte goes out, and the box of the failed open says why in the user's language.
#include "link/open_failure_message.h"
#include "link/panel_link.h"
#include "text/message_catalogue.h"
#include "text/message_ids.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <pty.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The one COM number that the map in openFailureFor knows; any other number is unmapped or out of
// range.
constexpr int mappedCom = 7;

// Gives each test a temporary directory and English messages, and opens COM numbers through a real
// PanelLink to collect the text of the failure box.
class PortOpenRefusals : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "vesta_ports_XXXXXX").string();
        // mkdtemp writes the final name over the X's in place, so the pattern must be a writable
        // string and directory_ can be set only afterwards.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        directory_ = pattern;
        MessageCatalogue::select(MessageCatalogue::English);
    }
    void TearDown() override {
        MessageCatalogue::select(MessageCatalogue::Italian);
        fs::remove_all(directory_);
    }

    // Opens COM7 mapped to the path: the box text, empty when the open succeeded.
    static std::string openFailureFor(const std::string& devicePath, int com = mappedCom) {
        // A new link for each call, so that no error of an earlier open can slip into the text.
        PanelLink link;
        link.setPortMap(ComPortMap({{mappedCom, devicePath}}, false));
        // A successful open gives an empty text, in which the callers' searches find nothing, so
        // an unexpected success fails the test as well.
        if (link.open(com) == 0) {
            link.close();
            return {};
        }
        EXPECT_FALSE(link.isOpen());
        EXPECT_EQ(link.openError().kind, LinkErrorKind::PortCannotOpen);
        return openFailureMessage(link);
    }

    fs::path directory_;
};

TEST_F(PortOpenRefusals, PathsThatAreNoSerialPortAreRefusedAndLeftAlone) {
    const fs::path plainFile = directory_ / "notes.txt";
    // Known content, compared after the loop: a refusal must neither write to the file nor
    // truncate it.
    std::ofstream(plainFile) << "unchanged";
    const fs::path pipe = directory_ / "pipe";
    // Opening a FIFO for reading or for writing alone waits for the other end, so a plain blocking
    // open could hang on this case.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);

    for (const std::string& path : {plainFile.string(), directory_.string(), std::string("/dev/null"),
                                    pipe.string(), std::string("/dev/zero")}) {
        SCOPED_TRACE(path);
        const std::string text = openFailureFor(path);
        // rfind with position 0 can match only at the very start, so the box has to begin with the
        // general message; the reason comes after it.
        EXPECT_EQ(text.rfind(MessageCatalogue::text(Msg::unableToOpenPort), 0), 0u) << text;
        EXPECT_NE(text.find(path + " is not a serial port"), std::string::npos) << text;
    }
    std::stringstream content;
    content << std::ifstream(plainFile).rdbuf();
    EXPECT_EQ(content.str(), "unchanged");
    EXPECT_EQ(fs::file_size(plainFile), 9u);
}

TEST_F(PortOpenRefusals, ComNumbersOutsideTheMapOrTheRangeAreNamed) {
    // 3 and 255 are valid numbers without a mapping, while 0, -1 and 256 lie just outside the
    // range or below it. INT_MAX shows that a large number is printed whole. No case uses COM7, so
    // the path /dev/null plays no part.
    const struct {
        int com;
        const char* expected;
    } cases[] = {
        {3, "COM3 is not connected to any serial device"},
        {255, "COM255 is not connected to any serial device"},
        {0, "There is no COM0: the port numbers go from 1 to 255"},
        {-1, "There is no COM-1"},
        {256, "There is no COM256"},
        {INT_MAX, "There is no COM2147483647"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.com);
        const std::string text = openFailureFor("/dev/null", c.com);
        EXPECT_NE(text.find(c.expected), std::string::npos) << text;
    }
}

TEST_F(PortOpenRefusals, TheReasonFollowsTheLanguage) {
    const struct {
        MessageCatalogue::Language language;
        const char* notAPort;
        const char* outOfRange;
    } cases[] = {
        {MessageCatalogue::Italian, "/dev/null non è una porta seriale", "La porta COM0 non esiste"},
        {MessageCatalogue::English, "/dev/null is not a serial port", "There is no COM0"},
        {MessageCatalogue::Hungarian, "A(z) /dev/null nem soros port", "Nincs COM0 port"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        // Selected before the open, because openFailureFor builds the text itself. COM7 then gives
        // the reason for a wrong device and COM0 the one for a wrong number.
        MessageCatalogue::select(c.language);
        EXPECT_NE(openFailureFor("/dev/null").find(c.notAPort), std::string::npos);
        EXPECT_NE(openFailureFor("/dev/null", 0).find(c.outOfRange), std::string::npos);
    }
}

// The tests run as root, who may open anything: a forked child gives up root
// for the unprivileged "nobody" and opens a terminal that only root may open.
TEST_F(PortOpenRefusals, ADeviceThisUserMayNotOpenNamesTheGroupThatMay) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to drop to another user";
    int master = -1;
    int slave = -1;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    const std::string slavePath = ::ttyname(slave);
    // Leaves the terminal to its owner, root, so that the open has to fail for any other user.
    ASSERT_EQ(::chmod(slavePath.c_str(), 0600), 0);
    struct stat info {};
    ASSERT_EQ(::stat(slavePath.c_str(), &info), 0);
    // The expected group is read from the device, since it differs between systems. getgrgid
    // returns static storage that a later lookup may overwrite, hence the copy of the name.
    const group* owner = ::getgrgid(info.st_gid);
    ASSERT_NE(owner, nullptr);
    const std::string groupName = owner->gr_name;

    // The forked child works on a copy of the memory, so its findings reach the parent only
    // through this pipe and the exit status: 0 for a text sent, 2 when the rights could not be
    // dropped, 3 when the text was not written whole.
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(report[0]);
        constexpr uid_t nobody = 65534;
        // The order matters: groups first, then the group id, the user id last, because a process
        // that has given up root may no longer change the other two. Leftover groups could still
        // grant access to the terminal.
        if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0)
            ::_exit(2);
        const std::string text = openFailureFor(slavePath);
        const bool written =
            ::write(report[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
        ::_exit(written ? 0 : 3);
    }
    ::close(report[1]);
    std::string text;
    char buffer[512];
    // Ends when no write end is open any more, which is why the parent closes its own copy first.
    // Reading before waitpid also keeps the child from blocking on a full pipe while the parent
    // waits for it.
    for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    ::close(report[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(slave);
    ::close(master);
    // Checked before the text, which proves nothing if the child never became the other user or
    // could not send it all.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_NE(text.find("No permission to open " + slavePath), std::string::npos) << text;
    EXPECT_NE(text.find("group \"" + groupName + "\""), std::string::npos) << text;
}

} // namespace

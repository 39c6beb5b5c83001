// Connections to devices that refuse, never answer or answer nothing: each
// FTP session ends within its time-outs and says why.
#include "net/ftp_job.h"
#include "net/ftp_scratch_directory.h"
#include "net/ftp_session.h"
#include "support/ftp_device_process.h"
#include "text/message_catalogue.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>

namespace {

// Drives FtpSession and runFtpJob against loopback peers that fail in a chosen way: a closed port,
// a listener that completes the handshake but never speaks, and one whose accept queue is full.
// Short time-outs keep the waits brief, and a word in the failure text tells the ways of failing
// apart, since connect() itself gives just false. The login tests start a scripted FTP device with
// a known password and run one login job against it, with or without leave to fall back on the
// factory password.
const FtpTimeouts shortTimeouts{300, 300};

// A TCP socket listening on 127.0.0.1 that never accepts: the kernel still
// completes up to `backlog` + 1 handshakes, and drops the next ones.
class SilentListener {
  public:
    explicit SilentListener(int backlog) {
        socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        // The zeroed address asks for port 0, so the kernel picks a free one; getsockname() can
        // read it back only after this bind.
        bind(socket_, reinterpret_cast<sockaddr*>(&address), size);
        listen(socket_, backlog);
        getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
    }
    ~SilentListener() {
        for (int client : clients_)
            ::close(client);
        ::close(socket_);
    }
    std::string port() const { return std::to_string(port_); }
    // Fills the accept queue with connections of our own (never waited for).
    void fillQueue(int count) {
        for (int i = 0; i < count; ++i) {
            // Non-blocking, so that connect() returns at once even when the queue is full and the
            // handshake cannot complete.
            const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            address.sin_port = htons(port_);
            connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address);
            // Kept open until the destructor, so that the connections hold their places in the
            // queue.
            clients_.push_back(client);
        }
    }

  private:
    int socket_ = -1;
    int port_ = 0;
    std::vector<int> clients_;
};

// A port nobody listens on: bound, then closed again.
std::string closedPort() {
    // Destroyed on return, once its port is in the string: a later connection there is refused.
    SilentListener listener(0);
    return listener.port();
}

} // namespace

TEST(FtpConnection, RefusedPortFailsAtOnceWithTheReason) {
    FtpSession session(shortTimeouts);
    EXPECT_FALSE(session.connect("127.0.0.1", closedPort()));
    EXPECT_NE(session.failure().find("refused"), std::string::npos) << session.failure();
    EXPECT_FALSE(session.connected());
}

TEST(FtpConnection, DeviceThatNeverGreetsTimesOut) {
    // A backlog of 4 leaves room for the handshake, so it is the wait for the greeting that runs
    // out.
    SilentListener device(4);
    FtpSession session(shortTimeouts);
    EXPECT_FALSE(session.connect("127.0.0.1", device.port()));
    EXPECT_NE(session.failure().find("did not answer"), std::string::npos) << session.failure();
}

TEST(FtpConnection, UnreachableDeviceTimesOutOnConnect) {
    SilentListener device(0);
    // Backlog 0 has room for one completed connection. The first of the three takes it, so the
    // session's own handshake is dropped and connecting itself times out.
    device.fillQueue(3);
    FtpSession session(shortTimeouts);
    EXPECT_FALSE(session.connect("127.0.0.1", device.port()));
    EXPECT_NE(session.failure().find("timed out"), std::string::npos) << session.failure();
}

TEST(FtpConnection, PortsOutsideOneTo65535AreRefusedBeforeConnecting) {
    struct Case {
        const char* port;
        bool valid;
    };
    // 65536 is one past the 16-bit range and 99999999999 does not fit in 32 bits; a lenient number
    // parser would read both "21x" and " 21" as 21.
    const Case cases[] = {{"0", false},  {"65536", false}, {"abc", false},        {"", false},
                          {"-1", false}, {"21x", false},   {" 21", false},        {"1", true},
                          {"21", true},  {"65535", true},  {"99999999999", false}};
    for (const Case& c : cases)
        EXPECT_EQ(validFtpPort(c.port), c.valid) << '"' << c.port << '"';
}

TEST(FtpConnection, ANameUnderInvalidIsUnknownWithoutAskingANameServer) {
    // The whole message is compared, so the language is fixed first. The choice outlives the test,
    // hence the return to Italian at the end, which a failed EXPECT does not skip.
    MessageCatalogue::select(MessageCatalogue::English);
    FtpSession session(shortTimeouts);
    EXPECT_FALSE(session.connect("device.invalid", "21"));
    EXPECT_EQ(session.failure(), "Unknown host: \"device.invalid\"");
    EXPECT_FALSE(session.connected());
    MessageCatalogue::select(MessageCatalogue::Italian);
}

class FtpLoginTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(device.running()) << device.startFailure();
        ASSERT_TRUE(scratch.create());
    }

    FtpJob loginJob(const std::string& password, bool factoryPasswordAllowed) {
        FtpJob job;
        job.kind = FtpJobKind::LoginCheck;
        job.target = {"127.0.0.1", device.portText(), password, "factory-pw", {2000, 5000}};
        job.factoryPasswordAllowed = factoryPasswordAllowed;
        job.scratchDirectory = scratch.path();
        return job;
    }

    FtpDeviceProcess device{{.password = "factory-pw"}};
    FtpScratchDirectory scratch;
    std::atomic<bool> notCancelled{false};
};

TEST_F(FtpLoginTest, WrongPasswordThenFactoryPasswordLogsIn) {
    EXPECT_TRUE(runFtpJob(loginJob("wrong", true), notCancelled).succeeded);
}

TEST_F(FtpLoginTest, WithoutTheFactoryPasswordTheWrongOneFailsWithTheDevicesAnswer) {
    const FtpJobResult result = runFtpJob(loginJob("wrong", false), notCancelled);
    EXPECT_FALSE(result.succeeded);
    EXPECT_FALSE(result.loggedIn);
    EXPECT_NE(result.failure.find("530"), std::string::npos) << result.failure;
    // What the user is shown never holds a password.
    EXPECT_EQ(result.failure.find("wrong"), std::string::npos) << result.failure;
}

// With the fallback forbidden, success can only come from the typed password.
TEST_F(FtpLoginTest, TypedPasswordLogsInFirst) {
    EXPECT_TRUE(runFtpJob(loginJob("factory-pw", false), notCancelled).succeeded);
}

/*
 * Carries one read or write over one of four transports. Both public functions go through
 * transfer, which picks the path from the target, and a Direction value selects the call inside
 * it, so the checks are shared. The direct and older-board paths make a connection of their own
 * and end it before returning. The serial path uses the panel link as it stands, so the caller
 * must have opened it.
 */
#include "service/debug_transfer.h"

#include "app/progress_sink.h"
#include "devices/power_supply_mailbox.h"
#include "link/lan_link.h"
#include "link/panel_link.h"
#include "link/secure_channel.h"
#include "service/debug_input.h"
#include "text/message_catalogue.h"
#include "text/message_ids.h"

namespace {

constexpr std::size_t maxDirectUserName = 16;
constexpr std::size_t maxDirectPassword = 16;
constexpr std::size_t maxDirectHost = 50;
constexpr std::uint32_t maxNetworkPort = 65535;

enum class Direction { Read, Write };

void refuse(ProgressSink& sink, const std::string& text) {
    sink.ask(text, MessageCatalogue::text(Msg::errorCaption), AskButtons::Ok);
}

std::optional<int> networkPort(const DebugBoard& board) {
    // parseDecimalField would take an empty text as port 0, so it is refused first.
    if (board.portText.empty())
        return std::nullopt;
    const auto port = DebugInput::parseDecimalField(board.portText, maxNetworkPort);
    return port ? std::optional<int>(static_cast<int>(*port)) : std::nullopt;
}

// The secure channel's own request and reply. The radio-receiver box picks
// no different exchange: the board's secure channel knows only this one.
int directTransfer(Direction direction, const DebugTarget& target, std::uint8_t* bytes, std::uint32_t address,
                   std::uint32_t count, ProgressSink& sink) {
    const DebugBoard& board = target.board;
    // The inputs are checked before a connection is made, and the first one that fails is the only
    // one reported.
    const std::optional<int> port = networkPort(board);
    if (!port) {
        refuse(sink, MessageCatalogue::text(Msg::comPortError));
        return 1;
    }
    if (board.userName.size() > maxDirectUserName) {
        refuse(sink, MessageCatalogue::format(Msg::userNameTooLong, int(maxDirectUserName)));
        return 1;
    }
    if (board.password.size() > maxDirectPassword) {
        refuse(sink, MessageCatalogue::format(Msg::passwordTooLong, int(maxDirectPassword)));
        return 1;
    }
    if (board.host.size() > maxDirectHost) {
        refuse(sink, MessageCatalogue::format(Msg::hostTooLong, int(maxDirectHost)));
        return 1;
    }
    // The length is narrowed to 16 bits below; 65536 would turn into 0. This refusal has no
    // message of its own, as runDebugRead and runDebugWrite test the same limit with one.
    if (count > DebugTransfer::maxDirectCount)
        return 1;

    SecureChannel channel;
    if (channel.connect(board.host, *port) != 0)
        return 1;
    const auto length = static_cast<std::uint16_t>(count);
    int result = 0;
    // The two calls are judged differently: a read succeeds only when its result equals the count,
    // a write whenever its result is not negative.
    if (direction == Direction::Read)
        // A reply shorter than asked would leave stale bytes in the dump.
        result = channel.read(board.userName, board.password, bytes, address, length, target.bank,
                              target.page) == static_cast<int>(count)
                     ? 0
                     : 1;
    else
        result = channel.write(board.userName, board.password, bytes, address, length, target.bank,
                               target.page) < 0
                     ? 1
                     : 0;
    // Tried after a failed transfer as well, so the connection is ended either way. A failed
    // disconnect turns even a good transfer into a failure.
    if (channel.disconnect() != 0)
        return 1;
    return result;
}

// The older board: a plain connection of its own, with an empty greeting.
// The LAN link's board (host, port, greeting of the LAN settings) is kept
// for the main window's LAN mode.
int olderBoardTransfer(Direction direction, const DebugTarget& target, std::uint8_t* bytes,
                       std::uint32_t address, std::uint32_t count, ProgressSink& sink) {
    const std::optional<int> port = networkPort(target.board);
    // No message here, unlike in the direct mode; the user sees the command's general reading or
    // writing error.
    if (!port)
        return 1;
    LanLink& lan = lanLink();
    // Copied before the open below, which is given another host, port and greeting; the copies are
    // what setBoard puts back at the end.
    const std::string keptHost = lan.host();
    const std::string keptGreeting = lan.greeting();
    const int keptPort = lan.port();

    // Remains 1 when the open fails.
    int result = 1;
    if (lan.open(target.board.host, "", *port) == 0) {
        PanelLink& link = panelLink();
        bool errorFlag = false;
        // The frame size follows the panel link's setting, which the command may have switched on
        // just before. The local errorFlag is not looked at afterwards; the result alone decides.
        const BlockContext context{.sink = &sink,
                                   .frameSizes = FrameSizeFlags{.use128ByteFrames = link.use128ByteFrames()},
                                   .errorFlag = errorFlag};
        result = direction == Direction::Read
                     ? lan.readBlock(bytes, address, count, target.bank, target.page, context)
                     : lan.writeBlock(bytes, address, count, target.bank, target.page, context);
        lan.close();
    }
    // Stands outside the if, so the kept board returns after a failed open too, and after the
    // close, so the connection has ended first.
    lan.setBoard(keptHost, keptPort, keptGreeting);
    return result;
}

int mailboxTransfer(Direction direction, const DebugTarget& target, std::uint8_t* bytes,
                    std::uint32_t address, std::uint32_t count) {
    // The address is narrowed to 16 bits below: 0x10000 would wrap to 0 and reach the wrong
    // memory. The target's page and positionScramble play no part on this path.
    if (address > DebugTransfer::maxMailboxAddress)
        return 1;
    const auto mailboxAddress = static_cast<std::uint16_t>(address);
    return direction == Direction::Read
               ? mailboxReadAny(bytes, mailboxAddress, count, target.bank, DebugTransfer::mailboxTimeoutMs)
               : mailboxShortWriteAny(bytes, mailboxAddress, count, target.bank,
                                      DebugTransfer::mailboxTimeoutMs);
}

int transfer(Direction direction, const DebugTarget& target, std::uint8_t* bytes, std::uint32_t address,
             std::uint32_t count, ProgressSink& sink) {
    // Three cases return from their own function; Serial leaves the switch for the panel link
    // below, the only path that passes positionScramble on.
    switch (target.transport) {
    case DebugTransport::Direct:
        return directTransfer(direction, target, bytes, address, count, sink);
    case DebugTransport::OlderBoard:
        return olderBoardTransfer(direction, target, bytes, address, count, sink);
    case DebugTransport::PowerSupplyMailbox:
        return mailboxTransfer(direction, target, bytes, address, count);
    case DebugTransport::Serial:
        break;
    }
    PanelLink& link = panelLink();
    return direction == Direction::Read
               ? link.readBlock(bytes, address, count, target.bank, target.page, target.positionScramble)
               : link.writeBlock(bytes, address, count, target.bank, target.page, target.positionScramble);
}

} // namespace

namespace DebugTransfer {

int read(const DebugTarget& target, std::uint8_t* destination, std::uint32_t address, std::uint32_t count,
         ProgressSink& sink) {
    return transfer(Direction::Read, target, destination, address, count, sink);
}

// The shared helpers take a pointer that is not const because a read fills the same parameter.
int write(const DebugTarget& target, const std::uint8_t* data, std::uint32_t address, std::uint32_t count,
          ProgressSink& sink) {
    // The write paths only read from the bytes.
    return transfer(Direction::Write, target, const_cast<std::uint8_t*>(data), address, count, sink);
}

} // namespace DebugTransfer

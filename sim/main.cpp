// vesta-sim: serves a simulated installation on a pseudo-terminal until
// SIGTERM or SIGINT. See sim/README.md.
#include "sim/installation.h"
#include "sim/modem/modem_line.h"
#include "sim/net/older_board_scenario.h"
#include "sim/scenario.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <string>

namespace {

// An empty string means that the option was not given. The rate is an optional instead, so that a
// given but unusable value such as 0 can be told from an absent one.
struct Options {
    std::string scenario;
    std::string link;
    std::string trace;
    bool pace = false;
    std::optional<int> baud;
    std::string modem;
    std::string modemLink;
    std::string olderBoard;
};

void usage() {
    std::fprintf(stderr,
                 "usage: vesta-sim --scenario FILE --link PATH [--trace FILE] [--pace] [--baud N]\n"
                 "                 [--modem FILE --modem-link PATH] [--older-board FILE]\n"
                 "  --scenario FILE  the installation to simulate (JSON, see sim/README.md)\n"
                 "  --link PATH      symbolic link to the panel's serial line, made and removed here\n"
                 "  --trace FILE     write every frame and reply, decoded\n"
                 "  --pace           send replies at the line rate (11 bits per byte)\n"
                 "  --baud N         the panel's starting rate (default: the scenario's, else 57600)\n"
                 "  --modem FILE     also a modem (JSON, see sim/README.md) on a line of its own\n"
                 "  --modem-link PATH  symbolic link to the modem's serial line\n"
                 "  --older-board FILE  also the older network board (JSON) on 127.0.0.1\n");
}

// Returns nothing both for --help and for a bad command line; the errors print their own message
// first. When an option is repeated, the last value wins.
std::optional<Options> parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Advancing i here makes the loop skip the value on its next round. At the end of the
        // arguments it returns null and leaves i alone. Whatever follows is taken as the value,
        // even if it starts with dashes.
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        if (arg == "--pace") {
            o.pace = true;
            continue;
        }
        if (arg == "--help" || arg == "-h")
            return std::nullopt;
        // Names are checked before a value is taken, so an unknown last argument is reported as
        // unknown and not as lacking a value. The final else of the chain below relies on this
        // list: only --baud can reach it. A new option with a value must be added in both places,
        // or its value would be stored as the rate.
        if (arg != "--scenario" && arg != "--link" && arg != "--trace" && arg != "--baud" &&
            arg != "--modem" && arg != "--modem-link" && arg != "--older-board") {
            std::fprintf(stderr, "vesta-sim: unknown argument %s\n", arg.c_str());
            return std::nullopt;
        }
        if (!(v = value())) {
            std::fprintf(stderr, "vesta-sim: %s needs a value\n", arg.c_str());
            return std::nullopt;
        }
        if (arg == "--scenario")
            o.scenario = v;
        else if (arg == "--link")
            o.link = v;
        else if (arg == "--trace")
            o.trace = v;
        else if (arg == "--modem")
            o.modem = v;
        else if (arg == "--modem-link")
            o.modemLink = v;
        else if (arg == "--older-board")
            o.olderBoard = v;
        else
            o.baud = std::atoi(v);
    }
    // The two tests differ exactly when one of the pair was given without the other.
    if (o.modem.empty() != o.modemLink.empty()) {
        std::fprintf(stderr, "vesta-sim: --modem and --modem-link go together\n");
        return std::nullopt;
    }
    if (o.scenario.empty() || o.link.empty()) {
        std::fprintf(stderr, "vesta-sim: --scenario and --link are required\n");
        return std::nullopt;
    }
    // atoi returns 0 for text that does not start with a number, so "fast" is turned down here
    // together with zero and negative rates.
    if (o.baud && *o.baud <= 0) {
        std::fprintf(stderr, "vesta-sim: --baud needs a positive rate\n");
        return std::nullopt;
    }
    return o;
}

} // namespace

// Exits with 2 when parse() returns no options, with 1 when something cannot be set up, and with 0
// after a stop signal.
int main(int argc, char** argv) {
    std::optional<Options> options = parse(argc, argv);
    if (!options) {
        usage();
        return 2;
    }
    // Blocked before the serving thread starts, so that only sigwait below sees them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    // Threads started later inherit this mask. Without it a signal could take its default action
    // and end the process before the link is removed.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    try {
        sim::Scenario scenario = sim::Scenario::fromFile(options->scenario);
        // The switch can only turn pacing on; without it the scenario's own setting stands. Both
        // overrides must precede the Installation, whose constructor takes the scenario by value.
        if (options->pace)
            scenario.pace = true;
        if (options->baud)
            scenario.baud = *options->baud;
        sim::Installation installation(scenario);
        installation.setLinkPath(options->link);
        // Set before start(), which would otherwise open the file named by VESTA_SIM_TRACE when
        // that is set.
        if (!options->trace.empty() && !installation.setTraceFile(options->trace)) {
            std::fprintf(stderr, "vesta-sim: cannot write the trace file %s: %s\n", options->trace.c_str(),
                         std::strerror(errno));
            return 1;
        }
        installation.start();
        std::unique_ptr<sim::modem::ModemLine> modem;
        if (!options->modem.empty()) {
            sim::modem::ModemConfig modemConfig = sim::modem::modemConfigFromFile(options->modem);
            // Pacing given on the command line applies to the modem's line as well as the panel's.
            if (options->pace)
                modemConfig.pace = true;
            modem = std::make_unique<sim::modem::ModemLine>(modemConfig);
            modem->setLinkPath(options->modemLink);
            modem->start();
            std::fprintf(stderr, "vesta-sim: %s modem on %s (link %s)\n",
                         modemConfig.kind == sim::modem::ModemKind::Telquo ? "Telquo" : "standard",
                         modem->slavePath().c_str(), modem->ptyPath().c_str());
        }
        // The older board's loader needs no panel of its own; its plain frames reach a copy of the
        // scenario's.
        std::unique_ptr<sim::Panel> boardPanel;
        // Declared after boardPanel, so on any way out the board is destroyed before the panel it
        // was built on. Both are declared outside the block below because they have to last until
        // the signal arrives.
        std::unique_ptr<sim::net::NetworkBoard> board;
        if (!options->olderBoard.empty()) {
            const sim::net::BoardConfig boardConfig = sim::net::olderBoardConfigFromFile(options->olderBoard);
            boardPanel = std::make_unique<sim::Panel>(scenario);
            board = std::make_unique<sim::net::NetworkBoard>(*boardPanel, boardConfig);
            // A port that cannot be opened shows up in listening(), so it is checked here.
            // Returning destroys the installation, which stops its server.
            if (!board->listening()) {
                std::fprintf(stderr, "vesta-sim: the older board cannot listen on port %d\n",
                             boardConfig.port);
                return 1;
            }
            std::fprintf(stderr, "vesta-sim: older network board on 127.0.0.1:%d\n", board->port());
        }
        // Printed once the panel's line and any requested modem and board are up, so a reader of
        // stderr can take it as the sign that setup is over.
        std::fprintf(stderr, "vesta-sim: panel %s release %s, brand row %d, %d baud, on %s (link %s)\n",
                     scenario.modelCode.c_str(), scenario.release.c_str(), scenario.brand, scenario.baud,
                     installation.slavePath().c_str(), installation.ptyPath().c_str());
        int signal = 0;
        // A signal that arrived during setup is still pending because it was blocked, and makes
        // this return at once.
        sigwait(&stopSignals, &signal);
        board.reset();
        if (modem)
            modem->stop();
        installation.stop();
        // Read after stop(), so that the totals printed are final.
        const sim::Counters c = installation.counters();
        std::fprintf(
            stderr,
            "vesta-sim: stopped by %s: %d frames understood, %d rejected, %d incomplete, %d replies, "
            "%d faults applied\n",
            strsignal(signal), c.framesReceived, c.framesRejected, c.framesIncomplete, c.repliesSent,
            c.faultsApplied);
        return 0;
    } catch (const std::exception& e) {
        // The objects made inside the try block are already destroyed here, so a failure in the
        // modem or board setup has also stopped the installation.
        std::fprintf(stderr, "vesta-sim: %s\n", e.what());
        return 1;
    }
}

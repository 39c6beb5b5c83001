// Runs every procedure of the window, one after the other, as a click runs
// it, against a simulated installation whose devices are configured in the
// panel but absent from its bus (no isolators either), and prints the
// longest time the window's event loop went without a turn during each:
// the window's "not responding" risk. The goal is under 100 ms everywhere.
// Beside it: how much of that gap the window's thread spent waiting for a
// processor (the machine's other work), and the longest gap less that wait,
// which is what the program itself holds the loop.
// The window runs in service mode, so that the Debug and "Comandi" pages are
// there; the network boards and the FTP devices are a port on 127.0.0.1 that
// never answers (BenchDialogs gives the dialogs its address).
// Needs a display: scripts/bench-event-loop-gaps runs it under Xvfb.
// A last row writes a long log through the window, line after line with the
// pauses of a procedure between them: the log's redraw as it grows.
//   event_loop_gaps [control id ...]   (default: every procedure of the table and the long log, id 0)
// With VESTA_GAP_STACKS=<ms> in the environment it also prints, whenever the
// loop is that late, the functions the window's thread is in.

#include "bench_dialogs.h"
#include "event_loop_probe.h"
#include "stall_sampler.h"

#include "app/clock.h"
#include "app/progress_sink.h"
#include "link/panel_link.h"
#include "sim/installation.h"
#include "sim/scenario.h"
#include "text/message_catalogue.h"
#include "ui/event_pumping_clock.h"
#include "ui/procedure_table.h"
#include "ui/vesta_update_frame.h"

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/init.h>
#include <wx/timer.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>

namespace {

// One device of every kind configured in the panel's layout; none on the bus.
constexpr const char* absentDevicesScenario = R"({
    "model": "704", "release": "5.1", "brand": 1,
    "layout": {"keypadsConfigured": [0], "readersConfigured": [0], "readersActive": [0],
               "expandersConfigured": [0], "gsmConfigured": [0], "sirensConfigured": [0],
               "powerCardConfigured": [0]}
})";

std::string labelOf(wxWindow* control) {
    if (!control)
        return "?";
    wxString label = wxControl::RemoveMnemonics(control->GetLabel());
    label.Replace("\n", " ");
    return label.utf8_string();
}

// What a click on the control delivers to the window.
void clickControl(vesta_updateFrame& frame, wxWindowID id) {
    wxWindow* control = wxWindow::FindWindowById(id, &frame);
    const bool box = dynamic_cast<wxCheckBox*>(control) != nullptr;
    wxCommandEvent event(box ? wxEVT_CHECKBOX : wxEVT_BUTTON, id);
    event.SetEventObject(control);
    frame.GetEventHandler()->ProcessEvent(event);
}

void printGaps(int id, const std::string& label, const EventLoopGaps& gaps, double seconds,
               std::size_t boxes) {
    std::printf("%5d  %-32s longest gap %5.0f ms (%4.0f waiting for a processor), own %4.0f ms"
                "  (ran %5.1f s, %zu boxes)\n",
                id, label.c_str(), gaps.longestMs, gaps.waitingForProcessorMs, gaps.longestOwnMs, seconds,
                boxes);
    std::fflush(stdout);
}

// More lines than any procedure writes (a voice board's format: about 500).
constexpr int longLogLines = 10000;

void measureLongLog() {
    auto* frame = new vesta_updateFrame(nullptr);
    frame->Show();
    wxTheApp->Yield(true);
    ProgressSink& sink = frame->progressSink();
    const auto start = std::chrono::steady_clock::now();
    const EventLoopGaps gaps = measureEventLoopGaps([&] {
        for (int line = 1; line <= longLogLines; ++line) {
            sink.log("Writing " + std::to_string(line) + " voice message\n");
            sleepMs(2);
        }
    });
    printGaps(0, "log of " + std::to_string(longLogLines) + " lines", gaps,
              std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 0);
    frame->Destroy();
    wxTheApp->Yield(true);
}

void measure(const ProcedureEntry& entry, const std::filesystem::path& directory, const SilentBoard& board) {
    sim::Installation installation(sim::Scenario::fromJson(absentDevicesScenario));
    installation.start();
    std::ofstream(directory / "vesta_update.fc")
        << "[parametri]\nlingua=1\nservice=1\n[serial]\ndefaults=0\ncom1=" << installation.ptyPath() << "\n";

    MessageCatalogue::select(MessageCatalogue::Italian);
    auto* frame = new vesta_updateFrame(nullptr);
    frame->Show();
    wxTheApp->Yield(true);
    const std::string label = labelOf(wxWindow::FindWindowById(entry.controlId, frame));

    BenchDialogs dialogs(board.port());
    std::optional<StallSampler> sampler;
    wxTimer turns;
    if (const char* thresholdMs = std::getenv("VESTA_GAP_STACKS")) {
        std::fprintf(stderr, "=== %d %s\n", entry.controlId, label.c_str());
        sampler.emplace(static_cast<unsigned>(std::atoi(thresholdMs)));
        turns.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { sampler->turned(); });
        turns.Start(5);
    }
    const auto start = std::chrono::steady_clock::now();
    const EventLoopGaps gaps = measureEventLoopGaps([&] { clickControl(*frame, entry.controlId); });
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    printGaps(entry.controlId, label, gaps, seconds, dialogs.boxTexts().size());
    turns.Stop();
    sampler.reset();

    frame->Destroy();
    wxTheApp->Yield(true);
    panelLink().setLanMode(false);
    installation.stop();
}

} // namespace

class BenchApp : public wxApp {
  public:
    bool OnInit() override { return true; }
};

wxIMPLEMENT_APP_NO_MAIN(BenchApp);

int main(int argc, char** argv) {
    std::set<int> wanted;
    for (int i = 1; i < argc; ++i)
        wanted.insert(std::atoi(argv[i]));
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "cannot start the toolkit (no display?)\n");
        return 1;
    }
    // A failed toolkit assertion would open a dialog nobody answers here.
    wxSetAssertHandler(nullptr);

    std::string pattern = (std::filesystem::temp_directory_path() / "vesta_gaps_XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        return 1;
    const std::filesystem::path directory = pattern;
    std::filesystem::current_path(directory);

    EventPumpingClock clock;
    installClock(&clock);
    std::printf("Longest event-loop gap per procedure, devices absent (20 ms timer)\n");
    std::fflush(stdout);
    // The entries without a procedure are the FTP upgrade dialogs, which the window runs itself.
    const SilentBoard board;
    for (const ProcedureEntry& entry : procedureTable())
        if (wanted.empty() || wanted.count(entry.controlId))
            measure(entry, directory, board);
    if (wanted.empty() || wanted.count(0))
        measureLongLog();
    installClock(nullptr);

    std::filesystem::current_path("/");
    std::filesystem::remove_all(directory);
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}

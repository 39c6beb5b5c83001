// Runs every procedure of the window, one after the other, as a click runs
// it, against a simulated installation whose devices are configured in the
// panel but absent from its bus (no isolators either), and prints the
// longest time the window's event loop went without a turn during each:
// the window's "not responding" risk. The goal is under 100 ms everywhere.
// Needs a display: scripts/bench-event-loop-gaps runs it under Xvfb.
//   event_loop_gaps [control id ...]   (default: every procedure of the table)

#include "event_loop_probe.h"

#include "app/clock.h"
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

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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

void measure(const ProcedureEntry& entry, const std::filesystem::path& directory) {
    sim::Installation installation(sim::Scenario::fromJson(absentDevicesScenario));
    installation.start();
    std::ofstream(directory / "vesta_update.fc")
        << "[parametri]\nlingua=1\n[serial]\ndefaults=0\ncom1=" << installation.ptyPath() << "\n";

    MessageCatalogue::select(MessageCatalogue::Italian);
    auto* frame = new vesta_updateFrame(nullptr);
    frame->Show();
    wxTheApp->Yield(true);
    const std::string label = labelOf(wxWindow::FindWindowById(entry.controlId, frame));

    AnswerEveryBox boxes;
    const auto start = std::chrono::steady_clock::now();
    const double gap = longestEventLoopGapMs([&] { clickControl(*frame, entry.controlId); });
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%5d  %-32s longest gap %6.0f ms  (ran %6.1f s, %zu boxes)\n", entry.controlId, label.c_str(),
                gap, seconds, boxes.texts().size());
    std::fflush(stdout);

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
    for (const ProcedureEntry& entry : procedureTable())
        if (entry.run && (wanted.empty() || wanted.count(entry.controlId)))
            measure(entry, directory);
    installClock(nullptr);

    std::filesystem::current_path("/");
    std::filesystem::remove_all(directory);
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}

// The second start-up reference of scripts/bench-startup: the controls the
// program's window shows at start (the edition's update page, same kinds,
// positions, sizes and fonts), built by a bare application with none of the
// program's own work. The gap between it and the bare frame is the toolkit's
// price for those controls; the gap between it and vesta_update is the program's.
#include "reference_app.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/gauge.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

struct ButtonPlace {
    const char* label;
    int x;
    int y;
};

// The edition's procedure buttons with their Italian labels.
constexpr ButtonPlace procedureButtons[] = {
    {"Centrale", 16, 24},
    {"Espansioni", 144, 24},
    {"Comunicatore\nGSM", 272, 24},
    {"Salva codici", 400, 24},
    {"Scheda vocale", 16, 70},
    {"Ripristina codici", 400, 70},
    {"Tastiere", 16, 116},
    {"Lettori da\nincasso", 16, 162},
    {"Lettori da\nparete", 144, 162},
    {"Scheda\nprecedente", 272, 162},
    {"TOLMLINK-B", 16, 208},
};

void buildUpdatePage(wxWindow* page) {
    page->SetFont(wxFont(8, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL));
    const wxFont buttonFont(10, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, false, "Tahoma");
    for (const ButtonPlace& place : procedureButtons) {
        auto* button = new wxButton(page, wxID_ANY, place.label, wxPoint(place.x, place.y), wxSize(120, 40));
        button->SetFont(buttonFont);
    }
    new wxButton(page, wxID_ANY, "Ricerca centrale", wxPoint(12, 338), wxSize(108, 20));
    new wxGauge(page, wxID_ANY, 100, wxPoint(8, 264), wxSize(528, 18), wxGA_HORIZONTAL);
    new wxStaticBox(page, wxID_ANY, "Parametri", wxPoint(8, 288), wxSize(528, 96));
    new wxStaticText(page, wxID_ANY, "Porta seriale", wxPoint(16, 314));
    new wxTextCtrl(page, wxID_ANY, "1", wxPoint(80, 312), wxSize(40, 16));
    new wxCheckBox(page, wxID_ANY, "Lan", wxPoint(136, 314));
    new wxButton(page, wxID_ANY, "Parametri Lan", wxPoint(136, 338), wxSize(100, 20));
    new wxCheckBox(page, wxID_ANY, "Compensazione orologio", wxPoint(264, 314));
    new wxStaticText(page, wxID_ANY, "Compensazione deriva orologio", wxPoint(264, 338));
    new wxTextCtrl(page, wxID_ANY, "-20", wxPoint(384, 336), wxSize(40, 21));
    new wxTextCtrl(page, wxID_ANY, "", wxPoint(560, 8), wxSize(216, 376), wxTE_MULTILINE | wxTE_READONLY);
}

} // namespace

class SameControlsApp : public ReferenceApp {
  protected:
    wxFrame* buildFrame() override {
        auto* frame = new wxFrame(nullptr, wxID_ANY, "same controls", wxDefaultPosition, wxSize(800, 450));
        auto* background = new wxPanel(frame);
        auto* notebook = new wxNotebook(background, wxID_ANY, wxPoint(0, 0), wxSize(790, 430));
        auto* page = new wxPanel(notebook);
        buildUpdatePage(page);
        notebook->AddPage(page, "Aggiornamenti", true);
        frame->Centre();
        return frame;
    }
    const char* name() const override { return "same_controls_frame"; }
};

wxIMPLEMENT_APP(SameControlsApp);

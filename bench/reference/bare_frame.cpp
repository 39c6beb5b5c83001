// The start-up reference of scripts/bench-startup: one empty frame of the
// same toolkit.
#include "reference_app.h"

class BareFrameApp : public ReferenceApp {
  protected:
    wxFrame* buildFrame() override { return new wxFrame(nullptr, wxID_ANY, "bare frame"); }
    const char* name() const override { return "bare_frame"; }
};

wxIMPLEMENT_APP(BareFrameApp);

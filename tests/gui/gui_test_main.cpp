// The window's tests run in-process against the real toolkit (under Xvfb):
// one application object, no main loop, a failed toolkit assertion is a
// test failure instead of a modal dialog.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>

class GuiTestApp : public wxApp {
  public:
    bool OnInit() override { return true; }
};

namespace {

void failOnToolkitAssert(const wxString& file, int line, const wxString& function, const wxString& condition,
                         const wxString& message) {
    ADD_FAILURE_AT(file.utf8_str(), line) << "toolkit assertion in " << function.utf8_string() << ": "
                                          << condition.utf8_string() << " " << message.utf8_string();
}

} // namespace

wxIMPLEMENT_APP_NO_MAIN(GuiTestApp);

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    wxSetAssertHandler(failOnToolkitAssert);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "cannot start the toolkit (no display?)\n");
        return 1;
    }
    const int result = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}

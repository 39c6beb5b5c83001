// The window's tests run in-process against the real toolkit (under Xvfb):
// one application object, no main loop, a failed toolkit assertion is a
// test failure instead of a modal dialog.
#include "stderr_watch.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>

#include <cstdio>
#include <string>
#include <vector>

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

// Every warning or critical the toolkit writes on standard error is a fault
// of the window: it fails the test during which it came, or the run when it
// comes outside any test.
class ToolkitComplaintCheck : public testing::EmptyTestEventListener {
  public:
    explicit ToolkitComplaintCheck(StderrWatch& watch) : watch_(watch) {}

    void OnTestEnd(const testing::TestInfo& test) override {
        for (const std::string& line : watch_.takeComplaints()) {
            std::printf("toolkit complaint during %s.%s: %s", test.test_suite_name(), test.name(),
                        line.c_str());
            failed_ = true;
        }
    }
    bool failed() const { return failed_; }

  private:
    StderrWatch& watch_;
    bool failed_ = false;
};

} // namespace

wxIMPLEMENT_APP_NO_MAIN(GuiTestApp);

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    StderrWatch& watch = StderrWatch::instance();
    auto* complaints = new ToolkitComplaintCheck(watch);
    testing::UnitTest::GetInstance()->listeners().Append(complaints); // owned by the listeners
    wxSetAssertHandler(failOnToolkitAssert);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "cannot start the toolkit (no display?)\n");
        return 1;
    }
    const int result = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
    const std::vector<std::string> atExit = watch.takeComplaints();
    for (const std::string& line : atExit)
        std::printf("toolkit complaint at the end of the run: %s", line.c_str());
    if (complaints->failed() || !atExit.empty()) {
        std::printf("FAILED: the toolkit complained on standard error\n");
        return 1;
    }
    return result;
}

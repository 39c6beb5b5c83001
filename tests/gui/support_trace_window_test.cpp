// The support trace as the window runs procedures: their lines are in the file
// once each procedure ends, and a file that could not be opened is said again
// in each procedure's log.
#include "window_fixture.h"

#include "link/support_trace.h"
#include "link/support_trace_session.h"
#include "ui/main_window_ids.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

using namespace MainWindowId;

namespace {

class SupportTraceWindowTest : public WindowTest {
  protected:
    void TearDown() override {
        stopSupportTrace();
        WindowTest::TearDown();
    }

    // A procedure that exchanges one raw byte as far as the trace can tell, and clears the log first.
    void runProcedure() {
        frame_->runProcedure({ID_BUTTON1, [](ProgressSink& sink, ProcedureContext&) {
                                  sink.clearLog();
                                  TraceLine line;
                                  line.what = "raw";
                                  line.length = 1;
                                  supportTrace().record(line);
                                  return 0;
                              }});
    }

    static std::string fileText(const std::filesystem::path& path) {
        std::ostringstream text;
        text << std::ifstream(path).rdbuf();
        return text.str();
    }
};

TEST_F(SupportTraceWindowTest, TheProceduresLinesAreInTheFileWhenItEnds) {
    startWindowInLanguage(1);
    const std::filesystem::path path = std::filesystem::current_path() / "trace.txt";
    startSupportTrace(path.string(), frame_->progressSink());
    runProcedure();
    // No flush here: the end of the procedure wrote the line.
    EXPECT_NE(fileText(path).find(" ms out serial raw           len 1\n"), std::string::npos)
        << fileText(path);
    EXPECT_EQ(logText(), "");
}

TEST_F(SupportTraceWindowTest, AFileThatCannotBeOpenedIsSaidAgainAfterEachProcedure) {
    startWindowInLanguage(1);
    const std::string path = (std::filesystem::current_path() / "missing" / "trace.txt").string();
    startSupportTrace(path, frame_->progressSink());
    const std::string said = "The trace file cannot be opened (" + path +
                             ": No such file or directory): working on without trace.\n";
    EXPECT_EQ(logText(), said);
    runProcedure();
    EXPECT_EQ(logText(), said);
}

} // namespace

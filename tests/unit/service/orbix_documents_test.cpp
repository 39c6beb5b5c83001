/*
 * Checks how the Orbix manual and its companion program are handed out: written to a directory,
 * opened or run there, and removed again. A fake desktop stands in for the viewer and for wine and
 * notes which files were present at each run, while a scripted sink supplies answers and collects
 * questions and log text. The tests then compare these records with what is left on disk. The
 * viewer's run comes first, the companion's second, and a failure of one does not stop the other.
 */
#include "images/catalogue.h"
#include "service/desktop.h"
#include "service/orbix_documents.h"
#include "support/scripted_sink.h"
#include "temporary_directory.h"
#include "text/message_catalogue.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>

namespace fs = std::filesystem;

namespace {

// A desktop whose viewer and programs only record what they saw.
class FakeDesktop : public Desktop {
  public:
    // By default both programs are found and succeed; a test changes these before the call to
    // force one failure.
    bool pdfViewerKnown = true;
    bool winePresent = true;
    int viewerExitCode = 0;

    struct Run {
        std::string command;
        fs::path directory;
        std::set<std::string> filesPresent; // in the directory while it ran
    };
    std::vector<Run> runs;

    std::optional<std::string> openCommand(const std::string& extension, const fs::path& file) override {
        askedExtension = extension;
        // The extension is recorded before this return, so it is known even when no viewer is
        // found.
        if (!pdfViewerKnown)
            return std::nullopt;
        return "viewer " + file.string();
    }
    std::optional<fs::path> findProgram(const std::string& name) override {
        if (name == "wine" && winePresent)
            return fs::path("/usr/bin/wine");
        return std::nullopt;
    }
    int runAndWait(const std::string& command, const fs::path& directory) override {
        // The directory is listed during the call because its files are gone by the time the test
        // can look.
        Run run{command, directory, {}};
        for (const auto& entry : fs::directory_iterator(directory))
            run.filesPresent.insert(entry.path().filename().string());
        runs.push_back(run);
        // Both runs come through here; only commands made by openCommand begin with "viewer", so
        // the exit code set by a test does not touch the companion program.
        return command.starts_with("viewer") ? viewerExitCode : 0;
    }

    std::string askedExtension;
};

// Starts at 1: the first entry of OrbixFiles is not expected beside the companion program.
std::set<std::string> companionFiles() {
    std::set<std::string> names;
    for (std::size_t i = 1; i < OrbixFiles.size(); ++i)
        names.insert(std::string(OrbixFiles[i].fileName));
    return names;
}

class OrbixDocuments : public ::testing::Test {
  protected:
    // The expected question texts are English, so the language is fixed before each test.
    void SetUp() override { MessageCatalogue::select(MessageCatalogue::English); }

    TemporaryWorkingDirectory workingDirectory;
    FakeDesktop desktop;
    ScriptedSink sink;
};

} // namespace

TEST_F(OrbixDocuments, ManualShownThenCompanionRunWithItsFilesAndEverythingRemoved) {
    EXPECT_EQ(handOutOrbixDocuments(sink, desktop), 0);
    // Stops here on a wrong count, since both runs are indexed below.
    ASSERT_EQ(desktop.runs.size(), 2u);
    EXPECT_EQ(desktop.askedExtension, "pdf");

    const FakeDesktop::Run& viewer = desktop.runs[0];
    // Only the manual is present while the viewer runs, so the companion files must be written
    // after it returns.
    EXPECT_EQ(viewer.filesPresent, std::set<std::string>{"man_orbix.pdf"});
    EXPECT_EQ(viewer.command, "viewer " + (viewer.directory / "man_orbix.pdf").string());
    // The documents go to a directory of their own, not to the user's current one.
    EXPECT_NE(viewer.directory, workingDirectory.path());

    const FakeDesktop::Run& program = desktop.runs[1];
    EXPECT_EQ(program.directory, viewer.directory);
    // The same directory is used again, but the manual must be gone from it before the program
    // starts.
    EXPECT_EQ(program.filesPresent, companionFiles());
    EXPECT_EQ(program.command, "\"/usr/bin/wine\" \"orbix_apps.exe\"");

    EXPECT_FALSE(fs::exists(viewer.directory));
    EXPECT_TRUE(fs::is_empty(workingDirectory.path()));
    EXPECT_TRUE(sink.questions().empty());
}

TEST_F(OrbixDocuments, TheFilesHoldTheEmbeddedBytes) {
    // Keep the manual by having no viewer, then compare it with the item.
    desktop.pdfViewerKnown = false;
    // The answer is queued before the call, because the question is asked while the call is
    // running.
    sink.answer(Answer::Ok);
    handOutOrbixDocuments(sink, desktop);
    std::ifstream manual(workingDirectory.path() / "man_orbix.pdf", std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(manual), std::istreambuf_iterator<char>()};
    // The size is checked first, so a truncated file fails here without a dump of the whole
    // manual.
    ASSERT_EQ(bytes.size(), OrbixManual.size());
    EXPECT_EQ(bytes, std::string(OrbixManual.begin(), OrbixManual.end()));
}

TEST_F(OrbixDocuments, NoPdfViewerLeavesTheManualInTheWorkingDirectoryAndSaysWhere) {
    desktop.pdfViewerKnown = false;
    sink.answer(Answer::Ok);
    EXPECT_NE(handOutOrbixDocuments(sink, desktop), 0);

    ASSERT_EQ(sink.questions().size(), 1u);
    EXPECT_EQ(sink.questions()[0].text, "WARNING: extension 'pdf' is unknown.");
    EXPECT_EQ(sink.questions()[0].caption, "Message");
    const fs::path kept = workingDirectory.path() / "man_orbix.pdf";
    EXPECT_TRUE(fs::exists(kept));
    // The log must give the full path, as this is how the user learns where the manual was kept.
    EXPECT_NE(sink.logText().find(kept.string()), std::string::npos);
    // The companion program still ran, and its files are gone again.
    ASSERT_EQ(desktop.runs.size(), 1u);
    EXPECT_EQ(desktop.runs[0].filesPresent, companionFiles());
    EXPECT_FALSE(fs::exists(desktop.runs[0].directory));
}

TEST_F(OrbixDocuments, WithoutWineTheCompanionIsNotWrittenAndTheUserIsTold) {
    desktop.winePresent = false;
    sink.answer(Answer::Ok);
    // The result is not 0 although the manual was shown: one missing half is enough to report
    // failure.
    EXPECT_NE(handOutOrbixDocuments(sink, desktop), 0);
    ASSERT_EQ(desktop.runs.size(), 1u); // the viewer only
    ASSERT_EQ(sink.questions().size(), 1u);
    EXPECT_NE(sink.questions()[0].text.find("wine"), std::string::npos);
    EXPECT_FALSE(fs::exists(desktop.runs[0].directory));
    EXPECT_TRUE(fs::is_empty(workingDirectory.path()));
}

TEST_F(OrbixDocuments, AFailingViewerStillRemovesEverything) {
    // The viewer fails after it was started, unlike a missing one: no copy is kept in the working
    // directory, the companion still runs, and the failure shows in the log and the result.
    desktop.viewerExitCode = -1;
    EXPECT_NE(handOutOrbixDocuments(sink, desktop), 0);
    ASSERT_EQ(desktop.runs.size(), 2u);
    EXPECT_FALSE(fs::exists(desktop.runs[0].directory));
    EXPECT_NE(sink.logText().find("viewer"), std::string::npos);
    EXPECT_TRUE(fs::is_empty(workingDirectory.path()));
}

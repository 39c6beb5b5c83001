// Hardware that cannot hold the current release is offered the legacy
// updater: a Windows program, run through wine from a private temporary
// directory and deleted afterwards; without wine the user is told why.
#include "panel_update_harness.h"

#include "images/catalogue.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

using namespace panel_test;

namespace {

namespace fs = std::filesystem;

// PATH set to one directory for the test's life, then restored.
class PathOverride {
  public:
    // The old value is copied in the initialiser list, before setenv replaces it; an unset PATH is
    // kept as an empty string.
    explicit PathOverride(const fs::path& directory)
        : saved_(std::getenv("PATH") ? std::getenv("PATH") : "") {
        ::setenv("PATH", directory.c_str(), 1);
    }
    ~PathOverride() { ::setenv("PATH", saved_.c_str(), 1); }

  private:
    std::string saved_;
};

fs::path freshDirectory(const std::string& name) {
    // The process id keeps parallel test processes apart, and remove_all clears what an earlier
    // run with the same id left.
    const fs::path directory = fs::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
    fs::remove_all(directory);
    fs::create_directories(directory);
    return directory;
}

// A 702 at 2.0 is subject to the capacity check, and 64k hardware fails it, which brings up the
// legacy offer.
Panel smallHardwarePanel() {
    Panel panel;
    panel.release = "2.0";
    panel.hardware = "64k";
    return panel;
}

} // namespace

TEST(PanelUpdateLegacy, WithoutWineTheUserIsToldAndThePanelIsLeftAlone) {
    const fs::path emptyPath = freshDirectory("vesta-no-wine");
    // With an empty directory as the whole PATH, no wine can be found even on a machine that has
    // it.
    PathOverride path(emptyPath);
    // Yes accepts the updater, Ok closes the explanation that wine is missing.
    const UpdateRun run(smallHardwarePanel(), {}, {Answer::Yes, Answer::Ok});
    EXPECT_EQ(run.result(), 1);
    ASSERT_EQ(run.boxTexts().size(), 2u);
    EXPECT_NE(run.boxTexts()[1].find("Windows compatibility layer (wine)"), std::string::npos);
    EXPECT_FALSE(run.updateModeSent());
    EXPECT_FALSE(fs::exists(fs::current_path() / "upd211.exe"));
    fs::remove_all(emptyPath);
}

TEST(PanelUpdateLegacy, WineRunsTheUpdaterFromAPrivateDirectoryAndItIsDeleted) {
    const fs::path bin = freshDirectory("vesta-fake-wine");
    const fs::path record = bin / "record.txt";
    {
        std::ofstream script(bin / "wine");
        // The fake wine records its first argument and then that file's size while the file still
        // exists. wc needs its full path because PATH holds only this directory.
        script << "#!/bin/sh\nprintf '%s\\n' \"$1\" > '" << record.string()
               << "'\n/usr/bin/wc -c < \"$1\" >> '" << record.string() << "'\n";
    }
    // A file made through ofstream has no execute permission, and without it the script could not
    // be run.
    fs::permissions(bin / "wine", fs::perms::owner_all);
    PathOverride path(bin);

    const UpdateRun run(smallHardwarePanel(), {}, {Answer::Yes});
    EXPECT_EQ(run.result(), 1);
    EXPECT_EQ(run.boxTexts().size(), 1u) << "no box after the updater has run";
    EXPECT_FALSE(run.updateModeSent());

    std::ifstream in(record);
    std::string program;
    std::size_t size = 0;
    ASSERT_TRUE(std::getline(in, program)) << "wine was not run";
    in >> size;
    EXPECT_EQ(fs::path(program).filename(), "upd211.exe");
    EXPECT_NE(fs::path(program).parent_path(), fs::current_path());
    EXPECT_EQ(size, LegacyUpdater.size());
    EXPECT_FALSE(fs::exists(program)) << "the updater is deleted after its run";
    EXPECT_FALSE(fs::exists(fs::path(program).parent_path()));
    fs::remove_all(bin);
}

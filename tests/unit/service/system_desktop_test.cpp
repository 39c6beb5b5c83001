/*
 * Checks the real desktop: finding the viewer for a file type, finding a program on the search
 * path, and quoting paths for a command line. The lookups depend on the environment, so each test
 * builds small files in a temporary directory and points the variables there. The guard objects
 * put the old values back when the test ends, even after a failed assertion.
 */
#include "service/desktop.h"
#include "temporary_directory.h"

#include <gtest/gtest.h>
#include <wx/init.h>

#include <cstdlib>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Points an environment variable elsewhere for one test.
class EnvironmentVariable {
  public:
    // Only the pointer to the name is kept, so the name must outlive the object, as a string
    // literal does.
    EnvironmentVariable(const char* name, const std::string& value) : name_(name) {
        // The old value is copied before setenv, which may invalidate the pointer from getenv. An
        // unset variable stays without a value, so the destructor removes it instead of setting it
        // empty.
        if (const char* old = std::getenv(name))
            previous_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~EnvironmentVariable() {
        if (previous_)
            ::setenv(name_, previous_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

  private:
    const char* name_;
    std::optional<std::string> previous_;
};

} // namespace

TEST(SystemDesktop, ThePdfViewerComesFromTheDesktopEntriesOfTheRegistry) {
    const TemporaryWorkingDirectory home;
    fs::create_directories(home.path() / "share/applications");
    std::ofstream(home.path() / "share/applications/test-viewer.desktop")
        << "[Desktop Entry]\nType=Application\nName=Test viewer\nExec=test-viewer "
           "%f\nMimeType=application/pdf;\n";
    const EnvironmentVariable dataHome("XDG_DATA_HOME", (home.path() / "share").string());
    const EnvironmentVariable homeDirectory("HOME", home.path().string());
    // Created after the variables, so wxWidgets starts with the changed environment and shuts down
    // before the old one returns.
    wxInitializer wx;

    SystemDesktop desktop;
    const auto command = desktop.openCommand("pdf", "/tmp/x/man_orbix.pdf");
    ASSERT_TRUE(command);
    EXPECT_NE(command->find("test-viewer"), std::string::npos) << *command;
    EXPECT_NE(command->find("/tmp/x/man_orbix.pdf"), std::string::npos) << *command;
    EXPECT_FALSE(desktop.openCommand("no-such-extension-xyz", "/tmp/x/file.no-such-extension-xyz"));
}

TEST(SystemDesktop, ProgramsAreFoundOnTheSearchPath) {
    const TemporaryWorkingDirectory directory;
    const fs::path program = directory.path() / "wine";
    std::ofstream(program) << "#!/bin/sh\n";
    // The file needs execute permission to count as a program.
    fs::permissions(program, fs::perms::owner_all);
    // The first directory does not exist, so the search has to go on to the next.
    const EnvironmentVariable path("PATH", "/nonexistent:" + directory.path().string());

    SystemDesktop desktop;
    EXPECT_EQ(desktop.findProgram("wine"), program);
    EXPECT_FALSE(desktop.findProgram("no-such-program-here"));
}

TEST(SystemDesktop, PathsAreQuotedForTheCommandLine) {
    EXPECT_EQ(quotedForCommand("/tmp/a b/c.exe"), "\"/tmp/a b/c.exe\"");
    // Within double quotes the shell still interprets a quote, a dollar sign, a backquote and a
    // backslash, so each gets a backslash before it.
    EXPECT_EQ(quotedForCommand("x\"$`\\"), "\"x\\\"\\$\\`\\\\\"");
}

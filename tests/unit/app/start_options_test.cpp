/*
 * Checks how command line arguments become start options, and which trace file is chosen when the
 * settings file names one as well. The tests build an argument array like the one main receives,
 * parse it and compare the resulting fields. The trace test also needs a settings file, so it
 * points Settings at a temporary directory and points it back at the end.
 */
#include "app/start_options.h"

#include "app/settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

StartOptions parse(std::vector<std::string> arguments) {
    // The program name must go in before the pointers are taken, because an insertion moves the
    // strings they point to.
    arguments.insert(arguments.begin(), "vesta_update");
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    // The closing null pointer is not part of the count passed on, as in main's own arguments.
    argv.push_back(nullptr);
    return parseStartOptions(static_cast<int>(arguments.size()), argv.data());
}

TEST(StartOptions, CommandLines) {
    struct Case {
        std::vector<std::string> arguments;
        bool serviceMode;
        bool listPorts;
        bool endAtOnce;
        int exitCode;
        std::string textHas;
    };
    const Case cases[] = {
        {{}, false, false, false, 0, ""},
        {{"--service"}, true, false, false, 0, ""},
        {{"-s"}, true, false, false, 0, ""},
        {{"--ports"}, false, true, false, 0, ""},
        {{"--version"}, false, false, true, 0, "vesta_update 5.11\n"},
        {{"--help"}, false, false, true, 0, "--service"},
        {{"-h"}, false, false, true, 0, "--ports"},
        {{"--bogus"}, false, false, true, 2, "Usage"},
        {{"extra"}, false, false, true, 2, "Usage"},
    };
    for (const Case& c : cases) {
        const std::string line = c.arguments.empty() ? "(none)" : c.arguments[0];
        const StartOptions options = parse(c.arguments);
        EXPECT_EQ(options.serviceMode, c.serviceMode) << line;
        EXPECT_EQ(options.listPorts, c.listPorts) << line;
        EXPECT_EQ(options.endAtOnce, c.endAtOnce) << line;
        EXPECT_EQ(options.exitCode, c.exitCode) << line;
        // An empty textHas is found in any text, so those rows leave the text unchecked.
        EXPECT_NE(options.text.find(c.textHas), std::string::npos) << line << ": " << options.text;
    }
    EXPECT_EQ(std::string(programVersion()), "5.11");
}

TEST(StartOptions, TheTraceFileComesFromTheCommandLineBeforeTheSettings) {
    EXPECT_EQ(parse({"--trace", "line.txt"}).traceFile, "line.txt");
    EXPECT_EQ(parse({"-t", "line.txt", "--service"}).traceFile, "line.txt");
    // An option without its value ends the program at once instead of starting it without a trace.
    EXPECT_TRUE(parse({"--trace"}).endAtOnce) << "the file is missing";

    std::string directory = (std::filesystem::temp_directory_path() / "vesta_options_XXXXXX").string();
    ASSERT_NE(mkdtemp(directory.data()), nullptr);
    Settings::setDirectory(directory);
    EXPECT_EQ(chosenTraceFile(parse({})), "") << "no settings file: no trace";
    {
        Settings settings(Settings::mainWindowApp);
        settings.writeText(traceFileKey, "settings.txt");
        ASSERT_TRUE(settings.flush());
    }
    EXPECT_EQ(chosenTraceFile(parse({})), "settings.txt");
    // The settings file still names settings.txt here, so this proves the command line wins.
    EXPECT_EQ(chosenTraceFile(parse({"--trace", "line.txt"})), "line.txt");
    Settings::setDirectory("");
    std::filesystem::remove_all(directory);
}

} // namespace

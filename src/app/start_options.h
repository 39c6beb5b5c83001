#pragma once

#include <string>

// The program's command line. Without options it starts the window exactly
// as the edition ships; --service keeps the service pages and hidden buttons.
struct StartOptions {
    bool serviceMode = false;
    // --ports: list the machine's serial devices and end.
    bool listPorts = false;
    // --trace FILE: the support trace's file; empty when not given.
    std::string traceFile;
    // Help, the version or a wrong option: print `text` and end with `exitCode`
    // without opening a window (so it works without a display too).
    bool endAtOnce = false;
    int exitCode = 0;
    std::string text;
};

StartOptions parseStartOptions(int argc, char** argv);

// The settings key of the support trace's file, used when --trace is not given.
inline constexpr const char* traceFileKey = "/parametri/trace";
// The support trace's file: the command line's, otherwise the settings
// file's (read through Settings); empty for no trace.
std::string chosenTraceFile(const StartOptions& options);

// The release the program carries, as the project names it ("5.11").
const char* programVersion();

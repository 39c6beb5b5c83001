/*
 * Turns the command line into StartOptions, which the caller acts on. Nothing is printed here
 * except the parser's own error lines; usage and version texts are handed back in the result. The
 * trace file is settled separately by chosenTraceFile, which opens the settings only when the
 * command line named no file.
 */
#include "app/start_options.h"

#include "app/settings.h"

#include <wx/cmdline.h>
#include <wx/msgout.h>

namespace {

// The parser reads entries until the wxCMD_LINE_NONE one, so new options go before it. Their long
// names are the keys that parseStartOptions looks up with Found, and the two must stay the same.
const wxCmdLineEntryDesc optionTable[] = {
    {wxCMD_LINE_SWITCH, "s", "service",
     "service mode: keep the \"Debug\" and \"Comandi\" pages, show the hidden update buttons and the "
     "serial number field (also: /parametri/service=1 in vesta_update.fc)",
     wxCMD_LINE_VAL_NONE, 0},
    {wxCMD_LINE_SWITCH, nullptr, "ports",
     "list the serial devices of this machine: the COM number each is reachable as under the current "
     "settings, its USB identity and stable name, and whether you may open it; then end",
     wxCMD_LINE_VAL_NONE, 0},
    {wxCMD_LINE_OPTION, "t", "trace",
     "write the support trace to the file <str>: every frame and raw packet exchanged with the devices, "
     "decoded, one line each; passwords, keys and user codes masked (also: /parametri/trace=<file> in "
     "vesta_update.fc)",
     wxCMD_LINE_VAL_STRING, 0},
    {wxCMD_LINE_SWITCH, "v", "version", "print the release this program carries and end", wxCMD_LINE_VAL_NONE,
     0},
    {wxCMD_LINE_SWITCH, "h", "help", "list the options and end", wxCMD_LINE_VAL_NONE, wxCMD_LINE_OPTION_HELP},
    {wxCMD_LINE_NONE, nullptr, nullptr, nullptr, wxCMD_LINE_VAL_NONE, 0},
};

} // namespace

const char* programVersion() {
    return VESTA_VERSION;
}

StartOptions parseStartOptions(int argc, char** argv) {
    wxCmdLineParser parser(optionTable, argc, argv);
    parser.SetLogo("vesta_update " + wxString(programVersion()) +
                   ": firmware updates of Vestaline installations");
    StartOptions options;
    // No application exists yet: the parser's error lines go to standard error
    // directly, and the usage text is printed by the caller.
    wxMessageOutputStderr errorOutput;
    wxMessageOutput* const previousOutput = wxMessageOutput::Set(&errorOutput);
    // The argument false keeps the parser from showing the usage itself. The result is -1 for
    // help, 0 for a good command line and positive for a wrong one.
    const int result = parser.Parse(false);
    // The previous output must be back before this function returns: errorOutput is a local
    // object, and later messages would otherwise go to a destroyed one.
    wxMessageOutput::Set(previousOutput);
    if (result == -1) {
        options.endAtOnce = true;
        options.text = parser.GetUsageString().utf8_string();
    } else if (result > 0) {
        options.endAtOnce = true;
        options.exitCode = 2;
        options.text = parser.GetUsageString().utf8_string();
    } else if (parser.Found("version")) {
        // The version wins over the other options: with --version --ports, listPorts stays false.
        options.endAtOnce = true;
        options.text = std::string("vesta_update ") + programVersion() + "\n";
    } else {
        options.serviceMode = parser.Found("service");
        options.listPorts = parser.Found("ports");
        wxString traceFile;
        if (parser.Found("trace", &traceFile))
            options.traceFile = traceFile.utf8_string();
    }
    return options;
}

std::string chosenTraceFile(const StartOptions& options) {
    if (!options.traceFile.empty())
        return options.traceFile;
    return Settings(Settings::mainWindowApp).readText(traceFileKey);
}

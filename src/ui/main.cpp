/*
 * Program entry: requests that need no window are answered on the console and end here, while a
 * normal start stores its options in the application class and hands over to the toolkit.
 */
#include "app/settings.h"
#include "app/start_options.h"
#include "images/placeholder_items.h"
#include "link/serial_port_discovery.h"
#include "text/program_texts.h"
#include "ui/vesta_update_app.h"

#include <cstdio>

// Defines no main, so the one below runs first and starts the toolkit through wxEntry.
wxIMPLEMENT_APP_NO_MAIN(vesta_updateApp);

// The options are read before the toolkit starts, so that --help and
// --version work without a display.
int main(int argc, char** argv) {
    const StartOptions options = parseStartOptions(argc, argv);
    if (options.endAtOnce) {
        std::string text = options.text;
        // The mark lands at the end of the first line: "A\nB" with mark "X" becomes "AX\nB".
        if (!options.exitCode && ImageCatalogue::carriesPlaceholders())
            text.insert(text.find('\n'), ProgramText::demoBuildMark());
        std::fputs(text.c_str(), options.exitCode ? stderr : stdout);
        return options.exitCode;
    }
    // Has to precede the port listing, which reads its port map from the settings.
    Settings::setDirectory(chooseSettingsDirectory());
    if (options.listPorts) {
        std::fputs(describeSerialDevices(discoverSerialDevices(ComPortMap::fromSettings())).c_str(), stdout);
        return 0;
    }
    vesta_updateApp::setServiceMode(options.serviceMode);
    vesta_updateApp::setTraceFile(chosenTraceFile(options));
    return wxEntry(argc, argv);
}

// The settings file "vesta_update.fc" as the program's core reads it: COM
// mapping, LAN parameters, the older board's address, the debug page's
// password, the language. Input: the file's content.
#include "app/settings.h"
#include "link/com_port_map.h"
#include "link/lan_link.h"
#include "net/ftp_device_profile.h"
#include "net/lan_parameters.h"
#include "net/lan_settings.h"
#include "net/older_board_address.h"
#include "service/debug_password.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <wx/debug.h>
#include <wx/string.h>

namespace {

// In the window a platform assertion is a debug dialog that offers to stop
// the program: here it is a finding.
void abortOnAssertion(const wxString& file, int line, const wxString& function, const wxString& condition,
                      const wxString& message) {
    std::fprintf(stderr, "platform assertion %s:%d in %s: %s %s\n", file.utf8_str().data(), line,
                 function.utf8_str().data(), condition.utf8_str().data(), message.utf8_str().data());
    std::abort();
}

const std::string& settingsDirectory() {
    static const std::string directory = [] {
        wxSetAssertHandler(abortOnAssertion);
        // $TMPDIR may name a memory file system: the file is written for every input.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "vesta_fuzz_settings_XXXXXX").string();
        const char* made = mkdtemp(pattern.data());
        if (!made)
            std::abort();
        Settings::setDirectory(made);
        return std::string(made);
    }();
    return directory;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        std::ofstream file(settingsDirectory() + "/" + Settings::fileName,
                           std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    // One reader per input (chosen by the length, so that the input stays the
    // file's content): each reader opens and parses the file itself.
    switch (size % 7) {
    case 0: {
        const ComPortMap ports = ComPortMap::fromSettings();
        for (int com = 0; com <= 21; ++com)
            ports.devicePath(com);
        break;
    }
    case 1:
        readLanParameterFields();
        break;
    case 2:
        readOlderBoardAddressFields();
        break;
    case 3: {
        LanLink lan;
        loadLanLinkSettings(lan);
        break;
    }
    case 4:
        initialDebugPassword();
        break;
    case 5: {
        const Settings settings(Settings::mainWindowApp);
        languageIndexFrom(settings.readInt("/parametri/lingua", 0));
        settings.readInt("/parametri/service", 0);
        break;
    }
    default: {
        const Settings lanSettings(Settings::lanApp);
        for (const FtpDeviceProfile* device : {&netvoraRProfile, &arveloProfile}) {
            lanSettings.readText(device->addressKey(), device->defaultAddress);
            lanSettings.readText(device->portKey(), device->defaultPort);
            lanSettings.readText(device->factoryPasswordKey(), device->defaultFactoryPassword);
        }
        break;
    }
    }
    return 0;
}

#include "app/settings.h"

#include "app/settings_file_check.h"

#include <wx/convauto.h>
#include <wx/debug.h>
#include <wx/fileconf.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/wfstream.h>

#include <charconv>
#include <cstdint>
#include <cstdlib>

namespace {

std::string settingsDirectory;

wxString fromUtf8(const std::string& text) {
    return wxString::FromUTF8(text.data(), text.size());
}

// The platform asserts on a character beyond Unicode, which its readers let
// through (a file in UTF-32); such a character reads as U+FFFD.
std::string toUtf8(wxString text) {
    for (wxUniCharRef c : text) {
        const auto code = static_cast<std::uint32_t>(c.GetValue());
        if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            c = wxUniChar(0xFFFD);
    }
    return text.utf8_string();
}

bool fitsLatin1(const wxString& text) {
    for (const wxUniChar c : text)
        if (c.GetValue() > 0xFF)
            return false;
    return true;
}

// Decimal text as written by writeInt (or by hand: blanks around it and a
// leading '+' are accepted); anything else, or a value out of range, is no number.
bool parseDecimal(const std::string& text, long& value) {
    auto first = text.find_first_not_of(" \t");
    auto last = text.find_last_not_of(" \t");
    if (first == std::string::npos)
        return false;
    const char* begin = text.data() + first;
    const char* end = text.data() + last + 1;
    if (*begin == '+' && end - begin > 1 && begin[1] != '-')
        ++begin;
    auto [stop, error] = std::from_chars(begin, end, value);
    return error == std::errc() && stop == end;
}

// The platform asserts on forms a hand-edited file may hold (a key without a
// name, a group given twice) yet reads and keeps them well; in the window an
// assertion is a debug dialog that offers to stop the program, so none is
// raised while the file is parsed.
class QuietAssertions {
  public:
    QuietAssertions() : previous_(wxSetAssertHandler(nullptr)) {}
    ~QuietAssertions() { wxSetAssertHandler(previous_); }
    QuietAssertions(const QuietAssertions&) = delete;
    QuietAssertions& operator=(const QuietAssertions&) = delete;

  private:
    wxAssertHandler_t previous_;
};

} // namespace

Settings::Settings(const std::string& applicationName) {
    const SettingsFileCheck check = checkSettingsFile(path());
    writable_ = check.readable;
    latin1_ = !check.utf8;
    // Lines the platform cannot parse are kept and ignored; the window tells
    // the user in the program's words (checkSettingsFile), not in the platform's.
    const wxLogNull quiet;
    const QuietAssertions quietAssertions;
    // The platform's own choice takes some malformed UTF-8 (code points beyond
    // U+10FFFF) as UTF-8, then cannot write it back; such a file is Latin-1.
    const wxConvAuto automatic;
    const wxMBConv& latin1 = wxConvISO8859_1;
    const wxMBConv& encoding = latin1_ ? latin1 : automatic;
    config_ = std::make_unique<wxFileConfig>(fromUtf8(applicationName), wxEmptyString, fromUtf8(path()),
                                             wxEmptyString,
                                             wxCONFIG_USE_LOCAL_FILE | wxCONFIG_USE_RELATIVE_PATH, encoding);
    // Host names, user names and passwords are stored as typed: a '$' in them
    // is not an environment variable.
    config_->SetExpandEnvVars(false);
    if (!writable_)
        config_->DisableAutoSave();
}

Settings::~Settings() = default;

void Settings::setDirectory(const std::string& directory) {
    settingsDirectory = directory;
}

std::string Settings::path() {
    if (settingsDirectory.empty())
        return fileName;
    return settingsDirectory + "/" + fileName;
}

bool Settings::exists() {
    return wxFileExists(fromUtf8(path()));
}

long Settings::readInt(const std::string& key, long defaultValue) const {
    long value = 0;
    if (!parseDecimal(readText(key), value))
        return defaultValue;
    return value;
}

std::string Settings::readText(const std::string& key, const std::string& defaultValue) const {
    wxString value;
    if (!config_->Read(fromUtf8(key), &value))
        return defaultValue;
    return toUtf8(value);
}

bool Settings::hasKey(const std::string& key) const {
    return config_->HasEntry(fromUtf8(key));
}

// The file is written into its directory, which the first write makes.
void Settings::prepareDirectory() {
    if (!settingsDirectory.empty() && !wxFileName::DirExists(fromUtf8(settingsDirectory)))
        wxFileName::Mkdir(fromUtf8(settingsDirectory), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
}

void Settings::writeInt(const std::string& key, long value) {
    prepareDirectory();
    config_->Write(fromUtf8(key), value);
}

void Settings::writeText(const std::string& key, const std::string& value) {
    prepareDirectory();
    const wxString text = fromUtf8(value);
    if (latin1_ && !fitsLatin1(text))
        movesToUtf8_ = true;
    config_->Write(fromUtf8(key), text);
}

bool Settings::flush() {
    if (!writable_)
        return false;
    if (!movesToUtf8_)
        return config_->Flush();
    // A value the Latin-1 file cannot hold (a Hungarian name, say): the
    // whole file is written as UTF-8 instead, which later reads take as such.
    wxTempFileOutputStream file(fromUtf8(path()));
    return config_->Save(file, wxConvUTF8) && file.Commit();
}

std::string chooseSettingsDirectory() {
    if (wxFileExists(Settings::fileName))
        return "";
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    if (configHome && configHome[0] == '/')
        return std::string(configHome) + "/vesta_update";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return std::string(home) + "/.config/vesta_update";
    return "";
}

int languageIndexFrom(long storedValue) {
    return storedValue >= 0 && storedValue <= 2 ? static_cast<int>(storedValue) : 0;
}

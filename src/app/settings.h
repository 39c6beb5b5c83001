#pragma once

#include <memory>
#include <string>

class wxFileConfig;

// The settings file "vesta_update.fc", in the current directory unless the
// program chose another directory at start. Each user opens it, reads or
// writes its keys, flushes and lets it go; nothing keeps it open. A missing
// file reads as defaults and is created, with its directory, by the first write.
class Settings {
  public:
    static constexpr const char* fileName = "vesta_update.fc";
    // The two application names the program opens the file with.
    static constexpr const char* mainWindowApp = "accessi";
    static constexpr const char* lanApp = "ip_update";

    explicit Settings(const std::string& applicationName);
    ~Settings();
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    // The directory of the file for every later user; empty means the current directory.
    static void setDirectory(const std::string& directory);
    // Where the file is (or will be created).
    static std::string path();
    // True when the file is present.
    static bool exists();

    // The stored value, or the default when the key is absent or not a number.
    long readInt(const std::string& key, long defaultValue) const;
    std::string readText(const std::string& key, const std::string& defaultValue = "") const;
    bool hasKey(const std::string& key) const;

    void writeInt(const std::string& key, long value);
    void writeText(const std::string& key, const std::string& value);
    // Writes the file when something was written; false when it could not be
    // written (the platform has already told the user why) or must not be:
    // a file with NUL bytes is left as it is (checkSettingsFile).
    bool flush();

  private:
    static void prepareDirectory();

    std::unique_ptr<wxFileConfig> config_;
    bool writable_ = true;
    // Read as Latin-1 (checkSettingsFile), and whether a value written since
    // needs the file to move to UTF-8.
    bool latin1_ = false;
    bool movesToUtf8_ = false;
};

// Where the program keeps its settings: the current directory when a
// "vesta_update.fc" is already there (an existing installation), otherwise
// the user's own directory, $XDG_CONFIG_HOME/vesta_update (~/.config/vesta_update).
std::string chooseSettingsDirectory();

// The language index of /parametri/lingua: 0 Italian, 1 English, 2 Hungarian;
// any other value means Italian.
int languageIndexFrom(long storedValue);

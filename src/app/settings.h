#pragma once

#include <memory>
#include <string>

class wxFileConfig;

// The settings file "vesta_update.fc" of the current directory. Each user
// opens it, reads or writes its keys, flushes and lets it go; nothing keeps
// it open. A missing file reads as defaults and is created by the first write.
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

    // True when the file is present in the current directory.
    static bool exists();

    // The stored value, or the default when the key is absent or not a number.
    long readInt(const std::string& key, long defaultValue) const;
    std::string readText(const std::string& key, const std::string& defaultValue = "") const;
    bool hasKey(const std::string& key) const;

    void writeInt(const std::string& key, long value);
    void writeText(const std::string& key, const std::string& value);
    // Writes the file when something was written; false when it could not be
    // written (the platform has already told the user why).
    bool flush();

  private:
    std::unique_ptr<wxFileConfig> config_;
};

// The language index of /parametri/lingua: 0 Italian, 1 English, 2 Hungarian;
// any other value means Italian.
int languageIndexFrom(long storedValue);

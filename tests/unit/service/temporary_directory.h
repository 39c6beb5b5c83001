#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

// A fresh directory made the current one for a test; the previous current
// directory comes back and the directory goes, with what is in it, at the end.
class TemporaryWorkingDirectory {
  public:
    TemporaryWorkingDirectory() : previous_(std::filesystem::current_path()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "vesta_service_XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            path_ = pattern;
        std::filesystem::current_path(path_);
    }
    ~TemporaryWorkingDirectory() {
        std::filesystem::current_path(previous_);
        std::error_code error;
        std::filesystem::remove_all(path_, error);
    }
    TemporaryWorkingDirectory(const TemporaryWorkingDirectory&) = delete;
    TemporaryWorkingDirectory& operator=(const TemporaryWorkingDirectory&) = delete;

    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path previous_;
    std::filesystem::path path_;
};

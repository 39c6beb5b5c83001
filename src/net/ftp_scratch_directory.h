#pragma once

#include <string>

// A private temporary directory (mode 0700) for the files an FTP upgrade
// writes: the package, the trigger files, listings and the hardware
// description. Removed with everything in it by clear() and the destructor.
class FtpScratchDirectory {
  public:
    FtpScratchDirectory() = default;
    ~FtpScratchDirectory();
    FtpScratchDirectory(const FtpScratchDirectory&) = delete;
    FtpScratchDirectory& operator=(const FtpScratchDirectory&) = delete;

    // Creates the directory unless it exists; false (with failure()) when it cannot.
    bool create();
    // Removes the directory and its contents.
    void clear();

    bool exists() const { return !path_.empty(); }
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    const std::string& failure() const { return failure_; }

  private:
    std::string path_;
    std::string failure_;
};

// A new empty file with a unique name in `directory`, for a job's scratch
// data; empty when it cannot be made. The caller removes it.
std::string uniqueScratchFile(const std::string& directory, const std::string& prefix);

// Creates (or empties) a file and writes the bytes; false when it cannot.
bool writeWholeFile(const std::string& path, const unsigned char* bytes, std::size_t length);

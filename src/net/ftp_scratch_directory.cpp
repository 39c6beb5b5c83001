/*
 * Provides a private temporary directory and the files inside it. The system picks the unique
 * names and creates the entry in the same step, so two running programs cannot end up with the
 * same one. The directory lasts until clear() or the destructor removes it with all its contents.
 */
#include "net/ftp_scratch_directory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <unistd.h>
#include <vector>

FtpScratchDirectory::~FtpScratchDirectory() {
    clear();
}

bool FtpScratchDirectory::create() {
    if (exists())
        return true;
    std::error_code error;
    const std::filesystem::path base = std::filesystem::temp_directory_path(error);
    std::string pattern = (error ? std::filesystem::path("/tmp") : base) / "vesta_ftp_XXXXXX";
    // mkdtemp replaces the X characters in place, so it needs a writable buffer that ends in a
    // zero byte.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!mkdtemp(name.data())) {
        failure_ = "Cannot create a temporary directory: " + std::generic_category().message(errno);
        return false;
    }
    path_ = name.data();
    return true;
}

void FtpScratchDirectory::clear() {
    if (!exists())
        return;
    // With an error code, a failed removal does not throw a filesystem error, which matters
    // because the destructor comes through here.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
    path_.clear();
}

std::string uniqueScratchFile(const std::string& directory, const std::string& prefix) {
    std::string pattern = directory + "/" + prefix + "XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int descriptor = mkstemp(name.data());
    if (descriptor < 0)
        return {};
    ::close(descriptor);
    return name.data();
}

bool writeWholeFile(const std::string& path, const unsigned char* bytes, std::size_t length) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = length == 0 || std::fwrite(bytes, 1, length, file) == length;
    // Buffered bytes may reach the disk only at the close, so its result counts too; it stands
    // first so that the file is closed even after a short write.
    return std::fclose(file) == 0 && written;
}

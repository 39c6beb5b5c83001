#pragma once

#include <filesystem>
#include <optional>
#include <string>

// The desktop's process and file-type services the "Orbix" button needs.
class Desktop {
  public:
    virtual ~Desktop() = default;

    // The command that opens `file` with the program the desktop's file-type
    // registry associates with `extension`; nullopt when the registry knows no
    // such type or names no program to open it.
    virtual std::optional<std::string> openCommand(const std::string& extension,
                                                   const std::filesystem::path& file) = 0;
    // The path of a program found on the search path; nullopt when none.
    virtual std::optional<std::filesystem::path> findProgram(const std::string& name) = 0;
    // Runs the command in `directory` and waits until it ends: its exit code,
    // or -1 when it could not be started.
    virtual int runAndWait(const std::string& command, const std::filesystem::path& directory) = 0;
};

// The real desktop: the registry of wxMimeTypesManager (mime.types and the
// XDG desktop entries) and wxExecute.
class SystemDesktop : public Desktop {
  public:
    std::optional<std::string> openCommand(const std::string& extension,
                                           const std::filesystem::path& file) override;
    std::optional<std::filesystem::path> findProgram(const std::string& name) override;
    int runAndWait(const std::string& command, const std::filesystem::path& directory) override;
};

// A file path quoted for a command line.
std::string quotedForCommand(const std::filesystem::path& path);

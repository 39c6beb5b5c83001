/*
 * Implements the desktop services with wxWidgets, plus a search of PATH through POSIX access. The
 * lookups give nullopt when nothing is found, and runAndWait blocks until the command ends. Paths
 * pass to wxWidgets as UTF-8.
 */
#include "service/desktop.h"

#include <wx/filename.h>
#include <wx/mimetype.h>
#include <wx/utils.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <unistd.h>

std::optional<std::string> SystemDesktop::openCommand(const std::string& extension,
                                                      const std::filesystem::path& file) {
    // The caller owns the wxFileType that the manager returns, hence the unique_ptr; an unknown
    // extension gives null.
    std::unique_ptr<wxFileType> type(wxTheMimeTypesManager->GetFileTypeFromExtension(extension));
    if (!type)
        return std::nullopt;
    wxString command;
    const wxString path = wxString::FromUTF8(file.string());
    // An empty command counts as no command, even when the call reports success.
    if (!type->GetOpenCommand(&command, wxFileType::MessageParameters(path)) || command.empty())
        return std::nullopt;
    return command.utf8_string();
}

std::optional<std::filesystem::path> SystemDesktop::findProgram(const std::string& name) {
    const char* searchPath = std::getenv("PATH");
    if (!searchPath)
        return std::nullopt;
    std::istringstream directories(searchPath);
    std::string directory;
    while (std::getline(directories, directory, ':')) {
        // An empty PATH entry, which shells take as the current directory, is skipped.
        if (directory.empty())
            continue;
        const std::filesystem::path candidate = std::filesystem::path(directory) / name;
        // The first hit wins, so the order of PATH decides between programs of the same name.
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return std::nullopt;
}

int SystemDesktop::runAndWait(const std::string& command, const std::filesystem::path& directory) {
    wxExecuteEnv environment;
    environment.cwd = wxString::FromUTF8(directory.string());
    // Copies this process's variables, so the child differs only in its working directory.
    wxGetEnvMap(&environment.env);
    // While it waits, the window's controls are disabled: nothing else can start.
    return static_cast<int>(wxExecute(wxString::FromUTF8(command), wxEXEC_SYNC, nullptr, &environment));
}

std::string quotedForCommand(const std::filesystem::path& path) {
    std::string quoted = "\"";
    for (char c : path.string()) {
        // A shell still interprets these four inside double quotes; a$b becomes "a\$b".
        if (c == '"' || c == '\\' || c == '$' || c == '`')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

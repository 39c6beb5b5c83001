/*
 * Unpacks the built-in manual and companion program into a temporary directory, opens the first
 * and runs the second through wine. One directory object spans both steps, and its destructor
 * clears whatever they left behind. The steps run in a fixed order but do not depend on each
 * other's success: each reports its own failure to the sink, and the results are joined at the
 * end.
 */
#include "service/orbix_documents.h"

#include "app/progress_sink.h"
#include "images/catalogue.h"
#include "service/desktop.h"
#include "text/message_catalogue.h"
#include "text/message_ids.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>

namespace {

constexpr const char* messageCaption = "Message";
constexpr const char* companionProgramRunner = "wine";

namespace fs = std::filesystem;

// The result is read after close, which flushes, so a write that fails late still counts as a
// failure.
bool writeItem(const fs::path& path, const FirmwareImage& item) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(item.data()), static_cast<std::streamsize>(item.size()));
    file.close();
    return static_cast<bool>(file);
}

// A directory only this user can read, removed with everything in it when the
// command ends, whichever way it ends.
class PrivateDirectory {
  public:
    PrivateDirectory() {
        std::error_code error;
        std::string pattern = (fs::temp_directory_path(error) / "vesta_orbix_XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so it needs the writable string, and it
        // creates the directory with access for the owner only. When it fails, path_ stays empty,
        // which is the mark for "no directory".
        if (!error && ::mkdtemp(pattern.data()))
            path_ = pattern;
    }
    ~PrivateDirectory() {
        // The overload with an error code keeps a failed removal from throwing out of the
        // destructor.
        std::error_code error;
        if (!path_.empty())
            fs::remove_all(path_, error);
    }
    // The object owns the directory on disk; a copy would delete it while the other object still
    // uses it.
    PrivateDirectory(const PrivateDirectory&) = delete;
    PrivateDirectory& operator=(const PrivateDirectory&) = delete;

    bool valid() const { return !path_.empty(); }
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

std::string cannotWriteText(const fs::path& path) {
    return "Impossibile scrivere il file " + path.string() + "\n";
}

// No viewer: the manual stays with the user, in the working directory.
void keepManual(ProgressSink& sink, const fs::path& written, const std::string& extension) {
    sink.ask(MessageCatalogue::format(Msg::extensionUnknown, extension), messageCaption, AskButtons::Ok);
    std::error_code error;
    const fs::path kept = fs::current_path(error) / written.filename();
    // Without overwrite_existing a manual kept by an earlier run would make the copy fail. An
    // error from current_path skips the copy and reaches the same test below.
    if (!error)
        fs::copy_file(written, kept, fs::copy_options::overwrite_existing, error);
    if (error)
        sink.log(cannotWriteText(kept));
    else
        sink.log("Manuale salvato in " + kept.string() + "\n");
    fs::remove(written, error);
}

// Gives 0 only when a viewer was found and ended with 0; a manual kept in the working directory
// still counts as 1.
int showManual(ProgressSink& sink, Desktop& desktop, const fs::path& directory) {
    const EmbeddedFile& manual = OrbixFiles.front();
    const fs::path path = directory / manual.fileName;
    if (!writeItem(path, *manual.item)) {
        sink.log(cannotWriteText(path));
        return 1;
    }
    // The desktop is asked for the extension without its dot, "pdf" for ".pdf".
    const std::string extension = path.extension().string().substr(1);
    const std::optional<std::string> command = desktop.openCommand(extension, path);
    if (!command) {
        keepManual(sink, path, extension);
        return 1;
    }
    const int exitCode = desktop.runAndWait(*command, directory);
    fs::remove(path);
    if (exitCode != 0) {
        sink.log("Il visualizzatore del manuale non e' partito o ha dato errore (" + *command + ")\n");
        return 1;
    }
    return 0;
}

// Looks for wine before writing anything, so without it the user gets the message and no file is
// unpacked.
int runCompanionProgram(ProgressSink& sink, Desktop& desktop, const fs::path& directory) {
    const std::optional<fs::path> runner = desktop.findProgram(companionProgramRunner);
    const EmbeddedFile& program = OrbixFiles.back();
    if (!runner) {
        sink.ask(std::string(program.fileName) +
                     " e' un programma Windows: per eseguirlo installare wine (pacchetto \"wine\").",
                 messageCaption, AskButtons::Ok);
        return 1;
    }
    bool allWritten = true;
    // Entry 0 is the manual, already handled by showManual, so the loop starts at 1. The last
    // entry is the program itself, so the order of OrbixFiles matters here.
    for (std::size_t i = 1; i < OrbixFiles.size(); ++i) {
        const fs::path path = directory / OrbixFiles[i].fileName;
        if (!writeItem(path, *OrbixFiles[i].item)) {
            sink.log(cannotWriteText(path));
            // The loop goes on after a failed file. The program may still run, but the result will
            // be 1 even if it ends with 0.
            allWritten = false;
        }
    }
    if (!fs::exists(directory / program.fileName))
        return 1;
    const int exitCode =
        desktop.runAndWait(quotedForCommand(*runner) + " " + quotedForCommand(program.fileName), directory);
    if (exitCode != 0) {
        sink.log(std::string(program.fileName) + ": terminato con errore (" + std::to_string(exitCode) +
                 ")\n");
        return 1;
    }
    return allWritten ? 0 : 1;
}

} // namespace

int handOutOrbixDocuments(ProgressSink& sink, Desktop& desktop) {
    sink.pumpEvents();
    const PrivateDirectory directory;
    if (!directory.valid()) {
        sink.log("Impossibile creare una cartella temporanea per i file Orbix\n");
        return 1;
    }
    const int manualResult = showManual(sink, desktop, directory.path());
    // Lets the window handle its events between the two waits.
    sink.pumpEvents();
    // Runs whatever manualResult is, so a missing PDF viewer does not keep the user from the
    // program.
    const int programResult = runCompanionProgram(sink, desktop, directory.path());
    return manualResult != 0 || programResult != 0 ? 1 : 0;
}

int handOutOrbixDocuments(ProgressSink& sink, ProcedureContext&) {
    SystemDesktop desktop;
    return handOutOrbixDocuments(sink, desktop);
}

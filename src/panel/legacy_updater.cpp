/*
 * Unpacks an embedded program, runs it and clears up behind it. runLegacyUpdater strings the
 * helpers together: the search on PATH comes first, so a missing layer ends the run before a
 * directory exists. The directory is removed whether or not the write succeeded. The result tells
 * only how far the preparation got; neither a failed start nor the program's exit status leaves
 * runAndWait.
 */
#include "panel/legacy_updater.h"

#include "app/clock.h"
#include "app/progress_sink.h"
#include "images/catalogue.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr const char* compatibilityLayer = "wine";
constexpr unsigned childPollMs = 100;

// The compatibility layer's path on PATH, or none.
std::optional<std::filesystem::path> findCompatibilityLayer() {
    const char* path = std::getenv("PATH");
    if (!path)
        return std::nullopt;
    std::string directories(path);
    std::size_t start = 0;
    while (start <= directories.size()) {
        // Without a further colon find gives npos, which is clamped to the length so that the last
        // entry is still cut out. For "/usr/bin:/bin" start goes 0, 9 and then 14, past the size
        // of 13, which ends the loop.
        const std::size_t end = std::min(directories.find(':', start), directories.size());
        const std::filesystem::path candidate =
            std::filesystem::path(directories.substr(start, end - start)) / compatibilityLayer;
        // An empty entry is skipped, as it would leave a bare relative name that is looked up in
        // the current directory.
        if (end > start && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> makePrivateDirectory() {
    std::error_code error;
    std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error)
        base = "/tmp";
    // mkdtemp overwrites the six X in place, so the pattern has to be a writable string.
    std::string pattern = (base / "vesta-upd211-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        return std::nullopt;
    return std::filesystem::path(pattern);
}

bool writeProgram(const std::filesystem::path& file) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(LegacyUpdater.data()), LegacyUpdater.size());
    // Closing before the test flushes the buffer, so a full disk shows in the stream state.
    out.close();
    return static_cast<bool>(out);
}

// Runs the program and waits for it; the window stays alive meanwhile.
void runAndWait(ProgressSink& sink, const std::filesystem::path& layer,
                const std::filesystem::path& program) {
    std::string layerText = layer.string();
    std::string programText = program.string();
    char* arguments[] = {layerText.data(), programText.data(), nullptr};
    pid_t child = 0;
    if (::posix_spawn(&child, layerText.c_str(), nullptr, nullptr, arguments, environ) != 0)
        return;
    int status = 0;
    while (true) {
        const pid_t done = ::waitpid(child, &status, WNOHANG);
        // waitpid gives 0 while the child runs; an error other than EINTR ends the wait, since no
        // status can come any more.
        if (done == child || (done < 0 && errno != EINTR))
            return;
        sink.pumpEvents();
        sleepMs(childPollMs);
    }
}

} // namespace

LegacyUpdaterRun runLegacyUpdater(ProgressSink& sink) {
    const auto layer = findCompatibilityLayer();
    if (!layer)
        return LegacyUpdaterRun::NoCompatibilityLayer;
    const auto directory = makePrivateDirectory();
    if (!directory)
        return LegacyUpdaterRun::NotWritten;
    const std::filesystem::path program = *directory / std::string(LegacyUpdaterFileName);
    const bool written = writeProgram(program);
    if (written)
        runAndWait(sink, *layer, program);
    std::error_code ignored;
    std::filesystem::remove_all(*directory, ignored);
    return written ? LegacyUpdaterRun::Ran : LegacyUpdaterRun::NotWritten;
}

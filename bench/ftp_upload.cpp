// Uploads the network board's 3.9 MB package to the simulated device (the
// device script, pyftpdlib on 127.0.0.1) with the program's put job, and the
// same file with a plain FTP client (Python's ftplib) in the same run; prints
// the medians and their ratio. The goal is a ratio of at most 1.1. Both
// measure a whole session: connect, login, change directory, upload, quit.

#include "images/catalogue.h"
#include "net/ftp_job.h"
#include "net/ftp_scratch_directory.h"
#include "support/ftp_device_process.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int rounds = 7;
const char* const password = "t4kv8prz2";

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double programUpload(const FtpDeviceProcess& device, const FtpScratchDirectory& scratch) {
    FtpJob job;
    job.kind = FtpJobKind::Put;
    job.target = {"127.0.0.1", device.portText(), password, password, {}};
    job.remoteName = "NVR_UPGRADE.pkg";
    job.localPath = scratch.file(job.remoteName);
    job.scratchDirectory = scratch.path();
    const std::atomic<bool> notCancelled{false};
    const auto begin = std::chrono::steady_clock::now();
    const FtpJobResult result = runFtpJob(job, notCancelled);
    const std::chrono::duration<double> taken = std::chrono::steady_clock::now() - begin;
    if (!result.succeeded)
        std::fprintf(stderr, "ftp_upload: the put job failed: %s\n", result.failure.c_str());
    return taken.count();
}

// Python's ftplib times its own session, so that the interpreter's start is not counted.
double plainClientUpload(const FtpDeviceProcess& device, const std::string& file) {
    const std::string command = "/usr/bin/python3 -c \"import ftplib, time, sys\n"
                                "t = time.monotonic()\n"
                                "f = ftplib.FTP()\n"
                                "f.connect('127.0.0.1', " +
                                device.portText() + ")\n" + "f.login('root', '" + password + "')\n" +
                                "f.cwd('/tmp')\n"
                                "f.storbinary('STOR NVR_UPGRADE.pkg', open('" +
                                file + "', 'rb'))\n" + "f.quit()\n" + "print(time.monotonic() - t)\"";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::array<char, 64> line{};
    if (!pipe || !fgets(line.data(), int(line.size()), pipe.get()))
        return 0;
    return std::atof(line.data());
}

} // namespace

int main() {
    FtpDeviceProcess device{{.password = password}};
    if (!device.running()) {
        std::fprintf(stderr, "ftp_upload: %s\n", device.startFailure().c_str());
        return 1;
    }
    FtpScratchDirectory scratch;
    if (!scratch.create() || !writeWholeFile(scratch.file("NVR_UPGRADE.pkg"), NetvoraRPackageQX104.data(),
                                             NetvoraRPackageQX104.size())) {
        std::fprintf(stderr, "ftp_upload: cannot write the package\n");
        return 1;
    }
    std::vector<double> program;
    std::vector<double> plain;
    for (int i = 0; i < rounds; ++i) {
        program.push_back(programUpload(device, scratch));
        plain.push_back(plainClientUpload(device, scratch.file("NVR_UPGRADE.pkg")));
    }
    const double programMedian = median(program);
    const double plainMedian = median(plain);
    std::printf("ftp_upload: %u bytes, median of %d sessions\n", NetvoraRPackageQX104.size(), rounds);
    std::printf("  put job (ftplib)      %.1f ms\n", programMedian * 1000);
    std::printf("  Python ftplib client  %.1f ms\n", plainMedian * 1000);
    std::printf("  ratio %.2f (goal <= 1.1)\n", plainMedian > 0 ? programMedian / plainMedian : 0.0);
    return 0;
}

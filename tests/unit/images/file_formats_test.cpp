// The documents and packages open with the standard tools of their format.
#include "images/catalogue.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Each test writes items to a directory of its own and lets a command-line tool judge them. The
// tools must be installed where the tests run.
class ItemFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        // Process number and test name keep tests that run in parallel from sharing a directory,
        // which one of them would delete under the other.
        directory_ = std::filesystem::path(::testing::TempDir()) /
                     ("vesta_images_" + std::to_string(::getpid()) + "_" +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(directory_);
    }
    void TearDown() override { std::filesystem::remove_all(directory_); }

    std::string write(const FirmwareImage& item, const std::string& fileName) {
        const std::filesystem::path path = directory_ / fileName;
        // Binary mode keeps the bytes unchanged. The stream is closed when the function returns,
        // so the file is complete before a tool opens it.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(item.data()), item.size());
        return path.string();
    }

    // Runs a shell command; returns its exit status and output (both streams).
    static int run(const std::string& command, std::string& output) {
        output.clear();
        // With pipefail a failure in the first part of a pipe counts too; otherwise a gzip error
        // could be hidden by a successful cpio. The command sits inside single quotes and so must
        // not contain one itself.
        FILE* pipe = ::popen(("bash -o pipefail -c '" + command + "' 2>&1").c_str(), "r");
        if (!pipe)
            return -1;
        char buffer[4096];
        std::size_t count;
        while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, count);
        // pclose() gives a wait status, in which exit code 1 appears as 256, so callers compare it
        // with 0.
        return ::pclose(pipe);
    }

    std::filesystem::path directory_;
};

} // namespace

TEST_F(ItemFiles, ManualRendersAsPdf) {
    const std::string pdf = write(OrbixManual, "man_orbix.pdf");
    std::string output;
    // Ten dots per inch keeps the rendering quick. The page number is padded to the width of the
    // page count, so "page-1.png" holds for a manual of fewer than ten pages.
    ASSERT_EQ(run("pdftoppm -r 10 -png " + pdf + " " + (directory_ / "page").string(), output), 0) << output;
    EXPECT_EQ(output, "") << "the viewer complained";
    EXPECT_TRUE(std::filesystem::exists(directory_ / "page-1.png"));
}

TEST_F(ItemFiles, PicturesDecode) {
    struct Case {
        const FirmwareImage& item;
        const char* fileName;
        const char* format;
    };
    const Case cases[] = {
        {OrbixPicture25, "25_siaip_pylon.bmp", "BMP"},
        {OrbixPicture26, "26_sms_outgoing.bmp", "BMP"},
        {OrbixPicture27, "27_chiamata_su_pylon.bmp", "BMP"},
        {OrbixPicture28, "28_chiamata_su_lan.bmp", "BMP"},
        {OrbixProxiLock, "proxi_lock.gif", "GIF"},
        {OrbixTastLock, "tast_lock.gif", "GIF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileName);
        const std::string path = write(c.item, c.fileName);
        std::string output;
        // Converting decodes every pixel; warnings count as failures.
        ASSERT_EQ(
            run("convert -regard-warnings " + path + " ppm:/dev/null && identify -format %m " + path, output),
            0)
            << output;
        // A prefix is enough because identify prints the format once per frame, so an animated GIF
        // can give "GIFGIF".
        EXPECT_EQ(output.rfind(c.format, 0), 0u) << output;
    }
}

TEST_F(ItemFiles, NetworkBoardPackagesAreGzippedTarArchives) {
    for (const FirmwareImage* package : {&NetvoraRPackageQX104, &NetvoraRPackageQX103}) {
        const std::string path = write(*package, "NVR_UPGRADE.pkg");
        std::string output;
        // gzip -t checks the whole stream against its checksum and prints nothing on success, so
        // the output tested below is tar's list of names.
        ASSERT_EQ(run("gzip -t < " + path + " && tar -tzf " + path, output), 0) << output;
        EXPECT_NE(output, "");
    }
}

TEST_F(ItemFiles, KeypadPackagesAreGzippedCpioArchives) {
    for (const FirmwareImage* package : {&ArveloPackageG, &ArveloPackageS}) {
        const std::string path = write(*package, "ARVELO_UPGRADE.pkg");
        std::string output;
        // Without --quiet cpio would add its block count, and the output would not be empty even
        // for an archive with no files.
        ASSERT_EQ(run("gzip -dc < " + path + " | cpio -it --quiet", output), 0) << output;
        EXPECT_NE(output, "");
        // The gzip header names the archive it holds.
        ASSERT_GT(package->size(), 40u);
        // Bit 0x08 of the gzip flag byte says that a file name is stored.
        EXPECT_TRUE((*package)[3] & 0x08) << "no stored file name";
        // The name follows the ten-byte header and ends with a zero. Its 19 characters and the
        // zero fill bytes 10 to 29, within the size asserted above.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(package->data() + 10)), "ARVELO_UPGRADE.cpio");
    }
}

TEST_F(ItemFiles, ProgramsAreWindowsExecutables) {
    for (const FirmwareImage* program : {&LegacyUpdater, &OrbixApps}) {
        ASSERT_GE(program->size(), 2u);
        // Two letters open the DOS header of a Windows program; the programs are not run.
        EXPECT_EQ((*program)[0], 'M');
        EXPECT_EQ((*program)[1], 'Z');
    }
}

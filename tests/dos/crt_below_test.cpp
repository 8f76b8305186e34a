// Names below a directory held open, with openat2 and as on a kernel
// without it, where no link at all is followed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "crt.h"
#include "dos/crt_stream.h"

namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Each test gets a tree of its own: root, which is held open, and beside it outside, which no name
// given below root may reach. The parameter is true for the run that does without openat2 and goes
// through a name link by link.
class CrtBelow : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        platform::dos::resolve_without_openat2_for_tests(GetParam());
        std::string tmpl = (fs::temp_directory_path() / "crt_below.XXXXXX").string();
        top = mkdtemp(tmpl.data());
        fs::create_directories(top / "root/Real/Deep");
        fs::create_directories(top / "outside");
        std::ofstream(top / "outside/secret") << "secret";
        std::ofstream(top / "root/Real/File.txt") << "inside";
        // Three kinds of link: alias stays inside, away leads out by an absolute path, secret by a
        // relative one.
        fs::create_directory_symlink("Real", top / "root/alias");
        fs::create_directory_symlink(top / "outside", top / "root/away");
        fs::create_symlink("../outside/secret", top / "root/secret");
        root = crt_opendir((top / "root").c_str());
        ASSERT_NE(root, nullptr);
    }
    void TearDown() override {
        crt_closedir(root);
        // The switch outlives the fixture, so it is put back for the tests that follow.
        platform::dos::resolve_without_openat2_for_tests(false);
        fs::remove_all(top);
    }
    bool without() const { return GetParam(); }

    fs::path top;
    CRT_DIR* root = nullptr;
};

TEST_P(CrtBelow, LevelsAreFoundWhateverTheirCaseAndNoneLeadsOut) {
    struct Case {
        const char* name;
        int error;  // 0: opens; with openat2, then without
        int error_without;
    } cases[] = {
        {"REAL", 0, 0},
        {"real\\deep", 0, 0},
        {"Real/./DEEP", 0, 0},
        {"alias", 0, EXDEV},       // a link that stays inside
        {"alias\\deep", 0, EXDEV},
        {"away", EXDEV, EXDEV},    // one that leads out, absolute
        {"AWAY\\sub", EXDEV, EXDEV},
        {"Real\\..\\..", EXDEV, EXDEV},
        {"missing", ENOENT, ENOENT},
        {"Real\\File.txt", ENOTDIR, ENOTDIR},
    };
    for (const Case& c : cases) {
        errno = 0;
        CRT_DIR* d = crt_opendir_below(root, c.name, 0);
        // The two runs differ only for alias, whose target is inside: openat2 can follow it there,
        // while the other way follows no link and reports EXDEV.
        int want = without() ? c.error_without : c.error;
        EXPECT_EQ(d != nullptr, want == 0) << c.name;
        if (!d) {
            EXPECT_EQ(errno, want) << c.name << ": " << std::strerror(errno);
        }
        crt_closedir(d);
    }
    // Opened with 0 as the last argument, the sub below AWAY must not have been made outside
    // either.
    EXPECT_FALSE(fs::exists(top / "outside/sub"));
}

TEST_P(CrtBelow, FilesAreReadOnlyFromInside) {
    CRT_FILE* in = crt_fopen_below(root, "REAL\\file.TXT", "rb");
    ASSERT_NE(in, nullptr);
    char got[16] = {};
    EXPECT_EQ(crt_fread(got, sizeof got, in), 6u);
    EXPECT_STREQ(got, "inside");
    crt_fclose(in);
    errno = 0;
    EXPECT_EQ(crt_fopen_below(root, "secret", "rb"), nullptr);
    EXPECT_EQ(errno, EXDEV);
    // The path reported is the link itself inside root, not the file outside that it points to.
    EXPECT_EQ(crt_failed_hostpath(), (top / "root/secret").string());
}

// Made below a link out that is refused, a level is not made at all; a new
// file replaces a link at its name instead of writing through it.
TEST_P(CrtBelow, WhatIsMadeIsMadeInside) {
    EXPECT_EQ(crt_opendir_below(root, "away\\made", 1), nullptr);
    EXPECT_FALSE(fs::exists(top / "outside/made"));
    // Here the last argument 1 lets both missing levels be made, with the case they were given in.
    CRT_DIR* made = crt_opendir_below(root, "new\\LEVELS", 1);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(fs::is_directory(top / "root/new/LEVELS"));

    // SECRET finds the link secret, as names match whatever their case. The new bytes are read
    // back before crt_fplace puts the file at its name, and the directory is checked after that.
    CRT_FILE* out = crt_fcreate_below(root, "SECRET", nullptr);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(crt_fwrite("copied", 6, out), 6u);
    EXPECT_EQ(crt_freadback(out), 0);
    char got[8] = {};
    EXPECT_EQ(crt_fread(got, sizeof got, out), 6u);
    EXPECT_EQ(crt_fplace(out), 0);
    crt_fclose(out);
    EXPECT_FALSE(fs::is_symlink(top / "root/secret")) << "the link found at the name, not the name given, is replaced";
    EXPECT_EQ(Read(top / "root/secret"), "copied");
    // Unchanged, so the write did not go through the link.
    EXPECT_EQ(Read(top / "outside/secret"), "secret");
    crt_closedir(made);
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutOpenat2, CrtBelow, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "LinkByLink" : "Openat2"; });

}  // namespace

// What happens on disk: concurrent writers, crashes, bad files, directories
// that cannot be written.
#include <cerrno>
#include <cstring>
#include <csignal>
#include <functional>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "host/host_io.h"
#include "prf_fixture.h"

namespace {

std::set<std::string> names_in(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename());
    return names;
}

std::string read_key(HINI h, PCSZ app, PCSZ key) {
    char buf[256];
    ULONG n = PrfQueryProfileString(h, app, key, nullptr, buf, sizeof buf);
    return n ? buf : "<missing>";
}

}  // namespace

TEST_F(ProfileDir, TwoHandlesSeeAndKeepEachOthersKeys) {
    HINI a = open(), b = open();
    ASSERT_TRUE(PrfWriteProfileString(a, "Orvane", "MINIMIZED", "1"));
    EXPECT_EQ(read_key(b, "Orvane", "MINIMIZED"), "1");
    ASSERT_TRUE(PrfWriteProfileString(b, "Orvane", "OTHER", "2"));
    ASSERT_TRUE(PrfWriteProfileString(a, "Orvane", "MINIMIZED", "0"));
    EXPECT_EQ(read_key(b, "Orvane", "MINIMIZED"), "0");
    EXPECT_EQ(read_key(a, "Orvane", "OTHER"), "2");
    EXPECT_EQ(names_in(dir), (std::set<std::string>{"ORVMON.INI", "ORVMON.INI.lock"}));
}

// Each write re-reads under the lock; without it most of these keys are lost.
TEST_F(ProfileDir, ProcessesWritingAtOnceLoseNoKeys) {
    constexpr int processes = 4, keys_each = 40;
    HINI h = open();
    std::vector<pid_t> children;
    for (int p = 0; p < processes; ++p) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            bool ok = true;
            for (int k = 0; k < keys_each; ++k) {
                std::string key = "P" + std::to_string(p) + "K" + std::to_string(k);
                ok = PrfWriteProfileString(h, "Race", key.c_str(), key.c_str()) && ok;
            }
            ::_exit(ok ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    for (int p = 0; p < processes; ++p)
        for (int k = 0; k < keys_each; ++k) {
            std::string key = "P" + std::to_string(p) + "K" + std::to_string(k);
            EXPECT_EQ(read_key(h, "Race", key.c_str()), key);
        }
}

// A writer that dies after writing its temporary file, before the rename.
TEST_F(ProfileDir, CrashBeforeRenameLeavesTheOldFile) {
    HINI h = open();
    ASSERT_TRUE(PrfWriteProfileString(h, "Orvane", "MINIMIZED", "1"));
    std::string before = slurp(path);

    auto stray = platform::host::write_temp_file(path, "[Orvane]\nMINIMIZED=\"0\"\nHALF");
    ASSERT_TRUE(stray);
    EXPECT_EQ(slurp(path), before);
    EXPECT_EQ(read_key(h, "Orvane", "MINIMIZED"), "1");

    ASSERT_TRUE(PrfWriteProfileString(h, "Orvane", "WINDOWSIZE", "x"));
    EXPECT_EQ(read_key(h, "Orvane", "MINIMIZED"), "1");
    EXPECT_EQ(read_key(h, "Orvane", "WINDOWSIZE"), "x");
    EXPECT_TRUE(exists(*stray));  // another process's temporary file is not ours to remove
}

TEST_F(ProfileDir, TemporaryFileTakesTheProfilesMode) {
    HINI h = open();
    ASSERT_TRUE(PrfWriteProfileString(h, "A", "K", "1"));
    ::chmod(path.c_str(), 0640);
    ASSERT_TRUE(PrfWriteProfileString(h, "A", "K", "2"));
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(ProfileDir, BadFileReadsEmptyAndIsKeptAsideByTheFirstWrite) {
    std::string torn = slurp(FIXTURES_DIR "/prf/truncated.ini");
    ASSERT_FALSE(torn.empty());
    spill(path, torn);
    HINI h = open();

    EXPECT_EQ(read_key(h, "Orvane", "MINIMIZED"), "<missing>");
    // Writing nothing new leaves it where it is.
    EXPECT_TRUE(PrfWriteProfileString(h, "Orvane", "NOSUCHKEY", nullptr));
    EXPECT_EQ(slurp(path), torn);
    EXPECT_FALSE(exists(path + ".bad"));

    ASSERT_TRUE(PrfWriteProfileString(h, "Orvane", "MINIMIZED", "0"));
    EXPECT_EQ(slurp(path + ".bad"), torn);
    EXPECT_EQ(slurp(path), "[Orvane]\nMINIMIZED=\"0\"\n");

    // A second bad file does not overwrite the first one kept.
    spill(path, "not a profile");
    ASSERT_TRUE(PrfWriteProfileString(h, "Orvane", "MINIMIZED", "1"));
    EXPECT_EQ(slurp(path + ".bad"), torn);
    EXPECT_EQ(slurp(path + ".bad.1"), "not a profile");
    EXPECT_EQ(read_key(h, "Orvane", "MINIMIZED"), "1");
}

// Opening a FIFO for reading waits for a writer; a profile read must not.
TEST_F(ProfileDir, FifoInPlaceOfTheFileDoesNotHang) {
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    HINI h = open();
    EXPECT_EQ(read_key(h, "Orvane", "MINIMIZED"), "<missing>");
    ASSERT_TRUE(PrfWriteProfileString(h, "Orvane", "MINIMIZED", "1"));
    struct stat st;
    ASSERT_EQ(::stat((path + ".bad").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(read_key(h, "Orvane", "MINIMIZED"), "1");
}

// A directory that cannot hold files even for root: one under a regular file.
// errno says why, for a program that tells its user.
TEST_F(ProfileDir, UnusableDirectoryGivesAHandleWhoseWritesFail) {
    spill(dir + "/plain", "x");
    std::string inside = dir + "/plain/ORVMON.INI";
    HINI h = open(inside);
    ASSERT_NE(h, NULLHANDLE);
    EXPECT_EQ(read_key(h, "Orvane", "MINIMIZED"), "<missing>");
    EXPECT_FALSE(PrfWriteProfileString(h, "Orvane", "MINIMIZED", "1"));
    errno = 0;
    EXPECT_FALSE(PrfWriteProfileData(h, "Orvane", "PREFERENCE", const_cast<char*>("x"), 1));
    EXPECT_EQ(errno, ENOTDIR);
    EXPECT_EQ(names_in(dir), std::set<std::string>{"plain"});

    HINI missing_dir = open(dir + "/no/such/ORVMON.INI");
    ASSERT_NE(missing_dir, NULLHANDLE);
    errno = 0;
    EXPECT_FALSE(PrfWriteProfileString(missing_dir, "Orvane", "MINIMIZED", "1"));
    EXPECT_EQ(errno, ENOENT);
}

// An installed, read-only copy: its settings still read.
TEST_F(ProfileDir, ReadOnlyDirectoryStillReads) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes to read-only directories";
    spill(path, "[Orvane]\nMINIMIZED=\"1\"\n");
    ::chmod(dir.c_str(), 0555);
    HINI h = open();
    ASSERT_NE(h, NULLHANDLE);
    EXPECT_EQ(read_key(h, "Orvane", "MINIMIZED"), "1");
    EXPECT_FALSE(PrfWriteProfileString(h, "Orvane", "MINIMIZED", "0"));
    EXPECT_EQ(slurp(path), "[Orvane]\nMINIMIZED=\"1\"\n");
}

// A profile that could not be read is not known to be damaged: moving it
// aside and writing a fresh one would throw the user's settings away.
TEST_F(ProfileDir, ReadErrorMakesTheWriteFailAndKeepsTheFile) {
    using platform::host::read_step;
    struct Case {
        read_step step;
        int error;
    } cases[] = {{read_step::open, EACCES}, {read_step::open, EMFILE}, {read_step::read, EIO}};
    spill(path, "[Orvane]\nMINIMIZED=\"1\"\n");
    HINI h = open();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::strerror(c.error));
        platform::host::fail_reads_for_tests(path, c.step, c.error);
        EXPECT_EQ(read_key(h, "Orvane", "MINIMIZED"), "<missing>");
        errno = 0;
        EXPECT_FALSE(PrfWriteProfileString(h, "Orvane", "WINDOWSIZE", "x"));
        EXPECT_EQ(errno, c.error);
        EXPECT_FALSE(PrfWriteProfileString(h, "Orvane", "MINIMIZED", nullptr));
        platform::host::fail_reads_for_tests("");
        EXPECT_EQ(slurp(path), "[Orvane]\nMINIMIZED=\"1\"\n");
        EXPECT_EQ(names_in(dir), (std::set<std::string>{"ORVMON.INI", "ORVMON.INI.lock"}));
    }
    ASSERT_TRUE(PrfWriteProfileString(h, "Orvane", "WINDOWSIZE", "x"));
    EXPECT_EQ(read_key(h, "Orvane", "MINIMIZED"), "1");
}

// Settings kept elsewhere and linked in (a dotfiles folder): the link stays,
// its target is what changes, and the lock is taken beside the target.
TEST_F(ProfileDir, WritesGoThroughASymbolicLinkToAProfile) {
    std::filesystem::create_directories(dir + "/kept");
    spill(dir + "/kept/orvmon.ini", "[Orvane]\nMINIMIZED=\"1\"\n");
    ASSERT_EQ(::symlink("kept/orvmon.ini", (dir + "/middle").c_str()), 0);
    ASSERT_EQ(::symlink("middle", path.c_str()), 0);
    HINI h = open();
    ASSERT_TRUE(PrfWriteProfileString(h, "Orvane", "WINDOWSIZE", "x"));
    EXPECT_TRUE(std::filesystem::is_symlink(path));
    EXPECT_EQ(slurp(dir + "/kept/orvmon.ini"), "[Orvane]\nMINIMIZED=\"1\"\nWINDOWSIZE=\"x\"\n");
    EXPECT_EQ(names_in(dir), (std::set<std::string>{"ORVMON.INI", "middle", "kept"}));
    EXPECT_EQ(names_in(dir + "/kept"), (std::set<std::string>{"orvmon.ini", "orvmon.ini.lock"}));
}

// A link that leads to something else (a dotfile, a FIFO, a file too large
// to be a profile) or to nothing: whatever is there, or is not, stays so,
// the link with it; nothing is made beside it, not even the lock, and one
// line says why.
TEST_F(ProfileDir, ALinkThatLeadsToNoProfileIsNeverWrittenThrough) {
    struct Case {
        const char* what;
        std::function<void(const std::string& target)> make;  // none: the link dangles
        const char* reason;
        int error;
        bool beside = false;  // the target in the link's own directory
    };
    const Case cases[] = {
        {"a dotfile", [](const std::string& t) { spill(t, "export PS1='$ '\n"); }, "is not in the profile format", EPERM},
        {"a FIFO", [](const std::string& t) { ::mkfifo(t.c_str(), 0600); }, "is not a plain file", EPERM},
        {"a file over 16 MiB",
         [](const std::string& t) {
             spill(t, "[Orvane]\n");
             std::filesystem::resize_file(t, 17 << 20);
         },
         "is over 16 MiB", EPERM},
        {"nothing, in another directory", nullptr, "does not exist", ENOENT},
        {"nothing, beside the link", nullptr, "does not exist", ENOENT, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string home = dir + "/home" + std::to_string(n++);
        std::filesystem::create_directories(home);
        std::string target = c.beside ? dir + "/new.ini" : home + "/.bashrc";
        if (c.make) c.make(target);
        std::filesystem::remove(path);
        ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0);
        std::set<std::string> before = names_in(dir), beside = names_in(home);
        bool plain = std::filesystem::is_regular_file(target);
        uintmax_t size = plain ? std::filesystem::file_size(target) : 0;
        std::string bytes = plain && size < 4096 ? slurp(target) : "";

        testing::internal::CaptureStderr();
        HINI h = open();
        EXPECT_EQ(read_key(h, "Orvane", "MINIMIZED"), "<missing>");
        errno = 0;
        EXPECT_FALSE(PrfWriteProfileString(h, "Orvane", "MINIMIZED", "1"));
        EXPECT_EQ(errno, c.error);
        EXPECT_FALSE(PrfWriteProfileString(h, "Orvane", "WINDOWSIZE", "x"));
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "orvane: the profile " + path + " is a link to " + target + ", which " + c.reason +
                      ": it is read as empty, and nothing is saved through the link\n");

        EXPECT_EQ(std::filesystem::read_symlink(path), target);
        EXPECT_EQ(names_in(dir), before);
        EXPECT_EQ(names_in(home), beside);
        if (plain) {
            EXPECT_EQ(std::filesystem::file_size(target), size);
            if (size < 4096) {
                EXPECT_EQ(slurp(target), bytes);
            }
        }
    }
}

// The line names the file the damaged one is kept as, an older one kept
// before it included.
TEST_F(ProfileDir, ADamagedProfileIsToldByTheNameItIsKeptAs) {
    struct Case {
        bool older;
        const char* kept;
    } cases[] = {{false, ".bad"}, {true, ".bad.1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kept);
        std::string file = dir + (c.older ? "/again.ini" : "/first.ini");
        if (c.older) spill(file + ".bad", "an older one");
        spill(file, "not a profile");
        testing::internal::CaptureStderr();
        HINI h = open(file);
        EXPECT_EQ(read_key(h, "Orvane", "MINIMIZED"), "<missing>");
        EXPECT_TRUE(PrfWriteProfileString(h, "Orvane", "MINIMIZED", "1"));
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "orvane: the profile " + file +
                      " is not in the profile format: it is read as empty, and the next save keeps it as " + file +
                      c.kept + "\n");
        EXPECT_EQ(slurp(file + c.kept), "not a profile");
        EXPECT_EQ(read_key(h, "Orvane", "MINIMIZED"), "1");
    }
}

// A damaged file goes aside only once its replacement is written: a write
// that fails (here a file size limit) leaves it in place for the next try.
TEST_F(ProfileDir, DamagedFileStaysWhenItsReplacementCannotBeWritten) {
    spill(path, "not a profile");
    HINI h = open();
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit small{64, 64};
        ::setrlimit(RLIMIT_FSIZE, &small);
        errno = 0;
        bool written = PrfWriteProfileString(h, "Orvane", "LONG", std::string(100, 'x').c_str());
        ::_exit(written ? 1 : errno == EFBIG ? 0 : 2);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the write must fail, with EFBIG";
    EXPECT_EQ(slurp(path), "not a profile");
    EXPECT_FALSE(exists(path + ".bad"));
}

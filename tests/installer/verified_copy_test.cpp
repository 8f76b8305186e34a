#include <fcntl.h>
#include <linux/fs.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>

#include "dos/thread_start.h"
#include "installer_fixture.h"
#include "unfinished_copy.h"
#include "verified_copy.h"

using namespace installer_test;

namespace {

class VerifiedCopyTest : public InstallerTest {
protected:
    // The hook is global and outlives the test. Clearing it in the destructor also covers tests
    // left early by an ASSERT or a skip; otherwise the next copy in this process would still
    // damage its own destination.
    ~VerifiedCopyTest() override { copyCheckHook = nullptr; }

    BOOL Copy(const fs::path& from, const fs::path& to, bool notify = true) {
        BOOL ok = CopyFileVerified(from.c_str(), to.c_str(), notify ? main : NULLHANDLE, &why);
        session.run_until_idle();
        return ok;
    }

    // The new files a copy writes before one takes its name.
    std::vector<fs::path> NewFiles() const {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(dir.path()))
            if (e.path().filename().string().find(".new-") != std::string::npos) out.push_back(e.path());
        return out;
    }

    TempDir dir;
    fs::path src = dir / "source.bin", dst = dir / "copy.bin";
    CopyFailure why;  // of the last Copy
};

TEST_F(VerifiedCopyTest, CopiesEveryByteAndCountsInStepsOf1024) {
    const std::vector<long long> k(256, 1024);
    struct Case {
        size_t size;
        std::vector<long long> posts;
    } cases[] = {
        {0, {0}},
        {1024, {1024, 0}},
        {2500, {1024, 1024, 452}},
        {256 * 1024 + 1000, [&] { auto v = k; v.push_back(1000); return v; }()},
    };
    for (const Case& c : cases) {
        log.clear();
        std::string bytes = Pattern(c.size, unsigned(c.size));
        WriteFile(src, bytes);
        EXPECT_TRUE(Copy(src, dst)) << c.size << ": " << why.path << ": " << why.reason;
        EXPECT_EQ(ReadFile(dst), bytes) << c.size;
        EXPECT_EQ(Values(UM_BYTESCOPIED), c.posts) << c.size;
    }
}

TEST_F(VerifiedCopyTest, NoByteValueEndsTheCopy) {
    // The explicit length keeps the zero byte and what follows it in the string. 0x1a is the DOS
    // end-of-file character, and 0xff turns into EOF when a signed char is widened to int.
    const std::string bytes("\xff\x1a\x00\r\n\x1a\xff", 7);
    WriteFile(src, bytes);
    EXPECT_TRUE(Copy(src, dst));
    EXPECT_EQ(ReadFile(dst), bytes);
}

TEST_F(VerifiedCopyTest, AnExistingDestinationIsRewrittenFromLengthZero) {
    WriteFile(src, "short");
    // Far longer than the new content, so a copy that only overwrote the start would leave 4995
    // old bytes behind it.
    WriteFile(dst, std::string(5000, 'o'));
    EXPECT_TRUE(Copy(src, dst));
    EXPECT_EQ(ReadFile(dst), "short");
}

TEST_F(VerifiedCopyTest, WithoutAWindowNothingIsPosted) {
    WriteFile(src, Pattern(3000));
    EXPECT_TRUE(Copy(src, dst, false));
    EXPECT_TRUE(PostsToMain().empty());
}

// Root may write any file, so a read-only file is made immutable instead.
class Unwritable {
public:
    // Any user but root is stopped by the permission bits alone. For root the file system has to
    // support the immutable flag; where it does not, ok() is false and the test must skip.
    explicit Unwritable(const fs::path& p) : path_(p) {
        if (geteuid() != 0) {
            fs::permissions(p, fs::perms::owner_read);
            ok_ = true;
            return;
        }
        int fd = open(p.c_str(), O_RDONLY);
        int flags = 0;
        // The current flags are read first and the new one is added to them, so setting them drops
        // none the file already had. A failed open or read ends the chain before anything is
        // changed.
        ok_ = fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
              (flags |= FS_IMMUTABLE_FL, ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
        if (fd >= 0) close(fd);
    }
    // The flag has to go before the permissions, because an immutable file refuses a change of
    // mode, and before the temporary directory is removed. The error_code overload keeps a failure
    // from throwing out of a destructor.
    ~Unwritable() {
        int fd = open(path_.c_str(), O_RDONLY);
        int flags = 0;
        if (fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags &= ~FS_IMMUTABLE_FL;
            ioctl(fd, FS_IOC_SETFLAGS, &flags);
        }
        if (fd >= 0) close(fd);
        std::error_code ec;
        fs::permissions(path_, fs::perms::owner_all, ec);
    }
    bool ok() const { return ok_; }

private:
    fs::path path_;
    bool ok_ = false;
};

// The source reached again as the destination: opening it for writing as a
// new copy would empty the source. It is read for the counts and kept.
TEST_F(VerifiedCopyTest, ACopyOntoItselfLeavesTheFileAndCountsIt) {
    const std::string bytes = Pattern(2500);
    fs::create_directories(disk / "SUB");
    struct Case {
        const char* name;
        const char* destination;
        std::function<void()> make;
    } cases[] = {
        {"the same name", "A:\\ORVMON.EXE", [] {}},
        {"another case and separator", "a:/orvmon.exe", [] {}},
        {"a level up and down", "A:\\SUB\\..\\ORVMON.EXE", [] {}},
        {"a symbolic link to it", "A:\\LINK.EXE", [&] { fs::create_symlink(disk / "ORVMON.EXE", disk / "LINK.EXE"); }},
        {"a hard link to it", "A:\\HARD.EXE", [&] { fs::create_hard_link(disk / "ORVMON.EXE", disk / "HARD.EXE"); }},
        {"through a linked directory", "A:\\ALIAS\\ORVMON.EXE",
         [&] { fs::create_directory_symlink(disk.path(), disk / "ALIAS"); }},
    };
    for (const Case& c : cases) {
        WriteFile(disk / "ORVMON.EXE", bytes);
        // Runs after the source is written, since a hard link can only be made to a file that
        // exists.
        c.make();
        log.clear();
        EXPECT_TRUE(CopyFileVerified("A:\\ORVMON.EXE", c.destination, main)) << c.name;
        session.run_until_idle();
        EXPECT_TRUE(ReadFile(disk / "ORVMON.EXE") == bytes) << c.name << ": the source lost bytes";
        EXPECT_EQ(Values(UM_BYTESCOPIED), (std::vector<long long>{1024, 1024, 452})) << c.name;
    }

    // One that cannot be opened for writing is still known for what it is.
    Unwritable lock(disk / "ORVMON.EXE");
    if (!lock.ok()) GTEST_SKIP() << "no way to make a file unwritable here";
    log.clear();
    // HARD.EXE is the link made in the loop above. Mode and flags belong to the file and not to a
    // name, so this name cannot be opened for writing either, and the copy still has to succeed
    // with full counts.
    EXPECT_TRUE(CopyFileVerified("A:\\ORVMON.EXE", "A:\\HARD.EXE", main));
    session.run_until_idle();
    EXPECT_EQ(Values(UM_BYTESCOPIED), (std::vector<long long>{1024, 1024, 452}));
}

// With the current directory gone no directory can be compared by name;
// the files themselves still can.
TEST_F(VerifiedCopyTest, ACopyOntoItselfIsSeenWithTheCurrentDirectoryDeleted) {
    const std::string bytes = Pattern(2500);
    WriteFile(disk / "ORVMON.EXE", bytes);
    fs::create_directories(dir / "gone");
    // Linux lets a process delete the directory it stands in; after that, asking for the current
    // directory fails, and so does resolving a relative path against it.
    fs::current_path(dir / "gone");
    fs::remove(dir / "gone");
    EXPECT_TRUE(Copy("A:\\ORVMON.EXE", "a:\\orvmon.exe"));
    EXPECT_TRUE(ReadFile(disk / "ORVMON.EXE") == bytes) << "the source lost bytes";
    EXPECT_EQ(Values(UM_BYTESCOPIED), (std::vector<long long>{1024, 1024, 452}));
}

// The distribution disk bind-mounted elsewhere and named there as the
// destination: in a mount namespace of a child process, so nothing outside
// the test sees the mount.
TEST_F(VerifiedCopyTest, ACopyOntoItselfIsSeenThroughABindMount) {
    const std::string bytes = Pattern(2500);
    WriteFile(disk / "ORVMON.EXE", bytes);
    fs::create_directories(dir / "bound");
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Making every mount private comes before the bind mount; with shared propagation the new
        // mount would show up in the parent's namespace too. Status 77 means the setup was
        // refused, which the parent turns into a skip.
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount(disk.path().c_str(), (dir / "bound").c_str(), nullptr, MS_BIND, nullptr) != 0)
            _exit(77);
        BOOL ok = CopyFileVerified("A:\\ORVMON.EXE", (dir / "bound/ORVMON.EXE").c_str(), NULLHANDLE);
        // Lost bytes are reported ahead of the result, so a copy that claims success but emptied
        // the source still exits with 1. _exit skips the destructors, which would otherwise delete
        // the parent's temporary directories.
        _exit(ReadFile(disk / "ORVMON.EXE") != bytes ? 1 : ok ? 0 : 2);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "cannot bind-mount here (needs root or a user namespace)";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the source lost its bytes; 2: the copy failed";
}

// A read-only file is replaced, as a package manager replaces it; one that
// cannot be replaced at all is left as it was.
TEST_F(VerifiedCopyTest, ADestinationThatCannotBeReplacedIsLeftAsItWas) {
    WriteFile(src, Pattern(2000));
    WriteFile(dst, "old content");
    fs::permissions(dst, fs::perms::owner_read);
    EXPECT_TRUE(Copy(src, dst));
    EXPECT_EQ(ReadFile(dst), Pattern(2000));
    WriteFile(dst, "old content");
    log.clear();
    fs::create_directories(dir / "adir");
    if (geteuid() == 0) {
        Unwritable lock(dst);
        if (!lock.ok()) GTEST_SKIP() << "no way to make a file unwritable here";
        EXPECT_FALSE(Copy(src, dst));
        EXPECT_EQ(ReadFile(dst), "old content");
        EXPECT_EQ(why.path, dst.string());
        EXPECT_EQ(why.reason, std::strerror(EPERM));
    }
    EXPECT_TRUE(NewFiles().empty());
    log.clear();
    EXPECT_FALSE(Copy(src, dir / "adir"));
    EXPECT_TRUE(fs::is_directory(dir / "adir"));
    EXPECT_FALSE(Copy(src, dir / "missing/copy.bin"));
    EXPECT_FALSE(Copy(dir / "no-such-source", dst));
    EXPECT_EQ(ReadFile(dst), "old content");
    EXPECT_TRUE(PostsToMain().empty());
}

// What goes wrong once the new file was begun leaves the destination as it
// was and removes the new file.
TEST_F(VerifiedCopyTest, FailuresAfterTheOpenLeaveTheDestinationAsItWas) {
    if (!fs::exists("/proc/self/mem")) GTEST_SKIP() << "no /proc/self/mem";
    WriteFile(src, Pattern(5000));
    // A source that fails to read: address 0 of the process is not mapped.
    CopyFailure why;
    EXPECT_FALSE(CopyFileVerified("/proc/self/mem", dst.c_str(), main, &why));
    EXPECT_EQ(why.path, "/proc/self/mem");
    EXPECT_EQ(why.reason, std::strerror(EIO));
    EXPECT_FALSE(fs::exists(dst));
    EXPECT_TRUE(NewFiles().empty());

    struct Fault {
        const char* name;
        void (*change)(PCSZ destination);
    } faults[] = {
        {"a byte changed after the write", [](PCSZ d) {
             std::string bytes = ReadFile(d);
             bytes[4000] ^= 0x5a;
             WriteFile(d, bytes);
         }},
        {"the file shortened", [](PCSZ d) { fs::resize_file(d, 4999); }},
        {"another file put in its place", [](PCSZ d) {
             fs::remove(d);
             fs::create_symlink("/proc/self/mem", d);
         }},
        {"the file removed", [](PCSZ d) { fs::remove(d); }},
    };
    for (const Fault& f : faults) {
        log.clear();
        copyCheckHook = f.change;
        WriteFile(dst, "old content");
        EXPECT_FALSE(Copy(src, dst)) << f.name;
        EXPECT_EQ(ReadFile(dst), "old content") << f.name;
        for (const fs::path& left : NewFiles()) {
            EXPECT_TRUE(fs::is_symlink(left)) << f.name << ": " << left << " is the copy's, and stayed";
            fs::remove(left);
        }
        // The four full blocks written stay counted; no remainder follows.
        EXPECT_EQ(Values(UM_BYTESCOPIED), (std::vector<long long>{1024, 1024, 1024, 1024})) << f.name;
    }
}

// A full disk: a small tmpfs mounted in a mount namespace of a child
// process, so nothing outside the test sees it.
TEST_F(VerifiedCopyTest, AFullDiskFailsTheCopyAndLeavesNoDestination) {
    WriteFile(src, Pattern(512 * 1024));
    fs::create_directories(dir / "small");
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", (dir / "small").c_str(), "tmpfs", 0, "size=128k") != 0)
            _exit(77);
        fs::path to = dir / "small/copy.bin";
        CopyFailure why;
        BOOL ok = CopyFileVerified(src.c_str(), to.c_str(), NULLHANDLE, &why);
        _exit(ok ? 1 : !fs::is_empty(dir / "small") ? 2 : why.reason != std::strerror(ENOSPC) ? 3 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "cannot mount a tmpfs here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the copy succeeded; 2: a file was left; 3: another reason";
}

// The program ends while a copy is under way: the copy thread, stopped in
// a post the full queue refuses, is cut off with its file half written.
TEST_F(VerifiedCopyTest, ACopyCutOffByTheEndOfTheProgramLeavesNoFile) {
    WriteFile(src, Pattern(1024 * 1024));
    while (WinPostMsg(main, WM_USER + 50, nullptr, nullptr)) {
    }
    std::atomic<BOOL> result{TRUE};
    {
        CopyThreadRun run([&] { result = CopyFileVerified(src.c_str(), dst.c_str(), main); });
        std::error_code ec;
        auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        auto written = [&] {
            auto files = NewFiles();
            return files.size() == 1 ? fs::file_size(files[0], ec) : 0;
        };
        while (written() < 256 * 1024 && std::chrono::steady_clock::now() < give_up) std::this_thread::yield();
        EXPECT_EQ(written(), 256u * 1024) << "the copy did not stop in its first post";
        AbandonUnfinishedCopy();
        EXPECT_TRUE(NewFiles().empty());
        WinDestroyWindow(main);
        run.Wait();
    }
    EXPECT_FALSE(result);
    EXPECT_FALSE(fs::exists(dst));
    EXPECT_TRUE(NewFiles().empty());
    EXPECT_FALSE(CopyFileVerified(src.c_str(), (dir / "later.bin").c_str(), NULLHANDLE));
    EXPECT_FALSE(fs::exists(dir / "later.bin"));
}

// The end begins while a copy is under way, and the copy completes before
// the end's removal gets to run: the file is removed all the same, as the
// installation is no more finished than it was when the end began.
TEST_F(VerifiedCopyTest, ACopyThatCompletesOnceTheEndHasBegunIsStillRemoved) {
    WriteFile(src, Pattern(4096));
    CRT_FILE* in = crt_fopen(src.c_str(), "rb");
    ASSERT_NE(in, nullptr);
    CRT_FILE* out = nullptr;
    CRT_DIR* into = crt_opendir(dir.path().c_str());
    ASSERT_EQ(OpenUnfinishedCopy(into, "copy.bin", in, out), CopyTarget::opened);
    crt_fclose(in);
    // Begun, but its removal has not run yet, as when its thread is slow
    // to start.
    platform::dos::refuse_thread_starts(true);
    EXPECT_FALSE(BeginAbandoningUnfinishedCopy());
    platform::dos::refuse_thread_starts(false);
    EXPECT_FALSE(PlaceFinishedCopy(out));
    crt_fclose(out);
    CopyFinished();
    AbandonUnfinishedCopy();
    crt_closedir(into);
    EXPECT_FALSE(fs::exists(dst));
    EXPECT_TRUE(NewFiles().empty());
}

}  // namespace

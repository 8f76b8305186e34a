// Shared pieces of the installer's tests: temporary directories with drive
// letters, a headless screen and clock with a scripted user, and a test main
// window that handles the copy thread's messages as InstallWndProc does.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "copy_thread.h"
#include "dos/drive_map.h"
#include "install_messages.h"
#include "install_state.h"
#include "resources/installer_resources.h"
#include "resources/message_table.h"
#include "status_lines.h"
#include "unfinished_copy.h"
#include "testing/message_log.h"
#include "testing/scripted_user.h"
#include "testing/session.h"
#include "window_handlers.h"

namespace installer_test {

namespace fs = std::filesystem;

inline std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteFile(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

// Bytes with no short period, so a shifted or repeated block shows.
inline std::string Pattern(size_t n, unsigned seed = 1) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = char(uint32_t((i + seed) * 2654435761u) >> 24);
    return s;
}

class TempDir {
public:
    TempDir() {
        std::string tmpl = (fs::temp_directory_path() / "installer_test.XXXXXX").string();
        path_ = mkdtemp(tmpl.data());
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }
    fs::path operator/(const std::string& name) const { return path_ / name; }

private:
    fs::path path_;
};

// Sent by the test's copy thread after its last message.
constexpr ULONG UM_TEST_THREADENDED = WM_USER + 100;

// Records what reached the test main window that a log of posts cannot
// show, and lets a test act on a message before the window handles it.
struct MainWindowRecord {
    std::function<void(ULONG msg, MPARAM mp1)> before;
    std::atomic<bool> workDone{false};     // the copy thread has done its work
    std::atomic<bool> threadEnded{false};  // and the window has its last message
};
inline MainWindowRecord mainRecord;

// InstallWndProc's cases for the copy thread's messages and the Cancel push
// button.
inline MRESULT TestMainWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (mainRecord.before) mainRecord.before(msg, mp1);
    switch (msg) {
    case UM_BYTESCOPIED: AddBytesCopied(LONGFROMMP(mp1)); return nullptr;
    case UM_SETTOTAL: SetByteTotal(mp1); return nullptr;
    case UM_ASKUSER: AnswerQuestion(hwnd); return nullptr;
    case UM_FATALERROR: EndFatalError(hwnd, LONGFROMMP(mp1)); return nullptr;
    case UM_INSTALLDONE: EndInstallDone(hwnd); return nullptr;
    case WM_COMMAND:
        if (SHORT1FROMMP(mp1) == DID_CANCEL) EndCancelled(hwnd);
        return nullptr;
    case UM_TEST_THREADENDED: mainRecord.threadEnded = true; return nullptr;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// The copy thread's work on a thread the test can wait for; it counts with
// the clock, as a thread the platform starts does.
class CopyThreadRun {
public:
    template <typename Work>
    explicit CopyThreadRun(Work work) {
        platform::clock().add_participant();
        thread_ = std::thread([this, work] {
            platform::clock().adopt_participant();
            work();
            mainRecord.workDone = true;
            WinPostMsg(install.hwndMain, UM_TEST_THREADENDED, nullptr, nullptr);
            done_ = true;
            platform::clock().leave_thread();
        });
    }
    CopyThreadRun() : CopyThreadRun(RunCommandFile) {}
    ~CopyThreadRun() { Wait(); }
    bool done() const { return done_; }
    // Lets the clock run while waiting, so the thread's sleeps end.
    void Wait() {
        while (!done_) platform::clock().sleep(100);
        if (thread_.joinable()) thread_.join();
    }

private:
    std::thread thread_;
    std::atomic<bool> done_{false};
};

struct Post {
    ULONG msg;
    long long mp1;
    bool operator==(const Post&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Post& p) { return os << std::hex << p.msg << std::dec << ":" << p.mp1; }

class InstallerTest : public ::testing::Test {
protected:
    // testWindows: the test main and progress windows, for tests of the
    // engine without the program's own windows.
    explicit InstallerTest(platform::testing::SessionOptions options = {}, bool testWindows = true)
        : session(options), user(session) {
        ResetInstallState();
        RegisterInstallerMessages();
        SetMessageBoxContext(installMessageBoxes);
        mainRecord.before = nullptr;
        mainRecord.workDone = false;
        mainRecord.threadEnded = false;
        install.hab = session.hab();
        WinRegisterClass(session.hab(), "InstallTest", TestMainWndProc, 0, 0);
        WinRegisterClass(session.hab(), "ProgressTest", WinDefWindowProc, 0, 0);
        log.ignore(WM_PAINT);
        if (testWindows) OpenMainWindow();
        savedCwd = fs::current_path();
        MapDrives();
    }
    ~InstallerTest() override {
        fs::current_path(savedCwd);
        platform::dos::configure_drive_map(platform::dos::settings_from_environment());
        mainRecord.before = nullptr;
    }

    void OpenMainWindow() {
        main = WinCreateWindow(HWND_DESKTOP, "InstallTest", "Install", WS_VISIBLE, 0, 0, 400, 300, 0, HWND_TOP, 1,
                               nullptr, nullptr);
        progress = WinCreateWindow(main, "ProgressTest", "Progress", WS_VISIBLE, 4, 100, 392, 40, main, HWND_BOTTOM,
                                   0, nullptr, nullptr);
        install.hwndMain = main;
        install.hwndProgress = progress;
        log.watch(main);
        log.watch(progress);
    }
    // A new run in the same test: the program's state as at start-up, a new
    // main window, an empty log.
    void StartOver() {
        ResetInstallState();
        mainRecord.workDone = false;
        mainRecord.threadEnded = false;
        OpenMainWindow();
        log.clear();
    }

    // A: is the distribution disk, C: the drive installed to.
    void MapDrives() {
        std::ofstream(settings / "drives") << "A: dir " << disk.path().string() << "\n";
        std::ofstream(settings / "mountinfo") << "22 1 0:21 / /proc rw - proc proc rw\n";
        platform::dos::configure_drive_map(
            {.map_file = settings / "drives", .mountinfo = settings / "mountinfo", .home = drive.path()});
        std::strcpy(install.commandFile, "A:\\INSTALL.INS");
        std::strcpy(install.sourceDir, "A:\\");
        std::strcpy(install.installPath, "C:\\ORVMON");
    }

    // The distribution disk: the payload files and `commands` (a fixture)
    // as INSTALL.INS.
    void UseDisk(const std::string& commands) {
        fs::path fixtures = fs::path(FIXTURES_DIR) / "installer";
        fs::copy(fixtures / "payload", disk.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        fs::copy_file(fixtures / commands, disk / "INSTALL.INS", fs::copy_options::overwrite_existing);
    }
    static std::string Payload(const std::string& name) {
        return ReadFile(fs::path(FIXTURES_DIR) / "installer" / "payload" / name);
    }
    // A file under the installation path C:\ORVMON.
    fs::path Installed(const std::string& name) const { return drive / ("ORVMON/" + name); }

    // Runs the message loop as the installer does while the copy thread
    // works: until WM_QUIT, or until the thread's last message when it ends
    // without one. Then the program's end: the unfinished copy is removed,
    // the window goes, and the thread is waited for.
    void RunInstallation(std::function<void()> work = RunCommandFile) {
        CopyThreadRun run(work);
        QMSG m;
        for (;;) {
            if (mainRecord.threadEnded && !WinPeekMsg(session.hab(), &m, 0, 0, 0, PM_NOREMOVE)) break;
            if (!WinGetMsg(session.hab(), &m, 0, 0, 0)) break;
            WinDispatchMsg(session.hab(), &m);
        }
        AbandonUnfinishedCopy();
        WinDestroyWindow(main);
        run.Wait();
    }

    // The copy thread's posts to the main window, in order. A post is logged
    // once it is queued, so the window's own posts (WM_QUIT, Cancel) may be
    // logged before the copy thread's post that caused them: they are
    // counted apart.
    std::vector<Post> PostsToMain() const {
        std::vector<Post> out;
        for (const auto& r : log.via(platform::core::Via::posted))
            if (r.hwnd == main && r.msg > WM_USER && r.msg <= UM_SETTOTAL)
                out.push_back({r.msg, static_cast<long long>(reinterpret_cast<intptr_t>(r.mp1))});
        return out;
    }
    size_t Quits() const {
        size_t n = 0;
        for (const auto& r : log.via(platform::core::Via::posted)) n += r.hwnd == main && r.msg == WM_QUIT;
        return n;
    }
    // The posts to the main window of one kind, their mp1 in order.
    std::vector<long long> Values(ULONG msg) const {
        std::vector<long long> out;
        for (const auto& r : log.via(platform::core::Via::posted))
            if (r.hwnd == main && r.msg == msg) out.push_back(static_cast<long long>(reinterpret_cast<intptr_t>(r.mp1)));
        return out;
    }
    std::vector<long long> Percents() const {
        std::vector<long long> out;
        for (const auto& r : log.via(platform::core::Via::posted))
            if (r.hwnd == progress && r.msg == UM_SETPERCENT)
                out.push_back(static_cast<long long>(reinterpret_cast<intptr_t>(r.mp1)));
        return out;
    }
    std::vector<std::string> StatusLines() const {
        CHAR lines[STATUS_LINES][CCHTEXT];
        SHORT n = ReadStatusLines(lines);
        return std::vector<std::string>(lines, lines + n);
    }

    platform::testing::MessageLog log;
    platform::testing::HeadlessSession session;
    platform::testing::ScriptedUser user;
    TempDir disk, drive, settings;
    fs::path savedCwd;
    HWND main = 0, progress = 0;
};

}  // namespace installer_test

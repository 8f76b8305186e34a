// The real installer on a private X server, installing to a drive (C:, a
// faultfs mount) that stops answering in the middle of a file: its window
// still repaints, Cancel (by mouse or keyboard) and OK close it at once,
// and the process ends soon after with status 1 and one line naming the
// incomplete file it could not remove.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "fault_fs.h"
#include "orvmon_run.h"
#include "pmwin.h"
#include "sdl_fixture.h"
#include "testing/scripted_user.h"
#include "testing/session.h"

using namespace reliability;
using platform::Pixel;
using platform::Surface;

namespace {

using Clock = std::chrono::steady_clock;

constexpr Pixel yellow = 0xFFFF00;

// The box Cancel opens, as the platform draws it.
const Surface& CancelBox() {
    static const Surface drawn = [] {
        Surface s;
        platform::testing::HeadlessSession session;
        platform::testing::ScriptedUser user(session);
        user.on_box("Installation canceled by operator!")
            .then([&](platform::testing::ScriptedUser& u, HWND box) { s = u.session().capture(box); })
            .press("OK");
        WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "Installation canceled by operator!", "Install", 300, MB_OK);
        return s;
    }();
    return drawn;
}

// The longest run of yellow in a row: the status area spans the client.
int YellowWidth(const Surface& s) {
    int widest = 0;
    for (int y = 0; y < s.height; ++y)
        for (int x = 0, run = 0; x < s.width; ++x) {
            run = s.at(x, y) == yellow ? run + 1 : 0;
            widest = std::max(widest, run);
        }
    return widest;
}

// The Cancel push button on the window's pixels: what is drawn in the
// middle half of the rows between the status area and the frame's lower
// border. Its centre, from the window's top left corner as xdotool counts;
// (-1, -1) when there is none.
std::pair<int, int> CancelButton(const Surface& s) {
    int bottom = -1;  // of the status area; row 0 is the lowest
    for (int y = 0; y < s.height && bottom < 0; ++y)
        for (int x = 0; x < s.width && bottom < 0; ++x)
            if (s.at(x, y) == yellow) bottom = y;
    if (bottom < 1) return {-1, -1};
    Pixel background = s.at(s.width / 2, bottom - 1);
    int left = s.width, right = -1, low = s.height, high = -1;
    for (int y = bottom - 1; y >= 0; --y) {
        int drawn = 0;
        for (int x = 0; x < s.width; ++x) drawn += s.at(x, y) != background;
        if (drawn > s.width * 9 / 10) break;  // the frame's border
        for (int x = s.width / 4; x < s.width * 3 / 4; ++x)
            if (s.at(x, y) != background) {
                left = std::min(left, x), right = std::max(right, x);
                low = std::min(low, y), high = std::max(high, y);
            }
    }
    if (right < 0) return {-1, -1};
    return {(left + right) / 2, s.height - 1 - (low + high) / 2};
}

class InstallerHungTarget : public sdl_test::DemoTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        CancelBox();  // before any fork
        SKIP_WITHOUT_FUSE();
        ASSERT_NO_FATAL_FAILURE(DemoTest::SetUp());
        if (IsSkipped()) return;
        std::string tmpl = (fs::temp_directory_path() / "install-hung-target.XXXXXX").string();
        dir = mkdtemp(tmpl.data());
        fs::create_directories(dir / "home");
        fs::create_directories(dir / "dist");
        fs::copy_file(INSTALLER, dir / "dist/install");
        std::string data(1 << 20, 'x');
        std::ofstream(dir / "dist/BIG.DAT", std::ios::binary) << data;
        std::ofstream(dir / "dist/INSTALL.INS") << "#" << data.size() << "\nBIG.DAT\n";
        std::ofstream(dir / "mountinfo") << "22 1 0:21 / /proc rw - proc proc rw\n";
    }
    void TearDown() override {
        installer.reset();
        target.reset();
        std::error_code ec;
        if (!dir.empty()) fs::remove_all(dir, ec);
    }

    std::set<std::string> Visible() const {
        std::istringstream ids(xdotool("search --onlyvisible --name ."));
        std::set<std::string> out;
        for (std::string id; std::getline(ids, id);) out.insert(id);
        return out;
    }
    std::string Title(const std::string& w) const {
        std::string t = xdotool("getwindowname " + w);
        return t.substr(0, t.find('\n'));
    }
    // The next window called `name` to show.
    std::string Opens(const std::string& name) {
        std::string id;
        eventually([&] {
            for (const std::string& w : Visible())
                if (!seen.count(w) && Title(w) == name) id = w;
            return !id.empty();
        });
        seen.insert(id);
        return id;
    }

    fs::path dir;
    std::unique_ptr<FaultFs> target;
    std::unique_ptr<sdl_test::DemoProcess> installer;
    std::set<std::string> seen;
};

TEST_P(InstallerHungTarget, CancelAndOkCloseItAtOnceAndTheFileLeftIsNamed) {
    const std::string how = GetParam();
    target = std::make_unique<FaultFs>(dir / "c-backing", dir / "c");
    ASSERT_TRUE(target->mounted()) << target->error();
    std::ofstream(dir / "drives") << "C: dir " << target->mountpoint().string() << "\n";
    // Past its first 64 KiB the file gets no answer, and neither does its
    // removal: without that, the removal that waited for the write could
    // still be carried out as the process dies.
    ASSERT_TRUE(target->set("write hang path=/ORVMON/.BIG.DAT.new-* after=65536"));
    ASSERT_TRUE(target->set("unlink hang path=/ORVMON/.BIG.DAT.new-*"));

    installer = std::make_unique<sdl_test::DemoProcess>(
        *x, (dir / "dist/install").string(),
        sdl_test::DemoProcess::Env{{"HOME", (dir / "home").string()},
                                   {"XDG_CONFIG_HOME", (dir / "config").string()},
                                   {"XDG_DATA_HOME", (dir / "data").string()},
                                   {"ORVANE_DRIVE_MAP", (dir / "drives").string()},
                                   {"ORVANE_MOUNTINFO", (dir / "mountinfo").string()}});
    std::string dialog = Opens("install");
    ASSERT_FALSE(dialog.empty()) << "no destination dialog\n" << installer->errors();
    xdotool("windowfocus --sync " + dialog + " key Return");
    window = Opens("install");
    ASSERT_FALSE(window.empty()) << "no main window\n" << installer->errors();
    ASSERT_TRUE(target->wait_held()) << "the copy never reached the hung write\n" << installer->errors();

    // The window thread is free: a resize is laid out and painted, the
    // status area as wide as the client again.
    int before = 0;
    ASSERT_TRUE(eventually([&] { return (before = YellowWidth(screenshot())) > 0; })) << "nothing painted";
    sdl_test::XGeometry g = geometry();
    xdotool("windowsize " + window + " " + std::to_string(g.width + 40) + " " + std::to_string(g.height + 40));
    EXPECT_TRUE(eventually([&] { return YellowWidth(screenshot()) == before + 40; }))
        << "no repaint after the resize: the status area is " << YellowWidth(screenshot()) << " wide, was " << before;

    if (how == "mouse") {
        auto [cx, cy] = CancelButton(screenshot());
        ASSERT_GE(cx, 0) << "no Cancel push button on the window";
        xdotool("mousemove --window " + window + " " + std::to_string(cx) + " " + std::to_string(cy) + " click 1");
    } else {
        xdotool("windowfocus --sync " + window + " key --delay 30 " + how);
    }
    std::string box = Opens("Install");
    ASSERT_FALSE(box.empty()) << "Cancel (" << how << ") opened no box\n" << installer->errors();
    std::string differs;
    eventually([&] { return (differs = sdl_test::first_difference(CancelBox(), screenshot(box))).empty(); });
    EXPECT_EQ(differs, "") << "not \"Installation canceled by operator!\"";
    xdotool("windowfocus --sync " + box + " key Return");

    auto ok = Clock::now();
    EXPECT_TRUE(eventually([&] { return Visible().empty(); }, 1500)) << "its windows stayed after OK";
    int status = installer->finish(6000);
    auto ended = Clock::now() - ok;
    EXPECT_EQ(status, 1) << installer->errors();
    EXPECT_LT(ended, std::chrono::seconds(6));
    EXPECT_EQ(new_files_starred(installer->errors()), "install: could not remove the incomplete file " +
                                                          (target->mountpoint() / "ORVMON/.BIG.DAT.new-*").string() +
                                                          ": the drive does not answer\n");
    // The kernel let the process go: nothing of it is still held.
    EXPECT_EQ(target->held(), 0);

    target->heal();
    fs::path left = target->backing() / "ORVMON";
    std::set<std::string> names;
    uintmax_t size = 0;
    for (const auto& e : fs::directory_iterator(left)) {
        names.insert(new_files_starred(e.path().filename()));
        size = e.file_size();
    }
    EXPECT_EQ(names, (std::set<std::string>{".BIG.DAT.new-*"}));
    EXPECT_LE(size, 65536u);
}

INSTANTIATE_TEST_SUITE_P(ByMouseAndKeyboard, InstallerHungTarget,
                         ::testing::Values("mouse", "Tab space", "Tab Return", "Escape"),
                         [](const ::testing::TestParamInfo<const char*>& p) {
                             std::string name;
                             for (const char* c = p.param; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             return name;
                         });

}  // namespace

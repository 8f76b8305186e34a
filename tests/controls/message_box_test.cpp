// Message boxes: buttons and results, keys, the window id, system
// modality, re-entry, and ShowMessageBox's loading and alarm.
#include "controls_fixture.h"
#include "core/window.h"
#include "message_box.h"

using namespace controls_test;
using platform::RecordedSound;

namespace {

// Each case queues its answer and then opens the box, so a result can only come from the button
// named in that row.
TEST_F(ControlsTest, EachButtonGivesItsResultAndTheBoxIsRecorded) {
    main_window();
    struct Case {
        ULONG style;
        const char* press;
        ULONG result;
    };
    const Case cases[] = {
        {MB_OK, "OK", MBID_OK},
        {MB_OKCANCEL, "Cancel", MBID_CANCEL},
        {MB_YESNO | MB_ICONQUESTION | MB_MOVEABLE, "Yes", MBID_YES},
        {MB_YESNO, "No", MBID_NO},
        {MB_YESNOCANCEL, "Cancel", MBID_CANCEL},
        {MB_RETRYCANCEL, "Retry", MBID_RETRY},
    };
    for (const Case& c : cases) {
        // Registered before the call, because WinMessageBox does not return until its box has been
        // answered.
        user.on_box("Save current settings?").press(c.press);
        EXPECT_EQ(WinMessageBox(HWND_DESKTOP, client, "Save current settings?", "Orvane", 105, c.style), c.result);
    }
    ASSERT_EQ(user.boxes().size(), std::size(cases));
    // Records are kept in the order the boxes were shown, so index 2 is the third case, the one
    // whose style joins three flags.
    const auto& r = user.boxes()[2];
    EXPECT_EQ(r.text, "Save current settings?");
    EXPECT_EQ(r.title, "Orvane");
    // MB_YESNO (0x0004), MB_ICONQUESTION (0x0010) and MB_MOVEABLE (0x4000) together: the record
    // holds the whole style as passed, not just the button group.
    EXPECT_EQ(r.style, 0x4014u);
    EXPECT_EQ(r.window_id, 105u);
    EXPECT_EQ(r.owner, client);
    EXPECT_EQ(r.result, static_cast<ULONG>(MBID_YES));
}

TEST_F(ControlsTest, EnterEscAndTheWindowIdOfTheOpenBox) {
    main_window();
    ULONG id_seen = 0;
    struct Case {
        ULONG style;
        uint32_t vk;
        ULONG result;
    };
    const Case cases[] = {
        {MB_OK, VK_ENTER, MBID_OK},
        {MB_OK, VK_ESC, MBID_OK},  // the only button
        {MB_OKCANCEL, VK_ESC, MBID_CANCEL},
        {MB_YESNO | MB_DEFBUTTON2, VK_ENTER, MBID_NO},
    };
    for (const Case& c : cases) {
        // The id given to WinMessageBox is what on_window finds the box by. It is read back before
        // the key is sent, while the box still has a window.
        user.on_window(106).then([&](auto&, HWND box) { id_seen = WinQueryWindowUShort(box, QWS_ID); }).key(c.vk);
        EXPECT_EQ(WinMessageBox(HWND_DESKTOP, client, "Remaining space on drive C is 10K", "Orvane", 106, c.style),
                  c.result);
        EXPECT_EQ(id_seen, 106u);
    }
    // Yes and No leave nothing for Esc to pick: the box stays until answered.
    user.on_window(106).key(VK_ESC).then([&](auto& u, HWND box) {
        // Still visible here, so the Esc before it dismissed nothing. The press that follows is
        // needed, or WinMessageBox would not return.
        EXPECT_TRUE(WinIsWindowVisible(box));
        u.press(box, "Yes");
    });
    EXPECT_EQ(WinMessageBox(HWND_DESKTOP, client, "Sure?", "Orvane", 106, MB_YESNO), static_cast<ULONG>(MBID_YES));
}

TEST_F(ControlsTest, LongTextIsWrappedToAReadableWidth) {
    main_window();
    std::string text;
    for (int i = 0; i < 30; ++i) text += "word ";
    // Starts as zeros: if the box were never measured, its height of 0 would fail the check
    // against 60 below.
    SWP box{};
    // The position has to be taken before Enter, which ends the box and its window.
    user.on_box("word").then([&](auto&, HWND b) { WinQueryWindowPos(b, &box); }).key(VK_ENTER);
    WinMessageBox(HWND_DESKTOP, client, text.c_str(), "Orvane", 1, MB_OK);
    // On the desktop 1024 pels wide this is 682 + 100 = 782, so the 150 characters of text may not
    // stretch the box across the screen.
    EXPECT_LT(box.cx, 1024 * 2 / 3 + 100);
    EXPECT_GT(box.cy, 4 * 15);  // several lines
}

// Checks a box owned by one frame against that frame and a second, unrelated one: both are
// disabled while it is open and enabled again afterwards.
TEST_F(ControlsTest, SystemModalBoxBlocksInputToEveryOtherWindow) {
    HWND frame = main_window();
    ULONG other_flags = FCF_TITLEBAR | FCF_SIZEBORDER;
    HWND other_client = 0;
    HWND other = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &other_flags, "TestClient", "Other", 0, 0, 0, &other_client);
    WinSetWindowPos(other, HWND_TOP, 600, 100, 300, 200, SWP_MOVE | SWP_SIZE);
    int clicks = 0;
    client_hook = [&](HWND h, ULONG msg, MPARAM, MPARAM, bool&) -> MRESULT {
        if (msg == WM_BUTTON1DOWN && (h == client || h == other_client)) ++clicks;
        return nullptr;
    };
    // Starts true, so the check below passes only if the callback ran and found both frames
    // disabled.
    bool enabled_during = true;
    user.on_window(106).then([&](auto& u, HWND box) {
        enabled_during = WinIsWindowEnabled(frame) || WinIsWindowEnabled(other);
        // Both clicks are made while the box is still open. After the OK press the windows would
        // be enabled again and the clicks would count.
        session.click(client, 20, 20);
        session.click(other_client, 20, 20);
        u.press(box, "OK");
    });
    ULONG r = WinMessageBox(HWND_DESKTOP, client, "Remaining space on drive C is 10K", "Orvane", 106,
                            MB_OK | MB_ICONEXCLAMATION | MB_SYSTEMMODAL | MB_MOVEABLE);
    EXPECT_EQ(r, static_cast<ULONG>(MBID_OK));
    EXPECT_FALSE(enabled_during);
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(WinIsWindowEnabled(frame));
    EXPECT_TRUE(WinIsWindowEnabled(other));
    // A click that does arrive shows that the counter works, so the 0 above means blocked input
    // and not a hook that missed it.
    session.click(other_client, 20, 20);
    EXPECT_EQ(clicks, 1);
}

TEST_F(ControlsTest, TimersTickWhileABoxWaitsAndQuitEndsIt) {
    main_window();
    int ticks = 0;
    // Marks WM_TIMER as handled; the comma keeps both the count and the flag under the one
    // condition.
    client_hook = [&](HWND, ULONG msg, MPARAM, MPARAM, bool& handled) -> MRESULT {
        if (msg == WM_TIMER) ++ticks, handled = true;
        return nullptr;
    };
    WinStartTimer(session.hab(), client, 1, 1000);
    user.on_window(106).then([&](auto&, HWND) {
        // With a period of 1000 ms, moving on by 3000 gives ticks at 1000, 2000 and 3000, all
        // delivered by the box's own loop.
        session.advance(3000);
        WinPostMsg(client, WM_QUIT, nullptr, nullptr);
    });
    // No button is ever pressed, so the quit is what ends the box, and it is reported as
    // MBID_ERROR.
    EXPECT_EQ(WinMessageBox(HWND_DESKTOP, client, "x", "Orvane", 106, MB_OK), static_cast<ULONG>(MBID_ERROR));
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(session.run_until([] { return false; }));  // the quit is there for the outer loop
}

TEST_F(ControlsTest, NoQueueNoBox) {
    ULONG r = 0;
    // The new thread has made no message queue, so the call fails there instead of waiting. The
    // join comes before r is read, so the two threads do not touch it at once.
    std::thread([&] { r = WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "x", "y", 1, MB_OK); }).join();
    EXPECT_EQ(r, static_cast<ULONG>(MBID_ERROR));
}

TEST_F(ControlsTest, ShowMessageBoxLoadsTheTextOrSoundsTheAlarmInstead) {
    main_window();
    static const char text[] = "Invalid path specification";
    // The length leaves out the terminating null: 26 bytes of the 27 in the array. Static storage
    // keeps them valid after the test returns.
    PlatformRegisterResource(RT_MESSAGE, 1001, text, sizeof text - 1);
    // These two values come back below as the box's title and window id, which the ShowMessageBox
    // calls do not pass themselves.
    SetMessageBoxContext({"Install", 300});
    session.driver().clear_sounds();

    // Missing: the error alarm and MBID_OK, no box.
    EXPECT_EQ(ShowMessageBox(client, 4242, MB_OK | MB_ICONHAND, TRUE), static_cast<ULONG>(MBID_OK));
    EXPECT_TRUE(user.boxes().empty());
    EXPECT_EQ(session.driver().sounds(),
              (std::vector<RecordedSound>{{RecordedSound::alarm, 0, 0, platform::AlarmKind::error}}));

    // Emptied before each step, so that the count of 1 below is this box's alarm alone and not
    // also the one for the missing text.
    session.driver().clear_sounds();
    user.on_box("Invalid path").press("OK");
    EXPECT_EQ(ShowMessageBox(client, 1001, MB_OK | MB_ICONHAND, TRUE), static_cast<ULONG>(MBID_OK));
    ASSERT_EQ(user.boxes().size(), 1u);
    EXPECT_EQ(user.boxes()[0].title, "Install");
    EXPECT_EQ(user.boxes()[0].window_id, 300u);
    EXPECT_EQ(user.boxes()[0].style, static_cast<ULONG>(MB_OK | MB_ICONHAND));
    EXPECT_EQ(session.driver().sounds().size(), 1u);  // the alarm flag

    session.driver().clear_sounds();
    user.on_box("Invalid path").press("OK");
    ShowMessageBox(client, 1001, MB_OK, FALSE);
    EXPECT_TRUE(session.driver().sounds().empty());
}

}  // namespace

/*
 * Plays the part of a person at the screen. Answers built with on() only store steps; when the
 * program waits in a modal window, the observer call waiting() finds the first fitting answer and
 * runs its steps against that window. The steps use the same public actions a test can call
 * directly, and these find controls by text or id and send mouse and key events through the
 * session. One user at a time is the registered observer, from its construction to its
 * destruction.
 */
#include "testing/scripted_user.h"

#include <gtest/gtest.h>

#include "controls/control.h"
#include "core/window.h"
#include "pmctl.h"

namespace platform::testing {

namespace {

// An empty needle fits everything, which is how a Match field left unset places no condition.
bool contains(const std::string& hay, const std::string& needle) {
    return needle.empty() || hay.find(needle) != std::string::npos;
}

std::string plain(const std::string& s) { return controls::without_mnemonic(s); }

void for_each_descendant(HWND hwnd, const std::function<bool(HWND)>& f) {
    core::Window* w = core::find_window(hwnd);
    if (!w) return;
    // The loop runs over a copy, so it stays valid if f changes the window's children.
    std::vector<HWND> children = w->children;
    for (HWND c : children) {
        if (f(c)) return;
        for_each_descendant(c, f);
    }
}

std::string menu_item_text(HWND menu, USHORT id) {
    char buf[128] = "";
    WinSendMsg(menu, MM_QUERYITEMTEXT, MPFROM2SHORT(id, sizeof buf), buf);
    return buf;
}

// The id of the item of `menu` whose text is `text`, or -1.
LONG menu_item(HWND menu, const std::string& text) {
    LONG n = static_cast<LONG>(LONGFROMMR(WinSendMsg(menu, MM_QUERYITEMCOUNT, nullptr, nullptr)));
    for (LONG i = 0; i < n; ++i) {
        USHORT id = SHORT1FROMMR(WinSendMsg(menu, MM_ITEMIDFROMPOSITION, MPFROMSHORT(static_cast<USHORT>(i)), nullptr));
        std::string t = plain(menu_item_text(menu, id));
        // Compares the part before the tab, leaving out the shortcut: "~Open\tCtrl+O" fits "Open".
        // Without a tab, find gives npos and substr keeps the whole text.
        if (t.substr(0, t.find('\t')) == plain(text)) return id;
    }
    return -1;
}

}  // namespace

// This and the builders below capture their arguments by value, since the step runs later, when a
// modal window waits and the caller's arguments are gone.
Answer& Answer::press(std::string text) {
    return then([text](ScriptedUser& u, HWND m) { u.press(m, text); });
}
Answer& Answer::type(std::string text) {
    return then([text](ScriptedUser& u, HWND m) { u.type(m, text); });
}
Answer& Answer::key(uint32_t vk, uint32_t mods) {
    return then([=](ScriptedUser& u, HWND m) { u.key(m, vk, mods); });
}
Answer& Answer::hold_and_press(uint32_t mods, uint32_t vk, uint8_t ch) {
    return then([=](ScriptedUser& u, HWND m) { u.hold_and_press(m, mods, vk, ch); });
}
Answer& Answer::check(std::string text, bool on) {
    return then([=](ScriptedUser& u, HWND m) { u.check(m, text, on); });
}
Answer& Answer::set_spin(ULONG id, LONG value) {
    return then([=](ScriptedUser& u, HWND m) { u.set_spin(m, id, value); });
}
Answer& Answer::set_text(ULONG id, std::string text) {
    return then([=](ScriptedUser& u, HWND m) { u.set_text(m, id, text); });
}
Answer& Answer::then(Step step) {
    steps_.push_back(std::move(step));
    return *this;
}
Answer& Answer::always() {
    always_ = true;
    return *this;
}

ScriptedUser::ScriptedUser(HeadlessSession& session) : session_(session) { controls::set_modal_observer(this); }

// Unregisters only itself; an observer set since then stays in place.
ScriptedUser::~ScriptedUser() {
    if (controls::modal_observer() == this) controls::set_modal_observer(nullptr);
}

// Each Answer has its own allocation, so the reference handed out for chaining stays valid as more
// are added. The order of on() calls is the order in which waiting() tries them.
Answer& ScriptedUser::on(Match m) {
    answers_.push_back(std::make_unique<Answer>());
    answers_.back()->match_ = std::move(m);
    return *answers_.back();
}

int ScriptedUser::answers_left() const {
    int n = 0;
    for (const auto& a : answers_) n += !a->used_ && !a->always_;
    return n;
}

bool ScriptedUser::matches(const Match& m, HWND modal) const {
    if (m.window_id && WinQueryWindowUShort(modal, QWS_ID) != m.window_id) return false;
    if (!contains(controls::window_text(modal), m.title)) return false;
    if (m.text.empty()) return true;
    // A message box is judged by its recorded message alone; the search through the controls is
    // for other dialogs.
    if (auto box = controls::message_box_of(modal)) return contains(box->text, m.text);
    bool found = false;
    for_each_descendant(modal, [&](HWND c) { return found = contains(plain(controls::window_text(c)), m.text); });
    return found;
}

// Runs the first unused answer that fits the waiting window; its steps may
// open further boxes, which come back here from their own loops.
void ScriptedUser::waiting(HWND modal) {
    for (auto& a : answers_) {
        if (a->used_ || !matches(a->match_, modal)) continue;
        // Marked before its steps run: a step that opens another box comes back into waiting(),
        // and this answer must not be taken again for that box.
        if (!a->always_) a->used_ = true;
        // A copy, so that a step which chains more steps onto this answer cannot disturb the loop.
        std::vector<Answer::Step> steps = a->steps_;
        for (const Answer::Step& s : steps) {
            // A step such as pressing OK may close the window; the remaining steps then have
            // nothing to act on and are dropped.
            if (!WinIsWindowVisible(modal)) break;
            s(*this, modal);
        }
        // One answer serves one call. Leaving here also matters because a step may have called
        // on(), and growing the deque invalidates the loop's iterator.
        return;
    }
}

HWND ScriptedUser::find_control(HWND window, const std::string& text) const {
    HWND found = 0;
    for_each_descendant(window, [&](HWND c) {
        if (plain(controls::window_text(c)) == plain(text)) found = c;
        return found != 0;
    });
    return found;
}

void ScriptedUser::click_centre(HWND hwnd) {
    RECTL r{};
    WinQueryWindowRect(hwnd, &r);
    session_.click(hwnd, r.xRight / 2, r.yTop / 2);
}

void ScriptedUser::press(HWND window, const std::string& text) {
    HWND b = find_control(window, text);
    // EXPECT_TRUE records the failure but does not stop the function, hence the separate test
    // before the click.
    EXPECT_TRUE(b) << "no button \"" << text << "\"";
    if (b) click_centre(b);
}

void ScriptedUser::check(HWND window, const std::string& text, bool on) {
    HWND b = find_control(window, text);
    EXPECT_TRUE(b) << "no check box \"" << text << "\"";
    // A click toggles the box, so it is sent only when the present state differs from the wanted
    // one.
    if (b && (WinSendMsg(b, BM_QUERYCHECK, nullptr, nullptr) != nullptr) != on) click_centre(b);
}

// Clicks into the field, selects what it shows and types over it.
void ScriptedUser::set_text(HWND window, ULONG id, const std::string& text) {
    HWND c = WinWindowFromID(window, id);
    EXPECT_TRUE(c) << "no control " << id;
    if (!c) return;
    RECTL r{};
    WinQueryWindowRect(c, &r);
    session_.click(c, 4, r.yTop / 2);
    session_.press(c, VK_HOME);
    session_.press(c, VK_END, mod_shift);
    // Typing replaces the selection, but empty text sends no key at all and would leave the old
    // contents, so Delete clears them.
    if (text.empty())
        session_.press(c, VK_DELETE);
    else
        session_.type(c, text);
}

void ScriptedUser::set_spin(HWND window, ULONG id, LONG value) { set_text(window, id, std::to_string(value)); }

void ScriptedUser::type(HWND window, const std::string& text) { session_.type(window, text); }

void ScriptedUser::key(HWND window, uint32_t vk, uint32_t mods) { session_.press(window, vk, mods); }

void ScriptedUser::hold_and_press(HWND window, uint32_t mods, uint32_t vk, uint8_t ch) {
    static constexpr std::pair<uint32_t, uint32_t> modifiers[] = {
        {mod_ctrl, VK_CTRL}, {mod_shift, VK_SHIFT}, {mod_alt, VK_ALT}};
    uint32_t held = 0;
    // held grows before each event is sent, so a modifier's own press already carries its bit. For
    // Ctrl+Shift: Ctrl goes down with ctrl, then Shift with ctrl and shift.
    for (auto [bit, vk_mod] : modifiers)
        if (mods & bit) session_.key(window, vk_mod, 0, held |= bit, true);
    // When the key closes the window the releases are left out: where they
    // go then is the host's choice, which a test states itself.
    session_.key(window, vk, ch, held, true);
    if (WinIsWindow(0, window)) session_.key(window, vk, ch, held, false);
    // Releases run in reverse, each with its own bit already cleared: Shift goes up with ctrl
    // still held, then Ctrl with none.
    for (auto it = std::rbegin(modifiers); it != std::rend(modifiers); ++it)
        if (mods & it->first) {
            held &= ~it->first;
            if (WinIsWindow(0, window)) session_.key(window, it->second, 0, held, false);
        }
}

void ScriptedUser::click_menu(HWND frame, const std::vector<std::string>& path) {
    HWND menu = WinWindowFromID(frame, FID_MENU);
    for (const std::string& text : path) {
        LONG id = menu ? menu_item(menu, text) : -1;
        EXPECT_GE(id, 0) << "no menu item \"" << text << "\"";
        if (id < 0) return;
        RECTL r{};
        WinSendMsg(menu, MM_QUERYITEMRECT, MPFROM2SHORT(static_cast<USHORT>(id), FALSE), &r);
        // The submenu handle is read before the click, since choosing the last item may close the
        // menu. An item without a submenu leaves 0, so a further path entry fails in the next
        // round under its own name.
        MENUITEM mi{};
        WinSendMsg(menu, MM_QUERYITEM, MPFROM2SHORT(static_cast<USHORT>(id), FALSE), &mi);
        session_.click(menu, (r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2);
        menu = mi.hwndSubMenu;
    }
}

std::string ScriptedUser::text_of(HWND window, ULONG id) const {
    return controls::window_text(WinWindowFromID(window, id));
}

bool ScriptedUser::checked(HWND window, ULONG id) const {
    return WinSendDlgItemMsg(window, id, BM_QUERYCHECK, nullptr, nullptr) != nullptr;
}

LONG ScriptedUser::spin_value(HWND window, ULONG id) const {
    LONG v = 0;
    // The size 0 asks for the number rather than text, and SPBQ_DONOTUPDATE reads it without
    // changing the field. v stays 0 if nothing is stored.
    WinSendDlgItemMsg(window, id, SPBM_QUERYVALUE, &v, MPFROM2SHORT(SPBQ_DONOTUPDATE, 0));
    return v;
}

}  // namespace platform::testing

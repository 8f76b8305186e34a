/*
 * Runs a window modally on the calling thread. A ModalScope first notes the focus and disables the
 * windows to be shut out; run_modal then shows the dialog, tells the driver and loops until the
 * dialog is dismissed or destroyed; release() finally undoes the scope. The observer is one
 * pointer shared by all loops, called whenever a loop runs out of messages.
 */
#include "controls/modal.h"

#include "controls/frame.h"
#include "core/driver.h"
#include "core/queue.h"
#include "core/window.h"

namespace platform::controls {

namespace {

ModalObserver* observer = nullptr;

SurfaceId surface_of(HWND hwnd) {
    core::Window* w = core::find_window(hwnd);
    core::Window* top = w ? core::top_level_of(*w) : nullptr;
    return top && top->top ? top->top->surface_id : 0;
}

// PM_NOREMOVE leaves the message queued, so the loop still gets it.
bool nothing_ready(HAB hab) {
    QMSG m;
    return !WinPeekMsg(hab, &m, 0, 0, 0, PM_NOREMOVE);
}

}  // namespace

void set_modal_observer(ModalObserver* o) { observer = o; }
ModalObserver* modal_observer() { return observer; }

// The title is cut to 255 characters, and result stays 0 for the caller to fill in.
std::optional<MessageBoxRecord> message_box_of(HWND hwnd) {
    FrameState* f = frame_state(hwnd);
    if (!f || !f->is_message_box) return std::nullopt;
    char title[256] = "";
    WinQueryWindowText(hwnd, sizeof title, title);
    return MessageBoxRecord{f->box_text, title, f->box_style, window_id(hwnd), WinQueryWindow(hwnd, QW_OWNER), 0};
}

ModalScope::ModalScope(HWND owner, bool system_modal) : focus_(WinQueryFocus(HWND_DESKTOP)) {
    std::vector<HWND> shut;
    if (system_modal) {
        for (HWND h = WinQueryWindow(HWND_DESKTOP, QW_TOP); h; h = WinQueryWindow(h, QW_NEXT)) shut.push_back(h);
    } else if (core::Window* o = core::find_window(owner)) {
        if (core::Window* top = core::top_level_of(*o)) shut.push_back(top->handle);
    }
    core::Queue* mine = core::current_queue();
    for (HWND h : shut) {
        core::Window* w = core::find_window(h);
        // Only windows disabled here are recorded. A nested box thus skips an owner the outer
        // scope has shut, and its release leaves that owner shut.
        if (!w || w->queue != mine || !w->enabled()) continue;
        WinEnableWindow(h, FALSE);
        disabled_.push_back(h);
    }
}

// The windows come back before the modal window goes, so the focus can
// return to where it was. The window it returns to comes forward on the
// host too: a window manager left to itself may give the keyboard to any
// window once the modal one has gone.
void ModalScope::release() {
    // WinMessageBox releases explicitly and the destructor calls again; the second call must do
    // nothing.
    if (released_) return;
    released_ = true;
    for (HWND h : disabled_)
        if (WinIsWindow(0, h)) WinEnableWindow(h, TRUE);
    HWND back = focus_ && WinIsWindow(0, focus_) ? focus_ : 0;
    if (back) {
        WinSetFocus(HWND_DESKTOP, back);
    } else {
        // With the old focus window gone, the first visible window this scope had disabled is
        // activated.
        for (HWND h : disabled_)
            if (WinIsWindowVisible(h)) {
                WinSetActiveWindow(HWND_DESKTOP, h);
                break;
            }
    }
    if (HWND active = WinQueryActiveWindow(HWND_DESKTOP); active && WinIsWindowVisible(active))
        WinSetWindowPos(active, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
    disabled_.clear();
    focus_ = 0;
}

bool run_modal(HWND dialog, bool system_modal) {
    HAB hab = WinQueryAnchorBlock(dialog);
    if (!(window_style(dialog) & WS_VISIBLE))
        WinSetWindowPos(dialog, HWND_TOP, 0, 0, 0, 0, SWP_SHOW | SWP_ZORDER | SWP_ACTIVATE);
    if (Driver* d = driver()) {
        HWND owner = WinQueryWindow(dialog, QW_OWNER);
        d->set_modal(surface_of(dialog), owner ? surface_of(owner) : 0, system_modal);
    }
    auto finished = [dialog] {
        FrameState* f = frame_state(dialog);
        return !f || f->dismissed;
    };
    core::ModalWindow modal(dialog);
    return core::modal_loop(hab, [&] {
        if (finished()) return true;
        if (observer && nothing_ready(hab)) observer->waiting(dialog);
        // Asked again because the observer may have dismissed the dialog, and the loop would
        // otherwise wait for input that need not come.
        return finished();
    });
}

}  // namespace platform::controls

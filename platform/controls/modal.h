// What every modal window (dialog, message box) shares: shutting out the
// windows it is modal for, the nested loop, and a seam through which a
// test's scripted user sees the boxes and acts when the program waits.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "pmctl.h"

namespace platform::controls {

struct MessageBoxRecord {
    std::string text;
    std::string title;
    ULONG style = 0;
    ULONG window_id = 0;
    HWND owner = 0;
    ULONG result = 0;
};

class ModalObserver {
public:
    virtual ~ModalObserver() = default;
    // A modal loop has nothing to do and is about to wait for input.
    virtual void waiting(HWND modal) = 0;
    virtual void box_closed(const MessageBoxRecord&) {}
};

// One observer at a time; nullptr removes it.
void set_modal_observer(ModalObserver* observer);
ModalObserver* modal_observer();

// The text, title, style and id of an open message box.
std::optional<MessageBoxRecord> message_box_of(HWND hwnd);

// Disables what a modal window shuts out from before it exists until it
// has gone: the owner's desktop-level window, or, system modal, every
// desktop-level window of the thread. Windows already disabled stay so.
class ModalScope {
public:
    ModalScope(HWND owner, bool system_modal);
    ~ModalScope() { release(); }
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;
    void release();

private:
    std::vector<HWND> disabled_;
    HWND focus_ = 0;
    bool released_ = false;
};

// Shows the dialog, tells the host it is modal, and runs the thread's loop
// until it is dismissed or destroyed. False when a WM_QUIT ended it (posted
// again for the loop outside).
bool run_modal(HWND dialog, bool system_modal);

}  // namespace platform::controls

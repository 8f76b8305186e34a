// The platform's own window classes register here, once, before the first
// class lookup.
#include "controls/controls.h"
#include "core/state.h"

namespace platform::core {

namespace {

// A frame with an owner is a dialog or message box, modal for it; only
// frames made with FCF_TASKLIST appear in the task list.
void describe_frame(const Window& w, SurfaceInfo& info) {
    info.kind = w.owner ? SurfaceKind::dialog : SurfaceKind::frame;
    info.in_task_list = w.style & FS_TASKLIST;
}

void describe_menu(const Window&, SurfaceInfo& info) {
    info.kind = SurfaceKind::popup;
    info.in_task_list = false;
}

}  // namespace

}  // namespace platform::core

void platform::controls::register_system_classes() {
    using namespace platform::core;
    struct Entry {
        PCSZ name;
        PFNWP proc;
        ULONG style;
        void (*describe)(const Window&, SurfaceInfo&) = nullptr;
        ULONG words = 0;
    };
    const Entry entries[] = {
        // QWL_USER of a frame is the program's, as on PM: a dialog procedure
        // keeps what WM_INITDLG brought it there.
        {WC_FRAME, controls::frame_proc, CS_FRAME, describe_frame, sizeof(PVOID)},
        {WC_TITLEBAR, controls::title_bar_proc, 0},
        {WC_MENU, controls::menu_proc, 0, describe_menu},
        {WC_BUTTON, controls::button_proc, 0},
        {WC_STATIC, controls::static_proc, 0},
        {WC_ENTRYFIELD, controls::entry_field_proc, 0},
        {WC_SPINBUTTON, controls::spin_button_proc, 0},
    };
    std::lock_guard lock(state().classes_mutex);
    for (const Entry& e : entries) {
        WindowClass& c = state().classes[e.name];
        c.name = e.name;
        c.proc = e.proc;
        c.style = e.style;
        c.describe_surface = e.describe;
        c.window_words = e.words;
    }
}


// The platform's own window classes, entered in the class table once, before
// the first class lookup.
#include "controls/controls.h"
#include "core/window.h"

namespace platform::controls {

namespace {

// A frame with an owner is a dialog or message box, modal for it; only
// frames made with FCF_TASKLIST appear in the task list.
void describe_frame(const core::Window& w, SurfaceInfo& info) {
    info.kind = w.owner ? SurfaceKind::dialog : SurfaceKind::frame;
    info.in_task_list = w.style & FS_TASKLIST;
}

void describe_menu(const core::Window&, SurfaceInfo& info) {
    info.kind = SurfaceKind::popup;
    info.in_task_list = false;
}

}  // namespace

void register_system_classes() {
    const core::WindowClass classes[] = {
        // QWL_USER of a frame is the program's, as on PM: a dialog procedure
        // keeps what WM_INITDLG brought it there.
        {.name = WC_FRAME,
         .proc = frame_proc,
         .style = CS_FRAME,
         .window_words = sizeof(PVOID),
         .describe_surface = describe_frame},
        {.name = WC_TITLEBAR, .proc = title_bar_proc},
        {.name = WC_MENU, .proc = menu_proc, .describe_surface = describe_menu},
        {.name = WC_BUTTON, .proc = button_proc},
        {.name = WC_STATIC, .proc = static_proc},
        {.name = WC_ENTRYFIELD, .proc = entry_field_proc},
        {.name = WC_SPINBUTTON, .proc = spin_button_proc},
    };
    for (const core::WindowClass& c : classes) core::register_class(c);
}

}  // namespace platform::controls

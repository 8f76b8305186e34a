// The help manager's calls and messages: creating an instance from its
// HELPINIT, associating it with frames, finding the panel for a request
// through the help table, and reporting what goes wrong as HM_ERROR.
#include <cerrno>
#include <cstdio>
#include <map>
#include <mutex>
#include <new>

#include "controls/frame.h"
#include "controls/help_hook.h"
#include "core/queue.h"
#include "core/window.h"
#include "help/help_for_help.h"
#include "help/help_instance.h"
#include "help/library_file.h"
#include "help/viewer.h"
#include "host/printable.h"
#include "pmctl.h"
#include "pmhelp.h"

namespace platform::help {

namespace {

constexpr PCSZ instance_class = "#HelpInstance";

// Which instance answers for each frame: a frame associated anew leaves the
// instance it had.
std::map<HWND, HWND>& associations() {
    static std::map<HWND, HWND> m;
    return m;
}

USHORT window_id(HWND hwnd) { return WinQueryWindowUShort(hwnd, QWS_ID); }

void say(const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", host::printable_program_name().c_str(), message.c_str());
}

// The panel for help asked in `asking` (a frame, dialog or message box)
// about one of its items: the item's own panel when the window's subtable
// lists it, else the window's extended help. A window the table does not
// list takes the extended help of the first of its owners that it does.
USHORT panel_for(const Instance& in, HWND asking, USHORT item, bool has_item) {
    // Climbs the owners until the table lists one. With window 100 listed (extended panel 10, item
    // 5 on panel 31), item 5 asked there gives 31, item 6 gives 10, and an unlisted message box
    // owned by window 100 gives 10 whatever its item. The bound of 32 ends the climb even if the
    // owners form a loop.
    HWND w = asking;
    for (int steps = 0; w && steps < 32; ++steps) {
        if (const HelpTable::Entry* e = in.table.find(window_id(w))) {
            // Item ids belong to the window that asked, so an owner's subtable is not searched for
            // them.
            if (has_item && w == asking)
                if (USHORT p = e->panel_of(item)) return p;
            return e->extended_panel;
        }
        w = controls::frame_of(WinQueryWindow(w, QW_OWNER));
    }
    return 0;
}

ULONG display(Instance& in, USHORT panel, bool builtin = false) {
    // A builtin panel's id is not one of the library's, so it is not looked up there.
    if (!builtin && !in.library->find(panel)) return HMERR_PANEL_NOT_FOUND;
    return show_panel(in, panel, builtin) ? 0 : HMERR_NO_MEMORY;
}

ULONG page(Instance& in, PageKind kind) {
    if (kind == PageKind::index && in.library->index.empty()) return HMERR_INDEX_NOT_FOUND;
    return show_page(in, kind) ? 0 : HMERR_NO_MEMORY;
}

// Runs a request; what went wrong is reported last, since the program may
// end the instance on hearing of it.
template <typename F>
ULONG answer(HWND instance, HWND frame, F&& f) {
    // Keeps the Instance allocated until the function ends, even if the program destroys the help
    // instance while handling HM_ERROR.
    std::shared_ptr<Instance> in = find_instance(instance);
    if (!in) return HMERR_NO_MEMORY;
    ULONG code;
    try {
        code = f(*in);
    } catch (const std::bad_alloc&) {
        code = HMERR_NO_MEMORY;
    }
    if (code) report_error(*in, frame, code);
    return code;
}

bool help_request(HWND instance, HWND frame, HWND asking, ULONG msg, MPARAM mp1, MPARAM) {
    if (msg == WM_SYSCOMMAND && SHORT1FROMMP(mp1) != SC_HELPEXTENDED && SHORT1FROMMP(mp1) != SC_HELPINDEX)
        return false;
    answer(instance, frame, [&](Instance& in) -> ULONG {
        if (msg == WM_SYSCOMMAND && SHORT1FROMMP(mp1) == SC_HELPINDEX) return page(in, PageKind::index);
        // mp1 names an item only for WM_HELP; for SC_HELPEXTENDED it holds the command, so
        // has_item is false.
        USHORT p = panel_for(in, asking, SHORT1FROMMP(mp1), msg == WM_HELP);
        return p ? display(in, p) : HMERR_HELPITEM_NOT_FOUND;
    });
    // True says the request was taken, not that a panel was shown.
    return true;
}

// Frames are appended as they are associated, so walking backwards finds the newest first.
HWND latest_frame(const Instance& in) {
    for (auto it = in.frames.rbegin(); it != in.frames.rend(); ++it)
        if (WinIsWindow(0, *it)) return *it;
    return 0;
}

MRESULT instance_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    std::shared_ptr<Instance> in = find_instance(hwnd);
    // WinCreateHelpInstance fills in control_data only after WinCreateWindow returns, so messages
    // sent during creation find no Instance and take the default path.
    if (!in) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    HWND frame = latest_frame(*in);
    switch (msg) {
    case HM_DISPLAY_HELP:
        return MRFROMLONG(answer(hwnd, frame, [&](Instance& i) -> ULONG {
            if (!LONGFROMMP(mp1) && !LONGFROMMP(mp2)) return display(i, help_for_help_panel, true);
            // The range check comes before SHORT1FROMMP, which keeps just the low 16 bits: without
            // it 0x10005 would open panel 5.
            if (LONGFROMMP(mp2) != HM_RESOURCEID || LONGFROMMP(mp1) > 0xFFFF) return HMERR_PANEL_NOT_FOUND;
            return display(i, SHORT1FROMMP(mp1));
        }));
    case HM_HELP_CONTENTS:
        return MRFROMLONG(answer(hwnd, frame, [](Instance& i) { return page(i, PageKind::contents); }));
    case HM_HELP_INDEX:
        return MRFROMLONG(answer(hwnd, frame, [](Instance& i) { return page(i, PageKind::index); }));
    case HM_EXT_HELP:
        return MRFROMLONG(answer(hwnd, frame, [&](Instance& i) -> ULONG {
            USHORT p = frame ? panel_for(i, frame, 0, false) : 0;
            return p ? display(i, p) : HMERR_HELPITEM_NOT_FOUND;
        }));
    case HM_DISMISS_WINDOW:
        hide_viewer(*in);
        return nullptr;
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

void register_class() {
    static std::once_flag once;
    std::call_once(once, [] { WinRegisterClass(0, instance_class, instance_proc, 0, 0); });
}

// Undoes both halves of an association, the map entry and the place in the old instance's frames.
// The frame's help handler is left as it is, so the caller has to replace or clear it.
void forget_frame(HWND frame) {
    auto& a = associations();
    auto it = a.find(frame);
    if (it == a.end()) return;
    if (std::shared_ptr<Instance> old = find_instance(it->second)) std::erase(old->frames, frame);
    a.erase(it);
}

}  // namespace

// static_pointer_cast checks nothing, so the class name has to prove that control_data holds an
// Instance.
std::shared_ptr<Instance> find_instance(HWND hwnd) {
    core::Window* w = core::find_window(hwnd);
    if (!w || !w->window_class || w->window_class->name != instance_class) return nullptr;
    return std::static_pointer_cast<Instance>(w->control_data);
}

// Falls back on the newest live frame when the given one is gone; with neither, the error is
// dropped.
void report_error(const Instance& in, HWND frame, ULONG code) {
    if (!frame || !WinIsWindow(0, frame)) frame = latest_frame(in);
    if (!frame) return;
    HWND client = WinWindowFromID(frame, FID_CLIENT);
    WinSendMsg(client ? client : frame, HM_ERROR, MPFROMLONG(code), nullptr);
}

}  // namespace platform::help

using namespace platform;
using namespace platform::help;

// A failure returns 0 with its reason in ulReturnCode, except for a null p, which has nowhere to
// put one. Table and library are loaded before the window is made, so a failure in either has no
// window to undo.
HWND WinCreateHelpInstance(HAB, PHELPINIT p) {
    if (!p) return 0;
    auto fail = [p](ULONG code) -> HWND {
        p->ulReturnCode = code;
        return 0;
    };
    if (p->cb != sizeof(HELPINIT) || !core::current_queue()) return fail(HMERR_HELP_INST_CALLED_INVALID);
    p->ulReturnCode = 0;
    try {
        std::optional<HelpTable> table = load_help_table(p->phtHelpTable, p->hmodHelpTableModule);
        if (!table) {
            say("the help table, or a subtable it names, is missing from the program's resources");
            return fail(HMERR_HELPTABLE_UNDEFINE);
        }
        if (!p->pszHelpLibraryName || !*p->pszHelpLibraryName) {
            say("no help library was named");
            return fail(HMERR_OPEN_LIB_FILE);
        }
        LoadedLibrary lib = load_library(p->pszHelpLibraryName, places_of_this_process());
        if (!lib.library) {
            say(lib.message);
            return fail(lib.error);
        }
        register_class();
        HWND h = WinCreateWindow(HWND_OBJECT, instance_class, "", 0, 0, 0, 0, 0, 0, HWND_TOP, 0, nullptr, nullptr);
        if (!h) return fail(HMERR_NO_MEMORY);
        auto in = std::make_shared<Instance>();
        in->self = h;
        in->library = std::move(lib.library);
        // SearchIndex keeps a pointer to the library, so in->library has to be set first and must
        // stay the same object while the index lives.
        in->search = std::make_unique<SearchIndex>(*in->library);  // made at the first search
        in->table = std::move(*table);
        in->title = p->pszHelpWindowTitle ? p->pszHelpWindowTitle : "Help";
        in->show_ids = p->fShowPanelId & CMIC_SHOW_PANEL_ID;
        core::find_window(h)->control_data = in;
        return h;
    } catch (const std::bad_alloc&) {
        return fail(HMERR_NO_MEMORY);
    }
}

BOOL WinDestroyHelpInstance(HWND hwndHelpInstance) {
    std::shared_ptr<Instance> in = find_instance(hwndHelpInstance);
    if (!in) return FALSE;
    // Handlers and map entries go first, so these frames send no more requests to an instance
    // being taken apart, and clearing the list leaves latest_frame nothing to return while the
    // viewer is destroyed.
    for (HWND f : in->frames) {
        controls::set_help_handler(f, {});
        associations().erase(f);
    }
    in->frames.clear();
    destroy_viewer(*in);
    WinDestroyWindow(hwndHelpInstance);
    return TRUE;
}

BOOL WinAssociateHelpInstance(HWND hwndHelpInstance, HWND hwndApp) {
    if (!controls::is_frame(hwndApp)) return FALSE;
    if (!hwndHelpInstance) {
        forget_frame(hwndApp);
        return controls::set_help_handler(hwndApp, {});
    }
    std::shared_ptr<Instance> in = find_instance(hwndHelpInstance);
    // Checked before forget_frame, so a bad instance handle leaves the frame's present association
    // untouched.
    if (!in) return FALSE;
    // Also needed when the frame already belongs to this instance: without it push_back would list
    // the frame twice.
    forget_frame(hwndApp);
    // The handler captures handles rather than the shared_ptr, so a frame does not keep the
    // Instance alive; answer looks it up afresh at each request.
    controls::set_help_handler(hwndApp, [hwndHelpInstance, hwndApp](HWND asking, ULONG msg, MPARAM mp1, MPARAM mp2) {
        return help_request(hwndHelpInstance, hwndApp, asking, msg, mp1, mp2);
    });
    associations()[hwndApp] = hwndHelpInstance;
    in->frames.push_back(hwndApp);
    return TRUE;
}

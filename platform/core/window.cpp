// Window classes and the window tree: creation, destruction, relations,
// text and window words.
#include <algorithm>
#include <cstring>

#include "core/driver.h"
#include "core/spy.h"
#include "core/state.h"
#include "core/window_internal.h"

namespace platform::core {

namespace {
// Out of line, so the lookup every message makes through state() is a test
// and a return, not the set-up of a call that builds the tables.
[[gnu::noinline]] State* make_state() {
    static State s;
    return &s;
}
}  // namespace

State& state() {
    static State* const s = make_state();
    return *s;
}

Window* find_window(HWND hwnd) { return state().windows.find(hwnd); }

bool is_desktop_level(const Window& w) { return w.parent == HWND_DESKTOP; }

const WindowClass* find_class(const std::string& name) {
    std::lock_guard lock(state().classes_mutex);
    auto it = state().classes.find(name);
    return it == state().classes.end() ? nullptr : &it->second;
}

// Assigning over an existing name keeps the map node, so the window_class pointers of live windows
// stay valid and show the new contents. Their proc was copied at creation and does not change.
void register_class(const WindowClass& c) {
    std::lock_guard lock(state().classes_mutex);
    state().classes[c.name] = c;
}

// Gives nullptr when the chain of parents ends before a desktop-level window is reached, so
// callers have to test the result.
Window* top_level_of(Window& w) {
    Window* p = &w;
    while (p && !is_desktop_level(*p)) p = find_window(p->parent);
    return p;
}

// Each rect is in its parent's coordinates, so every step up adds that parent's origin: a child at
// 5,5 in a desktop-level window at 100,200 comes out at 105,205. A broken chain ends the walk with
// what has been added so far.
Rect desktop_rect(const Window& w) {
    Rect r = w.rect;
    for (const Window* p = &w; p && !is_desktop_level(*p);) {
        p = find_window(p->parent);
        if (!p) break;
        r = r.offset(p->rect.x0, p->rect.y0);
    }
    return r;
}

bool is_showing(const Window& w) {
    for (const Window* p = &w; p; p = find_window(p->parent)) {
        if (!p->visible()) return false;
        if (is_desktop_level(*p)) return !p->top || p->top->state != SurfaceState::minimized;
    }
    return false;  // HWND_OBJECT windows are never shown
}

// The depth counts calls nested in this one window. At 201 the next message is answered with
// nullptr and the procedure is not called.
MRESULT call_window_proc(Window& w, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // A runaway chain of sends would otherwise end in a stack overflow.
    if (w.send_depth > 200 || !w.proc) return nullptr;
    // Handle and procedure are copied out because w may be gone when proc returns; after the call
    // the window is reached only through a new lookup.
    HWND h = w.handle;
    PFNWP proc = w.proc;
    ++w.send_depth;
    MRESULT r = proc(h, msg, mp1, mp2);
    // The procedure may have destroyed its own window.
    if (Window* still = find_window(h)) --still->send_depth;
    return r;
}

std::vector<HWND>* sibling_list(HWND parent) {
    if (parent == HWND_DESKTOP) return &state().desktop_children;
    if (parent == HWND_OBJECT) return &state().object_children;
    if (Window* p = find_window(parent)) return &p->children;
    return nullptr;
}

// Handles are gathered first, since destroying windows changes the table being walked. Only the
// roots are taken, as WinDestroyWindow brings down their children. This has to run on q's own
// thread while q is still its current queue, or WinDestroyWindow refuses.
void destroy_windows_of(Queue& q) {
    std::vector<HWND> mine;
    state().windows.for_each([&](uint32_t h, const Window& w) {
        if (w.queue == &q && (w.parent == HWND_DESKTOP || w.parent == HWND_OBJECT)) mine.push_back(h);
    });
    for (HWND h : mine) WinDestroyWindow(h);
}

}  // namespace platform::core

using namespace platform;
using namespace platform::core;

BOOL WinRegisterClass(HAB hab, PCSZ pszClassName, PFNWP pfnWndProc, ULONG flStyle, ULONG cbWindowData) {
    if (!pszClassName || !*pszClassName || !pfnWndProc) return FALSE;
    register_class({.name = pszClassName, .proc = pfnWndProc, .style = flStyle, .window_words = cbWindowData});
    return TRUE;
}

HWND WinCreateWindow(HWND hwndParent, PCSZ pszClass, PCSZ pszName, ULONG flStyle, LONG x, LONG y, LONG cx,
                     LONG cy, HWND hwndOwner, HWND hwndInsertBehind, ULONG id, PVOID pCtlData,
                     PVOID pPresParams) {
    Queue* q = current_queue();
    if (!q || !pszClass) return 0;
    if (hwndParent != HWND_DESKTOP && hwndParent != HWND_OBJECT) {
        Window* parent = find_window(hwndParent);
        // A child must live on the same queue as its parent, so one thread owns a whole tree.
        if (!parent || parent->queue != q) return 0;
    }
    // An owner that is no longer a window is dropped, and creation goes on without one.
    if (hwndOwner && !find_window(hwndOwner)) hwndOwner = 0;
    const WindowClass* cls = find_class(pszClass);
    if (!cls) return 0;

    auto [h, w] = state().windows.create();
    if (!w) return 0;
    w->handle = h;
    w->window_class = cls;
    w->proc = cls->proc;
    // Class clip and save styles become the window's own, as they do on PM.
    w->style = flStyle | (cls->style & (CS_CLIPCHILDREN | CS_CLIPSIBLINGS | CS_PARENTCLIP | CS_SAVEBITS |
                                        CS_SYNCPAINT));
    w->id = id;
    w->parent = hwndParent;
    w->owner = hwndOwner;
    // A negative size counts as zero: x 10 with cx -5 gives the span 10..10.
    w->rect = {x, y, x + std::max<LONG>(cx, 0), y + std::max<LONG>(cy, 0)};
    w->text = pszName ? pszName : "";
    w->words.assign(cls->window_words, 0);
    w->queue = q;

    std::vector<HWND>& siblings = *sibling_list(hwndParent);
    // The list runs topmost first. The new window goes to the front unless told otherwise, also
    // when the sibling to insert behind is not in the list. With A, B, C and behind A, the order
    // becomes A, new, B, C.
    auto at = siblings.begin();
    if (hwndInsertBehind == HWND_BOTTOM) {
        at = siblings.end();
    } else if (hwndInsertBehind != HWND_TOP && hwndInsertBehind) {
        auto behind = std::find(siblings.begin(), siblings.end(), hwndInsertBehind);
        if (behind != siblings.end()) at = behind + 1;
    }
    siblings.insert(at, h);

    // The surface is set up before WM_CREATE is sent, so the window procedure already finds it
    // there. The class describes the surface before the driver makes it; without a driver
    // surface_id stays 0.
    if (is_desktop_level(*w)) {
        w->top = std::make_unique<TopLevel>();
        w->top->restore = w->rect;
        w->top->surface.resize(w->width(), w->height());
        SurfaceInfo info;
        info.desktop = w->rect;
        if (Window* o = find_window(hwndOwner); o && top_level_of(*o) && top_level_of(*o)->top)
            info.owner = top_level_of(*o)->top->surface_id;
        if (cls->describe_surface) cls->describe_surface(*w, info);
        w->top->kind = info.kind;
        if (Driver* d = driver()) {
            w->top->surface_id = d->create_surface(info);
            d->set_title(w->top->surface_id, w->text);
        }
    }

    CREATESTRUCT cs{pPresParams, pCtlData, id, hwndInsertBehind, hwndOwner, cy, cx, y, x, w->style, pszName,
                    pszClass, hwndParent};
    if (WinSendMsg(h, WM_CREATE, pCtlData, &cs)) {
        // A window procedure refuses its creation by returning TRUE.
        WinDestroyWindow(h);
        return 0;
    }
    // WM_CREATE ran the window procedure, which may have destroyed the window, so w is not used
    // again and the handle is looked up anew. The same holds after WM_SIZE below.
    Window* made = find_window(h);
    if (!made) return 0;
    if (cx > 0 || cy > 0) WinSendMsg(h, WM_SIZE, MPFROM2SHORT(0, 0), MPFROM2SHORT(cx, cy));
    if ((made = find_window(h)) && made->visible()) {
        invalidate_all(*made);
        sync_surface_visibility(*made);
    }
    return h;
}

// Works only on the thread that owns the window. The destroying flag makes a second call, say from
// the WM_DESTROY handler, return TRUE at once instead of starting over.
BOOL WinDestroyWindow(HWND hwnd) {
    Window* w = find_window(hwnd);
    if (!w || w->queue != current_queue()) return FALSE;
    if (w->destroying) return TRUE;
    w->destroying = true;
    if (w->top && w->visible()) {
        w->style &= ~WS_VISIBLE;
        sync_surface_visibility(*w);
    }
    // Children go first, so a window's WM_DESTROY still finds its own state
    // intact but never a half-destroyed child.
    std::vector<HWND> children = w->children;
    for (HWND c : children) WinDestroyWindow(c);
    WinSendMsg(hwnd, WM_DESTROY, nullptr, nullptr);

    // The handlers that just ran may have changed the window table, so the old pointer is not
    // relied on.
    w = find_window(hwnd);
    if (!w) return TRUE;
    Queue* q = w->queue;
    // Timers and paint requests are dropped with the window, or the queue would go on naming a
    // dead handle.
    std::erase_if(q->timers, [&](const Timer& t) { return t.hwnd == hwnd; });
    std::erase(q->needs_paint, hwnd);
    if (std::vector<HWND>* siblings = sibling_list(w->parent)) std::erase(*siblings, hwnd);
    forget_focus_of(hwnd);
    if (w->top && w->top->surface_id)
        if (Driver* d = driver()) d->destroy_surface(w->top->surface_id);
    // The table entry goes last, since the steps above still read the window's parent and surface
    // through w.
    state().windows.destroy(hwnd);
    return TRUE;
}

BOOL WinIsWindow(HAB hab, HWND hwnd) { return find_window(hwnd) != nullptr; }

HAB WinQueryAnchorBlock(HWND hwnd) {
    Window* w = find_window(hwnd);
    return w && w->queue ? w->queue->hab : 0;
}

// Looks at direct children only. When several share an id, the topmost wins.
HWND WinWindowFromID(HWND hwndParent, ULONG id) {
    std::vector<HWND>* children = sibling_list(hwndParent);
    if (!children) return 0;
    for (HWND c : *children)
        if (Window* w = find_window(c); w && w->id == id) return c;
    return 0;
}

// Counts descendants at any depth, but not the window itself. As the parent field is compared
// before the lookup, HWND_DESKTOP works as hwndParent although the walk ends there.
BOOL WinIsChild(HWND hwnd, HWND hwndParent) {
    for (Window* w = find_window(hwnd); w; w = find_window(w->parent))
        if (w->parent == hwndParent) return TRUE;
    return FALSE;
}

HWND WinQueryWindow(HWND hwnd, LONG cmd) {
    Window* w = find_window(hwnd);
    std::vector<HWND>* list = nullptr;
    // The desktop has its list of children but needs no Window behind it, so the cases below test
    // w before using it.
    if (hwnd == HWND_DESKTOP)
        list = &state().desktop_children;
    else if (!w)
        return 0;
    switch (cmd) {
    case QW_PARENT:
        return w ? w->parent : 0;
    case QW_OWNER:
        return w ? w->owner : 0;
    // The owner counts only when it is a sibling, that is, has the same parent.
    case QW_FRAMEOWNER: {
        Window* o = w ? find_window(w->owner) : nullptr;
        return o && o->parent == w->parent ? o->handle : 0;
    }
    case QW_TOP:
    case QW_BOTTOM:
        if (!list) list = &w->children;
        if (list->empty()) return 0;
        return cmd == QW_TOP ? list->front() : list->back();
    // Next means one step towards the bottom of the z-order, previous one towards the top;
    // stepping past either end gives 0.
    case QW_NEXT:
    case QW_PREV: {
        if (!w) return 0;
        std::vector<HWND>* siblings = sibling_list(w->parent);
        if (!siblings) return 0;
        auto it = std::find(siblings->begin(), siblings->end(), hwnd);
        if (it == siblings->end()) return 0;
        if (cmd == QW_NEXT) return it + 1 == siblings->end() ? 0 : *(it + 1);
        return it == siblings->begin() ? 0 : *(it - 1);
    }
    default:
        return 0;
    }
}

namespace {
// On failure out is left alone, so the callers' zero or nullptr becomes their answer.
template <typename T>
bool read_word(HWND hwnd, LONG index, T& out) {
    Window* w = find_window(hwnd);
    // The sign is tested before the cast, as a negative index would turn into a huge size_t. The
    // whole value must fit: a 4-byte word at index 4 needs at least 8 bytes of words. memcpy
    // allows an index of any alignment.
    if (!w || index < 0 || static_cast<size_t>(index) + sizeof(T) > w->words.size()) return false;
    std::memcpy(&out, w->words.data() + index, sizeof(T));
    return true;
}
template <typename T>
bool write_word(HWND hwnd, LONG index, T value) {
    Window* w = find_window(hwnd);
    if (!w || index < 0 || static_cast<size_t>(index) + sizeof(T) > w->words.size()) return false;
    std::memcpy(w->words.data() + index, &value, sizeof(T));
    return true;
}
}  // namespace

USHORT WinQueryWindowUShort(HWND hwnd, LONG index) {
    // The id is cut to 16 bits, so 0x12345 reads back as 0x2345.
    if (index == QWS_ID) {
        Window* w = find_window(hwnd);
        return w ? static_cast<USHORT>(w->id) : 0;
    }
    USHORT v = 0;
    read_word(hwnd, index, v);
    return v;
}
ULONG WinQueryWindowULong(HWND hwnd, LONG index) {
    if (index == QWL_STYLE) return WinQueryWindowStyle(hwnd);
    ULONG v = 0;
    read_word(hwnd, index, v);
    return v;
}
BOOL WinSetWindowULong(HWND hwnd, LONG index, ULONG ul) {
    if (index == QWL_STYLE) {
        Window* w = find_window(hwnd);
        if (!w) return FALSE;
        // Only the bits are stored; nothing is shown, hidden or repainted from here.
        w->style = ul;
        return TRUE;
    }
    return write_word(hwnd, index, ul);
}
PVOID WinQueryWindowPtr(HWND hwnd, LONG index) {
    PVOID v = nullptr;
    read_word(hwnd, index, v);
    return v;
}
BOOL WinSetWindowPtr(HWND hwnd, LONG index, PVOID p) { return write_word(hwnd, index, p); }

ULONG WinQueryWindowStyle(HWND hwnd) {
    Window* w = find_window(hwnd);
    return w ? w->style : 0;
}

// Bits outside the mask keep their value: 0xF3 with data 0x05 and mask 0x0F becomes 0xF5. With an
// index out of range the read gives 0 and the write then returns FALSE.
BOOL WinSetWindowBits(HWND hwnd, LONG index, ULONG flData, ULONG flMask) {
    ULONG v = WinQueryWindowULong(hwnd, index);
    return WinSetWindowULong(hwnd, index, (v & ~flMask) | (flData & flMask));
}

// Changes this window alone, not its class. The old procedure is returned so that the new one can
// pass messages on to it.
PFNWP WinSubclassWindow(HWND hwnd, PFNWP pfnwp) {
    Window* w = find_window(hwnd);
    if (!w || !pfnwp) return nullptr;
    PFNWP old = w->proc;
    w->proc = pfnwp;
    return old;
}

BOOL WinSetWindowText(HWND hwnd, PCSZ pszText) {
    Window* w = find_window(hwnd);
    if (!w) return FALSE;
    w->text = pszText ? pszText : "";
    if (w->top)
        if (Driver* d = driver()) d->set_title(w->top->surface_id, w->text);
    // Controls that show their text hear of it here and repaint.
    WinSendMsg(hwnd, WM_SETWINDOWPARAMS, nullptr, nullptr);
    return TRUE;
}

LONG WinQueryWindowText(HWND hwnd, LONG cchBufferMax, PCH pchBuffer) {
    Window* w = find_window(hwnd);
    if (!w || !pchBuffer || cchBufferMax <= 0) return 0;
    // One byte is kept for the NUL: a text of 10 in a buffer of 5 copies 4 characters and returns
    // 4.
    LONG len = std::min<LONG>(static_cast<LONG>(w->text.size()), cchBufferMax - 1);
    std::memcpy(pchBuffer, w->text.data(), static_cast<size_t>(len));
    pchBuffer[len] = 0;
    return len;
}

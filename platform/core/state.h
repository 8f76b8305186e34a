// Process-wide tables of the window services.
#pragma once

#include <map>
#include <mutex>
#include <string>

#include "core/handles.h"
#include "core/queue.h"
#include "core/window.h"

namespace platform::core {

struct Anchor {
    HAB handle = 0;
    std::thread::id thread;
};

struct State {
    HandleTable<Anchor, HandleKind::anchor> anchors;
    HandleTable<Queue, HandleKind::queue> queues;
    HandleTable<Window, HandleKind::window> windows;

    std::mutex classes_mutex;
    std::map<std::string, WindowClass> classes;

    // Window thread only.
    HWND focus = 0;
    HWND active = 0;
    HWND capture = 0;
    // The last button press, so that the next one soon after and close by,
    // on the same window, is taken for a double-click.
    struct Press {
        HWND window = 0;
        int button = 0;
        Millis at = 0;
        Point where;
    } last_press;
    // Open modal windows (dialogs, message boxes), the innermost last.
    std::vector<HWND> modal_windows;
    // For KC_LONEKEY: the keys held down (VK_*, or 0x10000 + character),
    // and the one pressed last, while no other key has gone down since.
    std::vector<uint32_t> keys_down;
    uint32_t lone_key = 0;
    std::vector<HWND> desktop_children;  // desktop-level windows, topmost first
    std::vector<HWND> object_children;   // windows that are never shown
};

State& state();

const WindowClass* find_class(const std::string& name);

}  // namespace platform::core

/*
 * Holds one atomic hook, loaded once per announcement so that the pointer tested is the one
 * called.
 */
#include "controls/frame_hook.h"

#include <atomic>

namespace platform::controls {

namespace {
std::atomic<DesktopFrameHook> hook{nullptr};
}

void set_desktop_frame_hook(DesktopFrameHook h) { hook.store(h); }

void announce_desktop_frame(HWND frame) {
    if (DesktopFrameHook h = hook.load()) h(frame);
}

}  // namespace platform::controls

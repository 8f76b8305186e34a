// WC_FRAME inside the platform: the state of a frame window (standard
// window or dialog), its layout and the parts the dialog manager and the
// help hook share.
#pragma once

#include <string>

#include "controls/control.h"
#include "controls/help_hook.h"
#include "core/driver.h"

namespace platform::controls {

struct DialogLayout;

struct FrameState {
    ULONG create_flags = 0;  // FCF_*
    bool active = false;
    bool moveable = true;
    bool forwarding = false;  // a command on its way to the client  // a message box without MB_MOVEABLE stays put
    HPOINTER icon = 0;
    HelpHandler help;

    // Dialogs and message boxes.
    bool is_dialog = false;
    bool dismissed = false;
    ULONG result = 0;
    std::shared_ptr<DialogLayout> layout;  // a dialog made from a template
    bool is_message_box = false;
    std::string box_text;
    ULONG box_style = 0;
};

bool is_frame(HWND hwnd);
// nullptr for a window that is no frame.
FrameState* frame_state(HWND hwnd);

// Whether the frame's state allows the system command now (SC_RESTORE,
// SC_MOVE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE): what its system menu enables.
bool system_command_allowed(HWND frame, USHORT command);

// Asks the host's window manager to move or size a desktop-level frame;
// false when there is none to do it.
bool move_by_host(HWND frame, HostMove how);

int frame_border(ULONG frame_style);
// The title bar, system menu and min/max buttons are as tall as the frame's
// font needs, as the action bar is.
LONG title_row_height(HWND frame);
// How far the frame may be sized (WM_QUERYTRACKINFO, through a frame a
// program subclassed): at least its title row and action bar.
TRACKINFO query_track_info(HWND frame);
// Places the frame controls and the client; also tells the host how wide
// the sizing border is.
void layout_frame(HWND frame);

// The desktop-level frame a window belongs to, or 0.
HWND frame_of(HWND hwnd);

// The name the program was started by: the title of a task-list frame that
// has none of its own (frame_create.cpp).
std::string program_title();
// Creates the frame controls the flags ask for (frame_create.cpp).
void create_frame_controls(HWND frame, const FRAMECDATA& data);
void update_minmax(HWND frame);

// Ctrl+Plus, Ctrl+Minus and Ctrl+0: the window's font a step larger or
// smaller, or back to the default (presparam.cpp).
void step_font_size(HWND hwnd, int delta);

}  // namespace platform::controls

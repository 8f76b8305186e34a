// Inside the help window: the state its client and its text area share,
// and the steps both take (going to a place, Previous, scrolling).
#pragma once

#include <string>
#include <vector>

#include "help/page_layout.h"
#include "help/search.h"
#include "help/viewer.h"

namespace platform::help {

// Where the window is, and what to find again on the way back.
struct Place {
    PageKind kind = PageKind::panel;
    bool help_for_help = false;
    USHORT panel = 0;
    int scroll = 0;
    int selected = -1;
};

enum Command : USHORT { cmd_previous = 1, cmd_contents, cmd_index, cmd_search, cmd_using_help };

struct Viewer {
    HWND instance = 0;
    HWND frame = 0, client = 0, view = 0;
    std::vector<HWND> buttons;
    HWND came_from = 0;  // the window that was active when help opened
    bool above = false;  // kept above other windows, as that one is

    Place now;
    std::vector<Place> back;
    std::string query;  // Search
    std::string typed;  // the Index's first letters
    std::vector<SearchHit> hits;

    Page page;
    Fonts fonts;
    bool stale = true;
    int laid_width = -1;
    const gpi::Font* laid_font = nullptr;

    bool dragging = false;  // the scroll bar's thumb
    int drag_from = 0;      // the pointer's offset into the thumb
};

// The viewer of its frame, client or text area; nullptr for other windows.
Viewer* viewer_of(HWND hwnd);

// The library the place reads from: the instance's, or help for help.
const Library* library_of(const Viewer& v, bool help_for_help);

void go(Viewer& v, Place to, bool remember = true);
void previous(Viewer& v);
void command(Viewer& v, USHORT id);
// Opens what target i leads to.
void open_target(Viewer& v, int i);
void close_window(Viewer& v);

// The text area: its layout, what shows of it and its procedure.
void lay_out(Viewer& v);
int strip_height(const Viewer& v);
int area_height(const Viewer& v);
void scroll_to(Viewer& v, int y);
void select(Viewer& v, int i);
MRESULT view_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
inline constexpr PCSZ view_class = "#HelpText";

}  // namespace platform::help

// The help window: a frame of its own with Previous, Contents, Index,
// Search and Using help buttons above the text of a panel or a list page.
// One per instance, made when it is first shown and hidden when closed, so
// that it opens again where the user left it.
#pragma once

#include <string>
#include <vector>

#include "help/help_instance.h"

namespace platform::help {

enum class PageKind : uint8_t { panel, contents, index, search };

// Shows the window at a panel of the instance's library, or of help for
// help. The panel must exist. False when the window cannot be made.
bool show_panel(Instance& instance, USHORT panel, bool help_for_help = false);
bool show_page(Instance& instance, PageKind page);
void hide_viewer(Instance& instance);
void destroy_viewer(Instance& instance);

// What the window shows, for tests.
struct ViewerState {
    bool visible = false;
    PageKind page = PageKind::panel;
    USHORT panel = 0;
    bool help_for_help = false;
    int history = 0;          // steps Previous can go back
    int selected = -1;        // the marked link or row
    std::vector<USHORT> targets;  // where each link or row goes
    std::vector<RECTL> target_rects;  // the first box of each, in the text area's coordinates
    std::string query;        // typed into Search
    std::string typed;        // typed into the Index
    int scroll = 0;
    int page_height = 0;
    HWND frame = 0;
    HWND view = 0;            // the text area
};
ViewerState viewer_state(HWND instance);

}  // namespace platform::help

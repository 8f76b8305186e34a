// A help instance inside the platform: an object window whose procedure
// answers the HM_* messages, holding the library, its search index, the
// help table, the frames it answers for and its help window.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "help/help_library.h"
#include "help/help_table.h"
#include "help/search.h"
#include "pmhelp.h"

namespace platform::help {

struct Instance {
    HWND self = 0;
    std::shared_ptr<const Library> library;
    std::unique_ptr<SearchIndex> search;
    HelpTable table;
    std::string title;
    bool show_ids = false;
    std::vector<HWND> frames;  // associated, the latest last
    HWND viewer = 0;           // the help window's frame, once made
};

// The instance behind a handle, or nullptr. Holding the pointer keeps it
// alive while the program, told of an error, destroys the instance.
std::shared_ptr<Instance> find_instance(HWND hwnd);

// HM_ERROR to the window the instance answers for: the client of `frame`
// (or the frame itself when it has none), else of the latest associated
// frame. Called last by whatever reports, since the program may destroy
// the instance before it returns.
void report_error(const Instance& instance, HWND frame, ULONG code);

}  // namespace platform::help

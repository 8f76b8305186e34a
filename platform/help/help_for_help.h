// The help window's own panels: how to use it, and its keys.
#pragma once

#include "help/help_library.h"

namespace platform::help {

// Panel 1 is where help for help opens.
const Library& help_for_help();
constexpr USHORT help_for_help_panel = 1;

}  // namespace platform::help

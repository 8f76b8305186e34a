// Outside text (names, paths, lines read, environment values) in the
// platform's own diagnostics, as crt_printable makes it safe for a terminal.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "crt.h"

namespace platform::host {

// Whoever starts a program chooses its name, of any length.
constexpr size_t program_name_most = 64;

// crt_printable(text, CRT_PRINTABLE_MOST).
std::string printable(std::string_view text);
// The name the program was started by (program_invocation_short_name),
// cut at program_name_most.
const std::string& printable_program_name();

}  // namespace platform::host

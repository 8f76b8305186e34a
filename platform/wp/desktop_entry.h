// A program object as a freedesktop Desktop Entry (version 1.5 of its
// format): the text of the file and the file's name.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::wp {

// Every value must be UTF-8 text. The name is converted from code page 437
// by the caller; paths and arguments are host bytes and are written as they
// are, since converting them would name another file, so one that is not
// UTF-8 cannot be written at all.
struct ProgramEntry {
    std::string name;                // UTF-8
    std::vector<std::string> exec;   // program, then its arguments
    std::string path;                // working directory, or empty
    std::string icon;                // or empty
    std::string comment = {};        // UTF-8, or empty
    // Menu categories ("System", "Monitor"); a name of anything but
    // letters, digits and '-' is left out, since none could be one.
    std::vector<std::string> categories = {};
};

// Whether the format can hold `text` in a value: UTF-8, and no control
// character but tab, newline and CR, which have escapes.
bool writable_value(std::string_view text);

// One argument of Exec, quoted when it holds a reserved character, with
// '%' doubled; the value-level escapes come on top (escape_value).
std::string quote_exec_argument(std::string_view arg);

// A string value: backslash, newline, tab and CR as escapes, and a leading
// blank as \s, since readers drop blanks after the '='.
std::string escape_value(std::string_view text);

// Nothing when a value is not writable_value.
std::optional<std::string> format_desktop_entry(const ProgramEntry& entry);

// "<ORVMON>" gives "orvane-ORVMON.desktop"; nothing for an id that is not in
// angle brackets, is empty, or holds anything but letters, digits, '_', '-'
// and '.', or "..", or ends in '.': no id can name a file outside the
// entry's folder, nor one with ".." in its name.
std::optional<std::string> entry_file_for_id(std::string_view object_id);
// Without an id: the title with every other character made '_'.
std::optional<std::string> entry_file_for_title(std::string_view title);

}  // namespace platform::wp

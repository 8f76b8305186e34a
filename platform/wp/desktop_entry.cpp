/*
 * Turns a program object into the text of a Desktop Entry and picks the name of the file to hold
 * it. Values are checked first, and one that cannot be written refuses the whole entry; the rest
 * are escaped as the lines are put together. Exec arguments pass two layers in a fixed order,
 * quoting for the command line, then escaping for the file. A file name comes from an id, which is
 * refused when unfit, or from a title, which is altered until it fits.
 */
#include "wp/desktop_entry.h"

#include "core/cp437.h"

namespace platform::wp {

namespace {

constexpr size_t longest_stem = 200;  // the file name stays well within NAME_MAX
constexpr std::string_view reserved = " \t\n\"'\\><~|&;$*?#()`";

bool name_character(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.';
}

// Prefix and suffix add 15 bytes, so the longest stem gives a name of 215, under Linux's limit of
// 255.
std::string file_for(std::string_view stem) { return "orvane-" + std::string(stem) + ".desktop"; }

bool category_name(std::string_view name) {
    if (name.empty()) return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-')) return false;
    return true;
}

}  // namespace

bool writable_value(std::string_view text) {
    // A sentinel no UTF-8 sequence decodes to.
    constexpr char32_t malformed = 0x110000;
    for (char32_t c : utf8_code_points(text, malformed))
        if (c == malformed || ((c < 0x20 || c == 0x7F) && c != '\t' && c != '\n' && c != '\r')) return false;
    return true;
}

// An empty argument is quoted too, else it would vanish between the blanks. '%' is doubled whether
// quoted or not, since a single one starts a field code. For a$b the result is "a\$b", and
// escape_value later doubles that backslash.
std::string quote_exec_argument(std::string_view arg) {
    bool quote = arg.empty() || arg.find_first_of(reserved) != std::string_view::npos;
    std::string out;
    if (quote) out += '"';
    for (char c : arg) {
        if (c == '%')
            out += "%%";
        else if (quote && (c == '"' || c == '`' || c == '$' || c == '\\'))
            out += {'\\', c};
        else
            out += c;
    }
    if (quote) out += '"';
    return out;
}

std::string escape_value(std::string_view text) {
    std::string out;
    // Only the first blank needs this: a reader stops dropping at the \s, so blanks after it are
    // kept.
    if (!text.empty() && text.front() == ' ') {
        out += "\\s";
        text.remove_prefix(1);
    }
    for (char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    return out;
}

std::optional<std::string> format_desktop_entry(const ProgramEntry& entry) {
    for (const std::string* value : {&entry.name, &entry.path, &entry.icon, &entry.comment})
        if (!writable_value(*value)) return std::nullopt;
    std::string exec;
    for (const std::string& arg : entry.exec) {
        if (!writable_value(arg)) return std::nullopt;
        // Even an empty argument adds two quote marks, so exec is empty here just for the first
        // one.
        if (!exec.empty()) exec += ' ';
        exec += quote_exec_argument(arg);
    }
    // Every key written is one of the format's first version; a later
    // number makes older validators, Debian 12's among them, refuse the entry.
    std::string text = "[Desktop Entry]\nType=Application\nVersion=1.0\n";
    text += "Name=" + escape_value(entry.name) + "\n";
    if (!entry.comment.empty()) text += "Comment=" + escape_value(entry.comment) + "\n";
    text += "Exec=" + escape_value(exec) + "\n";
    if (!entry.path.empty()) text += "Path=" + escape_value(entry.path) + "\n";
    if (!entry.icon.empty()) text += "Icon=" + escape_value(entry.icon) + "\n";
    text += "Terminal=false\n";
    std::string categories;
    // Names that pass category_name hold nothing to escape. A bad one is dropped without refusing
    // the entry.
    for (const std::string& c : entry.categories)
        if (category_name(c)) categories += c + ";";
    if (!categories.empty()) text += "Categories=" + categories + "\n";
    return text;
}

std::optional<std::string> entry_file_for_id(std::string_view id) {
    // Size 3 means at least one character between the brackets, which stem.back() below needs.
    if (id.size() < 3 || id.front() != '<' || id.back() != '>') return std::nullopt;
    std::string_view stem = id.substr(1, id.size() - 2);
    if (stem.size() > longest_stem) return std::nullopt;
    for (char c : stem)
        if (!name_character(c)) return std::nullopt;
    // Not even a harmless "x..desktop": a name with ".." is refused whole.
    if (stem.find("..") != std::string_view::npos || stem.back() == '.') return std::nullopt;
    return file_for(stem);
}

std::optional<std::string> entry_file_for_title(std::string_view title) {
    if (title.empty()) return std::nullopt;
    std::string stem;
    // Goes byte by byte: "Files & Tools" gives "Files___Tools".
    for (char c : title.substr(0, longest_stem)) stem += name_character(c) ? c : '_';
    // "..", made of allowed characters, still must not reach a file name.
    for (size_t at; (at = stem.find("..")) != std::string::npos;) stem[at] = '_';
    // A last '.' would meet the one of ".desktop". From "..." the loop above makes "__." and this
    // line "___".
    if (stem.back() == '.') stem.back() = '_';
    return file_for(stem);
}

}  // namespace platform::wp

/*
 * Turns drive map text into entries by letter, and an entry back into a line. Parsing splits lines
 * into words first and decodes a path's octal escapes afterwards, so an escaped blank or '#' stays
 * inside its word. Writing escapes those same bytes. The functions keep no state and open no file,
 * and ~ stays in an entry until expand_home replaces it.
 */
#include "dos/drive_map_file.h"

namespace platform::dos {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

bool is_octal(char c) { return c >= '0' && c <= '7'; }

// \ooo is a byte; a backslash without three octal digits is itself.
std::string unescape(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // The first digit stops at 3 so that the value fits a byte: \377 is 255. \040 gives 0 * 64
        // + 4 * 8 + 0 = 32, a blank.
        if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '3' && is_octal(s[i + 2]) &&
            is_octal(s[i + 3])) {
            out += static_cast<char>((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0'));
            i += 3;
        } else {
            out += s[i];
        }
    }
    return out;
}

std::string escape(std::string_view s) {
    static constexpr char digits[] = "01234567";
    std::string out;
    // Unsigned, since a negative char would pass the c < 0x20 test and index digits out of range;
    // bytes from 0x80 up, as in UTF-8, are written as they are.
    for (unsigned char c : s) {
        if (c == ' ' || c == '\t' || c == '#' || c == '\\' || c < 0x20 || c == 0x7F) {
            out += '\\';
            out += digits[c >> 6];
            out += digits[(c >> 3) & 7];
            out += digits[c & 7];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// Splits at blanks, dropping a comment: '#' at the start or after a blank.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && is_blank(line[i])) ++i;
        if (i == line.size() || line[i] == '#') break;
        size_t start = i;
        while (i < line.size() && !is_blank(line[i])) ++i;
        out.push_back(line.substr(start, i - start));
    }
    return out;
}

// The reason the words are no drive line, or empty when `entry` was filled.
std::string read_line(const std::vector<std::string_view>& w, int& letter, DriveEntry& entry) {
    std::string_view d = w[0];
    if (d.size() != 2 || d[1] != ':' || !((d[0] >= 'A' && d[0] <= 'Z') || (d[0] >= 'a' && d[0] <= 'z')))
        return "expected a drive letter such as D:";
    // Clearing bit 0x20 folds the case: 'd' and 'D' both give 3.
    letter = (d[0] & ~0x20) - 'A';
    size_t at = 1;
    // The kind may be left out, and the entry then keeps its default, mount. Words are never
    // empty, so [0] exists.
    if (at < w.size() && w[at][0] != '/' && w[at][0] != '~') {
        if (w[at] == "dir")
            entry.kind = DriveKind::dir;
        else if (w[at] != "mount")
            return "unknown kind (mount or dir)";
        ++at;
    }
    if (at == w.size()) return "no path";
    std::string path = unescape(w[at]);
    bool home = path == "~" || path.starts_with("~/");
    if (path.empty() || (path[0] != '/' && !home)) return "the path must start with / or ~";
    if (path.find('\0') != std::string::npos) return "the path holds a NUL";
    if (++at != w.size()) return "more than one path (write a blank as \\040)";
    entry.path = without_trailing_slash(std::move(path));
    return {};
}

}  // namespace

DriveMapFile parse_drive_map(std::string_view text) {
    DriveMapFile file;
    int number = 0;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without a newline takes all the remaining text, which ends the loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++number;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        auto w = words(line);
        if (w.empty()) continue;
        int letter = 0;
        DriveEntry entry;
        std::string reason = read_line(w, letter, entry);
        // Only a line that was read claims its letter, so a good line after a faulty one for the
        // same letter still counts.
        if (reason.empty() && file.letters[letter]) reason = "the letter is given twice; the first line counts";
        if (!reason.empty()) {
            file.problems.push_back({number, std::string(line), std::move(reason)});
            continue;
        }
        file.letters[letter] = std::move(entry);
    }
    return file;
}

std::string format_drive_line(int letter, const DriveEntry& entry, std::string_view note) {
    std::string line(1, static_cast<char>('A' + letter));
    line += entry.kind == DriveKind::dir ? ": dir " : ": ";
    line += escape(entry.path);
    if (!note.empty()) {
        line += "  # ";
        // A line break in the note would end the comment, and the rest would be parsed as a line
        // of its own.
        for (char c : note) line += (c == '\n' || c == '\r') ? ' ' : c;
    }
    line += '\n';
    return line;
}

std::string without_trailing_slash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string expand_home(const std::string& path, const std::string& home) {
    if (path == "~") return home;
    // With home "/", ~/x becomes /x and not //x.
    if (path.starts_with("~/")) return home == "/" ? path.substr(1) : home + path.substr(1);
    return path;
}

}  // namespace platform::dos

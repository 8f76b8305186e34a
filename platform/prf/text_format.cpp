/*
 * Converts a profile to text and back. Each application is a [name] line followed by key=value
 * lines, a value being either a quoted string or "hex:" with digit pairs. The writer escapes
 * control and non-ASCII bytes, so its output is plain ASCII with one entry a line. The parser cuts
 * the text into lines, reads names through take_escaped and values through take_value, and gives
 * up on the whole file at the first malformed line.
 */
#include "prf/text_format.h"

namespace platform::prf {
namespace {

constexpr char hex_digits[] = "0123456789abcdef";

bool is_control(unsigned char b) { return b < 0x20 || b == 0x7F; }

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void put_hex_escape(std::string& out, unsigned char b) {
    out += "\\x";
    out += hex_digits[b >> 4];
    out += hex_digits[b & 15];
}

// = ] and [ would end a name or make a key line look like a section.
void put_name(std::string& out, std::string_view name) {
    // A key "a=b" is written as a\x3db, so the first bare '=' on a line is the separator.
    for (unsigned char b : name) {
        if (b == '\\')
            out += "\\\\";
        else if (is_control(b) || b >= 0x80 || b == '=' || b == '[' || b == ']')
            put_hex_escape(out, b);
        else
            out += static_cast<char>(b);
    }
}

void put_value(std::string& out, const value& v) {
    // The final NUL is implied by the quotes and put back by take_value. Text without one goes out
    // as hex instead, which keeps its bytes exact.
    if (v.text && !v.bytes.empty() && v.bytes.back() == '\0') {
        out += '"';
        for (unsigned char b : std::string_view(v.bytes).substr(0, v.bytes.size() - 1)) {
            if (b == '"' || b == '\\') {
                out += '\\';
                out += static_cast<char>(b);
            } else if (is_control(b) || b >= 0x80) {
                put_hex_escape(out, b);
            } else {
                out += static_cast<char>(b);
            }
        }
        out += '"';
        return;
    }
    // Bytes 01 ff become hex:01ff, and an empty value is just "hex:".
    out += "hex:";
    for (unsigned char b : v.bytes) {
        out += hex_digits[b >> 4];
        out += hex_digits[b & 15];
    }
}

// Reads escaped bytes up to an unescaped `stop`, which is consumed.
bool take_escaped(std::string_view& in, char stop, std::string& out) {
    while (!in.empty()) {
        char c = in.front();
        in.remove_prefix(1);
        // Tested before the escapes are decoded, so an escaped stop character never ends the name
        // or string.
        if (c == stop) return true;
        if (is_control(static_cast<unsigned char>(c))) return false;
        if (c != '\\') {
            out += c;
            continue;
        }
        if (in.empty()) return false;
        char e = in.front();
        in.remove_prefix(1);
        if (e == '\\' || e == '"') {
            out += e;
        } else if (e == 'x' && in.size() >= 2 && hex_value(in[0]) >= 0 && hex_value(in[1]) >= 0) {
            // Exactly two digits are taken: \x3d gives 3 * 16 + 13 = 61, which is '=', and a
            // further digit would be an ordinary character.
            out += static_cast<char>(hex_value(in[0]) * 16 + hex_value(in[1]));
            in.remove_prefix(2);
        } else {
            return false;
        }
    }
    return false;
}

bool take_value(std::string_view in, value& v) {
    if (!in.empty() && in.front() == '"') {
        in.remove_prefix(1);
        v.text = true;
        // The closing quote must be the last thing on the line.
        if (!take_escaped(in, '"', v.bytes) || !in.empty()) return false;
        v.bytes += '\0';
        return true;
    }
    if (!in.starts_with("hex:")) return false;
    in.remove_prefix(4);
    if (in.size() % 2) return false;
    v.bytes.reserve(in.size() / 2);
    for (size_t i = 0; i < in.size(); i += 2) {
        int hi = hex_value(in[i]), lo = hex_value(in[i + 1]);
        if (hi < 0 || lo < 0) return false;
        v.bytes += static_cast<char>(hi * 16 + lo);
    }
    return true;
}

std::string_view trim_end(std::string_view line) {
    // Dropping '\r' lets files with CRLF line ends parse. Written values lose nothing, since they
    // end in a quote, a hex digit or the colon of "hex:".
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
        line.remove_suffix(1);
    return line;
}

}  // namespace

std::optional<profile_data> parse_profile(std::string_view file) {
    profile_data profile;
    std::string app;  // empty until the first section line
    while (!file.empty()) {
        size_t end = file.find('\n');
        // Without a final newline, end is npos and substr takes all that remains.
        std::string_view line = trim_end(file.substr(0, end));
        file.remove_prefix(end == std::string_view::npos ? file.size() : end + 1);
        if (line.empty()) continue;

        if (line.front() == '[') {
            line.remove_prefix(1);
            app.clear();
            // The application enters the map only with its first key, so a section without keys
            // leaves no trace and a repeated section adds to the earlier one.
            if (!take_escaped(line, ']', app) || !line.empty() || app.empty()) return std::nullopt;
            continue;
        }
        std::string key;
        value v;
        // The order matters: take_escaped consumes the key and its '=', leaving only the value in
        // line for take_value.
        if (app.empty() || !take_escaped(line, '=', key) || key.empty() || !take_value(line, v))
            return std::nullopt;
        // A second value for a key would be dropped by the next write.
        if (!profile[app].emplace(std::move(key), std::move(v)).second) return std::nullopt;
    }
    return profile;
}

std::string format_profile(const profile_data& profile) {
    std::string out;
    for (const auto& [app, entries] : profile) {
        if (entries.empty()) continue;
        // The blank line between sections is for readers; parse_profile skips it.
        if (!out.empty()) out += '\n';
        out += '[';
        put_name(out, app);
        out += "]\n";
        for (const auto& [key, v] : entries) {
            put_name(out, key);
            out += '=';
            put_value(out, v);
            out += '\n';
        }
    }
    return out;
}

}  // namespace platform::prf

/*
 * Makes text printable by writing control bytes as hex escapes and cutting it at a byte limit; the
 * namespace's functions supply the limits.
 */
#include "host/printable.h"

#include <cerrno>

std::string crt_printable(std::string_view text, size_t most) {
    static constexpr char hex[] = "0123456789abcdef";
    size_t keep = text.size();
    if (keep > most) {
        // With most at 1, a two-byte character is dropped whole and only the dots remain.
        keep = most;
        // A UTF-8 character goes whole or not at all.
        for (int back = 0; back < 3 && keep > 0 && (static_cast<unsigned char>(text[keep]) & 0xC0) == 0x80; ++back)
            --keep;
    }
    std::string out;
    out.reserve(keep + 3);
    for (unsigned char c : text.substr(0, keep)) {
        // A newline becomes \x0a, while bytes from 0x80 up pass unchanged.
        if (c < 0x20 || c == 0x7F) {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    if (keep < text.size()) out += "...";
    return out;
}

namespace platform::host {

std::string printable(std::string_view text) { return crt_printable(text, CRT_PRINTABLE_MOST); }

const std::string& printable_program_name() {
    // Built once, at the first call.
    static const std::string name =
        crt_printable(program_invocation_short_name ? program_invocation_short_name : "", program_name_most);
    return name;
}

}  // namespace platform::host

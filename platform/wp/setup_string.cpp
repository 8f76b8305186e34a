/*
 * Splits three kinds of desktop text, each in one pass from left to right. Nothing here reports an
 * error: input that does not fit the form is skipped or taken as it stands.
 */
#include "wp/setup_string.h"

#include <algorithm>

#include "dos/dos_path.h"

namespace platform::wp {

// Escapes are resolved before the key is folded: a^=b=x^;y gives the key A=B with the value x;y. A
// '^' at the very end has nothing to escape and is kept.
std::map<std::string, std::string> parse_setup_string(std::string_view setup) {
    std::map<std::string, std::string> keys;
    std::string key, value;
    bool in_value = false;  // past the part's first unescaped '='
    auto take = [&] {
        if (in_value && !key.empty()) {
            for (char& c : key) c = dos::fold(c);
            keys[key] = value;
        }
        key.clear();
        value.clear();
        in_value = false;
    };
    for (size_t i = 0; i < setup.size(); ++i) {
        std::string& part = in_value ? value : key;
        if (setup[i] == '^' && i + 1 < setup.size())
            part += setup[++i];
        else if (setup[i] == ';')
            take();
        else if (setup[i] == '=' && !in_value)
            in_value = true;
        else
            part += setup[i];
    }
    // The last part need not end in ';'.
    take();
    return keys;
}

std::vector<std::string> split_parameters(std::string_view parameters) {
    std::vector<std::string> args;
    std::string arg;
    bool in_arg = false, quoted = false;
    for (char c : parameters) {
        if (c == '"') {
            // A quote alone starts an argument, so "" gives an empty one, and a"b c"d gives ab cd.
            quoted = !quoted;
            in_arg = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (in_arg) args.push_back(arg);
            arg.clear();
            in_arg = false;
        } else {
            arg += c;
            in_arg = true;
        }
    }
    if (in_arg) args.push_back(arg);
    return args;
}

std::vector<std::string> split_list(std::string_view list) {
    std::vector<std::string> items;
    for (size_t from = 0; from <= list.size();) {
        // Without another comma the item runs to the end, and from becomes size + 1, which ends
        // the loop.
        size_t comma = std::min(list.find(',', from), list.size());
        std::string_view item = list.substr(from, comma - from);
        size_t a = item.find_first_not_of(" \t");
        if (a != std::string_view::npos) items.emplace_back(item.substr(a, item.find_last_not_of(" \t") - a + 1));
        from = comma + 1;
    }
    return items;
}

}  // namespace platform::wp

// Full-text search over a library's panels: every word of the query must be
// in a panel, at the start of one of its words; panels whose titles and
// index entries hold the words come first, then those that use them most.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "help/help_library.h"

namespace platform::help {

struct SearchHit {
    USHORT panel = 0;
    int score = 0;
    std::string snippet;  // the text around the first match in the body
};

// The library's text folded once, so that each key typed costs a scan.
class SearchIndex {
public:
    explicit SearchIndex(const Library& library);
    std::vector<SearchHit> find(std::string_view query) const;

private:
    struct Entry {
        USHORT panel;
        std::string title, index, body, body_plain;  // all but body_plain folded
    };
    std::vector<Entry> entries_;
};

}  // namespace platform::help

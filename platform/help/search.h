// Full-text search over a library's panels: every word of the query must be
// in a panel, at the start of one of its words; panels whose titles and
// index entries hold the words come first, then those that use them most.
#pragma once

#include <cstdint>
#include <optional>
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

// Where each word of the library is, so that a search costs what it finds,
// not the size of the library. It is made at the first search that has a
// word, not with the help instance: for a large library that takes a
// moment the program's window should not wait for. `library` outlives the
// index; like the help window that asks, it is one thread's.
class SearchIndex {
public:
    explicit SearchIndex(const Library& library) : library_(&library) {}
    std::vector<SearchHit> find(std::string_view query) const;
    bool built() const { return words_.has_value(); }

private:
    struct Field {
        uint32_t begin, end;  // in `text`
    };
    // A match starts at `at`, in the field `field` (three for each panel:
    // its title, its index entries, its body).
    struct Place {
        uint32_t field, at;
    };
    struct Words {
        std::string text;  // every field as written, one after another
        std::vector<Field> fields;
        // The keys are the words folded (runs of letters and digits) and
        // the other characters one by one; places[first[k] .. first[k + 1])
        // are where key k starts a word, or follows another such character,
        // in field order.
        std::vector<std::string> keys;  // sorted
        std::vector<uint32_t> first;
        std::vector<Place> places;
    };
    struct Tally;

    const Words& words() const;
    static std::vector<Tally> tally(const Words& w, std::string_view word);

    const Library* library_;
    mutable std::optional<Words> words_;
};

}  // namespace platform::help

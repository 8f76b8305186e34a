// A help library in memory: its panels in file order (which is the order of
// the contents), each a title and a list of blocks of styled text, and the
// index. parse_library reads the tagged text of library_format.md; it
// accepts a whole library or refuses it with the first line that is wrong,
// never a part of one. Text is code page 437 from here on.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "pmtypes.h"

namespace platform::help {

enum class Style : uint8_t { plain, italic, bold, bold_italic };

inline bool is_bold(Style s) { return s == Style::bold || s == Style::bold_italic; }
inline bool is_italic(Style s) { return s == Style::italic || s == Style::bold_italic; }

// Blanks in the text are single ' ', never at the start of a block; a run
// may start with one. `link` is the panel a link goes to, 0 for none.
struct Span {
    std::string text;
    Style style = Style::plain;
    USHORT link = 0;
    bool operator==(const Span&) const = default;
};

enum class BlockKind : uint8_t { paragraph, item, term, description, example };
enum class ListKind : uint8_t { none, bullets, numbers, simple, definitions };

struct Block {
    BlockKind kind = BlockKind::paragraph;
    int depth = 0;                    // lists around the block
    ListKind list = ListKind::none;   // the innermost of them
    int number = 0;                   // an item's number in a numbered list
    bool first_in_list = false;       // the list's first item or term
    std::vector<Span> spans;          // all but examples
    std::vector<std::string> lines;   // examples: as written
    int line = 0;
};

struct Panel {
    USHORT id = 0;
    int level = 1;
    std::string title;
    std::vector<Block> blocks;
    int line = 0;
};

struct IndexEntry {
    std::string text;
    USHORT panel = 0;
};

struct Library {
    std::vector<Panel> panels;
    std::vector<IndexEntry> index;  // sorted, ignoring case
    std::unordered_map<USHORT, size_t> by_id;

    const Panel* find(USHORT id) const {
        auto it = by_id.find(id);
        return it == by_id.end() ? nullptr : &panels[it->second];
    }
};

struct LibraryError {
    int line = 0;  // 1 for the first line
    std::string what;
};

struct ParseResult {
    std::optional<Library> library;
    LibraryError error;  // when there is no library
};

ParseResult parse_library(std::string_view utf8);

// ASCII letters folded, for sorting and searching.
std::string folded(std::string_view cp437);

}  // namespace platform::help

// Help libraries come from disk beside the program, where anyone may have
// edited them. Any bytes must be accepted whole or refused with a line in
// the file; what is accepted must keep its promises (every link leads to a
// panel, every index entry too, each panel once) and lay out and search
// without fault at any width.
#include <cstddef>
#include <cstdint>
#include <set>

#include "gpi/font.h"
#include "help/help_library.h"
#include "help/page_layout.h"
#include "help/search.h"

using namespace platform::help;

// The fonts' libraries keep their caches until the process ends.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libfreetype.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    ParseResult r = parse_library(text);
    if (!r.library) {
        size_t lines = 1;
        for (char c : text) lines += c == '\n';
        if (r.error.line < 1 || static_cast<size_t>(r.error.line) > lines || r.error.what.empty()) __builtin_trap();
        return 0;
    }
    const Library& lib = *r.library;
    if (lib.panels.empty() || lib.by_id.size() != lib.panels.size()) __builtin_trap();
    std::set<USHORT> ids;
    for (const Panel& p : lib.panels) {
        if (!p.id || !ids.insert(p.id).second || p.title.empty() || lib.find(p.id) != &p) __builtin_trap();
        for (const Block& b : p.blocks)
            for (const Span& s : b.spans)
                if (s.link && !lib.find(s.link)) __builtin_trap();
    }
    for (size_t i = 0; i < lib.index.size(); ++i) {
        if (!lib.find(lib.index[i].panel) || lib.index[i].text.empty()) __builtin_trap();
        if (i && folded(lib.index[i].text) < folded(lib.index[i - 1].text)) __builtin_trap();
    }

    static const Fonts fonts = fonts_for(platform::gpi::default_font());
    for (const Panel& p : lib.panels)
        for (int width : {1, 90, 500}) {
            Page page = lay_out_panel(p, fonts, width, true);
            for (const Target& t : page.targets)
                if (t.boxes.empty() || !lib.find(t.panel)) __builtin_trap();
            for (const Piece& piece : page.pieces)
                if (piece.target >= static_cast<int>(page.targets.size())) __builtin_trap();
        }
    SearchIndex search(lib);
    for (const char* q : {"a", "the help", lib.panels[0].title.c_str()})
        for (const SearchHit& h : search.find(q))
            if (!lib.find(h.panel)) __builtin_trap();
    return 0;
}

// The help library's tagged text (library_format.md) into panels. One pass
// over the lines; the first fault ends it, so a library is whole or absent.
#include "help/help_library.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <deque>

#include "core/cp437.h"

namespace platform::help {

namespace {

// Thrown by Parser::fail from any depth of the parse and caught in Parser::run, so the methods
// between need no error returns. The library being built is given up with it.
struct Failure {
    LibraryError error;
};

// Checked before a list is pushed, so the sixteenth nested list still opens and a seventeenth is a
// fault.
constexpr size_t max_list_depth = 16;
constexpr char32_t not_utf8 = 0x110000;  // no code point is this

bool blank(char c) { return c == ' ' || c == '\t'; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
// ASCII only, for the names of tags and attributes. Digits count because names such as h1 and hp2
// hold them.
bool name_char(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

enum class Tag {
    h, p, i1, link, elink, hp, ehp, list, elist, li, dt, dd, xmp, exmp,
};

struct TagName {
    std::string_view name;
    Tag tag;
    int n;  // heading level, emphasis number, list kind
};

// Names are in lower case because tag_at folds what it reads before looking it up. An opening tag
// and its closing tag carry the same n, which is how apply matches :ehp2. to :hp2. and :eul. to
// :ul.
constexpr TagName tag_names[] = {
    {"h1", Tag::h, 1},     {"h2", Tag::h, 2},     {"h3", Tag::h, 3},      {"h4", Tag::h, 4},
    {"h5", Tag::h, 5},     {"h6", Tag::h, 6},     {"p", Tag::p, 0},       {"i1", Tag::i1, 0},
    {"link", Tag::link, 0}, {"elink", Tag::elink, 0},
    {"hp1", Tag::hp, 1},   {"hp2", Tag::hp, 2},   {"hp3", Tag::hp, 3},
    {"ehp1", Tag::ehp, 1}, {"ehp2", Tag::ehp, 2}, {"ehp3", Tag::ehp, 3},
    {"ul", Tag::list, int(ListKind::bullets)},     {"eul", Tag::elist, int(ListKind::bullets)},
    {"ol", Tag::list, int(ListKind::numbers)},     {"eol", Tag::elist, int(ListKind::numbers)},
    {"sl", Tag::list, int(ListKind::simple)},      {"esl", Tag::elist, int(ListKind::simple)},
    {"dl", Tag::list, int(ListKind::definitions)}, {"edl", Tag::elist, int(ListKind::definitions)},
    {"li", Tag::li, 0},    {"dt", Tag::dt, 0},    {"dd", Tag::dd, 0},
    {"xmp", Tag::xmp, 0},  {"exmp", Tag::exmp, 0},
};

// Indexed by ListKind.
constexpr std::string_view list_names[] = {"", "ul", "ol", "sl", "dl"};

const TagName* find_tag(std::string_view name) {
    if (name.empty()) return nullptr;
    // A look at the first letter first: this runs for every tag of the file.
    for (const TagName& t : tag_names)
        if (t.name[0] == name[0] && t.name == name) return &t;
    return nullptr;
}

// "&colon." and its kind at `at`: the character, and the length taken.
std::pair<char, size_t> symbol_at(std::string_view s, size_t at) {
    static constexpr std::pair<std::string_view, char> symbols[] = {
        {"&amp.", '&'}, {"&colon.", ':'}, {"&period.", '.'}};
    for (auto [name, c] : symbols)
        if (s.substr(at, name.size()) == name) return {c, name.size()};
    // An ampersand that begins none of the symbols stands for itself, and only it is taken. The
    // match is exact, so "&AMP." stays as written. A decoded character is not looked at again:
    // "&amp.colon." gives "&colon.".
    return {'&', 1};
}

// Blanks as one ' ', none at either end, symbols decoded.
std::string plain_text(std::string_view s) {
    std::string out;
    bool space = false;
    for (size_t i = 0; i < s.size();) {
        if (blank(s[i])) {
            // A blank is only remembered here and written before the next character, so trailing
            // blanks never reach out, and leading ones are dropped while it is still empty. "  a
            // b " becomes "a b".
            space = !out.empty();
            ++i;
            continue;
        }
        if (space) out += ' ';
        space = false;
        if (s[i] == '&') {
            auto [c, n] = symbol_at(s, i);
            out += c;
            i += n;
        } else {
            out += s[i++];
        }
    }
    return out;
}

// The entries in the order of their folded text, as they came where that is
// the same. Each is folded once, into one string, and its first eight bytes
// as a number settle most comparisons: the text holds no NUL, so the zeros
// that pad a short one put it first, as its end does.
std::vector<IndexEntry> sorted_index(std::deque<IndexEntry> entries) {
    std::string folded_texts;
    for (const IndexEntry& e : entries) folded_texts += e.text;
    // Folding changes bytes in place and keeps the length, so the joined text can be cut up again
    // below by the lengths of the unfolded entries. The keys view this string, so it must not
    // change until the sort is done.
    folded_texts = folded(folded_texts);
    struct Key {
        uint64_t head;
        std::string_view rest;
        size_t entry;
    };
    std::vector<Key> keys;
    keys.reserve(entries.size());
    std::string_view all = folded_texts;
    for (size_t i = 0; i < entries.size(); ++i) {
        std::string_view text = all.substr(0, entries[i].text.size());
        all.remove_prefix(text.size());
        uint64_t head = 0;
        // The first byte goes into the highest position, so comparing numbers gives the same order
        // as comparing text: "ab" becomes 0x6162000000000000 and sorts before "abc". The cast to
        // unsigned keeps bytes from 0x80 up after the ASCII ones, as string_view's own comparison
        // does.
        for (size_t b = 0; b < 8; ++b) head = head << 8 | (b < text.size() ? static_cast<unsigned char>(text[b]) : 0);
        keys.push_back({head, text.substr(std::min<size_t>(8, text.size())), i});
    }
    std::stable_sort(keys.begin(), keys.end(),
                     [](const Key& a, const Key& b) { return a.head != b.head ? a.head < b.head : a.rest < b.rest; });
    std::vector<IndexEntry> out;
    out.reserve(entries.size());
    // Each key names a different entry, so every text is moved out exactly once.
    for (const Key& k : keys) out.push_back(std::move(entries[k.entry]));
    return out;
}

class Parser {
public:
    // Runs the stages in order: convert and split, parse each line, then the checks that need the
    // whole file. The loop counts in the member line_ because fail and here take the current line
    // from it. The state is not reset, so a Parser serves for one run.
    ParseResult run(std::string_view utf8) {
        ParseResult result;
        try {
            split_lines(utf8);
            for (line_ = 0; line_ < lines_.size(); ++line_) parse_line(lines_[line_]);
            finish();
            result.library = std::move(lib_);
        } catch (const Failure& f) {
            result.error = f.error;
        }
        return result;
    }

private:
    // One list that is open, innermost last in lists_. count numbers the :li. items; has_element
    // tells whether text and :p. may appear yet; last_was_term is set by :dt. and cleared by :dd.,
    // so two terms may follow each other but two descriptions may not.
    struct OpenList {
        ListKind kind;
        int line;
        int count = 0;
        bool has_element = false;
        bool last_was_term = false;
    };
    // A link may lead to a panel further down the file, so its target is kept with its line until
    // finish can look it up.
    struct PendingLink {
        USHORT target;
        int line;
    };

    // With at left at 0 the fault is on the current line; finish passes the line where the
    // unclosed thing began. It never returns, so callers may use what they have just checked
    // without an else.
    [[noreturn]] void fail(std::string what, int at = 0) const {
        throw Failure{{at ? at : static_cast<int>(line_) + 1, std::move(what)}};
    }
    int here() const { return static_cast<int>(line_) + 1; }

    // Code page 437 from here on; a character it cannot show is a fault of
    // the file, found on its line.
    void split_lines(std::string_view utf8) {
        if (utf8.substr(0, 3) == "\xEF\xBB\xBF") utf8.remove_prefix(3);
        // Each character of the input becomes at most one byte, so the converted text cannot be
        // longer than the UTF-8.
        text_.reserve(utf8.size());
        std::vector<size_t> starts;
        // The test is <= so that an empty file, or the end after a last newline, still gives a
        // line, though an empty one. For "a\nb" start goes 0, 2, 4 and the loop ends after two
        // lines.
        for (size_t start = 0; start <= utf8.size();) {
            size_t end = utf8.find('\n', start);
            if (end == std::string_view::npos) end = utf8.size();
            std::string_view raw = utf8.substr(start, end - start);
            if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
            // Set during splitting too, so that a fault found by add_character names the line
            // being converted.
            line_ = starts.size();
            starts.push_back(text_.size());
            // Printable ASCII is the same in both, so only lines with more
            // need decoding.
            if (std::all_of(raw.begin(), raw.end(), [](char c) { return (c >= 0x20 && c < 0x7F) || c == '\t'; }))
                text_ += raw;
            else
                for (char32_t c : utf8_code_points(raw, not_utf8)) add_character(c);
            start = end + 1;
        }
        // A closing entry, so each line ends where the next begins. The views are made only now
        // that text_ has stopped growing, since an append could move its bytes.
        starts.push_back(text_.size());
        lines_.reserve(starts.size() - 1);
        for (size_t n = 0; n + 1 < starts.size(); ++n)
            lines_.push_back(std::string_view(text_).substr(starts[n], starts[n + 1] - starts[n]));
    }

    // Tabs pass through unchanged because blank and add_example_line look for them later. The
    // not_utf8 mark must be caught before the conversion, as it is no real character.
    void add_character(char32_t c) {
        if (c == '\t') {
            text_ += '\t';
            return;
        }
        if (c == not_utf8) fail("bytes that are not UTF-8 text");
        if (c < 0x20 || c == 0x7F) fail("a control character (" + std::to_string(unsigned(c)) + ")");
        int b = unicode_to_cp437(c);
        if (b < 0) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "U+%04X", unsigned(c));
            fail(std::string("the character ") + hex + ", which code page 437 does not have");
        }
        text_ += static_cast<char>(b);
    }

    // Inside an example only :exmp. is looked for; other tags and lines starting with ".*" are
    // kept there as text. What follows :exmp. on its line is parsed as usual: "x:exmp.y" adds "x"
    // to the example and then starts a paragraph with "y".
    void parse_line(std::string_view line) {
        size_t at = 0;
        if (example_) {
            size_t end = find_folded(line, ":exmp.");
            if (end == std::string::npos) {
                add_example_line(line);
                return;
            }
            add_example_line(line.substr(0, end));
            end_example();
            at = end + 6;
        } else if (line.starts_with(".*")) {
            return;
        }
        while (at < line.size()) {
            char c = line[at];
            // tag_at moves at past the tag when it takes one and leaves it alone otherwise, so a
            // colon that is not a tag falls through to put as text.
            if (c == ':' && tag_at(line, at)) continue;
            if (blank(c)) {
                pending_space_ = true;
                ++at;
            } else if (c == '&') {
                auto [ch, n] = symbol_at(line, at);
                put(ch);
                at += n;
            } else {
                put(c);
                ++at;
            }
        }
        // The end of a line counts as a blank, so words on two lines of a paragraph do not run
        // together.
        pending_space_ = true;
    }

    static size_t find_folded(std::string_view line, std::string_view what) {
        // Folding keeps the length, so the position found is also right in the unfolded line.
        std::string f = folded(line);
        return f.find(what);
    }

    // A colon starts a tag when a tag's name and a period or a blank follow
    // it; an unknown name with a period is a fault, anything else is text.
    bool tag_at(std::string_view line, size_t& at) {
        size_t end = at + 1;
        while (end < line.size() && name_char(line[end])) ++end;
        std::string name = folded(line.substr(at + 1, end - at - 1));
        // Having no name, or nothing after the name, makes the colon text, as in ":p" at the very
        // end of a line. But "1:2." is a fault, since "2" is read as an unknown tag with its
        // period; it has to be written "1&colon.2.".
        if (name.empty() || end >= line.size() || (line[end] != '.' && !blank(line[end]))) return false;
        const TagName* t = find_tag(name);
        if (!t) {
            if (line[end] == '.') fail("the tag :" + name + ". is not one the help library knows");
            return false;
        }
        Attributes attrs = attributes(line, end, name);
        // Must come before apply, because headings, :i1. and :xmp. read the rest of the line from
        // here and then move at to its end.
        at = end;
        apply(*t, attrs, line, at);
        return true;
    }

    struct Attributes {
        std::vector<std::pair<std::string, std::string>> list;
        const std::string* find(std::string_view n) const {
            for (const auto& [k, v] : list)
                if (k == n) return &v;
            return nullptr;
        }
    };

    // From just after the name to just after the period.
    Attributes attributes(std::string_view line, size_t& at, const std::string& tag) {
        Attributes a;
        for (;;) {
            while (at < line.size() && blank(line[at])) ++at;
            if (at >= line.size()) fail("the tag :" + tag + " has no period at its end");
            if (line[at] == '.') {
                ++at;
                return a;
            }
            size_t start = at;
            while (at < line.size() && name_char(line[at])) ++at;
            std::string key = folded(line.substr(start, at - start));
            if (key.empty() || at >= line.size() || line[at] != '=')
                fail("the tag :" + tag + " has something other than name=value before its period");
            ++at;
            std::string value;
            // Quotes let a value hold blanks and periods; without them the first of either ends
            // it, so in "res=12." the value is "12" and the period closes the tag.
            if (at < line.size() && line[at] == '\'') {
                size_t close = line.find('\'', at + 1);
                if (close == std::string::npos) fail("the value of " + key + "= has no closing quote");
                value = line.substr(at + 1, close - at - 1);
                at = close + 1;
            } else {
                size_t start_value = at;
                while (at < line.size() && line[at] != '.' && !blank(line[at])) ++at;
                value = line.substr(start_value, at - start_value);
            }
            if (a.find(key)) fail("the tag :" + tag + " gives " + key + "= twice");
            a.list.emplace_back(std::move(key), std::move(value));
        }
    }

    void only(const Attributes& a, std::initializer_list<std::string_view> allowed, std::string_view tag) {
        for (const auto& [k, v] : a.list)
            if (std::find(allowed.begin(), allowed.end(), k) == allowed.end())
                fail("the tag :" + std::string(tag) + " has no attribute " + k + "=");
    }

    USHORT panel_number(const Attributes& a, std::string_view tag) {
        const std::string* v = a.find("res");
        if (!v) fail("the tag :" + std::string(tag) + " needs res=N, the number of a panel");
        // Leading zeros go first, so "00012" is panel 12. For a value of zeros only the search
        // gives npos, min turns that into the size, and digits is empty.
        std::string digits = v->substr(std::min(v->find_first_not_of('0'), v->size()));
        unsigned long n = 0;
        // At most five digits reach stoul, so it cannot overflow. Anything malformed or longer
        // leaves n at 0, and 70000 gets through to be refused by the upper limit.
        if (!v->empty() && digits.size() <= 5 &&
            std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            n = digits.empty() ? 0 : std::stoul(digits);
        if (n < 1 || n > 0xFFFF) fail("res=" + *v + " is not a panel number from 1 to 65535");
        return static_cast<USHORT>(n);
    }

    void apply(const TagName& t, const Attributes& a, std::string_view line, size_t& at) {
        std::string name(t.name);
        switch (t.tag) {
        case Tag::h:
            only(a, {"res"}, name);
            // The title is the rest of the line with symbols decoded but tags not read, so a colon
            // in it is plain text.
            heading(t.n, panel_number(a, name), plain_text(line.substr(at)));
            at = line.size();
            return;
        // The entry belongs to the latest panel. It does not end the current block, so an index
        // entry may stand in the middle of a paragraph, which goes on at the next line.
        case Tag::i1: {
            only(a, {}, name);
            need_panel(":i1.");
            std::string entry = plain_text(line.substr(at));
            if (entry.empty()) fail("the index entry :i1. has no text");
            index_.push_back({std::move(entry), panel().id});
            at = line.size();
            return;
        }
        // Only ends the block before it; put starts the new paragraph when text arrives, so
        // repeated :p. tags leave no empty blocks.
        case Tag::p:
            only(a, {}, name);
            block_tag(":p.");
            if (!lists_.empty() && !lists_.back().has_element)
                fail(":p. in the list from line " + std::to_string(lists_.back().line) + " before its first item");
            return;
        case Tag::link: {
            only(a, {"reftype", "res"}, name);
            need_panel(":link");
            // Refuses a link within a link and a link within emphasis. The :hp tags make the same
            // check, so at most one of the two is open at any time.
            inline_closed(":link");
            const std::string* type = a.find("reftype");
            if (!type || folded(*type) != "hd") fail("a link needs reftype=hd: the only kind of link there is");
            link_ = PendingLink{panel_number(a, name), here()};
            link_text_ = false;
            return;
        }
        case Tag::elink:
            only(a, {}, name);
            if (!link_) fail(":elink. without a :link before it");
            // put sets link_text_ for real characters only, so a link around nothing but blanks is
            // refused as well.
            if (!link_text_) fail("the link has no text");
            links_.push_back(*link_);
            link_.reset();
            return;
        case Tag::hp:
            only(a, {}, name);
            need_panel(":" + name + ".");
            inline_closed(":" + name + ".");
            style_ = static_cast<Style>(t.n);
            style_number_ = t.n;
            style_line_ = here();
            return;
        case Tag::ehp:
            only(a, {}, name);
            if (style_number_ != t.n) fail(":" + name + ". without a :hp" + std::to_string(t.n) + ". before it");
            style_ = Style::plain;
            style_number_ = 0;
            return;
        case Tag::list:
            only(a, {}, name);
            block_tag(":" + name + ".");
            if (lists_.size() >= max_list_depth) fail("lists nest deeper than " + std::to_string(max_list_depth));
            lists_.push_back({static_cast<ListKind>(t.n), here()});
            return;
        case Tag::elist: {
            only(a, {}, name);
            block_tag(":" + name + ".");
            std::string opener = std::string(list_names[t.n]);
            if (lists_.empty()) fail(":" + name + ". without a :" + opener + ". before it");
            // Lists close strictly from the inside out: only the innermost one may match.
            if (lists_.back().kind != static_cast<ListKind>(t.n))
                fail(":" + name + ". closes the :" + std::string(list_names[int(lists_.back().kind)]) +
                     ". list from line " + std::to_string(lists_.back().line));
            lists_.pop_back();
            return;
        }
        case Tag::li:
        case Tag::dt:
        case Tag::dd:
            only(a, {}, name);
            element(t.tag, name);
            return;
        case Tag::xmp: {
            only(a, {}, name);
            block_tag(":xmp.");
            start_block(BlockKind::example);
            // Line numbers start at 1, so a non-zero value also serves as the sign that an example
            // is open.
            example_ = here();
            std::string_view rest = line.substr(at);
            at = line.size();
            if (!plain_text(rest).empty()) add_example_line(rest);
            return;
        }
        // While an example is open parse_line takes :exmp. itself, so one that gets here has
        // nothing to close.
        case Tag::exmp:
            fail(":exmp. without a :xmp. before it");
        }
    }

    void heading(int level, USHORT id, std::string title) {
        inline_closed(":h" + std::to_string(level));
        if (!lists_.empty())
            fail("the list from line " + std::to_string(lists_.back().line) + " is not closed before the heading");
        if (lib_.panels.empty() && level != 1) fail("the first heading is :h" + std::to_string(level) + "; it must be :h1");
        // Going back up may skip levels, going down may not: after :h2 a :h3 or :h1 is accepted
        // and a :h4 is a fault.
        if (!lib_.panels.empty() && level > lib_.panels.back().level + 1)
            fail(":h" + std::to_string(level) + " follows :h" + std::to_string(lib_.panels.back().level) +
                 "; a heading goes at most one level deeper than the one before it");
        if (auto it = lib_.by_id.find(id); it != lib_.by_id.end())
            fail("panel " + std::to_string(id) + " is already the heading on line " +
                 std::to_string(lib_.panels[it->second].line));
        if (title.empty()) fail("the heading of panel " + std::to_string(id) + " has no title");
        // Taken before the push, when the size is the index the new panel will get.
        lib_.by_id[id] = lib_.panels.size();
        lib_.panels.push_back({id, level, std::move(title), {}, here()});
        in_block_ = false;
        pending_space_ = false;
    }

    void element(Tag tag, const std::string& name) {
        block_tag(":" + name + ".");
        bool definitions = !lists_.empty() && lists_.back().kind == ListKind::definitions;
        if (lists_.empty()) fail(":" + name + ". outside a list");
        if (tag == Tag::li && definitions) fail(":li. in a definition list, which takes :dt. and :dd.");
        if (tag != Tag::li && !definitions) fail(":" + name + ". outside a definition list :dl.");
        OpenList& l = lists_.back();
        if (tag == Tag::dd && !l.last_was_term) fail(":dd. without a :dt. before it");
        // The block has to exist before b refers to it. first_in_list is then read from
        // has_element before that is set, so only the first element of each list gets it.
        start_block(tag == Tag::li ? BlockKind::item : tag == Tag::dt ? BlockKind::term : BlockKind::description);
        Block& b = panel().blocks.back();
        b.first_in_list = !l.has_element;
        if (tag == Tag::li) b.number = ++l.count;
        l.has_element = true;
        l.last_was_term = tag == Tag::dt;
    }

    // Valid only once there is a heading; callers make sure through need_panel or the same test in
    // put.
    Panel& panel() { return lib_.panels.back(); }

    void need_panel(const std::string& what) {
        if (lib_.panels.empty()) fail(what + " before the first heading");
    }

    void inline_closed(const std::string& before) {
        if (style_number_)
            fail("the :hp" + std::to_string(style_number_) + ". from line " + std::to_string(style_line_) +
                 " is not closed before " + before);
        if (link_) fail("the link from line " + std::to_string(link_->line) + " is not closed before " + before);
    }

    // Tags that end the block of text before them.
    void block_tag(const std::string& what) {
        need_panel(what);
        inline_closed(what);
        in_block_ = false;
        pending_space_ = false;
    }

    void start_block(BlockKind kind) {
        Block b;
        b.kind = kind;
        // Depth is 0 outside lists, and a paragraph inside a list carries the depth and kind of
        // the innermost one.
        b.depth = static_cast<int>(lists_.size());
        b.list = lists_.empty() ? ListKind::none : lists_.back().kind;
        b.line = here();
        panel().blocks.push_back(std::move(b));
        in_block_ = true;
        pending_space_ = false;
    }

    void put(char c) {
        if (lib_.panels.empty()) fail("text before the first heading");
        if (!in_block_) {
            if (!lists_.empty() && !lists_.back().has_element)
                fail("text in the list from line " + std::to_string(lists_.back().line) + " before its first item");
            start_block(BlockKind::paragraph);
        }
        Block& b = panel().blocks.back();
        // 0 can mean no link because panel_number accepts nothing below 1.
        USHORT link = link_ ? link_->target : 0;
        if (b.spans.empty() || b.spans.back().style != style_ || b.spans.back().link != link)
            b.spans.push_back({"", style_, link});
        // Blanks at the start of a block are dropped. Otherwise the space goes into the span of
        // the character after it: "a :hp1.b" gives the spans "a" and " b", the second one
        // emphasized.
        if (pending_space_ && !(b.spans.size() == 1 && b.spans[0].text.empty())) b.spans.back().text += ' ';
        pending_space_ = false;
        b.spans.back().text += c;
        if (link_) link_text_ = true;
    }

    void add_example_line(std::string_view raw) {
        std::string out;
        for (size_t i = 0; i < raw.size();) {
            if (raw[i] == '\t') {
                // Fills up to the next multiple of 8 in the decoded text: after "ab" a tab adds 6
                // spaces, at column 8 it adds 8.
                out.append(8 - out.size() % 8, ' ');
                ++i;
            } else if (raw[i] == '&') {
                auto [c, n] = symbol_at(raw, i);
                out += c;
                i += n;
            } else {
                out += raw[i++];
            }
        }
        while (!out.empty() && out.back() == ' ') out.pop_back();
        std::vector<std::string>& lines = panel().blocks.back().lines;
        // Empty lines are skipped until the example has a first line and kept after that;
        // end_example removes those left at its end.
        if (!out.empty() || !lines.empty()) lines.push_back(std::move(out));
    }

    void end_example() {
        std::vector<std::string>& lines = panel().blocks.back().lines;
        while (!lines.empty() && lines.back().empty()) lines.pop_back();
        example_ = 0;
        in_block_ = false;
        pending_space_ = false;
    }

    void finish() {
        // The loop in run leaves line_ one past the last line, so it is brought back to a line
        // that exists.
        line_ = lines_.empty() ? 0 : lines_.size() - 1;
        if (example_) fail("the example :xmp. from line " + std::to_string(example_) + " is not closed", example_);
        if (style_number_)
            fail("the :hp" + std::to_string(style_number_) + ". from line " + std::to_string(style_line_) +
                     " is not closed before the end of the file",
                 style_line_);
        if (link_) fail("the link from line " + std::to_string(link_->line) + " is not closed", link_->line);
        if (!lists_.empty())
            fail("the list from line " + std::to_string(lists_.back().line) + " is not closed at the end of the file",
                 lists_.back().line);
        if (lib_.panels.empty()) fail("the library has no panels: it needs at least one :h1 heading", 1);
        // Only now are all panels known, so links forward and backward are checked alike. The
        // index is sorted last, when nothing more can fail.
        for (const PendingLink& l : links_)
            if (!lib_.find(l.target))
                fail("the link goes to panel " + std::to_string(l.target) + ", which the library does not have", l.line);
        lib_.index = sorted_index(std::move(index_));
    }

    std::string text_;  // the file in code page 437
    std::vector<std::string_view> lines_;  // of text_
    size_t line_ = 0;
    Library lib_;
    std::deque<IndexEntry> index_;  // which grows without moving what it holds
    std::vector<OpenList> lists_;
    std::vector<PendingLink> links_;
    std::optional<PendingLink> link_;
    bool link_text_ = false;
    Style style_ = Style::plain;
    // The open :hp number, 0 when none is. It changes together with style_.
    int style_number_ = 0;
    int style_line_ = 0;
    bool in_block_ = false;
    bool pending_space_ = false;
    int example_ = 0;  // the line of the open :xmp.
};

}  // namespace

// Changes ASCII letters only and keeps every byte in its place; sorted_index and find_folded
// depend on the length staying the same.
std::string folded(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = lower(c);
    return out;
}

// A fresh Parser for each call. Its text_ goes away with it, so the library must hold its own
// strings and no views of the lines.
ParseResult parse_library(std::string_view utf8) { return Parser().run(utf8); }

}  // namespace platform::help

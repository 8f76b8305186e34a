/*
 * Answers a query from text that was gathered and folded once per panel. The query is folded in
 * the same way and split at blanks, and a panel lacking one of the words is dropped. The others
 * are scored by where and how often the words occur, and sorted with the highest first.
 */
#include "help/search.h"

#include <algorithm>

namespace platform::help {

namespace {

// Bytes from 0x80 up count as letters, so an accented letter does not make the next one start a
// word.
bool word_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           static_cast<unsigned char>(c) >= 0x80;
}

// Where `word` starts a word of `text`, from `from` on.
size_t find_word(const std::string& text, const std::string& word, size_t from = 0) {
    // "file" is found in "files" but not in "profile", where a letter stands before it.
    for (size_t at = text.find(word, from); at != std::string::npos; at = text.find(word, at + 1))
        if (at == 0 || !word_char(text[at - 1])) return at;
    return std::string::npos;
}

int count_words(const std::string& text, const std::string& word, int most) {
    int n = 0;
    for (size_t at = find_word(text, word); at != std::string::npos && n < most; at = find_word(text, word, at + 1))
        ++n;
    return n;
}

// About a line of text from a few words before `at`, cut at blanks.
std::string snippet(const std::string& text, size_t at) {
    // Starts at the last blank at least 24 characters before the match, or at the beginning when
    // there is none. The end is cut back to a blank only in the second half, so one long word
    // cannot leave almost nothing.
    constexpr size_t before = 24, length = 80;
    size_t start = at > before ? text.rfind(' ', at - before) : 0;
    start = start == std::string::npos ? 0 : start;
    while (start < text.size() && text[start] == ' ') ++start;
    std::string s = text.substr(start, length);
    if (start + length < text.size()) {
        size_t cut = s.rfind(' ');
        if (cut != std::string::npos && cut > length / 2) s.resize(cut);
        s += "...";
    }
    return start > 0 ? "..." + s : s;
}

}  // namespace

SearchIndex::SearchIndex(const Library& library) {
    for (const Panel& p : library.panels) {
        Entry e{p.id, folded(p.title), "", "", ""};
        for (const Block& b : p.blocks) {
            std::string text;
            for (const Span& s : b.spans) text += s.text;
            for (const std::string& l : b.lines) text += (text.empty() ? "" : " ") + l;
            if (text.empty()) continue;
            // Keeps the last word of one block apart from the first of the next.
            if (!e.body_plain.empty()) e.body_plain += ' ';
            e.body_plain += text;
        }
        e.body = folded(e.body_plain);
        entries_.push_back(std::move(e));
    }
    for (const IndexEntry& i : library.index)
        for (Entry& e : entries_)
            if (e.panel == i.panel) e.index += folded(i.text) + "\n";
}

std::vector<SearchHit> SearchIndex::find(std::string_view query) const {
    std::vector<std::string> words;
    std::string q = folded(query);
    for (size_t at = 0; at < q.size();) {
        size_t end = q.find(' ', at);
        if (end == std::string::npos) end = q.size();
        if (end > at) words.push_back(q.substr(at, end - at));
        at = end + 1;
    }
    std::vector<SearchHit> hits;
    if (words.empty()) return hits;
    for (const Entry& e : entries_) {
        int score = 0;
        bool all = true;
        for (const std::string& w : words) {
            // The limits keep a long panel that repeats a word from outweighing the rest by length
            // alone.
            int title = count_words(e.title, w, 3), index = count_words(e.index, w, 5), body = count_words(e.body, w, 20);
            if (!title && !index && !body) {
                all = false;
                break;
            }
            // One hit in the title, two in the index and five in the body give 40 + 20 + 5 = 65.
            score += title * 40 + index * 10 + body;
        }
        if (!all) continue;
        // The place found in the folded body is used in the plain one, so folding must keep each
        // character at its position.
        size_t at = find_word(e.body, words.front());
        hits.push_back({e.panel, score, at == std::string::npos ? snippet(e.body_plain, 0) : snippet(e.body_plain, at)});
    }
    // A stable sort, so panels with equal scores stay in the library's order.
    std::stable_sort(hits.begin(), hits.end(), [](const SearchHit& a, const SearchHit& b) { return a.score > b.score; });
    return hits;
}

}  // namespace platform::help

#include "help/search.h"

#include <algorithm>
#include <unordered_map>

namespace platform::help {

namespace {

enum : uint32_t { title_field, index_field, body_field, fields_per_panel };

// Bytes from 0x80 up count as letters, so an accented letter does not make the next one start a
// word.
bool word_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           static_cast<unsigned char>(c) >= 0x80;
}

// A match may start where a word does, or on any character after one that
// is not a letter or digit: "/media" is found in "D: /media".
bool starts_word(std::string_view text, size_t at) { return at == 0 || !word_char(text[at - 1]); }

// What a key is at `at`, a place that starts a word: the whole run of
// letters and digits, or the one other character.
size_t key_length(std::string_view text, size_t at) {
    if (!word_char(text[at])) return 1;
    size_t end = at + 1;
    while (end < text.size() && word_char(text[end])) ++end;
    return end - at;
}

// About a line of text from a few words before `at`, cut at blanks.
std::string snippet(std::string_view text, size_t at) {
    constexpr size_t before = 24, length = 80;
    size_t start = at > before ? text.rfind(' ', at - before) : 0;
    start = start == std::string_view::npos ? 0 : start;
    while (start < text.size() && text[start] == ' ') ++start;
    std::string s(text.substr(start, length));
    if (start + length < text.size()) {
        size_t cut = s.rfind(' ');
        if (cut != std::string::npos && cut > length / 2) s.resize(cut);
        s += "...";
    }
    return start > 0 ? "..." + s : s;
}

}  // namespace

// What one word of the query finds in one panel: matches counted up to a
// few, so that a word repeated all over a panel does not outweigh a title.
struct SearchIndex::Tally {
    static constexpr int most_title = 3, most_index = 5, most_body = 20;
    static constexpr uint32_t none = UINT32_MAX;
    uint32_t panel = 0;  // its place in the library
    int title = 0, index = 0, body = 0;
    uint32_t first_body = none;  // where its first match in the body is
    int score = 0;               // then of every word of the query
};

const SearchIndex::Words& SearchIndex::words() const {
    if (words_) return *words_;
    const Library& lib = *library_;
    Words w;
    // A panel's index entries, one a line, to match as one text.
    std::vector<std::string> index(lib.panels.size());
    for (const IndexEntry& i : lib.index)
        if (auto it = lib.by_id.find(i.panel); it != lib.by_id.end()) index[it->second] += i.text + "\n";
    for (size_t p = 0; p < lib.panels.size(); ++p) {
        auto add = [&w](std::string_view text) {
            uint32_t begin = static_cast<uint32_t>(w.text.size());
            w.text += text;
            w.fields.push_back({begin, static_cast<uint32_t>(w.text.size())});
        };
        add(lib.panels[p].title);
        add(index[p]);
        uint32_t begin = static_cast<uint32_t>(w.text.size());
        for (const Block& b : lib.panels[p].blocks) {
            std::string text;
            for (const Span& s : b.spans) text += s.text;
            for (const std::string& l : b.lines) text += (text.empty() ? "" : " ") + l;
            if (text.empty()) continue;
            if (w.text.size() > begin) w.text += ' ';
            w.text += text;
        }
        w.fields.push_back({begin, static_cast<uint32_t>(w.text.size())});
    }

    // Every place a word starts, under its key, keys numbered as they come.
    std::unordered_map<std::string, uint32_t> numbers;
    std::vector<std::pair<uint32_t, Place>> found;
    for (uint32_t f = 0; f < w.fields.size(); ++f) {
        std::string_view text = std::string_view(w.text).substr(w.fields[f].begin, w.fields[f].end - w.fields[f].begin);
        for (size_t at = 0; at < text.size(); ++at) {
            if (!starts_word(text, at)) continue;
            std::string key = folded(text.substr(at, key_length(text, at)));
            auto [it, added] = numbers.try_emplace(std::move(key), static_cast<uint32_t>(numbers.size()));
            found.push_back({it->second, {f, static_cast<uint32_t>(w.fields[f].begin + at)}});
        }
    }

    // The keys sorted, and the places counted out under them, in the order
    // found: field by field, each from its start.
    std::vector<const std::string*> sorted(numbers.size());
    for (const auto& [key, n] : numbers) sorted[n] = &key;
    std::vector<uint32_t> order(numbers.size()), rank(numbers.size());
    for (uint32_t n = 0; n < order.size(); ++n) order[n] = n;
    std::sort(order.begin(), order.end(), [&sorted](uint32_t a, uint32_t b) { return *sorted[a] < *sorted[b]; });
    w.keys.reserve(order.size());
    for (uint32_t r = 0; r < order.size(); ++r) {
        rank[order[r]] = r;
        w.keys.push_back(*sorted[order[r]]);
    }
    w.first.assign(w.keys.size() + 1, 0);
    for (const auto& [n, place] : found) ++w.first[rank[n] + 1];
    for (size_t k = 1; k < w.first.size(); ++k) w.first[k] += w.first[k - 1];
    std::vector<uint32_t> next(w.first.begin(), w.first.end() - 1);
    w.places.resize(found.size());
    for (const auto& [n, place] : found) w.places[next[rank[n]]++] = place;

    words_ = std::move(w);
    return *words_;
}

// Each panel the word is in, in library order. The word's first key (its
// letters and digits up to anything else, or its first character when that
// is not one) picks the places; what follows is checked at each.
std::vector<SearchIndex::Tally> SearchIndex::tally(const Words& w, std::string_view word) {
    size_t head = key_length(word, 0);
    std::string_view key = word.substr(0, head), rest = word.substr(head);
    auto lo = std::lower_bound(w.keys.begin(), w.keys.end(), key);
    auto hi = lo;
    // Alone, the letters may start a longer word; followed by more, they are
    // the whole of it.
    if (rest.empty() && word_char(key[0]))
        while (hi != w.keys.end() && hi->starts_with(key)) ++hi;
    else if (hi != w.keys.end() && *hi == key)
        ++hi;

    std::vector<Place> at;
    for (auto k = lo; k != hi; ++k) {
        size_t n = static_cast<size_t>(k - w.keys.begin());
        for (uint32_t i = w.first[n]; i < w.first[n + 1]; ++i) {
            const Place& p = w.places[i];
            std::string_view after =
                std::string_view(w.text).substr(p.at + head, w.fields[p.field].end - (p.at + head));
            if (rest.empty() || folded(after.substr(0, rest.size())) == rest) at.push_back(p);
        }
    }
    // Places under different keys come in turn, not in field order.
    if (hi - lo > 1)
        std::sort(at.begin(), at.end(),
                  [](const Place& a, const Place& b) { return a.field != b.field ? a.field < b.field : a.at < b.at; });

    std::vector<Tally> tallies;
    for (const Place& p : at) {
        uint32_t panel = p.field / fields_per_panel;
        if (tallies.empty() || tallies.back().panel != panel) tallies.push_back({.panel = panel});
        Tally& t = tallies.back();
        switch (p.field % fields_per_panel) {
        case title_field:
            t.title = std::min(t.title + 1, Tally::most_title);
            break;
        case index_field:
            t.index = std::min(t.index + 1, Tally::most_index);
            break;
        default:
            t.body = std::min(t.body + 1, Tally::most_body);
            if (t.first_body == Tally::none) t.first_body = p.at - w.fields[p.field].begin;
        }
    }
    for (Tally& t : tallies) t.score = t.title * 40 + t.index * 10 + t.body;
    return tallies;
}

std::vector<SearchHit> SearchIndex::find(std::string_view query) const {
    std::vector<std::string> terms;
    std::string q = folded(query);
    for (size_t at = 0; at < q.size();) {
        size_t end = q.find(' ', at);
        if (end == std::string::npos) end = q.size();
        if (end > at) terms.push_back(q.substr(at, end - at));
        at = end + 1;
    }
    if (terms.empty()) return {};
    const Words& w = words();

    // The panels of the first word that hold every other, each scored by all.
    std::vector<Tally> hold = tally(w, terms.front());
    for (size_t t = 1; t < terms.size() && !hold.empty(); ++t) {
        std::vector<Tally> other = tally(w, terms[t]);
        size_t kept = 0, j = 0;
        for (Tally& h : hold) {
            while (j < other.size() && other[j].panel < h.panel) ++j;
            if (j == other.size() || other[j].panel != h.panel) continue;
            h.score += other[j].score;
            hold[kept++] = h;
        }
        hold.resize(kept);
    }

    std::vector<SearchHit> hits;
    hits.reserve(hold.size());
    for (const Tally& h : hold) {
        const Field& body = w.fields[h.panel * fields_per_panel + body_field];
        std::string_view text = std::string_view(w.text).substr(body.begin, body.end - body.begin);
        hits.push_back({library_->panels[h.panel].id, h.score, snippet(text, h.first_body == Tally::none ? 0 : h.first_body)});
    }
    std::stable_sort(hits.begin(), hits.end(), [](const SearchHit& a, const SearchHit& b) { return a.score > b.score; });
    return hits;
}

}  // namespace platform::help

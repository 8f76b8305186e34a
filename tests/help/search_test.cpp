// Full-text search: which panels match, in which order, and what of them
// the list shows.
#include <gtest/gtest.h>

#include "help/search.h"

using namespace platform::help;

namespace {

Library library() {
    ParseResult r = parse_library(
        ":h1 res=1.Alarms\n:i1.warning\n:p.When space runs low.\n"
        ":h1 res=2.Drives\n:i1.alarm, when it sounds\n:p.Letters of drives.\n"
        ":h1 res=3.Settings\n:p.The alarm, the alarm and the alarm again; the interval.\n"
        ":h1 res=4.Other\n:p.A farm with an ALARM clock and a harmless word.\n"
        ":xmp.\nD: /media/usb\n:exmp.\n");
    EXPECT_TRUE(r.library);
    return *r.library;
}

std::vector<USHORT> panels(const std::vector<SearchHit>& hits) {
    std::vector<USHORT> out;
    for (const SearchHit& h : hits) out.push_back(h.panel);
    return out;
}

TEST(HelpSearch, WhichPanelsAndInWhatOrder) {
    Library lib = library();
    SearchIndex ix(lib);
    struct Case {
        const char* query;
        std::vector<USHORT> panels;
    };
    const Case cases[] = {
        // The title first, then the index, then the body by how often.
        {"alarm", {1, 2, 3, 4}},
        {"ALARM", {1, 2, 3, 4}},
        {"ala", {1, 2, 3, 4}},       // the start of a word
        {"arm", {}},                 // never its middle
        {"alarm interval", {3}},     // every word
        {"  interval   alarm ", {3}},
        {"media", {4}},              // examples too
        {"", {}},
        {"   ", {}},
        {"nothing", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(panels(ix.find(c.query)), c.panels);
    }
}

TEST(HelpSearch, EachHitShowsTheTextAroundItsFirstMatch) {
    Library lib = library();
    SearchIndex ix(lib);
    std::vector<SearchHit> hits = ix.find("harmless");
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_NE(hits[0].snippet.find("harmless word"), std::string::npos) << hits[0].snippet;
    // A match in the title alone shows how the body starts.
    hits = ix.find("drives");
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits[0].snippet, "Letters of drives.");
    // Long text is cut at a word, and says so.
    std::string body;
    for (int i = 0; i < 40; ++i) body += "word" + std::to_string(i) + " ";
    Library big = *parse_library(":h1 res=1.T\n:p." + body + "target " + body + "\n").library;
    std::string s = SearchIndex(big).find("target")[0].snippet;
    EXPECT_TRUE(s.starts_with("...")) << s;
    EXPECT_TRUE(s.ends_with("...")) << s;
    EXPECT_NE(s.find("target"), std::string::npos);
    EXPECT_LT(s.size(), 100u);
}

}  // namespace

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

// Words the way a reader types them: parts of words, punctuation inside and
// before them, letters beyond ASCII, and words said more often than counts.
Library tricky_library() {
    std::string often;
    for (int i = 0; i < 25; ++i) often += " alarm";
    ParseResult r = parse_library(
        ":h1 res=10.Alarm alarm alarm alarm\n"
        ":i1.alarm 1\n:i1.alarm 2\n:i1.alarm 3\n:i1.alarm 4\n:i1.alarm 5\n:i1.alarm 6\n"
        ":p.Said" + often + ".\n"
        ":h1 res=11.Caf\xC3\xA9 and drives\n"
        ":i1.alarms, repeating\n"
        ":p.Drive D: is /media/usb; see e.g. the caf\xC3\xA9 list of :hp2.bold:ehp2.face alarmed words.\n"
        ":xmp.\nC:\\ORVMON> orvmon --help\n:exmp.\n"
        ":h1 res=12.Other\n"
        ":p.An alarm.\n"
        ":p.Alarms again.\n");
    EXPECT_TRUE(r.library) << r.error.what;
    return *r.library;
}

TEST(HelpSearch, EachWordIsFoundAtTheStartOfAWordWhateverFollowsIt) {
    Library lib = tricky_library();
    SearchIndex ix(lib);
    using Hits = std::vector<std::pair<USHORT, int>>;
    struct Case {
        const char* query;
        Hits hits;  // panel and score, best first
    };
    const Case cases[] = {
        // Counted up to three in the title, five in the index, twenty in the
        // body; "alarm" starts "alarms" and "alarmed" too.
        {"alarm", {{10, 190}, {11, 11}, {12, 2}}},
        {"alarm alarm", {{10, 380}, {11, 22}, {12, 4}}},   // a word said twice counts twice
        {"alarms,", {{11, 10}}},       // punctuation after the letters
        {"ALARMS, repeating", {{11, 20}}},
        {"d:", {{11, 1}}},
        {"/media", {{11, 1}}},        // punctuation before them
        {"media/usb;", {{11, 1}}},
        {"e.g.", {{11, 1}}},
        {"-help", {{11, 1}}},         // after another punctuation mark
        {"help", {{11, 1}}},
        {"c:\\orvmon>", {{11, 1}}},
        {"caf\x82", {{11, 41}}},       // code page 437 letters are letters
        {"caf", {{11, 41}}},
        {"\x82", {}},          // never inside a word
        {"boldf", {{11, 1}}},         // a word across a change of style
        {"face", {}},
        {"alarm. alarms", {{12, 2}}}, // across paragraphs
        {"again. alarm", {{12, 3}}},
        {"rm", {}},
        {"d:/", {}},
        {"--helpother", {}},  // nor across the end of a panel
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        Hits got;
        for (const SearchHit& h : ix.find(c.query)) got.emplace_back(h.panel, h.score);
        EXPECT_EQ(got, c.hits);
    }
}

// Generated topics share their words: each panel is still found, in order.
TEST(HelpSearch, PanelsThatShareEveryWordAreAllFoundInTheirOrder) {
    std::string text;
    std::vector<USHORT> all;
    for (USHORT p = 1; p <= 40; ++p) {
        text += ":h1 res=" + std::to_string(p) + ".Gauge and alarm\n:i1.gauge\n:i1.alarm\n"
                ":p.The gauge, the alarm, the gauge.\n";
        if (p == 25) text += ":p.Only here.\n";
        all.push_back(p);
    }
    Library lib = *parse_library(text).library;
    SearchIndex ix(lib);
    struct Case {
        const char* query;
        std::vector<USHORT> panels;
    };
    const Case cases[] = {
        {"gauge alarm", all},
        {"al ga the", all},
        {"gauge only", {25}},
        {"gauge nowhere", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        std::vector<SearchHit> hits = ix.find(c.query);
        EXPECT_EQ(panels(hits), c.panels);
        for (const SearchHit& h : hits) {
            EXPECT_EQ(h.score, hits[0].score) << h.panel;
            EXPECT_TRUE(h.snippet.starts_with("The gauge, the alarm, the gauge.")) << h.snippet;
        }
    }
}

TEST(HelpSearch, EachHitShowsTheTextAroundItsFirstMatch) {
    Library lib = library();
    SearchIndex ix(lib);
    std::vector<SearchHit> hits = ix.find("harmless");
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_NE(hits[0].snippet.find("harmless word"), std::string::npos) << hits[0].snippet;
    // The query's first word places it.
    EXPECT_EQ(ix.find("interval alarm")[0].snippet, "...and the alarm again; the interval.");
    EXPECT_EQ(ix.find("alarm interval")[0].snippet, "The alarm, the alarm and the alarm again; the interval.");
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

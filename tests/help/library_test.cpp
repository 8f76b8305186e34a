// The help library's format: what a library says, and every fault that
// refuses one, with its line.
#include <gtest/gtest.h>

#include "help/help_for_help.h"
#include "help/help_library.h"

using namespace platform::help;

namespace {

// A refused library is reported with the parser's line and message, and the test goes on with an
// empty Library: a function that returns a value cannot use ASSERT_TRUE, whose return has none.
Library parsed(std::string_view text) {
    ParseResult r = parse_library(text);
    EXPECT_TRUE(r.library) << "line " << r.error.line << ": " << r.error.what;
    return r.library ? *r.library : Library{};
}

// The text of a block, spans joined, with their styles and links marked:
// "*bold*", "/italic/", "[text->2001]".
std::string shown(const Block& b) {
    std::string out;
    for (const Span& s : b.spans) {
        std::string t = s.text;
        // A leading space is set aside and put back outside the marks, so a bold span " two" reads
        // " *two*" and not "* two*".
        size_t lead = t.starts_with(' ') ? 1 : 0;
        std::string body = t.substr(lead);
        // Link brackets go on before the style marks, so a bold link reads "*[text->2001]*". A
        // link of 0 means none; the parser refuses 0 as a panel number.
        if (s.link) body = "[" + body + "->" + std::to_string(s.link) + "]";
        if (s.style == Style::bold) body = "*" + body + "*";
        if (s.style == Style::italic) body = "/" + body + "/";
        if (s.style == Style::bold_italic) body = "*/" + body + "/*";
        out += (lead ? " " : "") + body;
    }
    return out;
}

// Runs of spaces and line ends in the source shrink to one space. In "elink.." the first period
// ends the tag and the second is text. The colons in C:\ORVMON and 12:30 start no tag, and &colon.
// with &period. spell a ":p." that is not read as one. Tag and attribute names may be in either
// case.
TEST(HelpLibrary, PanelsTheirTextAndTheIndex) {
    Library lib = parsed(
        ".* comment :p. here is no text\n"
        ":h1 res=2000.The   monitor\n"
        ":i1.Gauges\n"
        "Text   straight after\n  the heading.\n"
        ":p.In :hp2.bold:ehp2., :hp1.italics:ehp1. and :hp3.both:ehp3.; (:hp2.glued:ehp2.) to its brackets.\n"
        ":p.See :link reftype=hd res=2001.the\npreferences:elink.. C:\\ORVMON at 12:30 &colon.p&period. &amp. A&B.\n"
        ":H2 RES=2001.Preferences\n"
        ":i1.alarm\n"
        ":I1.alarm, repeated\n"
        ":h3 res='00002002'.Deeper\n"
        ":h1 res=1.Last\n"
        ":i1.Another\n");
    ASSERT_EQ(lib.panels.size(), 4u);
    const Panel& p = lib.panels[0];
    EXPECT_EQ(p.id, 2000);
    EXPECT_EQ(p.title, "The monitor");
    EXPECT_EQ(p.line, 2);
    // Three blocks from two :p. tags: text straight after the heading opens a paragraph by itself.
    ASSERT_EQ(p.blocks.size(), 3u);
    EXPECT_EQ(shown(p.blocks[0]), "Text straight after the heading.");
    EXPECT_EQ(shown(p.blocks[1]), "In *bold*, /italics/ and */both/*; (*glued*) to its brackets.");
    EXPECT_EQ(shown(p.blocks[2]), "See [the preferences->2001]. C:\\ORVMON at 12:30 :p. & A&B.");
    EXPECT_EQ(lib.panels[1].level, 2);
    // Quotes and leading zeros do not matter: '00002002' is panel 2002.
    EXPECT_EQ(lib.panels[2].id, 2002);
    EXPECT_EQ(lib.panels[2].level, 3);
    // Addresses are compared: find points into the library's own panels, so its result lasts no
    // longer than lib.
    EXPECT_EQ(lib.find(2001), &lib.panels[1]);
    EXPECT_EQ(lib.find(7), nullptr);
    // Sorted ignoring case, each entry pointing at its panel.
    std::vector<std::pair<std::string, USHORT>> index;
    // An entry belongs to the panel whose heading it follows, so both alarm entries carry 2001.
    for (const IndexEntry& e : lib.index) index.emplace_back(e.text, e.panel);
    EXPECT_EQ(index, (std::vector<std::pair<std::string, USHORT>>{
                         {"alarm", 2001}, {"alarm, repeated", 2001}, {"Another", 1}, {"Gauges", 2000}}));
}

TEST(HelpLibrary, TheIndexIsSortedIgnoringCaseEqualEntriesInTheirOrder) {
    struct Case {
        std::vector<std::string> entries;  // as written, UTF-8
        std::vector<std::string> sorted;   // code page 437
    };
    // Equal entries keep their written order: from b, A, a, B come A, a, b, B. A shorter entry
    // goes before a longer one that starts with it, and a space before a letter, so "Interval one"
    // precedes "Intervals". The A-umlaut sorts by its code page byte 0x8E, after z (0x7A), not
    // beside A.
    const Case cases[] = {
        {{"b", "A", "a", "B"}, {"A", "a", "b", "B"}},
        {{"alarm, repeated", "alarm"}, {"alarm", "alarm, repeated"}},
        // Alike for longer than a glance at their starts.
        {{"interval two", "Intervals", "interval", "Interval one", "interval two!"},
         {"interval", "Interval one", "interval two", "interval two!", "Intervals"}},
        {{"\xC3\x84rger", "zebra", "Zebra crossing"}, {"zebra", "Zebra crossing", "\x8Erger"}},
    };
    for (const Case& c : cases) {
        std::string text = ":h1 res=1.Index\n";
        for (const std::string& e : c.entries) text += ":i1." + e + "\n";
        SCOPED_TRACE(text);
        std::vector<std::string> got;
        // The loop's range refers into the Library that parsed returns and so keeps all of it
        // alive until the loop ends.
        for (const IndexEntry& e : parsed(text).index) got.push_back(e.text);
        EXPECT_EQ(got, c.sorted);
    }
}

TEST(HelpLibrary, ListsNestAndExamplesKeepTheirLines) {
    Library lib = parsed(
        ":h1 res=1.Lists\n"
        ":ul.:li.one\n:li.two\n:ol.\n:li.first :li.second\n:eol.\nstill two\n:eul.\n"
        ":dl.\n:dt.F1\n:dd.Help.\n:dt.Esc\n:dd.Close.\n:edl.\n"
        ":sl.:li.plain:esl.\n"
        ":xmp.\n\n  D: /media/usb\n\tE: dir :p. &amp.\n\n:exmp.after\n");
    const std::vector<Block>& b = lib.panels[0].blocks;
    struct Expect {
        BlockKind kind;
        int depth;
        ListKind list;
        int number;
        bool first;
        std::string text;
    };
    // Items count from 1 in bulleted and simple lists too, and a nested list has a count of its
    // own. Other blocks have number 0. After :eol. the text "still two" is back at depth 1 in the
    // bulleted list, as a paragraph and not a new item. Only the first block of a list has first
    // set, so "Help." after F1 has not.
    const Expect expected[] = {
        {BlockKind::item, 1, ListKind::bullets, 1, true, "one"},
        {BlockKind::item, 1, ListKind::bullets, 2, false, "two"},
        {BlockKind::item, 2, ListKind::numbers, 1, true, "first"},
        {BlockKind::item, 2, ListKind::numbers, 2, false, "second"},
        {BlockKind::paragraph, 1, ListKind::bullets, 0, false, "still two"},
        {BlockKind::term, 1, ListKind::definitions, 0, true, "F1"},
        {BlockKind::description, 1, ListKind::definitions, 0, false, "Help."},
        {BlockKind::term, 1, ListKind::definitions, 0, false, "Esc"},
        {BlockKind::description, 1, ListKind::definitions, 0, false, "Close."},
        {BlockKind::item, 1, ListKind::simple, 1, true, "plain"},
        {BlockKind::example, 0, ListKind::none, 0, false, ""},
        {BlockKind::paragraph, 0, ListKind::none, 0, false, "after"},
    };
    // Must stop here on a mismatch: the loop indexes expected by the number of blocks found.
    ASSERT_EQ(b.size(), std::size(expected));
    for (size_t i = 0; i < b.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(b[i].kind, expected[i].kind);
        EXPECT_EQ(b[i].depth, expected[i].depth);
        EXPECT_EQ(b[i].list, expected[i].list);
        EXPECT_EQ(b[i].number, expected[i].number);
        EXPECT_EQ(b[i].first_in_list, expected[i].first);
        // An example keeps its text in lines and not in spans, so shown gives an empty string for
        // it.
        EXPECT_EQ(shown(b[i]), expected[i].text);
    }
    // Tabs to the next multiple of eight; the blank lines around it dropped.
    EXPECT_EQ(b[10].lines, (std::vector<std::string>{"  D: /media/usb", "        E: dir :p. &"}));
}

TEST(HelpLibrary, TextIsUtf8InCodePage437) {
    Library lib = parsed("\xEF\xBB\xBF:h1 res=1.Caf\xC3\xA9\r\n:p.\xC3\xBC\xE2\x94\x80\tend\r\n");
    EXPECT_EQ(lib.panels[0].title, "Caf\x82");
    EXPECT_EQ(shown(lib.panels[0].blocks[0]), "\x81\xC4 end");
}

TEST(HelpLibrary, FaultsAreRefusedWithTheirLine) {
    struct Case {
        const char* text;
        int line;
        const char* says;
    };
    // A list still open at the end of the file is reported at the line that opened it, here 2, but
    // one cut off by a heading at the heading's line, here 4. Panel numbers must fit a USHORT, so
    // 65536 is the first too large. A character that code page 437 lacks, such as U+201C, refuses
    // the library instead of turning into a question mark.
    const Case cases[] = {
        {"", 1, "no panels"},
        {".* only a comment\n", 1, "no panels"},
        {"text\n:h1 res=1.A\n", 1, "before the first heading"},
        {":p.\n:h1 res=1.A\n", 1, "before the first heading"},
        {":h1 res=1.A\n:i1.\n", 2, "has no text"},
        {":h2 res=1.A\n", 1, "must be :h1"},
        {":h1 res=1.A\n:h3 res=2.B\n", 2, "one level deeper"},
        {":h1.A\n", 1, "needs res=N"},
        {":h1 res=0.A\n", 1, "not a panel number"},
        {":h1 res=65536.A\n", 1, "not a panel number"},
        {":h1 res=12x.A\n", 1, "not a panel number"},
        {":h1 res=1.A\n:h1 res=1.B\n", 2, "already the heading on line 1"},
        {":h1 res=1.\n", 1, "has no title"},
        {":h1 res=1 id=x.A\n", 1, "no attribute id="},
        {":h1 res=1 res=2.A\n", 1, "twice"},
        {":h1 res='1.A\n", 1, "no closing quote"},
        {":h1 res=1\n", 1, "no period"},
        {":h1 res=1.A\n:b.bold\n", 2, "not one the help library knows"},
        {":h1 res=1.A\n:link res=2.x:elink.\n:h1 res=2.B\n", 2, "reftype=hd"},
        {":h1 res=1.A\n:link reftype=fn res=1.x:elink.\n", 2, "reftype=hd"},
        {":h1 res=1.A\n\n:link reftype=hd res=9.x:elink.\n", 3, "panel 9, which the library does not have"},
        {":h1 res=1.A\n:link reftype=hd res=1. :elink.\n", 2, "the link has no text"},
        {":h1 res=1.A\n:link reftype=hd res=1.x\n:p.", 3, "link from line 2 is not closed before :p."},
        {":h1 res=1.A\n:link reftype=hd res=1.x :hp2.y\n", 2, "not closed before :hp2."},
        {":h1 res=1.A\n:elink.\n", 2, ":elink. without"},
        {":h1 res=1.A\n:hp2.x\n:h1 res=2.B\n", 3, ":hp2. from line 2 is not closed before :h1"},
        {":h1 res=1.A\n:hp1.x :hp2.y\n", 2, ":hp1. from line 2 is not closed"},
        {":h1 res=1.A\n:hp1.x:ehp2.\n", 2, ":ehp2. without a :hp2."},
        {":h1 res=1.A\n:hp3.x\n", 2, "not closed before the end of the file"},
        {":h1 res=1.A\n:ul.\n:li.x\n", 2, "list from line 2 is not closed at the end"},
        {":h1 res=1.A\n:ul.\n:li.x\n:h1 res=2.B\n", 4, "not closed before the heading"},
        {":h1 res=1.A\n:ul.:li.x:eol.\n", 2, ":eol. closes the :ul. list from line 2"},
        {":h1 res=1.A\n:eul.\n", 2, ":eul. without a :ul."},
        {":h1 res=1.A\n:li.x\n", 2, ":li. outside a list"},
        {":h1 res=1.A\n:dl.:li.x:edl.\n", 2, "definition list"},
        {":h1 res=1.A\n:ul.:dt.x:eul.\n", 2, "outside a definition list"},
        {":h1 res=1.A\n:dl.:dd.x:edl.\n", 2, ":dd. without a :dt."},
        {":h1 res=1.A\n:ul.\ntext\n:eul.\n", 3, "before its first item"},
        {":h1 res=1.A\n:ul.:p.:eul.\n", 2, "before its first item"},
        {":h1 res=1.A\n:xmp.\nx\n", 2, ":xmp. from line 2 is not closed"},
        {":h1 res=1.A\n:exmp.\n", 2, ":exmp. without"},
        {":h1 res=1.A\n:p.\xFF\n", 2, "not UTF-8"},
        {":h1 res=1.A\n:p.\xC0\xAF\n", 2, "not UTF-8"},
        {":h1 res=1.A\n:p.\x01\n", 2, "control character"},
        {":h1 res=1.A\n:p.\xE2\x80\x9Cquoted\xE2\x80\x9D\n", 2, "U+201C"},
        {":h1 res=1.A\n"
         ":ul.:ul.:ul.:ul.:ul.:ul.:ul.:ul.:ul.:ul.:ul.:ul.:ul.:ul.:ul.:ul.:ul.\n",
         2, "deeper than 16"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ParseResult r = parse_library(c.text);
        EXPECT_FALSE(r.library);
        EXPECT_EQ(r.error.line, c.line) << r.error.what;
        // Only a part of the message is compared, so the wording around it may change.
        EXPECT_NE(r.error.what.find(c.says), std::string::npos) << r.error.what;
    }
}

TEST(HelpLibrary, HelpForHelpIsALibraryOfItsOwn) {
    const Library& lib = help_for_help();
    // ASSERT, because the next line reads through the pointer, which is null for a panel not
    // found.
    ASSERT_TRUE(lib.find(help_for_help_panel));
    EXPECT_EQ(lib.find(help_for_help_panel)->title, "Using help");
    EXPECT_GE(lib.panels.size(), 2u);
}

}  // namespace

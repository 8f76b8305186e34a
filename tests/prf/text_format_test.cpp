// The profile file's text form, parsed and written without touching disk.
#include <gtest/gtest.h>

#include "prf/text_format.h"

using namespace platform::prf;

namespace {

value text(std::string s) { return {s + '\0', true}; }
value binary(std::string s) { return {std::move(s), false}; }

std::string one_key_file(const std::string& line) { return "[A]\n" + line + "\n"; }

}  // namespace

// Each value as the file shows it, and back.
TEST(ProfileTextFormat, ValuesAreWrittenExactlyAndReadBack) {
    struct Case {
        value v;
        std::string line;
    } cases[] = {
        {text("1"), R"(K="1")"},
        {text(""), R"(K="")"},
        {text(R"(say "hi")"), R"(K="say \"hi\"")"},
        {text(R"(C:\ORVMON\)"), R"(K="C:\\ORVMON\\")"},
        {text("tab\there\x01\x7f"), R"(K="tab\x09here\x01\x7f")"},
        {text("caf\x82 \xff"), R"(K="caf\x82 \xff")"},  // code page 437 stays bytes
        {text("=[]; #"), R"(K="=[]; #")"},
        {{std::string("a\0b\0", 4), true}, R"(K="a\x00b")"},
        {binary(""), "K=hex:"},
        {binary(std::string("\x0c\0\0\0\xff", 5)), "K=hex:0c000000ff"},
        // Data that merely looks like a string stays binary: only the writer's
        // choice decides.
        {binary(std::string("1\0", 2)), "K=hex:3100"},
    };
    for (const Case& c : cases) {
        profile_data p{{"A", {{"K", c.v}}}};
        EXPECT_EQ(format_profile(p), one_key_file(c.line)) << c.line;
        EXPECT_EQ(parse_profile(one_key_file(c.line)), p) << c.line;
    }
}

TEST(ProfileTextFormat, NamesAreEscapedWhereTheyWouldBreakALine) {
    profile_data p{
        {"Orvane", {{"MINIMIZED", text("0")}}},
        {"a]b", {{"x=y", text("1")}, {"[k", text("2")}, {"back\\slash \x82", text("3")}}},
    };
    std::string file = format_profile(p);
    EXPECT_EQ(file,
              "[Orvane]\nMINIMIZED=\"0\"\n\n"
              "[a\\x5db]\n\\x5bk=\"2\"\nback\\\\slash \\x82=\"3\"\nx\\x3dy=\"1\"\n");
    EXPECT_EQ(parse_profile(file), p);
}

// What people or other tools may do to a file we wrote, and still mean the same.
TEST(ProfileTextFormat, AcceptsHarmlessVariants) {
    profile_data expected{{"A", {{"K", text("v\x82")}, {"B", binary("\xab")}}}, {"C", {{"D", text("")}}}};
    const char* variants[] = {
        "[A]\nB=hex:ab\nK=\"v\\x82\"\n\n[C]\nD=\"\"\n",
        "[A]\r\nB=hex:ab\r\nK=\"v\\x82\"\r\n[C]\r\nD=\"\"\r\n",
        "\n\n[A]  \nB=hex:AB\t\nK=\"v\\x82\" \n  \n[C]\nD=\"\"",
        "[A]\nK=\"v\x82\"\n[C]\nD=\"\"\n[A]\nB=hex:ab\n[Empty]\n",
    };
    for (const char* v : variants) EXPECT_EQ(parse_profile(v), expected) << v;
    EXPECT_EQ(parse_profile(""), profile_data{});
}

// Anything else makes the file unreadable as a whole: reading half of it and
// writing that back would lose the rest.
TEST(ProfileTextFormat, RejectsWhatItDidNotWrite) {
    const std::string cases[] = {
        "K=\"v\"\n",                     // key before any section
        "[A]\nK=\"v\n",                  // unclosed quote
        "[A]\nK=\"v\"x\n",               // text after the value
        "[A]\nK=hex:abc\n",              // odd number of digits
        "[A]\nK=hex:zz\n",
        "[A]\nK=HEX:00\n",
        "[A]\nK=v\n",                    // bare value
        "[A]\nK = \"v\"\n",              // blanks around '='
        "[A]\nK\n",
        "[A]\n=\"v\"\n",                 // empty key
        "[]\nK=\"v\"\n",                 // empty application
        "[A\nK=\"v\"\n",
        "[A]x\n",
        "[A]\nK=\"\\q\"\n",              // unknown escape
        "[A]\nK=\"\\x4\"\n",             // short escape
        "[A]\nK=\"v\\\"\n",              // escape at the end of the line
        "[A]\nK=\"a\tb\"\n",             // raw control byte
        std::string("[A]\nK=\"a\0b\"\n", 11),
        "[A]\nK=\"1\"\nK=\"2\"\n",       // a key twice
        "[A]\nK=\"1\"\n[B]\nX=hex:\n[A]\nK=\"2\"\n",
    };
    for (const std::string& c : cases) EXPECT_EQ(parse_profile(c), std::nullopt) << c;
}

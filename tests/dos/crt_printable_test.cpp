#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "crt.h"

namespace {

using namespace std::string_view_literals;

TEST(CrtPrintable, ControlBytesAreEscapedAndTheRestPasses) {
    struct Case {
        std::string_view text;
        size_t most;
        std::string_view shown;
    } cases[] = {
        {"", 512, ""},
        {"\x1b]2;owned\x07 \x1b[2J", 512, "\\x1b]2;owned\\x07 \\x1b[2J"},
        {"a\rb\nc\td", 512, "a\\x0db\\x0ac\\x09d"},
        {"a\0b"sv, 512, "a\\x00b"},
        {"\x1f \x7f~", 512, "\\x1f \\x7f~"},
        // UTF-8 and any other byte from 0x80 is left for the terminal.
        {"/home/jos\xc3\xa9/\xe2\x98\x83 \x80\xff", 512, "/home/jos\xc3\xa9/\xe2\x98\x83 \x80\xff"},
        {"abcd", 4, "abcd"},
        {"abcde", 4, "abcd..."},
        // The cut counts the bytes of the text, so an escape is whole or gone.
        {"\x1b\x1b\x1b", 2, "\\x1b\\x1b..."},
        {"a\x1b", 1, "a..."},
        // A snowman (three bytes) goes whole or not at all.
        {"ab\xe2\x98\x83!", 4, "ab..."},
        {"ab\xe2\x98\x83!", 5, "ab\xe2\x98\x83..."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(crt_printable(c.text, c.most), c.shown) << testing::PrintToString(std::string(c.text)) << " cut at "
                                                          << c.most;
}

}  // namespace

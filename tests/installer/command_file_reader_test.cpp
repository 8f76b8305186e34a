/*
 * Checks how ReadCommandLine splits a command file into lines, by writing small files to a
 * temporary directory and reading them back. Lines collects what the reader returns, and the table
 * pairs the bytes of each file with the lines expected. The reader's result steers the loop:
 * positive for a line, 0 for the end, negative for a line that is too long.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_file_reader.h"
#include "installer_fixture.h"

using namespace installer_test;

namespace {

// Every line ReadCommandLine gives for the file, "<too long>" for -1, until
// it reports the end or a line that is too long.
std::vector<std::string> Lines(const std::string& bytes) {
    TempDir dir;
    WriteFile(dir / "INSTALL.INS", bytes);
    CRT_FILE* f = crt_fopen((dir / "INSTALL.INS").c_str(), "r");
    EXPECT_TRUE(f);
    std::vector<std::string> lines;
    // One byte more than the limit passed below, for the closing nul.
    char line[CMDLINE_MAX + 1];
    for (int got; f && (got = ReadCommandLine(line, f, CMDLINE_MAX)) != 0;) {
        if (got < 0) {
            lines.push_back("<too long>");
            break;
        }
        lines.push_back(line);
    }
    if (f) crt_fclose(f);
    return lines;
}

TEST(ReadCommandLine, LineEndsControlCharactersAndLength) {
    using V = std::vector<std::string>;
    const std::string longest(CMDLINE_MAX, 'x');
    // Files with a nul inside are given with their length, or the string would end at the nul.
    // "\x1A" "D" is split because D is a hex digit and would join the escape.
    struct Case {
        const char* name;
        std::string file;
        V lines;
    } cases[] = {
        {"lf", "ORVMON.EXE\n#100\n", V{"ORVMON.EXE", "#100"}},
        {"cr lf", "ORVMON.EXE\r\n#100\r\n", V{"ORVMON.EXE", "#100"}},
        {"lone cr joins", "ORV\rMON.EXE\nB", V{"ORVMON.EXE", "B"}},
        {"runs of line ends", "\n\n\r\nA\n\n\nB\n\n", V{"A", "B"}},
        {"no final line end", "A\nB", V{"A", "B"}},
        {"leading blank kept", " A \n", V{" A "}},
        {"ctrl-z mid-line", "A\nBC\x1A" "D\nE\n", V{"A", "BC"}},
        {"ctrl-z first", "\x1A" "A\n", V{}},
        {"nul mid-line", std::string("AB\0CD\nE\n", 8), V{"AB", "E"}},
        {"nul first ends the file", std::string("A\n\0B\nC\n", 7), V{"A"}},
        {"only line ends", "\r\n\n\r\n", V{}},
        {"empty", "", V{}},
        {"byte 255 is a character", "\xff\n", V{"\xff"}},
        {"longest line", longest + "\nB\n", V{longest, "B"}},
        {"longest line at the end", longest, V{longest}},
        {"one over never runs its tail", "A\n" + longest + "y\nB\n", V{"A", "<too long>"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Lines(c.file), c.lines) << c.name;
}

}  // namespace

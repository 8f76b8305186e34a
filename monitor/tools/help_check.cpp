// Builds the monitor's help library: reads the tagged text, refuses it as
// the help manager would, checks that every panel the help table names is
// there, and only then copies it to where the program looks for it. A
// fault fails the build, so a library that cannot be shown never ships.
//
//   orvmon_help_check SOURCE OUTPUT
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

#include "help/help_library.h"
#include "resources/help_tables.h"

namespace {

std::set<USHORT> PanelsOfTheTable() {
    std::set<USHORT> panels;
    for (const HELPITEM& item : monitorHelpTable) panels.insert(item.idExtPanel);
    for (const MonitorHelpSubTable& sub : monitorHelpSubTables)
        for (const HELPSUBITEM& item : sub.items) panels.insert(item.idPanel);
    return panels;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SOURCE OUTPUT\n", argv[0]);
        return 2;
    }
    const char* source = argv[1];
    const char* output = argv[2];
    std::ifstream in(source, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "%s: cannot be read\n", source);
        return 1;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    platform::help::ParseResult parsed = platform::help::parse_library(text);
    if (!parsed.library) {
        std::fprintf(stderr, "%s:%d: %s\n", source, parsed.error.line, parsed.error.what.c_str());
        return 1;
    }
    int missing = 0;
    for (USHORT panel : PanelsOfTheTable()) {
        if (parsed.library->find(panel)) continue;
        std::fprintf(stderr, "%s: no panel %u, which the help table names\n", source, panel);
        ++missing;
    }
    if (missing) return 1;

    // Written whole or not at all, so a failed build leaves no library behind
    // that looks current.
    std::string partial = std::string(output) + ".tmp";
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    if (!out || std::rename(partial.c_str(), output) != 0) {
        std::fprintf(stderr, "%s: cannot be written\n", output);
        std::remove(partial.c_str());
        return 1;
    }
    return 0;
}

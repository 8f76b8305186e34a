// The drive map file as a user may have edited it: whatever it holds, every
// line the parser accepts writes back to the same entry.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "dos/drive_map_file.h"

using namespace platform::dos;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    DriveMapFile file = parse_drive_map(text);
    for (const DriveMapProblem& p : file.problems)
        if (p.line < 1 || p.text.find('\n') != std::string::npos) std::abort();
    for (int n = 0; n < 26; ++n) {
        if (!file.letters[n]) continue;
        const DriveEntry& e = *file.letters[n];
        if (e.path.empty() || (e.path[0] != '/' && e.path[0] != '~')) std::abort();
        DriveMapFile again = parse_drive_map(format_drive_line(n, e, text.substr(0, 40)));
        if (!again.problems.empty() || again.letters[n] != e) std::abort();
    }
    return 0;
}

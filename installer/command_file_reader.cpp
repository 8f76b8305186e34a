#include "command_file_reader.h"

namespace {

constexpr int ctrlZ = 26;

// The text stream drops CR and ends the data at Ctrl-Z itself; both are
// tested anyway, as the original reader did.
bool EndsLine(int c) { return c == CRT_EOF || c == '\n' || c == '\r' || c == ctrlZ; }

}  // namespace

int ReadCommandLine(char* line, CRT_FILE* file, int maxLength) {
    int c;
    do c = crt_fgetc(file);
    while (c == '\r' || c == '\n');
    if (c == CRT_EOF || c == ctrlZ || c == '\0') return 0;
    int length = 0;
    // A NUL is stored like any character, so it ends the line's text early.
    for (; !EndsLine(c); c = crt_fgetc(file)) {
        if (length == maxLength) {
            line[length] = '\0';
            return -1;
        }
        line[length++] = static_cast<char>(c);
    }
    line[length] = '\0';
    return 1;
}

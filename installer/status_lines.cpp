/*
 * Keeps the newest messages in a shared array that scrolls when full, guarded by one lock.
 * Formatted messages and failure reasons both go through AppendStatusLine, which stores the text
 * under the lock and posts to the main window after releasing it. Drawing works on the copy
 * ReadStatusLines makes.
 */
#include "status_lines.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "crt.h"
#include "install_messages.h"
#include "paths.h"
#include "pmgpi.h"
#include "texts.h"

namespace {

// room includes the terminating zero: with 80, a text of 79 characters stays whole and one of 90
// keeps its first 76 before the dots.
void CutToFit(std::string& text, size_t room) {
    if (text.size() < room) return;
    text.resize(room ? room - 1 : 0);
    if (text.size() >= 3) text.replace(text.size() - 3, 3, "...");
}

}  // namespace

void AppendStatusLine(PCSZ text) {
    std::string line = text;
    CutToFit(line, CCHTEXT);
    {
        StatusLines& s = install.status;
        std::lock_guard hold(s.lock);
        if (s.count == STATUS_LINES) {
            std::memmove(s.line[0], s.line[1], sizeof s.line - sizeof s.line[0]);
            s.count = STATUS_LINES - 1;
        }
        std::memcpy(s.line[s.count++], line.c_str(), line.size() + 1);
    }
    // A lost post only delays the drawing: the next paint shows the line.
    ++install.status.unshown;
    if (!WinPostMsg(install.hwndMain, UM_STATUSCHANGED, nullptr, nullptr)) --install.status.unshown;
}

void FormatStatusMessage(ULONG idMessage, PCSZ arg1, PCSZ arg2) {
    CHAR format[CCHTEXT];
    if (WinLoadMessage(install.hab, NULLHANDLE, idMessage, sizeof format, format) == 0) {
        AppendStatusLine("Unknown message number");
        return;
    }
    // AppendStatusLine cuts what is too long.
    AppendStatusLine(FillMessage(format, {arg1, arg2}).c_str());
}

SHORT ReadStatusLines(CHAR lines[STATUS_LINES][CCHTEXT]) {
    StatusLines& s = install.status;
    std::lock_guard hold(s.lock);
    std::memcpy(lines, s.line, sizeof s.line);
    return s.count;
}

void ReportReason(const std::string& path, const std::string& reason) {
    // The reason is what the user needs; the path gives way to it.
    size_t room = CCHTEXT - 1 - 2 - 4;
    // room is 73, having set aside the ": " and the 4 characters a shortened path may run over its
    // limit. A reason of 30 gives limit 43, so at most 47 + 2 + 30 = 79. From 63 on the limit
    // stays 10, which also keeps the unsigned subtraction from wrapping.
    ULONG limit = static_cast<ULONG>(reason.size() + 10 < room ? room - reason.size() : 10);
    std::string shownPath(path.size() + 5, '\0');
    ShortenPathForDisplay(shownPath.data(), path.c_str(), limit);
    shownPath.resize(std::strlen(shownPath.c_str()));
    AppendStatusLine((shownPath + ": " + reason).c_str());
    std::fprintf(stderr, "install: %s: %s\n", crt_printable(path, CRT_PRINTABLE_MOST).c_str(), reason.c_str());
}

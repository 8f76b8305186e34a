// orvmon --list: every drive letter the monitor knows, for a person or a
// script.
#include <algorithm>
#include <cstdio>

#include "command_runs.h"
#include "crt.h"
#include "doscalls.h"

namespace {

// Empty for any other kind, which the table shows as a blank cell and the JSON as null.
const char* KindName(const DriveReport& r) {
    return r.kind == DRIVE_FOLDER ? "folder" : r.kind == DRIVE_MOUNT ? "mount" : "";
}

const char* StateName(const DriveReport& r) {
    switch (r.state) {
    case DriveState::answered: return "answered";
    case DriveState::away: return "away";
    case DriveState::silent: return "no answer";
    }
    return "";
}

std::string Size(uint64_t bytes, bool exact) { return exact ? std::to_string(bytes) : ReadableBytes(bytes); }

std::string JsonString(std::string_view text) {
    std::string out = "\"";
    for (char c : WellFormedUtf8(text)) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

}  // namespace

std::string DriveTable(const std::vector<DriveReport>& reports, bool bytes) {
    using Row = std::vector<std::string>;
    // The header is a row like the others, so it counts towards the widths. Each row below must
    // have as many cells as it has.
    std::vector<Row> rows = {{"DRIVE", "LABEL", "SIZE", "FREE", "MINIMUM", "WATCHED", "LOW", "TYPE", "PATH"}};
    for (const DriveReport& r : reports) {
        bool answered = r.state == DriveState::answered;
        // The LOW column doubles as the state: a drive without a reading shows there why it has
        // none, since yes or no would be a guess.
        rows.push_back({std::string(1, static_cast<char>('A' + r.drive)) + ":", r.label,
                        answered ? Size(r.reading.totalBytes, bytes) : "-",
                        answered ? Size(r.reading.freeBytes, bytes) : "-", Size(r.minimumK * 1024, bytes),
                        r.watched ? "yes" : "no", answered ? (r.low ? "yes" : "no") : StateName(r), KindName(r),
                        crt_printable(r.hostPath, CRT_PRINTABLE_MOST)});
    }
    // Sizes line up on their last digit; the path, last, needs no width.
    constexpr size_t firstSize = 2, lastSize = 4;
    // Sized from the header, which is there even when no drive is reported.
    std::vector<size_t> width(rows[0].size(), 0);
    for (const Row& row : rows)
        for (size_t c = 0; c < row.size(); ++c) width[c] = std::max(width[c], row[c].size());
    std::string out;
    for (const Row& row : rows) {
        std::string text;
        for (size_t c = 0; c < row.size(); ++c) {
            bool right = c >= firstSize && c <= lastSize;
            // A cell is never longer than its column's width, so the subtraction cannot wrap below
            // zero.
            size_t pad = c + 1 == row.size() ? 0 : width[c] - row[c].size();
            if (right) text += std::string(pad, ' ') + row[c];
            else text += row[c] + std::string(pad, ' ');
            if (c + 1 < row.size()) text += "  ";
        }
        while (!text.empty() && text.back() == ' ') text.pop_back();
        out += text + "\n";
    }
    return out;
}

std::string DriveJson(const std::vector<DriveReport>& reports) {
    std::string out = "[";
    for (const DriveReport& r : reports) {
        bool answered = r.state == DriveState::answered;
        // The reading of a drive that did not answer holds no measured sizes, so null keeps a
        // script from taking them for a full or empty drive.
        auto number = [&](uint64_t n) { return answered ? std::to_string(n) : std::string("null"); };
        // Before the first drive `out` is just "[", of size 1, so no comma is written; each later
        // drive gets one.
        out += out.size() > 1 ? ",\n " : "\n ";
        out += "{\"letter\": \"" + std::string(1, static_cast<char>('A' + r.drive)) + "\"";
        out += ", \"label\": " + (answered ? JsonString(r.label) : "null");
        out += std::string(", \"type\": ") + (*KindName(r) ? JsonString(KindName(r)) : "null");
        out += ", \"path\": " + (r.hostPath.empty() ? "null" : JsonString(r.hostPath));
        out += ", \"state\": " + JsonString(StateName(r));
        out += ", \"size_bytes\": " + number(r.reading.totalBytes);
        out += ", \"free_bytes\": " + number(r.reading.freeBytes);
        // The minimum comes from the settings, not from the drive, so it is a number even when the
        // drive is away.
        out += ", \"minimum_bytes\": " + std::to_string(r.minimumK * 1024);
        out += std::string(", \"watched\": ") + (r.watched ? "true" : "false");
        out += std::string(", \"low\": ") + (answered ? (r.low ? "true" : "false") : "null") + "}";
    }
    return out + "\n]\n";
}

int RunList(const CommandLine& line, const char* programPath) {
    MonitorSettings settings{};
    if (!LoadCheckedSettings(programPath, settings)) return checkFailed;
    std::vector<DriveReport> reports = ReportDrives(settings, allDrives);
    std::string text = line.json ? DriveJson(reports) : DriveTable(reports, line.bytes);
    std::fputs(text.c_str(), stdout);
    // Text may still sit in the buffer after fputs. Flushing here brings out a write that fails,
    // such as on a full disk, while the exit status can still tell of it.
    return std::fflush(stdout) == 0 ? 0 : checkFailed;
}

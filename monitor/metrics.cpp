/*
 * Turns drive reports into Prometheus gauge text and puts that text into a file in a given folder.
 * MetricsText walks the reports once per metric family, and host text passes through LabelValue
 * before it lands between quotes. WriteMetricsFile takes the finished text and reports failure as
 * a string, empty on success.
 */
#include "metrics.h"

#include <cerrno>
#include <cstring>

#include "crt.h"

namespace {

struct Family {
    const char* name;
    const char* help;
};
constexpr Family freeBytes{"orvane_drive_free_bytes",
                           "Free space of the drive: what an unprivileged user may still write."};
constexpr Family sizeBytes{"orvane_drive_size_bytes", "Size of the drive's file system."};
constexpr Family minimumBytes{"orvane_drive_minimum_bytes", "The drive's minimum free space, set in the monitor."};
constexpr Family lowDrive{"orvane_drive_low", "1 when the drive's free space is below its minimum, else 0."};
constexpr Family checkSuccess{"orvane_check_success",
                              "1 when every watched drive answered and the settings could be read, else 0."};

// Inside a label value only the backslash, the quote and the line feed
// are escaped.
std::string LabelValue(std::string_view text) {
    std::string out;
    // Escaping byte by byte cannot split a character: in UTF-8 the bytes of a multibyte sequence
    // are all above the ASCII range.
    for (char c : WellFormedUtf8(text)) {
        if (c == '\\') out += "\\\\";
        else if (c == '"') out += "\\\"";
        else if (c == '\n') out += "\\n";
        else out += c;
    }
    return out;
}

void Head(std::string& out, const Family& f) {
    out += std::string("# HELP ") + f.name + " " + f.help + "\n# TYPE " + f.name + " gauge\n";
}

std::string Labels(const DriveReport& r) {
    return std::string("{letter=\"") + static_cast<char>('A' + r.drive) + "\",label=\"" + LabelValue(r.label) +
           "\",mountpoint=\"" + LabelValue(r.hostPath) + "\"}";
}

}  // namespace

std::string MetricsText(const std::vector<DriveReport>& reports, bool success) {
    std::string out;
    // Each family's samples stand together, after its HELP and TYPE.
    auto family = [&](const Family& f, auto value) {
        bool any = false;
        for (const DriveReport& r : reports) {
            if (r.state != DriveState::answered) continue;
            // The head waits for the first drive that answered, so a family without samples leaves
            // no lines at all.
            if (!any) Head(out, f);
            any = true;
            out += f.name + Labels(r) + " " + std::to_string(value(r)) + "\n";
        }
    };
    family(freeBytes, [](const DriveReport& r) { return r.reading.freeBytes; });
    family(sizeBytes, [](const DriveReport& r) { return r.reading.totalBytes; });
    // minimumK is 64 bits wide, so 5000000 K becomes 5120000000 bytes without wrapping at 32 bits.
    family(minimumBytes, [](const DriveReport& r) { return r.minimumK * 1024; });
    family(lowDrive, [](const DriveReport& r) { return r.low ? 1 : 0; });
    // Written even when no drive answered, so the text is never empty and a failed check still
    // shows as 0.
    Head(out, checkSuccess);
    out += std::string(checkSuccess.name) + " " + (success ? "1" : "0") + "\n";
    return out;
}

std::string WriteMetricsFile(const std::string& dir, const std::string& text) {
    auto failed = [](const std::string& path, int error) {
        return crt_printable(path, CRT_PRINTABLE_MOST) + ": " + std::strerror(error);
    };
    CRT_DIR* folder = crt_opendir(dir.c_str());
    if (!folder) return failed(dir, errno);
    std::string why;
    if (CRT_FILE* file = crt_fcreate_below(folder, METRICS_FILE, nullptr)) {
        // Taken while the file is open, because the removal below comes after the close.
        CRT_NEWFILE* made = crt_fnewfile(file);
        // The order matters: a short write or a failed sync stops the chain before crt_fplace
        // gives the file its final name.
        if (crt_fwrite(text.data(), text.size(), file) != text.size() || crt_fsync(file) != 0 || crt_fplace(file) != 0)
            why = failed(crt_failed_hostpath(), errno);
        crt_fclose(file);
        // A file cut short is removed by its own name, and only while it
        // is still the one made here.
        if (!why.empty()) crt_newfile_remove(made);
        crt_newfile_free(made);
        // Syncing the folder makes the new name itself last through a crash. When only this fails,
        // an error is returned although the file is already in place.
        if (why.empty() && crt_syncdir(folder) != 0) why = failed(dir, errno);
    } else {
        why = failed(crt_failed_hostpath(), errno);
    }
    crt_closedir(folder);
    return why;
}

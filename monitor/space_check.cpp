// orvmon --check: the watched drives measured as the window's survey
// measures them, for cron, a systemd timer or a metrics collector.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "command_runs.h"
#include "desktop_notice.h"
#include "metrics.h"
#include "sizes.h"

namespace {

// The alarm's words, so a notice reads as the window's box does.
DesktopNotice LowDriveNotice(const DriveReport& r) {
    // Drive numbers count from 0 for A, so drive 2 reads as "C".
    char summary[80];
    std::snprintf(summary, sizeof summary, "Remaining space on drive %c is %s", 'A' + r.drive,
                  ReadableBytes(r.reading.freeBytes).c_str());
    return {summary, LowDriveLine(r)};
}

}  // namespace

std::string LowDriveLine(const DriveReport& r) {
    // The minimum is kept in K while ReadableBytes takes bytes: 2048 K goes in as 2097152.
    return DriveName(r) + ": " + ReadableBytes(r.reading.freeBytes) + " free, minimum " +
           ReadableBytes(r.minimumK * 1024);
}

int RunCheck(const CommandLine& line, const char* programPath) {
    // Nothing at all, not even a fault: the status alone tells.
    if (line.quiet) {
        // Replacing the descriptors themselves also silences what the called functions print, not
        // just the messages below.
        int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null >= 0) {
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
            close(null);
        }
    }
    MonitorSettings settings{};
    std::vector<DriveReport> reports;
    // When loading fails, reports stays empty and the loop is skipped, but metrics that were asked
    // for are still written, marked as failed.
    bool failed = !LoadCheckedSettings(programPath, settings);
    if (!failed) reports = ReportDrives(settings, settings.driveMask & allDrives);

    bool low = false, answered = false;
    std::vector<DesktopNotice> notices;
    for (const DriveReport& r : reports) {
        if (!r.watched) continue;
        // A silent drive fails the whole check, yet the loop goes on so that the other drives are
        // still reported.
        if (r.state == DriveState::silent) {
            std::fprintf(stderr, "orvmon: %s: does not answer\n", DriveName(r).c_str());
            failed = true;
        }
        if (r.state != DriveState::answered) continue;
        answered = true;
        if (!r.low) continue;
        low = true;
        std::printf("%s\n", LowDriveLine(r).c_str());
        notices.push_back(LowDriveNotice(r));
    }
    // Reached with nothing watched, too. After an earlier failure it stays quiet, as that fault
    // has made the status already.
    if (!failed && !answered) {
        std::fprintf(stderr, "orvmon: no watched drive answers\n");
        failed = true;
    }
    std::fflush(stdout);

    if (!line.textfile.empty()) {
        std::string folder = std::filesystem::absolute(line.textfile).string();
        // The success flag covers the faults up to here; a failure to write the file can only show
        // in the exit status.
        std::string why = WriteMetricsFile(folder, MetricsText(reports, !failed));
        if (!why.empty()) {
            std::fprintf(stderr, "orvmon: cannot write the metrics: %s\n", why.c_str());
            failed = true;
        }
    }
    if (line.notify) {
        // A notice that cannot be sent is reported but leaves the status alone, as the measuring
        // itself worked.
        if (std::string why = SendDesktopNotices(notices); !why.empty())
            std::fprintf(stderr, "orvmon: no desktop notification: %s\n", why.c_str());
    }
    // Failure outranks low space: with one drive low and another silent, the low line is printed
    // but the status is checkFailed.
    return failed ? checkFailed : low ? checkLow : checkAllClear;
}

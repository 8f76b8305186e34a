// The runs of the command line, each to its exit status. programPath is
// the program's own file, beside which the window keeps its profile.
#pragma once

#include <string>
#include <vector>

#include "run_options.h"
#include "drive_report.h"

// --check: a line on standard output for each watched drive below its
// minimum; checkLow when there is one, checkFailed when the settings cannot
// be read, a watched drive that is there does not answer, or none answers.
int RunCheck(const CommandLine& line, const char* programPath);

// --list: every drive letter, as a table or as JSON.
int RunList(const CommandLine& line, const char* programPath);

// What --check prints of a low drive: "D: /mnt/data: 1.20 GiB free,
// minimum 2.00 GiB".
std::string LowDriveLine(const DriveReport& report);
// What --list prints.
std::string DriveTable(const std::vector<DriveReport>& reports, bool bytes);
std::string DriveJson(const std::vector<DriveReport>& reports);

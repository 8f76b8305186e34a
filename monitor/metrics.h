// A check's findings in the Prometheus text exposition format, as
// node_exporter's textfile collector reads them from a folder.
#pragma once

#include <string>
#include <vector>

#include "drive_report.h"

#define METRICS_FILE "orvane.prom"

// Per drive that answered: its free space, size and minimum in bytes and
// whether it is low, labelled with its letter, label and mount point; and
// whether the check itself succeeded.
std::string MetricsText(const std::vector<DriveReport>& reports, bool success);

// Puts the text in dir/orvane.prom whole or not at all: a new file of its
// own in dir, synced, then renamed over that name, so a collector never
// reads half a file and nothing already at the name is written through.
// "" when done, else what failed, naming the path and the reason.
std::string WriteMetricsFile(const std::string& dir, const std::string& text);

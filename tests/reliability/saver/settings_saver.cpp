// settings_saver PROFILE FIRST: saves the monitor's settings record in
// PROFILE again and again, every minimum FIRST, FIRST+1, ..., and writes
// each number on standard output once it is saved, until it is killed.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "pmprf.h"
#include "settings.h"

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    HINI profile = PrfOpenProfile(0, argv[1]);
    MonitorSettings settings{};
    settings.driveMask = 0x1C;
    settings.showDriveLetter = 1;
    for (ULONG n = std::strtoul(argv[2], nullptr, 10);; ++n) {
        // The interval changes with it, within the 1 to 60 the monitor
        // takes, so a torn record could not pass for a whole one.
        for (ULONG& k : settings.minimumFreeK) k = n;
        settings.checkInterval = 1 + n % 60;
        if (!WriteSettings(profile, settings)) return 1;
        std::string line = std::to_string(n) + "\n";
        for (size_t done = 0; done < line.size();) {
            ssize_t put = write(STDOUT_FILENO, line.data() + done, line.size() - done);
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) return 1;
            done += static_cast<size_t>(put);
        }
    }
}

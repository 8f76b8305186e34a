// What a benchmark reads of another process it started.
#pragma once

#include <dirent.h>
#include <sys/types.h>

#include <fstream>
#include <string>

// CPU time of every thread of a process, in nanoseconds: schedstat counts
// it exactly, where /proc/PID/stat counts whole ticks.
inline double cpu_ns(pid_t pid) {
    double total = 0;
    std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* d = opendir(tasks.c_str());
    if (!d) return 0;
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.') continue;
        std::ifstream in(tasks + "/" + e->d_name + "/schedstat");
        double ns = 0;
        if (in >> ns) total += ns;
    }
    closedir(d);
    return total;
}

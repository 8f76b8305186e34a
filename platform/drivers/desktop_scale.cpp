#include "drivers/desktop_scale.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace platform {

namespace {
// Quarter steps: a font size computed from 1.04 would only look blurred.
double quarter(double s) { return std::max(1.0, std::round(s * 4) / 4); }
}  // namespace

double choose_scale(const char* gdk_scale, double xft_dpi, double display_dpi) {
    double said = 0;
    if (gdk_scale && *gdk_scale) {
        char* end = nullptr;
        long n = std::strtol(gdk_scale, &end, 10);
        if (*end == 0 && n >= 1 && n <= 8) said = static_cast<double>(n);
    }
    if (xft_dpi >= 48 && xft_dpi <= 960) said = std::max(said, xft_dpi / 96);
    if (said > 0) return quarter(said);
    // Physical sizes are often made up (a virtual X server reports 100 dpi),
    // so only a clearly dense screen counts.
    if (display_dpi >= 144 && display_dpi <= 960) return quarter(display_dpi / 96);
    return 1.0;
}

}  // namespace platform

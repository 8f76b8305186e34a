// Bringing a driver's copy of a surface up to date, pel for pel: a window
// drawn again as it was (a survey tick, a text drawn over itself) then costs
// the host nothing. The driver's copy is the one the host shows, so the
// platform keeps no copy of its own to compare with.
#pragma once

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/geometry.h"
#include "core/surface.h"

namespace platform {

// For each row y of `r` (surface pels, inside the surface and the host's
// copy), host_row(y) gives the host's row y, indexed by x like the
// surface's. Each host pel holds the surface's pel ORed with `opaque` (an
// alpha the host wants set). Pels that differ are copied; the bands of
// consecutive rows that had any, each as wide as its differences, are added
// to `out`, and beyond a few bands of one call only their bounds.
template <typename HostRow>
void copy_differences(const Surface& s, const Rect& r, HostRow&& host_row, Pixel opaque, std::vector<Rect>& out) {
    constexpr size_t max_bands = 16;
    size_t first = out.size();
    Rect band;
    auto close_band = [&] {
        if (!band.empty()) out.push_back(band);
        band = Rect{};
    };
    for (int y = r.y0; y < r.y1; ++y) {
        const Pixel* now = s.row(y);
        Pixel* was = host_row(y);
        int x0 = r.x0, x1 = r.x1;
        // The usual row is as it was; the C library compares it fastest.
        if (!opaque && std::memcmp(now + x0, was + x0, static_cast<size_t>(x1 - x0) * sizeof(Pixel)) == 0) {
            close_band();
            continue;
        }
        while (x0 < x1 && (now[x0] | opaque) == was[x0]) ++x0;
        if (x0 == x1) {
            close_band();
            continue;
        }
        while ((now[x1 - 1] | opaque) == was[x1 - 1]) --x1;
        for (int x = x0; x < x1; ++x) was[x] = now[x] | opaque;
        band = band.unite({x0, y, x1, y + 1});
    }
    close_band();
    if (out.size() - first > max_bands) {
        Rect all;
        for (size_t i = first; i < out.size(); ++i) all = all.unite(out[i]);
        out.resize(first);
        out.push_back(all);
    }
}

}  // namespace platform

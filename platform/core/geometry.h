// Rectangles and regions in pels: origin at the lower left, y up, right and
// top exclusive, the same convention as RECTL.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace platform {

struct Point {
    int x = 0;
    int y = 0;
};

struct Rect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;

    bool empty() const { return x1 <= x0 || y1 <= y0; }
    int width() const { return x1 - x0; }
    int height() const { return y1 - y0; }
    bool contains(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
    bool contains(const Rect& r) const { return r.x0 >= x0 && r.x1 <= x1 && r.y0 >= y0 && r.y1 <= y1; }
    Rect offset(int dx, int dy) const { return {x0 + dx, y0 + dy, x1 + dx, y1 + dy}; }
    Rect intersect(const Rect& r) const {
        Rect o{std::max(x0, r.x0), std::max(y0, r.y0), std::min(x1, r.x1), std::min(y1, r.y1)};
        return o.empty() ? Rect{} : o;
    }
    Rect unite(const Rect& r) const {
        if (empty()) return r;
        if (r.empty()) return *this;
        return {std::min(x0, r.x0), std::min(y0, r.y0), std::max(x1, r.x1), std::max(y1, r.y1)};
    }
    bool operator==(const Rect&) const = default;
};

// A small set of rectangles. They may overlap: the region is only ever used
// to clip opaque drawing and to collect areas to repaint or present, where a
// pel covered twice costs nothing but time. Beyond a handful of rectangles it
// collapses to their bounds, which keeps every operation cheap.
class Region {
public:
    static constexpr size_t max_rects = 8;

    Region() = default;
    explicit Region(const Rect& r) { add(r); }

    bool empty() const { return rects_.empty(); }
    const std::vector<Rect>& rects() const { return rects_; }
    void clear() { rects_.clear(); }

    Rect bounds() const {
        Rect b;
        for (const Rect& r : rects_) b = b.unite(r);
        return b;
    }

    void add(const Rect& r) {
        if (r.empty()) return;
        for (const Rect& o : rects_)
            if (o.contains(r)) return;
        std::erase_if(rects_, [&](const Rect& o) { return r.contains(o); });
        if (rects_.size() >= max_rects) {
            Rect b = bounds().unite(r);
            rects_.assign(1, b);
            return;
        }
        rects_.push_back(r);
    }

    void add(const Region& o) {
        for (const Rect& r : o.rects_) add(r);
    }

    void intersect(const Rect& clip) {
        std::vector<Rect> out;
        for (const Rect& r : rects_) {
            Rect i = r.intersect(clip);
            if (!i.empty()) out.push_back(i);
        }
        rects_.swap(out);
    }

    // Exact: never collapses, so what is cut out stays cut out.
    void subtract(const Rect& cut) {
        if (cut.empty()) return;
        std::vector<Rect> out;
        for (const Rect& r : rects_) {
            Rect i = r.intersect(cut);
            if (i.empty()) {
                out.push_back(r);
                continue;
            }
            if (r.y1 > i.y1) out.push_back({r.x0, i.y1, r.x1, r.y1});
            if (i.y0 > r.y0) out.push_back({r.x0, r.y0, r.x1, i.y0});
            if (i.x0 > r.x0) out.push_back({r.x0, i.y0, i.x0, i.y1});
            if (r.x1 > i.x1) out.push_back({i.x1, i.y0, r.x1, i.y1});
        }
        rects_.swap(out);
    }

    void offset(int dx, int dy) {
        for (Rect& r : rects_) r = r.offset(dx, dy);
    }

    bool intersects(const Rect& r) const {
        for (const Rect& o : rects_)
            if (!o.intersect(r).empty()) return true;
        return false;
    }

private:
    std::vector<Rect> rects_;
};

}  // namespace platform

/*
 * Turns a presentation-parameter string into a shared Font and finds the window whose string
 * applies. A string is parsed into a FaceRequest, whose key picks an already loaded font or has
 * load_font make one; a failed load falls back to the default font. Both lookups sit in one
 * process-wide cache behind a mutex, and window_font reaches it through font_holder and font_for.
 */
#include "gpi/font.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "core/driver.h"
#include "core/window.h"
#include "gpi/font_face.h"
#include "host/printable.h"

namespace platform::gpi {

namespace {

constexpr int default_size = 12;
constexpr const char* default_face = "System Proportional";
constexpr const char* default_family = "DejaVu Sans";

// The original's face names and the free faces that stand in for them.
struct FaceAlias {
    const char* name;
    const char* family;
};
constexpr FaceAlias aliases[] = {
    {"System Proportional", "DejaVu Sans"},
    {"System Proportional Non-ISO", "DejaVu Sans"},
    {"WarpSans", "DejaVu Sans"},
    {"Helv", "DejaVu Sans"},
    {"Helvetica", "DejaVu Sans"},
    {"System Monospaced", "DejaVu Sans Mono"},
    {"System VIO", "DejaVu Sans Mono"},
    {"Courier", "DejaVu Sans Mono"},
    {"Tms Rmn", "DejaVu Serif"},
    {"Times New Roman", "DejaVu Serif"},
};

// Something must be left before the suffix, so a face that is nothing but " Bold" keeps its name.
bool strip_suffix(std::string& s, std::string_view suffix) {
    if (s.size() <= suffix.size() || s.compare(s.size() - suffix.size(), suffix.size(), suffix) != 0) return false;
    s.resize(s.size() - suffix.size());
    return true;
}

double driver_scale() {
    Driver* d = driver();
    return d ? d->scale() : 1.0;
}

// "12.System Proportional", "10.Helv Bold", "Courier"; empty: the default.
FaceRequest parse(const std::string& presparam) {
    FaceRequest r;
    r.scale = driver_scale();
    int size = default_size;
    std::string face = presparam;
    char* end = nullptr;
    errno = 0;
    long n = std::strtol(presparam.c_str(), &end, 10);
    // A size counts only if digits were read, a dot follows and nothing overflowed: "10.Helv Bold"
    // gives 10 and "Helv Bold", while "Courier" is all face name. With "501.Helv" the prefix is
    // dropped but the size stays 12.
    if (end != presparam.c_str() && *end == '.' && errno == 0) {
        if (n > 0 && n <= 500) size = static_cast<int>(n);
        face = end + 1;
    }
    if (face.empty()) face = default_face;
    r.face_name = face;
    // Repeats so that the styles may come in either order: "Helv Bold Italic" loses " Italic" in
    // the first pass and " Bold" in the second.
    for (bool more = true; more;) {
        more = false;
        if (strip_suffix(face, " Bold")) more = r.bold = true;
        if (strip_suffix(face, " Italic")) more = r.italic = true;
    }
    r.family = face;
    // The match is exact, case included; a face not in the table goes on as the family name
    // itself.
    for (const FaceAlias& a : aliases)
        if (face == a.name) r.family = a.family;
    r.pel_size = std::max(1, static_cast<int>(std::lround(size * r.scale)));
    return r;
}

// Built from the resolved family, so at scale 1 "10.Helv Bold" and "10.Helvetica Bold" both give
// "10.DejaVu Sans/b" and share one Font.
std::string key_of(const FaceRequest& r) {
    return std::to_string(r.pel_size) + "." + r.family + (r.bold ? "/b" : "") + (r.italic ? "/i" : "");
}

[[noreturn]] void missing_default_font() {
    std::fprintf(stderr, "%s: cannot find the font %s; install the package fonts-dejavu-core\n",
                 host::printable_program_name().c_str(), default_family);
    std::exit(2);
}

// fonts owns the objects and by_presparam only points to them. Nothing is erased from fonts, so
// references handed out stay valid when by_presparam is cleared.
struct Cache {
    std::mutex mutex;
    double scale = 1.0;  // the sizes by_presparam was filled for
    std::map<std::string, std::unique_ptr<Font>> fonts;          // by what was loaded
    std::unordered_map<std::string, const Font*> by_presparam;  // by what was asked
};

Cache& cache() {
    static Cache c;
    return c;
}

// Under the cache's lock. nullptr only when even the default is missing.
const Font* load_locked(Cache& c, const std::string& presparam) {
    // The same string means another pel size at another scale, so the remembered answers go.
    if (double s = driver_scale(); s != c.scale) {
        c.by_presparam.clear();
        c.scale = s;
    }
    if (auto it = c.by_presparam.find(presparam); it != c.by_presparam.end()) return it->second;
    FaceRequest r = parse(presparam);
    std::string key = key_of(r);
    const Font* font = nullptr;
    if (auto it = c.fonts.find(key); it != c.fonts.end()) {
        font = it->second.get();
    } else {
        // Only DejaVu Sans has the metrics the default font promises, so
        // fontconfig's substitute for it would not do.
        r.exact_family = r.family == default_family;
        if (std::unique_ptr<Font> f = load_font(r)) {
            f->presparam = presparam;
            font = f.get();
            c.fonts.emplace(key, std::move(f));
        } else if (presparam.empty()) {
            return nullptr;
        } else {
            // Recurses at most once, since an empty string that fails returns above. The default
            // is then remembered under this string too, which spares another failing load until
            // the scale changes.
            font = load_locked(c, "");
            if (!font) return nullptr;
        }
    }
    c.by_presparam.emplace(presparam, font);
    return font;
}

}  // namespace

const Font& font_for(const std::string& presparam) {
    const Font* f;
    {
        Cache& c = cache();
        std::lock_guard lock(c.mutex);
        f = load_locked(c, presparam);
    }
    // Runs after the lock is released, because std::exit destroys statics, the cache's mutex among
    // them.
    if (!f) missing_default_font();
    return *f;
}

const Font& default_font() { return font_for(""); }

HWND font_parent(const core::Window& w) { return core::is_desktop_level(w) && w.owner ? w.owner : w.parent; }

core::Window* font_holder(HWND hwnd) {
    // Owners can be made to go round in a circle; no real chain is this long.
    int steps = 0;
    for (core::Window* w = core::find_window(hwnd); w && steps < 64; ++steps) {
        if (!w->font.empty()) return w;
        w = core::find_window(font_parent(*w));
    }
    return nullptr;
}

const Font& window_font(HWND hwnd) {
    core::Window* w = font_holder(hwnd);
    return w ? font_for(w->font) : default_font();
}

Glyph render_unicode(const Font& font, char32_t ch) { return render_glyph(font, ch); }

int text_width(const Font& font, std::string_view text) {
    int w = 0;
    // Unsigned, because a code such as 0xE1 would be a negative index where char is signed.
    for (unsigned char c : text) w += font.width(c);
    return w;
}

}  // namespace platform::gpi

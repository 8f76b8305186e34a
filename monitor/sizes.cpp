#include "sizes.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace {

using u128 = unsigned __int128;

constexpr const char* unitNames[] = {"KiB", "MiB", "GiB", "TiB"};
constexpr int largestUnit = 3;

u128 KPerUnit(int unit) { return u128{1} << (10 * unit); }

// k * scale / perUnit, the half rounded up: rounding by the printf of a
// double would turn 999.5 into 1000 or not by the binary form of the half.
u128 Rounded(uint64_t k, unsigned scale, u128 perUnit) { return (u128{k} * scale * 2 + perUnit) / (perUnit * 2); }

std::string Number(u128 scaled, int decimals) {
    unsigned long long whole = static_cast<unsigned long long>(scaled);
    char text[32];
    if (decimals == 2) std::snprintf(text, sizeof text, "%llu.%02llu", whole / 100, whole % 100);
    else if (decimals == 1) std::snprintf(text, sizeof text, "%llu.%llu", whole / 10, whole % 10);
    else std::snprintf(text, sizeof text, "%llu", whole);
    return text;
}

std::string ReadableText(uint64_t k) {
    if (k < 1024) return std::to_string(k) + " KiB";
    int unit = 1;
    while (unit < largestUnit && k >= KPerUnit(unit + 1)) ++unit;
    for (;;) {
        u128 perUnit = KPerUnit(unit);
        // The first of 2, 1 and 0 decimals that keeps three digits before
        // the point at most; what rounds up into the next band takes its
        // form ("9.996" is "10.0").
        if (u128 s = Rounded(k, 100, perUnit); s < 1000) return Number(s, 2) + " " + unitNames[unit];
        if (u128 s = Rounded(k, 10, perUnit); s < 1000) return Number(s, 1) + " " + unitNames[unit];
        u128 s = Rounded(k, 1, perUnit);
        if (s >= 1024 && unit < largestUnit) {
            ++unit;
            continue;
        }
        return Number(s, 0) + " " + unitNames[unit];
    }
}

// The size a readable text stands for: where an arrow lands.
uint64_t ShownSize(uint64_t k) { return ParseSizeK(ReadableText(k)).value_or(k); }

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::string SizeText(uint64_t k, SizeUnits units) {
    if (units == SizeUnits::readable) return ReadableText(k);
    return std::to_string(k) + "K";
}

std::optional<uint64_t> ParseSizeK(std::string_view text) {
    size_t at = 0;
    auto skipBlanks = [&] {
        while (at < text.size() && IsBlank(text[at])) ++at;
    };
    skipBlanks();
    u128 mantissa = 0, scale = 1;
    int digits = 0;
    bool point = false;
    for (; at < text.size(); ++at) {
        char c = text[at];
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (c < '0' || c > '9') break;
        // More digits than any size needs would overflow what follows.
        if (++digits > 24) return std::nullopt;
        mantissa = mantissa * 10 + static_cast<unsigned>(c - '0');
        if (point) scale *= 10;
    }
    if (digits == 0) return std::nullopt;
    skipBlanks();
    int unit = 0;
    if (at < text.size()) {
        static constexpr char letters[] = "KMGT";
        const char* found = std::char_traits<char>::find(letters, 4, static_cast<char>(std::toupper(text[at])));
        if (!found) return std::nullopt;
        unit = static_cast<int>(found - letters);
        ++at;
        auto is = [&](size_t i, char c) { return i < text.size() && std::toupper(text[i]) == c; };
        if (is(at, 'I') && is(at + 1, 'B')) at += 2;
        else if (is(at, 'B')) ++at;
        skipBlanks();
    }
    if (at != text.size()) return std::nullopt;
    u128 k = (mantissa * KPerUnit(unit) * 2 + scale) / (scale * 2);
    if (k > UINT64_MAX) return std::nullopt;
    return static_cast<uint64_t>(k);
}

uint64_t StepReadableSize(uint64_t k, int direction, uint64_t step) {
    // ShownSize never falls as k grows, so the sizes that show as k does
    // are one run, found by halving: the next text is the one just past
    // either end of the run.
    uint64_t shown = ShownSize(k);
    if (direction > 0) {
        // ShownSize(lo) <= shown < ShownSize(hi)
        uint64_t lo = k, hi = std::min<uint64_t>(std::max(k, shown), UINT64_MAX / 4) * 2 + 2;
        if (hi <= lo) return shown;
        while (hi - lo > 1) {
            uint64_t mid = lo + (hi - lo) / 2;
            (ShownSize(mid) > shown ? hi : lo) = mid;
        }
        return std::max(ShownSize(hi), ShownSize(k + std::min(step, UINT64_MAX - k)));
    }
    if (ShownSize(0) >= shown) return 0;
    // ShownSize(lo) < shown <= ShownSize(hi)
    uint64_t lo = 0, hi = k;
    while (hi - lo > 1) {
        uint64_t mid = lo + (hi - lo) / 2;
        (ShownSize(mid) < shown ? lo : hi) = mid;
    }
    return std::min(ShownSize(lo), ShownSize(k - std::min(step, k)));
}

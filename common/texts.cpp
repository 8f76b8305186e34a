#include "texts.h"

#include <algorithm>

LONG TextWidth(HPS hps, PCSZ text) {
    const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
    if (!*s) return 0;
    // Only the codes the text spans: the monitor measures three texts a row
    // on every pass, and the whole table is many times the work.
    unsigned char low = *s, high = *s;
    for (const unsigned char* p = s; *p; ++p) low = std::min(low, *p), high = std::max(high, *p);
    LONG widths[256];
    GpiQueryWidthTable(hps, low, high - low + 1, widths);
    LONG sum = 0;
    for (const unsigned char* p = s; *p; ++p) sum += widths[*p - low];
    return sum;
}

std::string FillMessage(PCSZ format, std::span<const PCSZ> values) {
    std::string text;
    size_t next = 0;
    for (PCSZ p = format; *p; ++p) {
        if (p[0] == '%' && p[1] == 's') {
            if (next < values.size() && values[next]) text += values[next];
            ++next;
            ++p;
        } else {
            text += *p;
        }
    }
    return text;
}

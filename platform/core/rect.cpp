// Rectangle helpers; right and top are exclusive.
#include <algorithm>

#include "pmwin.h"

BOOL WinIsRectEmpty(HAB, const RECTL* prcl) {
    return !prcl || prcl->xRight <= prcl->xLeft || prcl->yTop <= prcl->yBottom;
}

// The result is built in a local, so dst may be the same rectangle as a or b. Spans 0..10 and
// 10..20 give left 10 and right 10, which counts as empty.
BOOL WinIntersectRect(HAB hab, PRECTL dst, const RECTL* a, const RECTL* b) {
    if (!dst || !a || !b) return FALSE;
    RECTL r{std::max(a->xLeft, b->xLeft), std::max(a->yBottom, b->yBottom), std::min(a->xRight, b->xRight),
            std::min(a->yTop, b->yTop)};
    if (WinIsRectEmpty(hab, &r)) {
        *dst = RECTL{0, 0, 0, 0};
        return FALSE;
    }
    *dst = r;
    return TRUE;
}

// Rectangle helpers; right and top are exclusive.
#include <algorithm>

#include "pmwin.h"

// The fields are stored as given, without ordering them, so swapped edges make a rectangle that
// WinIsRectEmpty reports as empty.
BOOL WinSetRect(HAB, PRECTL prcl, LONG xLeft, LONG yBottom, LONG xRight, LONG yTop) {
    if (!prcl) return FALSE;
    *prcl = RECTL{xLeft, yBottom, xRight, yTop};
    return TRUE;
}

// A null pointer counts as empty, and so do inverted edges: left 5 with right 5 or right 3 is
// empty.
BOOL WinIsRectEmpty(HAB, const RECTL* prcl) {
    return !prcl || prcl->xRight <= prcl->xLeft || prcl->yTop <= prcl->yBottom;
}

// With left 0 and right 10, x from 0 to 9 is inside and 10 is not, so two rectangles sharing an
// edge do not both claim a point.
BOOL WinPtInRect(HAB, const RECTL* prcl, const POINTL* pptl) {
    return prcl && pptl && pptl->x >= prcl->xLeft && pptl->x < prcl->xRight && pptl->y >= prcl->yBottom &&
           pptl->y < prcl->yTop;
}

BOOL WinOffsetRect(HAB, PRECTL prcl, LONG cx, LONG cy) {
    if (!prcl) return FALSE;
    prcl->xLeft += cx;
    prcl->xRight += cx;
    prcl->yBottom += cy;
    prcl->yTop += cy;
    return TRUE;
}

BOOL WinIntersectRect(HAB hab, PRECTL dst, const RECTL* a, const RECTL* b) {
    if (!dst || !a || !b) return FALSE;
    // Built in a local so that dst may be a or b. Spans 0-5 and 10-15 give left 10, right 5, which
    // the test below takes as empty.
    RECTL r{std::max(a->xLeft, b->xLeft), std::max(a->yBottom, b->yBottom), std::min(a->xRight, b->xRight),
            std::min(a->yTop, b->yTop)};
    if (WinIsRectEmpty(hab, &r)) {
        *dst = RECTL{0, 0, 0, 0};
        return FALSE;
    }
    *dst = r;
    return TRUE;
}

BOOL WinUnionRect(HAB hab, PRECTL dst, const RECTL* a, const RECTL* b) {
    if (!dst || !a || !b) return FALSE;
    // An empty operand must not stretch the result: {0,0,0,0} with {5,5,9,9} gives {5,5,9,9}, not
    // {0,0,9,9}.
    if (WinIsRectEmpty(hab, a)) {
        *dst = *b;
    } else if (WinIsRectEmpty(hab, b)) {
        *dst = *a;
    } else {
        *dst = RECTL{std::min(a->xLeft, b->xLeft), std::min(a->yBottom, b->yBottom), std::max(a->xRight, b->xRight),
                     std::max(a->yTop, b->yTop)};
    }
    return !WinIsRectEmpty(hab, dst);
}

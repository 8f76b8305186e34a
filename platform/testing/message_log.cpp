/*
 * Turns recorded messages and expected rows into text, and checks one list against the other for a
 * test. same_sequence walks both lists once, matching each row by window, message and route and
 * then by the parameters the row names. On the first mismatch it stops and builds a failure
 * message, with both lists printed through the same helpers that describe uses. Nothing is kept
 * between calls, so every function here works from its arguments and constant tables alone.
 */
#include "testing/message_log.h"

#include <cstdio>
#include <iterator>

#include "pmctl.h"
#include "pmhelp.h"

namespace platform::testing {

namespace {

struct Name {
    ULONG msg;
    const char* name;
};

// The # operator takes the argument before macro expansion, so the text is the constant's own name
// and not its number.
#define NAMED(m) {m, #m}
// message_name takes the first entry that fits, so where two constants share a number the earlier
// one gives the name.
constexpr Name names[] = {
    NAMED(WM_NULL), NAMED(WM_CREATE), NAMED(WM_DESTROY), NAMED(WM_ENABLE), NAMED(WM_SHOW), NAMED(WM_MOVE),
    NAMED(WM_SIZE), NAMED(WM_ADJUSTWINDOWPOS), NAMED(WM_SETWINDOWPARAMS), NAMED(WM_ACTIVATE),
    NAMED(WM_SETFOCUS), NAMED(WM_COMMAND), NAMED(WM_SYSCOMMAND), NAMED(WM_HELP), NAMED(WM_PAINT),
    NAMED(WM_TIMER), NAMED(WM_CLOSE), NAMED(WM_QUIT), NAMED(WM_PRESPARAMCHANGED), NAMED(WM_CONTROL),
    NAMED(WM_VSCROLL), NAMED(WM_INITMENU), NAMED(WM_MENUSELECT), NAMED(WM_MENUEND), NAMED(WM_QUERYDLGCODE),
    NAMED(WM_INITDLG), NAMED(WM_MATCHMNEMONIC), NAMED(WM_SAVEAPPLICATION), NAMED(WM_FORMATFRAME),
    NAMED(WM_UPDATEFRAME), NAMED(WM_FOCUSCHANGE), NAMED(WM_MINMAXFRAME), NAMED(WM_QUERYTRACKINFO),
    NAMED(WM_ERASEBACKGROUND), NAMED(WM_QUERYFRAMECTLCOUNT), NAMED(WM_MOUSEMOVE), NAMED(WM_BUTTON1DOWN),
    NAMED(WM_BUTTON1UP), NAMED(WM_BUTTON1DBLCLK), NAMED(WM_BUTTON2DOWN), NAMED(WM_BUTTON2UP),
    NAMED(WM_BUTTON2DBLCLK), NAMED(WM_BUTTON3DOWN), NAMED(WM_BUTTON3UP), NAMED(WM_BUTTON3DBLCLK),
    NAMED(WM_CHAR), NAMED(WM_MOUSEWHEEL),
    NAMED(BM_CLICK), NAMED(BM_QUERYHILITE), NAMED(BM_SETHILITE), NAMED(BM_QUERYCHECKINDEX),
    NAMED(BM_QUERYCHECK), NAMED(BM_SETCHECK), NAMED(BM_SETDEFAULT),
    NAMED(EM_QUERYCHANGED), NAMED(EM_QUERYSEL), NAMED(EM_SETSEL), NAMED(EM_SETTEXTLIMIT), NAMED(EM_CLEAR),
    NAMED(EM_QUERYREADONLY), NAMED(EM_SETREADONLY),
    NAMED(MM_INSERTITEM), NAMED(MM_DELETEITEM), NAMED(MM_QUERYITEM), NAMED(MM_SETITEM),
    NAMED(MM_QUERYITEMCOUNT), NAMED(MM_STARTMENUMODE), NAMED(MM_ENDMENUMODE), NAMED(MM_SELECTITEM),
    NAMED(MM_QUERYSELITEMID), NAMED(MM_QUERYITEMTEXT), NAMED(MM_QUERYITEMTEXTLENGTH), NAMED(MM_SETITEMTEXT),
    NAMED(MM_ITEMPOSITIONFROMID), NAMED(MM_ITEMIDFROMPOSITION), NAMED(MM_QUERYITEMATTR),
    NAMED(MM_SETITEMATTR), NAMED(MM_ISITEMVALID), NAMED(MM_QUERYITEMRECT),
    NAMED(SPBM_QUERYLIMITS), NAMED(SPBM_SETTEXTLIMIT), NAMED(SPBM_SPINUP), NAMED(SPBM_SPINDOWN),
    NAMED(SPBM_QUERYVALUE), NAMED(SPBM_SETLIMITS), NAMED(SPBM_SETCURRENTVALUE),
    NAMED(HM_DISMISS_WINDOW), NAMED(HM_DISPLAY_HELP), NAMED(HM_EXT_HELP), NAMED(HM_HELP_INDEX),
    NAMED(HM_HELP_CONTENTS), NAMED(HM_ERROR),
};
#undef NAMED

// With the # flag a nonzero value gets its 0x prefix, but zero prints as plain 0. The longest
// result, 0x and sixteen digits, fits the buffer with its terminator.
std::string hex(uintptr_t v) {
    char s[24];
    std::snprintf(s, sizeof s, "%#llx", static_cast<unsigned long long>(v));
    return s;
}

// Names the route bits in a fixed order and passes over the other flags: sent | dispatched | mp1
// gives "sent or dispatched". No route bit gives an empty string.
std::string routes(unsigned how) {
    std::string out;
    for (auto [bit, name] : {std::pair{sent, "sent"}, {posted, "posted"}, {dispatched, "dispatched"}})
        if (how & bit) out += (out.empty() ? "" : " or ") + std::string(name);
    return out;
}

// Turns a record's route into the matching How bit, so that a row allowing several routes can be
// tested with one &. A value outside the switch gives 0, which fits no row.
unsigned route_of(core::Via v) {
    switch (v) {
    case core::Via::sent:
        return sent;
    case core::Via::posted:
        return posted;
    case core::Via::dispatched:
        return dispatched;
    }
    return 0;
}

std::string head(HWND hwnd, ULONG msg, const std::string& how) {
    char h[16];
    std::snprintf(h, sizeof h, "%08x", hwnd);
    return std::string(h) + " " + message_name(msg) + " " + how;
}

// The fields of mp1 and mp2 a row may compare: whole or a half.
struct Field {
    // The How bit with which a row asks for this comparison.
    unsigned flag;
    const char* name;
    bool second;  // of mp2
    int shift;
    uintptr_t mask;
};
// The first column holds the How flags, not parameter values. The order here is the order in which
// fields are printed and differences are reported.
constexpr Field fields[] = {
    {mp1, "mp1", false, 0, ~uintptr_t{0}},
    {mp1_short1, "SHORT1 of mp1", false, 0, 0xFFFF},
    {mp1_short2, "SHORT2 of mp1", false, 16, 0xFFFF},
    {mp2, "mp2", true, 0, ~uintptr_t{0}},
    {mp2_short1, "SHORT1 of mp2", true, 0, 0xFFFF},
    {mp2_short2, "SHORT2 of mp2", true, 16, 0xFFFF},
};

// Shifts first and masks after: from 0x00050012 SHORT1 gives 0x12 and SHORT2 gives 0x5. Expected
// and actual values both pass through here, so a row's half must sit where the message carries it.
uintptr_t field_of(const Field& p, uintptr_t mp1v, uintptr_t mp2v) {
    return ((p.second ? mp2v : mp1v) >> p.shift) & p.mask;
}

// Prints only the parameters the row's flags compare; a value given without its flag does not
// show.
std::string describe_row(const Expected& e) {
    std::string out = head(e.hwnd, e.msg, routes(e.how));
    for (const Field& p : fields)
        if (e.how & p.flag) out += std::string(", ") + p.name + " " + hex(field_of(p, e.mp1.value, e.mp2.value));
    if (e.how & optional) out += ", optional";
    return out;
}

std::string describe_record(const core::SpyRecord& r) {
    return head(r.hwnd, r.msg, routes(route_of(r.via))) + " mp1 " + hex(reinterpret_cast<uintptr_t>(r.mp1)) +
           " mp2 " + hex(reinterpret_cast<uintptr_t>(r.mp2));
}

// The numbers are the same indexes that same_sequence uses in expected[i] and actual[j], so the
// reader can find the line the failure speaks of.
std::string listing(const std::vector<std::string>& lines) {
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) out += "  " + std::to_string(i) + ": " + lines[i] + "\n";
    return lines.empty() ? "  (nothing)\n" : out;
}

bool same_head(const Expected& e, const core::SpyRecord& r) {
    // One shared route bit is enough: a row with sent | posted fits a record that came either way.
    return e.hwnd == r.hwnd && e.msg == r.msg && (e.how & route_of(r.via));
}

// What differs in the parameters the row compares; empty when nothing does.
std::string difference(const Expected& e, const core::SpyRecord& r) {
    uintptr_t got1 = reinterpret_cast<uintptr_t>(r.mp1), got2 = reinterpret_cast<uintptr_t>(r.mp2);
    std::string out;
    for (const Field& p : fields) {
        if (!(e.how & p.flag)) continue;
        uintptr_t want = field_of(p, e.mp1.value, e.mp2.value), got = field_of(p, got1, got2);
        // Goes on after the first difference, so one failure tells of every compared field that is
        // wrong.
        if (want != got)
            out += std::string(out.empty() ? "" : ", ") + p.name + " is " + hex(got) + ", not " + hex(want);
    }
    return out;
}

}  // namespace

// Searches the table first. Other numbers count from WM_USER if they reach it, and below it are
// printed with at least four hex digits, as 0x0abc.
std::string message_name(ULONG msg) {
    for (const Name& n : names)
        if (n.msg == msg) return n.name;
    if (msg >= WM_USER) return "WM_USER+" + std::to_string(msg - WM_USER);
    char s[16];
    std::snprintf(s, sizeof s, "0x%04x", msg);
    return s;
}

std::string describe(const std::vector<core::SpyRecord>& records) {
    std::vector<std::string> lines;
    for (const auto& r : records) lines.push_back(describe_record(r));
    return listing(lines);
}

::testing::AssertionResult same_sequence(const std::vector<core::SpyRecord>& actual,
                                         const std::vector<Expected>& expected) {
    std::string first;
    // The next record not yet matched. It moves only on a full match, so a skipped optional row
    // leaves the record for the row after it.
    size_t j = 0;
    for (size_t i = 0; i < expected.size() && first.empty(); ++i) {
        const Expected& e = expected[i];
        const std::string at = "expected[" + std::to_string(i) + "]";
        // Tested before anything else, because a row without a route can match no record, and an
        // optional one would otherwise be skipped in silence.
        if (!(e.how & (sent | posted | dispatched))) {
            first = at + " says neither sent, posted nor dispatched";
        } else if (j == actual.size()) {
            // The records have run out, which is no failure for an optional row. This branch must
            // come before those that read actual[j].
            if (!(e.how & optional))
                first = at + " is " + describe_row(e) + ", but the actual ends after " + std::to_string(j) +
                        " records";
        } else if (!same_head(e, actual[j])) {
            if (!(e.how & optional))
                first = at + " is " + describe_row(e) + ", actual[" + std::to_string(j) + "] is " +
                        describe_record(actual[j]);
        } else if (std::string why = difference(e, actual[j]); !why.empty()) {
            // An optional row whose message fits but whose parameters differ counts as missing,
            // and the same record is then held against the next row.
            if (!(e.how & optional))
                first = at + " and actual[" + std::to_string(j) + "], " + message_name(e.msg) + ": " + why;
        } else {
            // With rows A, optional B, C and records A, C, j goes to 1 at A, stays there at B and
            // reaches 2 at C. An optional row takes a record whenever it fits, without looking at
            // later rows.
            ++j;
        }
    }
    // Records left over are a failure too: three records against two matched rows report
    // actual[2]. An empty expected list therefore passes only when nothing was recorded.
    if (first.empty() && j < actual.size())
        first = "actual[" + std::to_string(j) + "] is " + describe_record(actual[j]) +
                ", but the expected ends after " + std::to_string(expected.size()) + " rows";
    if (first.empty()) return ::testing::AssertionSuccess();
    std::vector<std::string> want;
    for (const auto& e : expected) want.push_back(describe_row(e));
    return ::testing::AssertionFailure() << first << "\nexpected:\n" << listing(want) << "actual:\n"
                                         << describe(actual);
}

}  // namespace platform::testing

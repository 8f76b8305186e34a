// The message-sequence check itself, on records made by hand: what a row
// compares, optional rows, and how the first difference is reported.
#include "pmctl.h"
#include "pmhelp.h"
#include "testing/message_log.h"

using namespace platform::testing;
using platform::core::SpyRecord;
using platform::core::Via;

namespace {

constexpr HWND w = 0x00010002, other = 0x00010003;

SpyRecord sent_to(HWND h, ULONG msg, MPARAM mp1 = nullptr, MPARAM mp2 = nullptr) {
    return {h, msg, mp1, mp2, Via::sent};
}

std::string failure(const std::vector<SpyRecord>& actual, const std::vector<Expected>& expected) {
    ::testing::AssertionResult r = same_sequence(actual, expected);
    return r ? "" : r.message();
}
std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

TEST(MessageLogTest, ARowComparesOnlyTheParametersItNames) {
    // A button's click as its owner hears it: the id and the notify code in
    // mp1, the button in mp2.
    const std::vector<SpyRecord> actual{sent_to(w, WM_CONTROL, MPFROM2SHORT(402, BN_CLICKED), MPFROMHWND(other))};
    struct Case {
        const char* what;
        Expected row;
        const char* fault;  // part of the failure, or nullptr for a match
    } cases[] = {
        {"no parameters", {w, WM_CONTROL, sent}, nullptr},
        {"the id", {w, WM_CONTROL, sent | mp1_short1, 402}, nullptr},
        {"the notify code", {w, WM_CONTROL, sent | mp1_short2, MPFROM2SHORT(0, BN_CLICKED)}, nullptr},
        {"the whole of mp1", {w, WM_CONTROL, sent | mp1, MPFROM2SHORT(402, BN_CLICKED)}, nullptr},
        {"the window in mp2", {w, WM_CONTROL, sent | mp2, 0, other}, nullptr},
        {"either road", {w, WM_CONTROL, sent | posted | mp1_short1, 402}, nullptr},
        {"another id", {w, WM_CONTROL, sent | mp1_short1, 403},
         "expected[0] and actual[0], WM_CONTROL: SHORT1 of mp1 is 0x192, not 0x193"},
        {"another code", {w, WM_CONTROL, sent | mp1_short2, MPFROM2SHORT(402, BN_DBLCLICKED)},
         "SHORT2 of mp1 is 0x1, not 0x2"},
        {"both wrong", {w, WM_CONTROL, sent | mp1 | mp2, 402, w},
         "mp1 is 0x10192, not 0x192, mp2 is 0x10003, not 0x10002"},
        {"another road", {w, WM_CONTROL, posted}, "actual[0] is 00010002 WM_CONTROL sent"},
        {"another window", {other, WM_CONTROL, sent}, "expected[0] is 00010003 WM_CONTROL sent"},
        {"no road at all", {w, WM_CONTROL, mp1_short1, 402}, "expected[0] says neither sent, posted nor dispatched"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = failure(actual, {c.row});
        if (c.fault)
            EXPECT_NE(text.find(c.fault), std::string::npos) << text;
        else
            EXPECT_EQ(text, "");
    }
}

TEST(MessageLogTest, AnOptionalRowMayBeThereOrNot) {
    const std::vector<Expected> expected{
        {w, WM_SIZE, sent},
        {w, WM_MOVE, sent | optional},
        {w, WM_PAINT, sent},
    };
    EXPECT_TRUE(same_sequence({sent_to(w, WM_SIZE), sent_to(w, WM_MOVE), sent_to(w, WM_PAINT)}, expected));
    EXPECT_TRUE(same_sequence({sent_to(w, WM_SIZE), sent_to(w, WM_PAINT)}, expected));
    // It stands for one message, not for any number of them.
    EXPECT_EQ(first_line(failure(
                  {sent_to(w, WM_SIZE), sent_to(w, WM_MOVE), sent_to(w, WM_MOVE), sent_to(w, WM_PAINT)}, expected)),
              "expected[2] is 00010002 WM_PAINT sent, actual[2] is 00010002 WM_MOVE sent mp1 0 mp2 0");
    // Nor for another message in its place.
    EXPECT_FALSE(same_sequence({sent_to(w, WM_SIZE), sent_to(w, WM_SHOW), sent_to(w, WM_PAINT)}, expected));
    // With parameters that differ it is not there, and what follows must match.
    EXPECT_FALSE(same_sequence({sent_to(w, WM_TIMER, MPFROMSHORT(2))}, {{w, WM_TIMER, sent | mp1 | optional, 1}}));
    // Missing at the end, or the whole table optional.
    EXPECT_TRUE(same_sequence({sent_to(w, WM_SIZE)}, {{w, WM_SIZE, sent}, {w, WM_MOVE, sent | optional}}));
    EXPECT_TRUE(same_sequence({}, {{w, WM_MOVE, sent | optional}}));
}

TEST(MessageLogTest, TheFailureNamesTheFirstDifferenceByIndexAndName) {
    const std::vector<SpyRecord> actual{
        sent_to(w, WM_SIZE, nullptr, MPFROM2SHORT(200, 100)),
        {w, WM_USER + 3, nullptr, nullptr, Via::posted},
        {w, WM_USER + 3, nullptr, nullptr, Via::dispatched},
    };
    // What the check prints as the first line, then both lists.
    std::string text = failure(actual, {{w, WM_SIZE, sent | mp2, 0, MPFROM2SHORT(200, 100)}, {w, WM_CLOSE, posted}});
    EXPECT_EQ(first_line(text),
              "expected[1] is 00010002 WM_CLOSE posted, actual[1] is 00010002 WM_USER+3 posted mp1 0 mp2 0");
    EXPECT_NE(text.find("expected:\n"
                        "  0: 00010002 WM_SIZE sent, mp2 0x6400c8\n"
                        "  1: 00010002 WM_CLOSE posted\n"
                        "actual:\n"
                        "  0: 00010002 WM_SIZE sent mp1 0 mp2 0x6400c8\n"
                        "  1: 00010002 WM_USER+3 posted mp1 0 mp2 0\n"
                        "  2: 00010002 WM_USER+3 dispatched mp1 0 mp2 0\n"),
              std::string::npos)
        << text;
    // A record too many, and a row too many.
    text = failure(actual, {{w, WM_SIZE, sent}, {w, WM_USER + 3, posted}});
    EXPECT_EQ(first_line(text),
              "actual[2] is 00010002 WM_USER+3 dispatched mp1 0 mp2 0, but the expected ends after 2 rows");
    text = failure({}, {{w, WM_QUIT, posted}});
    EXPECT_EQ(first_line(text), "expected[0] is 00010002 WM_QUIT posted, but the actual ends after 0 records");
    EXPECT_NE(text.find("actual:\n  (nothing)\n"), std::string::npos) << text;
}

TEST(MessageLogTest, MessagesAreNamedAsThePlatformSpellsThem) {
    const std::pair<ULONG, const char*> cases[] = {
        {WM_NULL, "WM_NULL"},           {WM_SIZE, "WM_SIZE"},
        {WM_SAVEAPPLICATION, "WM_SAVEAPPLICATION"}, {WM_UPDATEFRAME, "WM_UPDATEFRAME"},
        {BM_SETCHECK, "BM_SETCHECK"},   {EM_SETSEL, "EM_SETSEL"},
        {MM_QUERYITEMRECT, "MM_QUERYITEMRECT"},   {SPBM_SETCURRENTVALUE, "SPBM_SETCURRENTVALUE"},
        {HM_ERROR, "HM_ERROR"},         {WM_USER, "WM_USER+0"},
        {WM_USER + 12, "WM_USER+12"},   {0x0abc, "0x0abc"},
    };
    for (auto [msg, name] : cases) EXPECT_EQ(message_name(msg), name);
}

}  // namespace

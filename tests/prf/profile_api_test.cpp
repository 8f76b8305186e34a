// The Prf calls as a program makes them, on files in a scratch directory.
#include <cstdint>
#include <cstring>
#include <vector>

#include "dos/drive_map.h"
#include "prf_fixture.h"

namespace {

// Exercises the Prf calls by comparing what a handle returns with what was stored, and in places
// with a second handle or the raw bytes on disk. The query helpers fold a failed call into the
// text "<missing>", so one comparison covers both success and content. Handles from the fixture's
// open() are closed at teardown, while the test of closed handles manages its own. The drive map
// and the current directory outlive a test, so the last test puts both back.
std::string all_bytes() {
    std::string s;
    for (int i = 0; i < 256; ++i) s += static_cast<char>(i);
    return s;
}

// A 136-byte settings record with a recognisable pattern.
std::string settings_record() {
    std::string s(136, '\0');
    // Multiplying by the odd number 7 gives 136 different bytes modulo 256, so a shifted or
    // misplaced copy cannot compare equal. For example, i = 37 gives 260, stored as 4.
    for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<char>(i * 7 + 1);
    return s;
}

// len goes in as the room offered and comes back as the bytes stored, which is where the buffer is
// cut. The 0xee fill lets a byte that was counted but not written show up in the comparison.
std::string query_data(HINI h, PCSZ app, PCSZ key, ULONG offer = 4096) {
    std::string buf(offer, '\xee');
    ULONG len = offer;
    if (!PrfQueryProfileData(h, app, key, buf.data(), &len)) return "<missing>";
    return buf.substr(0, len);
}

// The count returned includes the closing NUL, so n - 1 drops it: "hello" returns 6 and yields
// five characters. An empty stored string returns 1, which keeps it apart from the 0 of a missing
// key.
std::string query_string(HINI h, PCSZ app, PCSZ key, ULONG offer = 4096) {
    std::string buf(offer, '\xee');
    ULONG n = PrfQueryProfileString(h, app, key, nullptr, buf.data(), offer);
    return n ? buf.substr(0, n - 1) : "<missing>";
}

}  // namespace

TEST_F(ProfileDir, BinaryValuesRoundTripThroughTheFile) {
    const std::string values[] = {all_bytes(), "", settings_record()};
    HINI h = open();
    for (const std::string& v : values) {
        ASSERT_TRUE(PrfWriteProfileData(h, "Orvane", "PREFERENCE", const_cast<char*>(v.data()), v.size()));
        // Reading through a second handle while h is still open shows that a write does not wait
        // for the close.
        HINI fresh = open();
        EXPECT_EQ(query_data(fresh, "Orvane", "PREFERENCE"), v);
        // Starts at a wrong value so that the 0 expected for the empty record has to come from the
        // call.
        ULONG size = 99;
        EXPECT_TRUE(PrfQueryProfileSize(fresh, "Orvane", "PREFERENCE", &size));
        EXPECT_EQ(size, v.size());
        EXPECT_NE(slurp(path).find("PREFERENCE=hex:"), std::string::npos);
    }
}

TEST_F(ProfileDir, StringValuesRoundTripAndReadAsDataWithTheirNul) {
    const std::string values[] = {"1", "", R"(say "hi")", R"(C:\ORVMON\)", "caf\x82 \xe9\xff", "a\tb\r\n"};
    HINI h = open();
    for (const std::string& v : values) {
        ASSERT_TRUE(PrfWriteProfileString(h, "Orvane", "TEXT", v.c_str()));
        EXPECT_EQ(query_string(h, "Orvane", "TEXT"), v);
        // A string is stored with its NUL, so read as data it is one byte longer: "1" comes back
        // as two bytes.
        EXPECT_EQ(query_data(h, "Orvane", "TEXT"), v + '\0');
        ULONG size = 0;
        EXPECT_TRUE(PrfQueryProfileSize(h, "Orvane", "TEXT", &size));
        EXPECT_EQ(size, v.size() + 1);

        std::string file = slurp(path);
        EXPECT_NE(file.find("TEXT=\""), std::string::npos) << file;
        // Tabs, line ends inside values and code page bytes must be escaped in the file; only the
        // newlines that end its lines may appear raw.
        for (unsigned char c : file) EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7f)) << file;
    }
}

TEST_F(ProfileDir, MissingKeysAreFalseAndOpeningCreatesNothing) {
    HINI h = open();
    ASSERT_NE(h, NULLHANDLE);
    ULONG len = 36;
    char buf[36];
    EXPECT_FALSE(PrfQueryProfileData(h, "Orvane", "WINDOWSIZE", buf, &len));
    // A failed query zeroes the length, so a caller must set it again before reusing it as an
    // offer.
    EXPECT_EQ(len, 0u);
    EXPECT_FALSE(PrfQueryProfileSize(h, "Orvane", "WINDOWSIZE", &len));
    EXPECT_FALSE(exists(path));

    ASSERT_TRUE(PrfWriteProfileString(h, "Orvane", "MINIMIZED", "0"));
    EXPECT_TRUE(exists(path));
    len = 36;
    EXPECT_FALSE(PrfQueryProfileData(h, "Orvane", "WINDOWSIZE", buf, &len));
    EXPECT_FALSE(PrfQueryProfileData(h, "Other", "MINIMIZED", buf, &len));
    // Names match exactly, case included.
    EXPECT_FALSE(PrfQueryProfileData(h, "ORVANE", "MINIMIZED", buf, &len));
    EXPECT_FALSE(PrfQueryProfileData(h, "Orvane", "minimized", buf, &len));
}

TEST_F(ProfileDir, ShortBufferGetsTheLeadingBytes) {
    HINI h = open();
    std::string record = settings_record();
    PrfWriteProfileData(h, "Orvane", "PREFERENCE", record.data(), record.size());

    char buf[120];
    // Only 116 of the 120 bytes are offered; the fill must survive at buf[116], proving that the
    // call stops at the offer. Truncation still counts as success.
    std::memset(buf, 0x5a, sizeof buf);
    ULONG len = 116;
    EXPECT_TRUE(PrfQueryProfileData(h, "Orvane", "PREFERENCE", buf, &len));
    EXPECT_EQ(len, 116u);
    EXPECT_EQ(std::string(buf, 116), record.substr(0, 116));
    EXPECT_EQ(buf[116], 0x5a);

    // A stored record shorter than the offer reports its own length.
    PrfWriteProfileData(h, "Orvane", "PREFERENCE", record.data(), 116);
    char whole[136];
    len = sizeof whole;
    EXPECT_TRUE(PrfQueryProfileData(h, "Orvane", "PREFERENCE", whole, &len));
    EXPECT_EQ(len, 116u);
}

TEST_F(ProfileDir, QueryIntReadsLeadingDigits) {
    // An optional sign and the digits after it are read, up to the first other character. Without
    // a leading digit the default 42 comes back, and numbers too large for a LONG stop at its
    // limits.
    struct Case {
        const char* stored;  // nullptr: no key
        LONG expected;
    } cases[] = {
        {"1", 1}, {"0", 0}, {"-5", -5}, {"+7", 7}, {"12abc", 12}, {"abc", 42}, {"", 42},
        {"-", 42}, {" 3", 42}, {"99999999999", INT32_MAX}, {"-99999999999", INT32_MIN}, {nullptr, 42},
    };
    HINI h = open();
    for (const Case& c : cases) {
        // A null stored value deletes the key left by the case before, which is how the last case
        // gets its missing key.
        PrfWriteProfileString(h, "Orvane", "MINIMIZED", c.stored);
        EXPECT_EQ(PrfQueryProfileInt(h, "Orvane", "MINIMIZED", 42), c.expected) << (c.stored ? c.stored : "(none)");
    }
    // Binary data is read as text up to its first NUL.
    PrfWriteProfileData(h, "Orvane", "DATA", const_cast<char*>("17\0" "5"), 4);
    // The literal above is in two pieces because \05 would be read as a single octal escape; the
    // four bytes are 1, 7, NUL and 5.
    EXPECT_EQ(PrfQueryProfileInt(h, "Orvane", "DATA", 42), 17);
}

// The result is the smaller of the text length plus one and the offer, NUL included: "hello"
// offered 4 bytes gives "hel" and returns 4. Binary data and defaults follow the same rule. With
// neither key nor default the buffer still becomes an empty string, but the count is 0.
TEST_F(ProfileDir, QueryStringTerminatesWhatFits) {
    HINI h = open();
    PrfWriteProfileString(h, "A", "S", "hello");
    PrfWriteProfileData(h, "A", "B", const_cast<char*>("abc"), 3);
    struct Case {
        PCSZ key;
        PCSZ dflt;
        ULONG offer;
        std::string text;
        ULONG returned;
    } cases[] = {
        {"S", nullptr, 64, "hello", 6},
        {"S", nullptr, 6, "hello", 6},
        {"S", nullptr, 4, "hel", 4},
        {"B", nullptr, 64, "abc", 4},
        {"B", nullptr, 3, "ab", 3},
        {"X", "dflt", 64, "dflt", 5},
        {"X", "dflt", 3, "df", 3},
        {"X", nullptr, 64, "", 0},
    };
    for (const Case& c : cases) {
        char buf[64];
        std::memset(buf, 0x5a, sizeof buf);
        EXPECT_EQ(PrfQueryProfileString(h, "A", c.key, c.dflt, buf, c.offer), c.returned) << c.key << c.offer;
        EXPECT_EQ(std::string(buf), c.text);
    }
}

TEST_F(ProfileDir, DeletesKeysAndApplications) {
    HINI h = open();
    PrfWriteProfileString(h, "Orvane", "MINIMIZED", "1");
    PrfWriteProfileData(h, "Orvane", "WINDOWSIZE", const_cast<char*>("0123"), 4);
    PrfWriteProfileString(h, "Orvane", "THIRD", "3");
    PrfWriteProfileString(h, "Other", "KEEP", "yes");

    EXPECT_TRUE(PrfWriteProfileString(h, "Orvane", "MINIMIZED", nullptr));
    // Null data means delete, whatever the length beside it says.
    EXPECT_TRUE(PrfWriteProfileData(h, "Orvane", "WINDOWSIZE", nullptr, 4));
    EXPECT_EQ(query_data(h, "Orvane", "MINIMIZED"), "<missing>");
    EXPECT_EQ(query_data(h, "Orvane", "WINDOWSIZE"), "<missing>");
    EXPECT_EQ(query_string(h, "Orvane", "THIRD"), "3");

    // A null key removes the application with all its remaining keys.
    EXPECT_TRUE(PrfWriteProfileData(h, "Orvane", nullptr, nullptr, 0));
    EXPECT_EQ(query_data(h, "Orvane", "THIRD"), "<missing>");
    EXPECT_EQ(slurp(path), "[Other]\nKEEP=\"yes\"\n");

    // The last key takes its application with it; deleting what is gone is no error.
    EXPECT_TRUE(PrfWriteProfileString(h, "Other", "KEEP", nullptr));
    EXPECT_EQ(slurp(path), "");
    EXPECT_TRUE(PrfWriteProfileString(h, "Other", "KEEP", nullptr));
    EXPECT_TRUE(PrfWriteProfileString(h, "Nobody", nullptr, nullptr));
}

TEST_F(ProfileDir, OtherApplicationsSurviveByteForByte) {
    std::string original = slurp(FIXTURES_DIR "/prf/orvmon.ini");
    spill(path, original);
    HINI h = open();

    EXPECT_EQ(PrfQueryProfileInt(h, "Orvane", "MINIMIZED", 0), 1);
    EXPECT_EQ(query_data(h, "Orvane", "PREFERENCE").size(), 136u);
    // The explicit length 12 is needed because the expected bytes begin with NULs, where a plain
    // literal would end.
    EXPECT_EQ(query_data(h, "Orvane", "WINDOWSIZE").substr(0, 12), std::string("\0\0\0\0\x2c\x01\0\0\x90\x01\0\0", 12));
    EXPECT_EQ(query_string(h, "Other App", "Greeting"), "say \"hi\" to C:\\ORVMON caf\x82");

    ASSERT_TRUE(PrfWriteProfileString(h, "Orvane", "MINIMIZED", "0"));
    std::string changed = slurp(path);
    EXPECT_EQ(changed.substr(changed.find("\n[Other App]")), original.substr(original.find("\n[Other App]")));
    ASSERT_TRUE(PrfWriteProfileString(h, "Orvane", "MINIMIZED", "1"));
    // Writing the old value back must restore the whole file, so a rewrite may not reorder or
    // reformat anything.
    EXPECT_EQ(slurp(path), original);
}

TEST_F(ProfileDir, NullNamesListWhatIsThere) {
    HINI h = open();
    PrfWriteProfileString(h, "Orvane", "MINIMIZED", "1");
    PrfWriteProfileString(h, "Orvane", "A", "1");
    PrfWriteProfileString(h, "Other", "B", "2");
    // Each name ends in a NUL and one more closes the list: 7 + 6 + 1 = 14 bytes here. Keys come
    // back sorted, so A precedes MINIMIZED although it was written later.
    EXPECT_EQ(query_data(h, nullptr, nullptr), std::string("Orvane\0Other\0\0", 14));
    EXPECT_EQ(query_data(h, "Orvane", nullptr), std::string("A\0MINIMIZED\0\0", 13));
    ULONG size = 0;
    EXPECT_TRUE(PrfQueryProfileSize(h, "Orvane", nullptr, &size));
    EXPECT_EQ(size, 13u);
    EXPECT_EQ(query_data(h, "Nobody", nullptr), "<missing>");
}

TEST_F(ProfileDir, HandlesAndArgumentsAreChecked) {
    EXPECT_EQ(PrfOpenProfile(0, nullptr), NULLHANDLE);
    EXPECT_EQ(PrfOpenProfile(0, ""), NULLHANDLE);
    EXPECT_EQ(PrfOpenProfile(0, dir.c_str()), NULLHANDLE);
    EXPECT_EQ(PrfOpenProfile(0, (dir + "/").c_str()), NULLHANDLE);

    // Opened without the fixture's open(), because this test closes the handle itself.
    HINI h = PrfOpenProfile(0, path.c_str());
    ASSERT_NE(h, NULLHANDLE);
    EXPECT_FALSE(PrfWriteProfileString(h, "", "K", "v"));
    EXPECT_FALSE(PrfWriteProfileString(h, "A", "", "v"));
    EXPECT_FALSE(PrfWriteProfileString(h, nullptr, "K", "v"));
    EXPECT_FALSE(PrfQueryProfileData(h, "A", "K", nullptr, nullptr));
    ASSERT_TRUE(PrfWriteProfileString(h, "A", "K", "v"));

    EXPECT_TRUE(PrfCloseProfile(h));
    EXPECT_FALSE(PrfCloseProfile(h));
    EXPECT_FALSE(PrfWriteProfileString(h, "A", "K", "w"));
    EXPECT_EQ(PrfQueryProfileInt(h, "A", "K", 7), 7);
    EXPECT_EQ(query_string(h, "A", "K"), "<missing>");
    // A new handle still finds "v", so the write refused on the closed handle never reached the
    // file.
    EXPECT_EQ(query_string(open(), "A", "K"), "v");
    EXPECT_EQ(query_string(NULLHANDLE, "A", "K"), "<missing>");
}

// The monitor names its profile as the DOS path of its own directory.
TEST_F(ProfileDir, DosNamesAreResolvedOnceAtOpen) {
    std::filesystem::create_directories(dir + "/home/orvmon");
    spill(dir + "/mountinfo", "");
    platform::dos::configure_drive_map(
        {.map_file = dir + "/drives", .mountinfo = dir + "/mountinfo", .home = dir + "/home"});
    spill(dir + "/home/orvmon/orvmon.ini", "[Orvane]\nMINIMIZED=\"1\"\n");

    // Drive C: maps to the scratch home, and the upper-case DOS name has to find the lower-case
    // directory and file there.
    HINI h = open("C:\\ORVMON\\ORVMON.INI");
    EXPECT_EQ(PrfQueryProfileInt(h, "Orvane", "MINIMIZED", 0), 1);

    std::string home = std::filesystem::current_path();
    std::filesystem::current_path(dir + "/home/orvmon");
    HINI relative = open("NEW.INI");
    // Moving away between open and write shows that the relative name was fixed at open; otherwise
    // NEW.INI would be sought in the root directory.
    std::filesystem::current_path("/");
    bool written = PrfWriteProfileString(relative, "A", "K", "v");
    std::filesystem::current_path(home);
    // The map configured above points into the scratch directory, which teardown deletes, so it is
    // replaced before later tests run.
    platform::dos::configure_drive_map(platform::dos::settings_from_environment());

    EXPECT_TRUE(written);
    EXPECT_TRUE(exists(dir + "/home/orvmon/NEW.INI"));
    EXPECT_EQ(open("Q:\\ORVMON.INI"), NULLHANDLE);  // no such drive
}

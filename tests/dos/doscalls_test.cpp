/*
 * Checks the DOS calls for drives, sound, sleep and hard errors. The fixture puts a fake provider
 * of drives in place and runs on a virtual clock, so a test sets up drives by letter, calls with a
 * drive number (1 for A) and reads both the answer and the exact time it cost. Drives that hang
 * are let go with release_hangs(), which has to come before the clock is taken down. Two tests put
 * the host's provider or a headless driver in place for their own needs.
 */
#include "doscalls.h"

#include <cstring>

#include "dos/hard_errors.h"
#include "drivers/headless/headless_driver.h"
#include "dos_fixture.h"

using namespace platform::dos;
using namespace dos_test;

namespace {

constexpr uint64_t MiB = 1ull << 20, TiB = 1ull << 40;

// The top byte is widened before the shift, because an int cannot hold 0x80 or more shifted by 24.
uint32_t u32_at(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t{p[3]} << 24; }

class DosCallsTest : public ::testing::Test {
protected:
    DosCallsTest() { set_fs_provider(fake); }
    ~DosCallsTest() override {
        // Runs before the members go. VirtualTime waits for outstanding probes when it is
        // destroyed, and a measurement still hanging would keep it waiting.
        fake->release_hangs();
        set_fs_provider(nullptr);
    }

    // Total and free K as the monitor computes them from the raw record.
    std::pair<uint64_t, uint64_t> space_k(ULONG disk) {
        unsigned char rec[18];
        EXPECT_EQ(DosQueryFSInfo(disk, FSIL_ALLOC, rec, sizeof rec), NO_ERROR);
        // Sectors per unit, at byte 4, times bytes per sector, the two bytes at 16. The unit
        // counts are at 8 for the total and at 12 for the free space.
        uint64_t unit = uint64_t{u32_at(rec + 4)} * (rec[16] | rec[17] << 8);
        return {unit * u32_at(rec + 8) / 1024, unit * u32_at(rec + 12) / 1024};
    }

    VirtualTime time;
    std::shared_ptr<FakeFsProvider> fake = std::make_shared<FakeFsProvider>();
};

TEST_F(DosCallsTest, AllocationRecordGivesTheTrueSizes) {
    fake->set('D', {.total_bytes = 20 * MiB, .free_bytes = 1 * MiB});
    fake->set('E', {.total_bytes = 5 * TiB, .free_bytes = 2 * TiB + 4096});
    // Unit counts have 32 bits: 300 TiB in units of 64 KiB would be 5033164800 and overflow, in
    // units of 128 KiB it is 2516582400 and fits.
    fake->set('F', {.total_bytes = 300 * TiB, .free_bytes = 300 * TiB - 4096});
    EXPECT_EQ(space_k(4), (std::pair<uint64_t, uint64_t>{20480, 1024}));
    auto [total_e, free_e] = space_k(5);
    EXPECT_EQ(total_e, 5 * TiB / 1024);
    // The subtraction is unsigned, so a free size above the true one would wrap to a huge number
    // and fail as well: rounding may only go down.
    EXPECT_LE(2 * TiB / 1024 + 4 - free_e, 128u);  // within one unit of 128 KiB
    auto [total_f, free_f] = space_k(6);
    EXPECT_EQ(total_f, 300 * TiB / 1024);
    EXPECT_LE(300 * TiB / 1024 - 4 - free_f, 128u);
}

TEST_F(DosCallsTest, VolumeLabelStartsAtByteFive) {
    fake->set('D', {.total_bytes = 20 * MiB, .label = "ORVANE DATA"});
    // The provider's label as it comes, however long: the record keeps 11.
    fake->set('E', {.total_bytes = 20 * MiB, .label = "A LABEL FAR TOO LONG FOR ITS RECORD"});
    fake->set('F', {.total_bytes = 20 * MiB, .label = ""});
    struct Case {
        ULONG disk;
        const char* label;
    } cases[] = {{4, "ORVANE DATA"}, {5, "A LABEL FAR"}, {6, ""}};
    for (const Case& c : cases) {
        unsigned char rec[32];
        std::memset(rec, 0xCC, sizeof rec);
        ASSERT_EQ(DosQueryFSInfo(c.disk, FSIL_VOLSER, rec, 17), NO_ERROR);
        EXPECT_EQ(rec[4], std::strlen(c.label)) << c.disk;
        EXPECT_STREQ(reinterpret_cast<char*>(rec + 5), c.label);
        for (int i = 17; i < 32; ++i) EXPECT_EQ(rec[i], 0xCC) << "byte " << i << " of drive " << c.disk;
    }
}

TEST_F(DosCallsTest, ErrorsLeaveTheBufferAlone) {
    fake->set('D', {.total_bytes = 20 * MiB, .free_bytes = 1 * MiB});
    // E is known but absent and F fails when measured; both are not ready. Drive 7 was never set
    // up and 27 is past Z, so these are invalid.
    fake->set('E', {.total_bytes = 20 * MiB, .present = false});
    fake->set('F', {.total_bytes = 20 * MiB, .failure = ERROR_NOT_READY});
    struct Case {
        ULONG disk, level, size;
        APIRET rc;
    } cases[] = {
        {4, 3, 18, ERROR_INVALID_LEVEL},     {4, FSIL_ALLOC, 17, ERROR_BUFFER_OVERFLOW},
        {4, FSIL_VOLSER, 16, ERROR_BUFFER_OVERFLOW}, {27, FSIL_ALLOC, 18, ERROR_INVALID_DRIVE},
        {7, FSIL_ALLOC, 18, ERROR_INVALID_DRIVE},    {5, FSIL_ALLOC, 18, ERROR_NOT_READY},
        {5, FSIL_VOLSER, 17, ERROR_NOT_READY},       {6, FSIL_ALLOC, 18, ERROR_NOT_READY},
        {6, FSIL_VOLSER, 17, ERROR_NOT_READY},
    };
    for (const Case& c : cases) {
        unsigned char buf[32];
        std::memset(buf, 0xCC, sizeof buf);
        EXPECT_EQ(DosQueryFSInfo(c.disk, c.level, buf, c.size), c.rc) << c.disk << " " << c.level;
        for (unsigned char b : buf) ASSERT_EQ(b, 0xCC) << c.disk << " " << c.level;
    }
}

TEST_F(DosCallsTest, LogicalDriveMapHasTheDrivesThatAreThere) {
    fake->set('C', {.total_bytes = 20 * MiB});
    fake->set('D', {.total_bytes = 20 * MiB, .present = false});
    fake->set('Z', {.total_bytes = 20 * MiB});
    ULONG current = 0, logical = 0;
    ASSERT_EQ(DosQueryCurrentDisk(&current, &logical), NO_ERROR);
    // Bit 0 stands for A, so C and Z give 4 + 33554432. D is known but absent, and its bit stays
    // clear.
    EXPECT_EQ(logical, (1u << 2) | (1u << 25));
    EXPECT_GE(current, 1u);
    EXPECT_LE(current, 26u);
}

TEST_F(DosCallsTest, AHungDriveIsNotReadyInTimeAndNotAskedAgainUntilItAnswers) {
    fake->set('D', {.total_bytes = 20 * MiB, .hang = true});
    fake->set('E', {.total_bytes = 20 * MiB});
    FSALLOCATE a;
    platform::Millis start = time.now();
    EXPECT_EQ(DosQueryFSInfo(4, FSIL_ALLOC, &a, sizeof a), ERROR_NOT_READY);
    EXPECT_EQ(time.now() - start, query_budget);

    start = time.now();
    EXPECT_EQ(DosQueryFSInfo(4, FSIL_ALLOC, &a, sizeof a), ERROR_NOT_READY);
    EXPECT_EQ(DosQueryFSInfo(5, FSIL_ALLOC, &a, sizeof a), NO_ERROR);
    // Neither call moved the clock: D is refused without a second measurement, and E does not
    // suffer for it.
    EXPECT_EQ(time.now(), start);
    EXPECT_EQ(fake->measurements('D'), 1);

    fake->release_hangs();
    EXPECT_EQ(DosQueryFSInfo(4, FSIL_ALLOC, &a, sizeof a), NO_ERROR);
    EXPECT_EQ(fake->measurements('D'), 2);
}

// A survey asks which drives are there, then each of them: what the last
// survey asked is measured up front, in one go, and a drive that hangs
// still costs only its own call, once, whether or not the survey that
// measured it up front asked for it.
TEST_F(DosCallsTest, ASurveyMeasuresItsDrivesUpFrontAndAHungOneCostsOnlyItsFirstCall) {
    for (char letter : {'C', 'D', 'E'}) fake->set(letter, {.total_bytes = 20 * MiB});
    // A second apart, as the monitor's ticks; `took` is the time of the last.
    platform::Millis took = 0;
    // One pass is one survey: a look at the drive map, then a query of each letter, with y or n
    // for its answer. The advance of a second comes before start and is not part of took.
    auto pass = [&](std::string letters) {
        time.clock().advance(1000);
        platform::Millis start = time.now();
        ULONG disk = 0, logical = 0;
        EXPECT_EQ(DosQueryCurrentDisk(&disk, &logical), NO_ERROR);
        std::string answers;
        for (char letter : letters) {
            FSALLOCATE a;
            answers += DosQueryFSInfo(ULONG(letter - 'A' + 1), FSIL_ALLOC, &a, sizeof a) == NO_ERROR ? 'y' : 'n';
        }
        took = time.now() - start;
        return answers;
    };
    EXPECT_EQ(pass("CDE"), "yyy");
    for (bool asked_up_front : {true, false}) {
        SCOPED_TRACE(asked_up_front ? "asked by the survey" : "asked by the next one");
        fake->set('D', {.total_bytes = 20 * MiB, .hang = true});
        int measured = fake->measurements('D');
        // D hangs while this survey asks only for C and E, but the one before asked for D, so D is
        // measured up front unasked. The wait for it then falls to the next pass.
        if (!asked_up_front) {
            EXPECT_EQ(pass("CE"), "yy");
        }
        EXPECT_EQ(pass("CDE"), "yny");
        EXPECT_EQ(took, query_budget);
        for (int tick = 0; tick < 3; ++tick) {
            EXPECT_EQ(pass("CDE"), "yny");
            EXPECT_EQ(took, 0) << "a call waited for the hung drive again";
        }
        EXPECT_EQ(fake->measurements('D'), measured + 1);
        fake->release_hangs();
        EXPECT_EQ(pass("CDE"), "yyy");
    }
    EXPECT_EQ(fake->measurements('C'), fake->measurements('E'));
    // One pass at the start, five in the first round and six in the second, which has the extra CE
    // pass.
    EXPECT_EQ(fake->looks(), 12) << "one look a survey";
}

// The host's provider, on a mount table of the test's.
TEST_F(DosCallsTest, HostDrivesComeFromTheDriveMap) {
    TempDir dir;
    write_file(dir / "mountinfo", fixture("desktop.mountinfo"));
    auto sizes = std::make_shared<SizeTable>(SizeTable{
        {"/home/alice", 40 * MiB}, {"/", 20 * MiB}, {"/boot/efi", 20 * MiB}, {"/media/alice/USB STICK", 20 * MiB},
        {"/mnt/backup", 20 * MiB}, {"/mnt/nas", 20 * MiB}});
    configure_drive_map({.map_file = dir / "drives", .mountinfo = dir / "mountinfo", .home = "/home/alice",
                         .measure = measure_from(sizes)});
    set_fs_provider(make_host_fs_provider(dir / "by-label"));

    // The table gives /home/alice 40 MiB, and measure_from reports half of it as free: 40960 K and
    // 20480 K.
    EXPECT_EQ(space_k(3), (std::pair<uint64_t, uint64_t>{40960, 20480}));
    FSINFO info;
    ASSERT_EQ(DosQueryFSInfo(6, FSIL_VOLSER, &info, sizeof info), NO_ERROR);
    EXPECT_STREQ(info.vol.szVolLabel, "USB STICK");
    ASSERT_EQ(DosQueryFSInfo(3, FSIL_VOLSER, &info, sizeof info), NO_ERROR);
    EXPECT_STREQ(info.vol.szVolLabel, "ALICE");

    std::string desktop = fixture("desktop.mountinfo");
    // Cuts the entry of the stick out of the mount table, as when it is pulled. Both marks must be
    // in the fixture text, or find gives npos.
    desktop.erase(desktop.find("36 27 8:17"), desktop.find("37 27") - desktop.find("36 27 8:17"));
    write_file(dir / "mountinfo", desktop);
    FSALLOCATE a;
    EXPECT_EQ(DosQueryFSInfo(6, FSIL_ALLOC, &a, sizeof a), ERROR_NOT_READY);
    EXPECT_EQ(DosQueryFSInfo(26, FSIL_ALLOC, &a, sizeof a), ERROR_INVALID_DRIVE);
    // The drive map outlives this test, but the files it was pointed at do not.
    configure_drive_map(settings_from_environment());
}

TEST_F(DosCallsTest, TonesSoundOneAfterTheOtherAndTakeTheirTime) {
    auto owned = std::make_unique<platform::HeadlessDriver>();
    platform::HeadlessDriver* driver = owned.get();
    platform::set_driver(std::move(owned));
    platform::Millis start = time.now();
    EXPECT_EQ(DosBeep(800, 100), NO_ERROR);
    EXPECT_EQ(DosBeep(1200, 150), NO_ERROR);
    EXPECT_EQ(DosBeep(20, 100), ERROR_INVALID_FREQUENCY);
    using S = platform::RecordedSound;
    EXPECT_EQ(driver->sounds(), (std::vector<S>{{S::beep, 800, 100}, {S::beep, 1200, 150}}));
    // 100 + 150: the refused tone takes no time and leaves no record.
    EXPECT_EQ(time.now() - start, 250u);
    platform::set_driver(nullptr);

    EXPECT_EQ(DosBeep(800, 100), NO_ERROR);
    EXPECT_EQ(DosSleep(1500), NO_ERROR);
    // Without a driver a tone still takes its time: 250 + 100 + 1500.
    EXPECT_EQ(time.now() - start, 1850u);
}

TEST_F(DosCallsTest, HardErrorStateIsRecorded) {
    EXPECT_EQ(DosError(FERR_DISABLEHARDERR), NO_ERROR);
    EXPECT_FALSE(hard_error_popups_enabled());
    EXPECT_EQ(DosError(FERR_ENABLEHARDERR), NO_ERROR);
    EXPECT_TRUE(hard_error_popups_enabled());
    EXPECT_EQ(DosError(7), ERROR_INVALID_PARAMETER);
}

}  // namespace

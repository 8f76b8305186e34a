// Where the help library is looked for, and what a missing, unreadable or
// malformed one gives.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "help/library_file.h"
#include "host/host_io.h"
#include "pmhelp.h"

using namespace platform::help;
namespace fs = std::filesystem;

namespace {

const char* const good = ":h1 res=1.Found\n";

// Each test gets its own small tree under the temp directory, named with the process id so that
// test processes running side by side do not share it. The constructor clears what an earlier
// process with the same id may have left.
class LibraryFileTest : public ::testing::Test {
protected:
    LibraryFileTest() {
        dir = fs::path(::testing::TempDir()) / ("help-lib-" + std::to_string(getpid()));
        fs::remove_all(dir);
        for (const char* d : {"prog", "share1/orvane", "share2/orvane", "cwd"}) fs::create_directories(dir / d);
        // The list of data directories has a relative entry in the middle. The candidates expected
        // below hold nothing from it, so such an entry is skipped while those on both sides of it
        // are kept.
        places = {(dir / "prog").string(), (dir / "share1").string() + ":relative:" + (dir / "share2").string(),
                  (dir / "cwd").string()};
    }
    ~LibraryFileTest() override { fs::remove_all(dir); }
    void write(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }

    fs::path dir;
    Places places;
};

TEST_F(LibraryFileTest, LooksBesideTheProgramThenInTheDataDirectoriesThenHere) {
    EXPECT_EQ(library_candidates("ORVMON.HLP", places),
              (std::vector<std::string>{(dir / "prog/ORVMON.HLP").string(), (dir / "share1/orvane/ORVMON.HLP").string(),
                                        (dir / "share2/orvane/ORVMON.HLP").string(),
                                        (dir / "cwd/ORVMON.HLP").string()}));
    // With an empty list the two standard shared data directories stand in. The subdirectory
    // "orvane" is added to data directories only, not to the program's own directory or the
    // current one.
    Places plain{"/opt/orvane", "", "/home/u"};
    EXPECT_EQ(library_candidates("ORVMON.HLP", plain),
              (std::vector<std::string>{"/opt/orvane/ORVMON.HLP", "/usr/local/share/orvane/ORVMON.HLP",
                                        "/usr/share/orvane/ORVMON.HLP", "/home/u/ORVMON.HLP"}));
    // A name with a directory is looked for there only.
    EXPECT_EQ(library_candidates("/srv/help/A.HLP", plain), (std::vector<std::string>{"/srv/help/A.HLP"}));
    EXPECT_EQ(library_candidates("sub/A.HLP", plain), (std::vector<std::string>{"sub/A.HLP"}));
}

TEST_F(LibraryFileTest, TheFirstPlaceThatHasItWins) {
    const fs::path in_order[] = {dir / "prog/T.HLP", dir / "share1/orvane/T.HLP", dir / "share2/orvane/T.HLP",
                                 dir / "cwd/T.HLP"};
    // Both shared copies get the title "orvane", from their parent directory, so only the path
    // check tells those two apart.
    for (const fs::path& p : in_order) write(p, ":h1 res=1." + p.parent_path().filename().string() + "\n");
    // Removing the winner at the end of each round makes the next place the first that still has
    // the file.
    for (const fs::path& p : in_order) {
        LoadedLibrary l = load_library("T.HLP", places);
        ASSERT_TRUE(l.library) << l.message;
        EXPECT_EQ(l.path, p.string());
        EXPECT_EQ(l.library->panels[0].title, p.parent_path().filename().string());
        fs::remove(p);
    }
    LoadedLibrary none = load_library("T.HLP", places);
    EXPECT_FALSE(none.library);
    EXPECT_EQ(none.error, HMERR_OPEN_LIB_FILE);
    // The message names the places searched, with " or " before the last.
    EXPECT_NE(none.message.find((dir / "share2/orvane").string() + " or " + (dir / "cwd").string()), std::string::npos)
        << none.message;
}

TEST_F(LibraryFileTest, ANameFindsItsFileWhateverTheCase) {
    // The path reported is the name as it is on disk, not as it was asked for.
    write(dir / "share2/orvane/orvmon.hlp", good);
    LoadedLibrary l = load_library("ORVMON.HLP", places);
    ASSERT_TRUE(l.library) << l.message;
    EXPECT_EQ(l.path, (dir / "share2/orvane/orvmon.hlp").string());
}

TEST_F(LibraryFileTest, OneThatIsThereButCannotBeReadEndsTheSearch) {
    // A good copy waits in the last place. A search that went on past the unreadable one would
    // find it and succeed, so the failure shows that the search stopped.
    write(dir / "cwd/T.HLP", good);
    fs::create_directory(dir / "prog/T.HLP");
    LoadedLibrary l = load_library("T.HLP", places);
    EXPECT_FALSE(l.library);
    EXPECT_EQ(l.error, HMERR_READ_LIB_FILE);
    EXPECT_NE(l.message.find("not a plain file"), std::string::npos) << l.message;

    fs::remove(dir / "prog/T.HLP");
    write(dir / "prog/T.HLP", good);
    // The fault is tied to this one path and to the read step, so the good text in the file does
    // not matter here.
    platform::host::fail_reads_for_tests((dir / "prog/T.HLP").string(), platform::host::read_step::read, EIO);
    l = load_library("T.HLP", places);
    platform::host::fail_reads_for_tests("");
    EXPECT_EQ(l.error, HMERR_READ_LIB_FILE);
    EXPECT_NE(l.message.find("cannot read the help library " + (dir / "prog/T.HLP").string()), std::string::npos)
        << l.message;
}

TEST_F(LibraryFileTest, AMalformedLibraryIsRefusedWithFileAndLine) {
    write(dir / "prog/T.HLP", ":h1 res=1.A\n:p.fine\n:link reftype=hd res=2.nowhere:elink.\n");
    write(dir / "cwd/T.HLP", good);
    LoadedLibrary l = load_library("T.HLP", places);
    EXPECT_FALSE(l.library);
    EXPECT_EQ(l.error, HMERR_INVALID_LIB_FILE);
    EXPECT_EQ(l.message, "the help library " + (dir / "prog/T.HLP").string() +
                             ", line 3: the link goes to panel 2, which the library does not have");
}

}  // namespace

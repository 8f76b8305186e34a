// Installations someone else prepared: links and hard links planted in the
// installation or the distribution, a directory where a file goes, a
// folder swapped for a link while a file is copied into it. Whatever lies
// outside the installation stays byte for byte as it was, and a failure's
// status line says where and why.
#include <algorithm>
#include <functional>
#include <map>

#include "installer_fixture.h"
#include "verified_copy.h"

using namespace installer_test;

namespace {

// Every file and link under a directory, with what it holds or points to.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
    // Ordered by name, so two snapshots compare equal whatever order the directory was read in.
    // Directories are entered with a trailing slash, so an empty one that was added also makes a
    // difference.
    std::map<std::string, std::string> out;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        std::string name = fs::relative(it->path(), root).string();
        // Asked first, because is_directory follows links and would record a link to a directory
        // as a directory. The iterator does not descend through such links either.
        if (it->is_symlink())
            out[name] = "-> " + fs::read_symlink(it->path()).string();
        else if (it->is_directory())
            out[name + "/"] = "";
        else
            out[name] = ReadFile(it->path());
    }
    return out;
}

struct Hostile {
    const char* name;
    const char* commands;                       // INSTALL.INS
    // Plants the trap once the ordinary files are in place.
    std::function<void(const fs::path& installation, const fs::path& disk, const fs::path& outside)> prepare;
    const char* box;                            // the last box
    const char* reason;                         // ends the last status line; nullptr when it succeeds
    std::function<void(const fs::path& installation)> check = nullptr;
};

// Test failures print the case's name instead of its raw bytes; the test library finds this by the
// type's namespace.
void PrintTo(const Hostile& c, std::ostream* os) { *os << c.name; }

// InstallerTest is already a test fixture, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class HostileInstallation : public InstallerTest, public ::testing::WithParamInterface<Hostile> {
protected:
    // The swapping cases set this global hook, and it must not act on the copies of later tests.
    ~HostileInstallation() override { copyCheckHook = nullptr; }
};

// Between the copy and its check of README.TXT, DOC is renamed and a link
// out takes its place; `spoil` also changes the copy, so its check fails.
std::function<void(const fs::path&, const fs::path&, const fs::path&)> SwapDocForALinkOut(bool spoil) {
    return [spoil](const fs::path& installation, const fs::path&, const fs::path& outside) {
        fs::create_directories(installation / "DOC");
        // Static, because the hook below captures nothing. They are assigned anew on each call,
        // since both swapping cases share them.
        static fs::path doc, out;
        static bool spoiled;
        doc = installation / "DOC";
        out = outside;
        spoiled = spoil;
        copyCheckHook = [](PCSZ written) {
            // Must come before the rename: the path leads through DOC, and after the swap the same
            // path would reach the directory outside. The stream closes at the end of the
            // statement, so the change is on disk when the check reads the copy.
            if (spoiled) std::ofstream(written, std::ios::app) << "changed";
            // The folder lives on as DOC.old, and that is where the cases expect the file, or its
            // removal: the copy stays with the folder it opened and does not look up the name
            // again.
            fs::rename(doc, doc.string() + ".old");
            fs::create_directory_symlink(out, doc);
        };
    };
}

TEST_P(HostileInstallation, NothingOutsideChangesAndAFailureSaysWhy) {
    const Hostile& c = GetParam();
    fs::path installation = Installed(""), outside = drive / "outside";
    fs::create_directories(installation);
    fs::create_directories(outside / "docs");
    WriteFile(outside / "bashrc", "the user's own settings");
    WriteFile(outside / "docs/README.TXT", "the user's own README");
    WriteFile(disk / "ORVMON.EXE", "the program");
    WriteFile(disk / "README.TXT", "the new README");
    WriteFile(disk / "INSTALL.INS", c.commands);
    c.prepare(installation, disk.path(), outside);
    // Taken after prepare, so only what the run itself does can make a difference.
    auto before = Snapshot(outside);

    user.on_box(c.box).press("OK");
    RunInstallation();
    ASSERT_FALSE(user.boxes().empty());
    EXPECT_EQ(user.boxes().back().text, c.box);
    EXPECT_EQ(Snapshot(outside), before);
    std::vector<std::string> lines = StatusLines();
    // Only the end of the line is compared. A null reason marks a case that succeeds.
    if (c.reason) {
        ASSERT_FALSE(lines.empty());
        EXPECT_TRUE(lines.back().ends_with(c.reason)) << testing::PrintToString(lines);
    }
    if (c.check) c.check(installation);
    // Holds for successes and failures alike: no temporary copy may remain at any depth.
    for (auto& [name, what] : Snapshot(installation))
        EXPECT_EQ(name.find(".new-"), std::string::npos) << name << " was left";
}

const Hostile hostile[] = {
    {"AFileLinkOutIsReplaced", "ORVMON.EXE\n",
     [](auto& inst, auto&, auto& out) { fs::create_symlink(out / "bashrc", inst / "orvmon.exe"); },
     "Installation complete!", nullptr,
     [](auto& inst) {
         // Checked before the content, because reading would follow a link that was still there.
         // The link was found despite its lower-case name, and the new file keeps that name.
         EXPECT_FALSE(fs::is_symlink(inst / "orvmon.exe"));
         EXPECT_EQ(ReadFile(inst / "orvmon.exe"), "the program");
     }},
    {"AHardLinkOutIsReplaced", "ORVMON.EXE\n",
     [](auto& inst, auto&, auto& out) { fs::create_hard_link(out / "bashrc", inst / "ORVMON.EXE"); },
     "Installation complete!", nullptr,
     [](auto& inst) { EXPECT_EQ(ReadFile(inst / "ORVMON.EXE"), "the program"); }},
    {"ADirectoryLinkOutFoundInAnotherCaseIsRefused", "~DOC\nREADME.TXT\n",
     [](auto& inst, auto&, auto& out) { fs::create_directory_symlink(out / "docs", inst / "doc"); },
     "Can't create destination directory", "a link leads outside the installation"},
    {"ALevelBelowALinkOutIsNotMade", "~DOC\\SUB\nREADME.TXT\n",
     [](auto& inst, auto&, auto& out) { fs::create_directory_symlink(out / "docs", inst / "DOC"); },
     "Can't create destination directory", "a link leads outside the installation"},
    {"AFileLineThroughALinkOutIsRefused", "DOC\\README.TXT\n",
     [](auto& inst, auto& disk, auto& out) {
         fs::create_directory_symlink(out / "docs", inst / "DOC");
         // The source exists on the disk, so the link in the destination is the only thing that
         // can fail this line.
         fs::create_directories(disk / "DOC");
         WriteFile(disk / "DOC/README.TXT", "the new README");
     },
     "Error copying file.", "a link leads outside the installation"},
    {"ALinkThatStaysInsideIsFollowed", "~DOCS\nREADME.TXT\n",
     [](auto& inst, auto&, auto&) {
         fs::create_directories(inst / "REAL");
         // The target is relative and so is resolved from the installation itself, which keeps it
         // inside.
         fs::create_directory_symlink("REAL", inst / "DOCS");
     },
     "Installation complete!", nullptr,
     [](auto& inst) { EXPECT_EQ(ReadFile(inst / "REAL/README.TXT"), "the new README"); }},
    {"ADirectoryWhereTheFileGoesIsAnError", "ORVMON.EXE\n",
     [](auto& inst, auto&, auto&) { fs::create_directories(inst / "ORVMON.EXE"); }, "Error copying file.",
     "Is a directory", [](auto& inst) { EXPECT_TRUE(fs::is_directory(inst / "ORVMON.EXE")); }},
    {"ASourceLinkOutOfTheDistributionIsRefused", "BASHRC\n",
     [](auto&, auto& disk, auto& out) { fs::create_symlink(out / "bashrc", disk / "BASHRC"); }, "Error copying file.",
     "a link leads outside the distribution", [](auto& inst) { EXPECT_FALSE(fs::exists(inst / "BASHRC")); }},
    {"AFolderSwappedForALinkOutGetsTheFileItWasOpened", "~DOC\nREADME.TXT\n", SwapDocForALinkOut(false),
     "Installation complete!", nullptr,
     [](auto& inst) { EXPECT_EQ(ReadFile(inst / "DOC.old/README.TXT"), "the new README"); }},
    {"AFolderSwappedForALinkOutLosesOnlyTheFailedCopy", "~DOC\nREADME.TXT\n", SwapDocForALinkOut(true),
     "Error copying file.", "the copy reads back different from what was written",
     [](auto& inst) { EXPECT_TRUE(fs::is_empty(inst / "DOC.old")); }},
};

// The names become part of the test names, so they must be unique and made of letters and digits,
// without spaces.
INSTANTIATE_TEST_SUITE_P(Planted, HostileInstallation, ::testing::ValuesIn(hostile),
                         [](const ::testing::TestParamInfo<Hostile>& p) { return std::string(p.param.name); });

}  // namespace

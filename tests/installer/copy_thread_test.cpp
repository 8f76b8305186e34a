// The copy thread end to end: distribution disks from the fixtures, the test
// main window taking every post, the scripted user answering the boxes.
#include <sys/stat.h>

#include <algorithm>
#include <memory>

#include "installer_fixture.h"
#include "verified_copy.h"

using namespace installer_test;

namespace {

// Runs whole installations through the copy thread and checks what it leaves behind: posts to the
// main window, boxes, status lines and installed files. Each test puts a distribution on the
// fixture's disk and scripts the answers to the boxes before it calls RunInstallation, since the
// boxes come up while that runs; it reads the records afterwards. Tests that run more than once
// call StartOver between runs. The cancel tests also tie the threads together through
// mainRecord.before and the global copyCheckHook, so that the press always falls inside a chosen
// copy.
class CopyThreadTest : public InstallerTest {
protected:
    // Holds the boxes of every run in the test so far, so tests that loop note the count before a
    // run and look only at what follows.
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const auto& b : user.boxes()) texts.push_back(b.text);
        return texts;
    }
    // Cancel is pressed on the first bytes copied; the copy waits for it
    // before its check, so the next line is read only after the flag is set.
    void PressCancelDuringTheFirstCopy() {
        // Shared, because the lambda that uses the flag stays in mainRecord.before after this
        // method has returned.
        auto pressed = std::make_shared<bool>(false);
        mainRecord.before = [this, pressed](ULONG msg, MPARAM) {
            if (msg != UM_BYTESCOPIED || *pressed) return;
            *pressed = true;
            // Posted and not handled on the spot: install.cancel is set only once the command is
            // processed, which is why the copy has to wait below.
            WinPostMsg(main, WM_COMMAND, MPFROMSHORT(DID_CANCEL), nullptr);
        };
        // Without this wait a short file could be complete before the press is handled. The loop
        // ends only on a cancel, so it suits copies that post UM_BYTESCOPIED before their check.
        copyCheckHook = [](PCSZ) {
            while (!install.cancel) std::this_thread::yield();
        };
    }
    // The hook is global and would outlive the test; a later copy would then wait for a cancel
    // that nobody presses.
    ~CopyThreadTest() override { copyCheckHook = nullptr; }

    // Only the copy thread's ending posts.
    std::vector<Post> Endings() const {
        // Keeps the order of the posts. An empty result means that the run ended with neither a
        // failure nor a completion, as after a stop line or a cancel.
        std::vector<Post> out;
        for (const Post& p : PostsToMain())
            if (p.msg == UM_FATALERROR || p.msg == UM_INSTALLDONE) out.push_back(p);
        return out;
    }
};

const Post status{UM_STATUSCHANGED, 0}, done{UM_INSTALLDONE, 0};
Post Bytes(long long n) { return {UM_BYTESCOPIED, n}; }
Post Fatal(long long id) { return {UM_FATALERROR, id}; }

TEST_F(CopyThreadTest, ARunCopiesEveryFileAndEndsComplete) {
    UseDisk("basic.ins");
    user.on_box("Installation complete!").press("OK");
    RunInstallation();
    // The three status posts before the total are the command file, the created directory and the
    // source. Each file then posts one status and its bytes in blocks of at most 1024: 1024 + 476
    // = 1500 for the first file, 1024 + 76 = 1100 for the second, 2600 together.
    EXPECT_EQ(PostsToMain(), (std::vector<Post>{status, status, status, {UM_SETTOTAL, 2600}, status, Bytes(1024),
                                                Bytes(476), status, Bytes(1024), Bytes(76), status, done}));
    EXPECT_EQ(Quits(), 1u);
    // Percents are of the running sum and are cut, not rounded: 1024 of 2600 is 39.4, 1500 is
    // 57.7, 2524 is 97.1, and the last block reaches 100.
    EXPECT_EQ(Percents(), (std::vector<long long>{39, 57, 97, 100}));
    // The first line has scrolled out for the one that says where C:\ORVMON is.
    EXPECT_EQ(StatusLines(), (std::vector<std::string>{
                                 "Creating C:\\ORVMON",
                                 "Source: A:\\",
                                 "Copying ORVMON.EXE to C:\\ORVMON\\ORVMON.EXE",
                                 "Copying ORVMON.HLP to C:\\ORVMON\\ORVMON.HLP",
                                 "The files are in " + (drive / "ORVMON").string(),
                             }));
    EXPECT_EQ(ReadFile(Installed("ORVMON.EXE")), Payload("ORVMON.EXE"));
    EXPECT_EQ(ReadFile(Installed("ORVMON.HLP")), Payload("ORVMON.HLP"));
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Installation complete!"}));
}

TEST_F(CopyThreadTest, AnExistingDestinationIsNotAnnouncedAsCreated) {
    UseDisk("no_total.ins");
    // Made before the run, so the copy thread finds its destination already there.
    fs::create_directories(drive / "ORVMON");
    user.on_box("Installation complete!").press("OK");
    RunInstallation();
    std::vector<std::string> lines = StatusLines();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[1], "Source: A:\\");
    EXPECT_EQ(lines[4], "The files are in " + (drive / "ORVMON").string());
    EXPECT_TRUE(Percents().empty()) << "no total line, no percent";
    EXPECT_EQ(Endings(), (std::vector<Post>{done}));
    EXPECT_EQ(Quits(), 1u);
}

TEST_F(CopyThreadTest, TotalLinesTakeTheLeadingDecimalNumber) {
    UseDisk("totals.ins");
    user.on_box("Installation complete!").press("OK");
    RunInstallation();
    // Every total line posts again, in file order, and zero and negative numbers are posted as
    // they are.
    EXPECT_EQ(Values(UM_SETTOTAL), (std::vector<long long>{0, 2048, -5, 0, 7, 1500}));
}

TEST_F(CopyThreadTest, ACommandFileWithNoLinesEndsRightAfterTheSource) {
    // An empty file, blank lines only, a Ctrl-Z first and a NUL first. The last needs its length
    // spelled out, 1 + 10 + 1 = 12, because a string built from the bare literal would stop at the
    // NUL and repeat the empty case.
    const std::string files[] = {"", "\r\n\n\r\n", "\x1A" "ORVMON.EXE\n", std::string("\0ORVMON.EXE\n", 12)};
    for (const std::string& f : files) {
        // A directory left by the previous round would not be announced as created, and the run
        // would post one status fewer than the four expected below.
        fs::remove_all(drive / "ORVMON");
        WriteFile(disk / "INSTALL.INS", f);
        user.on_box("Installation complete!").press("OK");
        RunInstallation();
        // The four lines are the command file, the created directory, the source and where the
        // files are. With no line to carry out there is no total and no byte count, yet the run
        // still ends complete.
        EXPECT_EQ(PostsToMain(), (std::vector<Post>{status, status, status, status, done})) << f.size();
        EXPECT_EQ(Quits(), 1u) << f.size();
        EXPECT_FALSE(fs::exists(Installed("ORVMON.EXE")));
        StartOver();
    }
}

TEST_F(CopyThreadTest, ANulFirstOnALaterLineEndsTheCommandFile) {
    UseDisk("early_end.ins");
    user.on_box("Installation complete!").press("OK");
    RunInstallation();
    EXPECT_TRUE(fs::exists(Installed("README.TXT")));
    EXPECT_FALSE(fs::exists(Installed("ORVMON.EXE")));
    // The NUL counts as a normal end of the file, not as a bad line: what came before it stays
    // installed and the run completes.
    EXPECT_EQ(Endings(), (std::vector<Post>{done}));
}

TEST_F(CopyThreadTest, DiskPromptsAskUntilTheCheckFileIsThere) {
    struct Case {
        const char* name;
        bool tagBefore;
        // One entry for each time the prompt is expected, in order.
        std::vector<const char*> presses;  // "OK+" puts the check file there first
        bool installed;
        std::vector<std::string> boxes;
    } cases[] = {
        {"present", true, {"OK"}, true, {"Insert disk 2 into drive A:", "Installation complete!"}},
        {"missing, then present",
         false,
         {"OK", "OK+"},
         true,
         {"Insert disk 2 into drive A:", "Insert disk 2 into drive A:", "Installation complete!"}},
        {"cancelled", false, {"Cancel"}, false, {"Insert disk 2 into drive A:", "Installation canceled"}},
    };
    for (const Case& c : cases) {
        UseDisk("disk_prompt.ins");
        // Each case starts without the check file, whatever the previous case wrote; tagBefore
        // alone decides whether it is there at the first prompt.
        fs::remove(disk / "DISK2.TAG");
        fs::remove_all(drive / "ORVMON");
        if (c.tagBefore) WriteFile(disk / "DISK2.TAG", "");
        for (const char* press : c.presses) {
            bool putTag = std::string(press) == "OK+";
            // The handler runs before the button is pressed, so with "OK+" the check that follows
            // the press already finds the file. putTag is captured by value because the script is
            // played after this loop has moved on.
            user.on_box("Insert disk 2").then([this, putTag](auto&, HWND) {
                if (putTag) WriteFile(disk / "DISK2.TAG", "");
            }).press(putTag ? "OK" : press);
        }
        // Matches on part of the text, so one answer serves both "Installation complete!" and
        // "Installation canceled".
        user.on_box("Installation").press("OK");
        size_t before = user.boxes().size();
        RunInstallation();
        std::vector<std::string> boxes = BoxTexts();
        // Cuts off the boxes of earlier cases, which StartOver leaves in the list.
        boxes.erase(boxes.begin(), boxes.begin() + long(before));
        EXPECT_EQ(boxes, c.boxes) << c.name;
        // ORVMON.HLP comes after the prompt in the command file and ORVMON.EXE before it, so only
        // the first depends on the answer.
        EXPECT_EQ(fs::exists(Installed("ORVMON.HLP")), c.installed) << c.name;
        EXPECT_TRUE(fs::exists(Installed("ORVMON.EXE"))) << c.name << ": files before the prompt stay";
        StartOver();
    }
    // An answer left over would mean that a prompt came up fewer times than scripted, for example
    // that the missing check file was not asked for again.
    EXPECT_EQ(user.answers_left(), 0);
}

TEST_F(CopyThreadTest, APromptWithoutACheckFileIsAskedOnce) {
    UseDisk("prompt_no_check.ins");
    user.on_box("Insert disk 2 into drive A:").press("OK");
    user.on_box("Installation complete!").press("OK");
    RunInstallation();
    EXPECT_TRUE(fs::exists(Installed("README.TXT")));
    EXPECT_EQ(user.answers_left(), 0);
}

TEST_F(CopyThreadTest, SubDirectoriesLieSideBySideUnderTheInstallationPath) {
    UseDisk("subdirs.ins");
    user.on_box("Installation complete!").press("OK");
    RunInstallation();
    // HELP is entered, left for DATA/SUB and entered again. Had each line started from the
    // previous directory, the later files would lie under HELP/DATA/SUB.
    EXPECT_EQ(ReadFile(Installed("HELP/ORVMON.HLP")), Payload("ORVMON.HLP"));
    EXPECT_EQ(ReadFile(Installed("DATA/SUB/README.TXT")), Payload("README.TXT"));
    EXPECT_EQ(ReadFile(Installed("HELP/ORVMON.EXE")), Payload("ORVMON.EXE"));
    // Command file, created directory, source, three copies and the closing line make seven.
    EXPECT_EQ(Values(UM_STATUSCHANGED).size(), 7u) << "sub-directory lines add no status line";
    std::vector<std::string> lines = StatusLines();
    // The last line says where the files are, so the last copy is the one before it.
    EXPECT_EQ(lines[lines.size() - 2], "Copying ORVMON.EXE to C:\\ORVMON\\HELP\\ORVMON.EXE");
    // Each sub-directory line goes back to where it started.
    EXPECT_EQ(fs::current_path(), drive / "ORVMON");
}

TEST_F(CopyThreadTest, AStopLineEndsTheRunSilently) {
    UseDisk("stop.ins");
    RunInstallation();
    EXPECT_TRUE(fs::exists(Installed("README.TXT")));
    EXPECT_FALSE(fs::exists(Installed("ORVMON.EXE")));
    // A stop line leaves the main window open: no ending post, no quit and no box, which is why no
    // answer is scripted.
    EXPECT_TRUE(Endings().empty());
    EXPECT_EQ(Quits(), 0u);
    EXPECT_TRUE(user.boxes().empty());
}

TEST_F(CopyThreadTest, FatalEndings) {
    struct Case {
        const char* name;
        // Runs after the common preparation of the loop, so a case states only how it differs from
        // a good disk and a good path.
        std::function<void()> setup;
        long long id;
        const char* box;
        std::vector<std::string> installed;
    } cases[] = {
        {"no command file", [&] { fs::remove(disk / "INSTALL.INS"); }, MSG_BADCOMMANDFILE,
         "Bad or missing INSTALL.INS file", {}},
        // Opening it for reading would wait for a writer that never comes.
        {"a command file that is a pipe",
         [&] {
             fs::remove(disk / "INSTALL.INS");
             mkfifo((disk / "INSTALL.INS").c_str(), 0600);
         },
         MSG_BADCOMMANDFILE, "Bad or missing INSTALL.INS file", {}},
        {"a line too long", [&] { UseDisk("long_line.ins"); }, MSG_BADCOMMANDFILE, "Bad or missing INSTALL.INS file",
         {"README.TXT"}},
        {"a file that cannot be copied", [&] { UseDisk("missing_file.ins"); }, MSG_COPYFAILED, "Error copying file.",
         {"README.TXT"}},
        {"a sub-directory that is a file",
         [&] {
             UseDisk("subdirs.ins");
             // A plain file takes the name that the sub-directory line needs, so the directory can
             // be neither made nor entered.
             WriteFile(Installed("HELP"), "");
         },
         MSG_NODESTINATION, "Can't create destination directory", {}},
        {"a destination on no drive", [&] { std::strcpy(install.installPath, "Q:\\ORVMON"); }, MSG_NODESTINATION,
         "Can't create destination directory", {}},
    };
    for (const Case& c : cases) {
        fs::remove_all(drive / "ORVMON");
        fs::remove_all(disk.path());
        fs::create_directories(disk.path());
        UseDisk("no_total.ins");
        // Put back before setup and not after it, because the case with no drive changes the path
        // itself.
        std::strcpy(install.installPath, "C:\\ORVMON");
        c.setup();
        user.on_box(c.box).press("OK");
        // Clears the alarms of earlier cases, so the count below is of this run alone.
        session.driver().clear_sounds();
        RunInstallation();
        EXPECT_EQ(Endings(), (std::vector<Post>{Fatal(c.id)})) << c.name;
        EXPECT_EQ(Quits(), 1u) << c.name;
        EXPECT_EQ(session.driver().sounds().size(), 1u) << c.name << ": the error alarm";
        std::vector<std::string> installed;
        // With the error code, an installation directory that was never made gives an empty list
        // instead of an exception.
        std::error_code ec;
        // HELP is left out because the case planted it; the run did not install it. Files
        // installed before the failing line are expected to stay.
        for (const auto& e : fs::recursive_directory_iterator(drive / "ORVMON", ec))
            if (e.is_regular_file() && e.path().filename() != "HELP") installed.push_back(e.path().filename());
        EXPECT_EQ(installed, c.installed) << c.name;
        StartOver();
    }
    EXPECT_EQ(user.answers_left(), 0);
}

void Empty(const fs::path& dir) {
    for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
}

// Directories are listed too, so a stray empty one is noticed. Sorted, because the iterator
// promises no order.
std::vector<std::string> Tree(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(dir)) out.push_back(fs::relative(e.path(), dir));
    std::sort(out.begin(), out.end());
    return out;
}

// A name on a file line or a sub-directory line leads below the
// installation path, and a file line's name below the source directory,
// or the run ends on that line before it writes anything. The source
// directory is a level below the disk's root, so a name that climbs out
// of it finds a file there.
TEST_F(CopyThreadTest, NamesThatLeadOutsideTheInstallationAreRefused) {
    // A leading "~" marks a sub-directory line, which fails as a destination; the others are file
    // lines and fail as a copy. Going down DOCS and up twice ends one level above the start.
    // "DOCS/.." ends exactly at the start, which is refused as well, since a name must lead below
    // it.
    struct Case {
        const char* line;
        long long id;
    } cases[] = {
        {"..\\ESCAPE.TXT", MSG_COPYFAILED},
        {"../ESCAPE.TXT", MSG_COPYFAILED},
        {"DOCS\\..\\..\\ESCAPE.TXT", MSG_COPYFAILED},
        {"DOCS/..", MSG_COPYFAILED},
        {"..", MSG_COPYFAILED},
        {"\\ESCAPE.TXT", MSG_COPYFAILED},
        {"/ESCAPE.TXT", MSG_COPYFAILED},
        {"C:ESCAPE.TXT", MSG_COPYFAILED},
        {"c:\\ESCAPE.TXT", MSG_COPYFAILED},
        {"~..", MSG_NODESTINATION},
        {"~..\\AUTOSTART", MSG_NODESTINATION},
        {"~../AUTOSTART", MSG_NODESTINATION},
        {"~SUB\\..\\..\\AUTOSTART", MSG_NODESTINATION},
        {"~SUB/..", MSG_NODESTINATION},
        {"~\\AUTOSTART", MSG_NODESTINATION},
        {"~/AUTOSTART", MSG_NODESTINATION},
        {"~C:AUTOSTART", MSG_NODESTINATION},
    };
    for (const Case& c : cases) {
        Empty(drive.path());
        Empty(disk.path());
        WriteFile(disk / "ESCAPE.TXT", "outside the source directory");
        WriteFile(disk / "DISK1/ESCAPE.TXT", "inside");
        // The second line is a good one and its file exists, so a run that went on past the
        // refused name would install ESCAPE.TXT and show up in the tree.
        WriteFile(disk / "DISK1/INSTALL.INS", std::string(c.line) + "\nESCAPE.TXT\n");
        std::strcpy(install.commandFile, "A:\\DISK1\\INSTALL.INS");
        std::strcpy(install.sourceDir, "A:\\DISK1\\");
        user.on_box(c.id == MSG_COPYFAILED ? "Error copying file." : "Can't create destination directory").press("OK");
        RunInstallation();
        EXPECT_EQ(Endings(), (std::vector<Post>{Fatal(c.id)})) << c.line;
        // The status line gives the name without the "~" that marks the line.
        std::string name = c.line[0] == '~' ? c.line + 1 : c.line;
        EXPECT_EQ(StatusLines().back(), "Name leads outside the installation: " + name) << c.line;
        // The installation directory itself is made before the first line is read, so it alone
        // remains.
        EXPECT_EQ(Tree(drive.path()), (std::vector<std::string>{"ORVMON"})) << c.line;
        StartOver();
    }
    EXPECT_EQ(user.answers_left(), 0);
}

// Only ".." climbs: "." stays where it is, and "..." or "..TXT" are names
// like any other on Linux.
TEST_F(CopyThreadTest, DotsThatClimbNoLevelAreOrdinaryNames) {
    WriteFile(disk / "README.TXT", "readme");
    WriteFile(disk / "...", "three dots");
    WriteFile(disk / "..TXT", "two dots");
    // The sub-directory line in the middle takes effect for what follows it: the first two files
    // land in ORVMON, the last two in ORVMON/DOCS.
    WriteFile(disk / "INSTALL.INS", ".\\README.TXT\n...\n~.\\DOCS\n./README.TXT\n..TXT\n");
    user.on_box("Installation complete!").press("OK");
    RunInstallation();
    EXPECT_EQ(Endings(), (std::vector<Post>{done}));
    EXPECT_EQ(Tree(drive.path()), (std::vector<std::string>{"ORVMON", "ORVMON/...", "ORVMON/DOCS", "ORVMON/DOCS/..TXT",
                                                             "ORVMON/DOCS/README.TXT", "ORVMON/README.TXT"}));
    EXPECT_EQ(ReadFile(Installed("...")), "three dots");
}

TEST_F(CopyThreadTest, StartUpStatusLinesOfFailedStarts) {
    fs::remove(disk / "INSTALL.INS");
    user.on_box("Bad or missing").press("OK");
    RunInstallation();
    // The command file is opened before the destination is made, so a missing one leaves no line
    // about creating and no directory.
    EXPECT_EQ(StatusLines(), (std::vector<std::string>{"Reading command file A:\\INSTALL.INS"}));
    StartOver();
    UseDisk("no_total.ins");
    std::strcpy(install.installPath, "Q:\\ORVMON");
    user.on_box("Can't create").press("OK");
    RunInstallation();
    // The destination comes before the source line, and its failure adds a line with the system's
    // reason.
    EXPECT_EQ(StatusLines(), (std::vector<std::string>{"Reading command file A:\\INSTALL.INS", "Creating Q:\\ORVMON",
                                                       "Q:\\ORVMON: No such file or directory"}));
}

// Cancel pressed while a file is copied stops that copy: the file is
// removed, no line after it runs, nothing after the Cancel box says the
// installation completed or failed, and the status lines say what was
// installed before it. On the first file and on the last line alike.
TEST_F(CopyThreadTest, CancelStopsTheCopyUnderWayAndRemovesItsFile) {
    struct Case {
        const char* what;
        // Prepares the distribution. Inside the lambdas below, disk is still the fixture's disk
        // and not this member.
        std::function<void()> disk;
        std::vector<std::string> installed;
        std::string said;
    } cases[] = {
        {"the first of two files", [&] { UseDisk("no_total.ins"); }, {},
         "ORVMON.EXE was not installed; no file was"},
        {"the only line, the last", [&] {
             WriteFile(disk / "INSTALL.INS", "ORVMON.EXE\n");
             WriteFile(disk / "ORVMON.EXE", Payload("ORVMON.EXE"));
         }, {}, "ORVMON.EXE was not installed; no file was"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartOver();
        size_t boxesBefore = user.boxes().size();
        c.disk();
        PressCancelDuringTheFirstCopy();
        user.on_box("Installation canceled by operator!")
            .then([](auto&, HWND) {
                while (!mainRecord.workDone) std::this_thread::yield();
            })
            .press("OK");
        RunInstallation();
        EXPECT_FALSE(fs::exists(Installed("ORVMON.EXE")));
        EXPECT_FALSE(fs::exists(Installed("ORVMON.HLP")));
        // The directory must still exist but be empty: a partly written copy under a temporary
        // name counts as a failure too.
        for (const auto& e : fs::directory_iterator(Installed(""))) ADD_FAILURE() << e.path() << " was left";
        std::vector<std::string> lines = StatusLines();
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[lines.size() - 1], c.said);
        EXPECT_TRUE(Endings().empty());
        // The program quits once although no ending was posted, and the exit status stays 0: a
        // cancel is not a failure.
        EXPECT_EQ(Quits(), 1u);
        std::vector<std::string> boxes = BoxTexts();
        EXPECT_EQ(std::vector<std::string>(boxes.begin() + long(boxesBefore), boxes.end()),
                  (std::vector<std::string>{"Installation canceled by operator!"}));
        EXPECT_EQ(install.exitStatus, 0);
        fs::remove_all(Installed(""));
    }
}

// Cancel during the second file: the first stays installed, the second is
// removed, and the line says which files were installed.
TEST_F(CopyThreadTest, CancelBetweenFilesKeepsThoseInstalledAndNamesThem) {
    UseDisk("no_total.ins");
    auto pressed = std::make_shared<bool>(false);
    // Pressed once the second file's copy is under way: its check waits for
    // the press, so the copy cannot end before it.
    auto copying_second = [this] {
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(Installed(""), ec))
            if (e.path().filename().string().starts_with(".ORVMON.HLP.new-")) return true;
        return false;
    };
    mainRecord.before = [this, pressed, copying_second](ULONG msg, MPARAM) {
        if (msg != UM_BYTESCOPIED || *pressed || !copying_second()) return;
        *pressed = true;
        WinPostMsg(main, WM_COMMAND, MPFROMSHORT(DID_CANCEL), nullptr);
    };
    copyCheckHook = [](PCSZ written) {
        // Only the second file waits. Holding the first one as well would hang the run, since
        // Cancel is not pressed until the second has begun.
        if (std::string(written).find("ORVMON.HLP") != std::string::npos)
            while (!install.cancel) std::this_thread::yield();
    };
    user.on_box("Installation canceled by operator!")
        .then([](auto&, HWND) {
            while (!mainRecord.workDone) std::this_thread::yield();
        })
        .press("OK");
    RunInstallation();
    EXPECT_EQ(ReadFile(Installed("ORVMON.EXE")), Payload("ORVMON.EXE"));
    EXPECT_FALSE(fs::exists(Installed("ORVMON.HLP")));
    EXPECT_EQ(StatusLines().back(), "ORVMON.HLP was not installed; 1 file was: ORVMON.EXE");
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Installation canceled by operator!"}));
}

TEST_F(CopyThreadTest, ProgramObjectLinesMakeADesktopEntryAndNeverStopTheRun) {
    fs::path desktop = fs::path(std::getenv("HOME")) / "Desktop";
    fs::create_directories(desktop);
    UseDisk("program_object.ins");
    user.on_box("Installation complete!").press("OK");
    RunInstallation();
    std::vector<std::string> lines = StatusLines();
    ASSERT_EQ(lines.size(), 5u);
    // The window keeps the last five lines only, so the earliest ones of the run are gone by now.
    EXPECT_EQ(lines[1], "Creating program object Orvane Monitor");
    EXPECT_EQ(lines[2], "Creating program object ") << "the bare @ line";
    // The file line is still carried out, so neither program object line ended the run.
    EXPECT_TRUE(fs::exists(Installed("README.TXT")));
    fs::path entry = desktop / "orvane-ORVMON.desktop";
    std::string text = ReadFile(entry);
    EXPECT_NE(text.find("\nName=Orvane Monitor\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nExec=" + Installed("ORVMON.EXE").string() + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nPath=" + (drive / "ORVMON").string() + "\n"), std::string::npos) << text;
    // Deletes the whole Desktop directory under HOME, so the test needs a HOME of its own.
    fs::remove_all(desktop);
}

}  // namespace

/*
 * Checks how drive letters are handed out, on plain values with no real mounts or files. The
 * mounts still without a letter are picked from the table, their answers are keyed by mount id,
 * and the choice turns both into new letters plus lists of what got none. Letters are indexed from
 * 0 here, so C: is 2 and D: is 3.
 */
#include "dos/drive_letters.h"

#include "dos_fixture.h"

using namespace platform::dos;

namespace {

// A root other than "/" stands for a mount that shows only part of its file system. The id is what
// the answers and the unusable list refer to.
Mount mount(int id, dev_t device, std::string target, std::string root = "/") {
    return {.id = id, .device = device, .root = std::move(root), .target = std::move(target), .type = "ext4",
            .source = "/dev/sd" + std::to_string(id)};
}

const FsAnswer fine{NO_ERROR, 1 << 30, 1 << 29, 4096};

Letters home_only() {
    Letters l;
    l[2] = Drive{DriveKind::dir, "/home/alice"};
    return l;
}

TEST(DriveLetters, ChoosingIsAStepOverMountsLettersAndAnswers) {
    // C: is /home/alice, which lies on mount 2, so that device needs no letter. The other three
    // are listed out of order on purpose: /mnt/a must come before /mnt/b.
    const std::vector<Mount> desk = {mount(1, 1, "/"), mount(2, 2, "/home"), mount(3, 3, "/mnt/b"),
                                     mount(4, 4, "/mnt/a")};
    Letters d_taken = home_only();
    d_taken[3] = Drive{DriveKind::mount, "/media/away"};
    Letters all_taken = home_only();
    // A: and B: stay free, yet the case using this expects no letter to be given: the search
    // starts at D: and does not turn back to them.
    for (int n = 3; n < 26; ++n) all_taken[n] = Drive{DriveKind::mount, "/media/" + std::to_string(n)};

    struct Case {
        const char* what;
        std::vector<Mount> mounts;
        Letters letters;
        // An id missing here has not answered yet, which is different from an answer that reports
        // an error or no blocks: the first sets unanswered, the others make the mount unusable.
        std::map<int, FsAnswer> answers;
        std::vector<std::pair<int, std::string>> added;
        std::vector<int> unusable = {};
        bool unanswered = false;
        std::vector<std::string> no_letter_left = {};
    } cases[] = {
        {"from D: in mount point order; C:'s device has its letter", desk, home_only(),
         {{1, fine}, {3, fine}, {4, fine}}, {{3, "/"}, {4, "/mnt/a"}, {5, "/mnt/b"}}},
        {"a letter given, even to a medium that is away, is skipped", desk, d_taken,
         {{1, fine}, {3, fine}, {4, fine}}, {{4, "/"}, {5, "/mnt/a"}, {6, "/mnt/b"}}},
        {"one device: its whole file system, then the shortest point",
         {mount(5, 7, "/srv/part", "/sub"), mount(6, 7, "/mnt/whole/long"), mount(7, 7, "/mnt/w")}, home_only(),
         {{5, fine}, {6, fine}, {7, fine}}, {{3, "/mnt/w"}}},
        {"mounted over: only the last mount on a point",
         {mount(8, 8, "/mnt/x"), mount(9, 9, "/mnt/x")}, home_only(), {{8, fine}, {9, fine}}, {{3, "/mnt/x"}}},
        {"no answer yet: no letter now, and a later call asks again", desk, home_only(), {{1, fine}},
         {{3, "/"}}, {}, true},
        {"no directory, or no blocks: never asked again", desk, home_only(),
         {{1, fine}, {3, {ERROR_NOT_READY}}, {4, {NO_ERROR, 0, 0, 4096}}}, {{3, "/"}}, {3, 4}},
        {"every letter taken", desk, all_taken, {{1, fine}, {3, fine}, {4, fine}}, {}, {}, false,
         {"/", "/mnt/a", "/mnt/b"}},
    };
    for (const Case& c : cases) {
        LetterChoice got = choose_letters(c.mounts, c.letters, {}, c.answers);
        std::vector<std::pair<int, std::string>> added;
        for (const NewLetter& l : got.added) added.emplace_back(l.letter, l.mount.target);
        EXPECT_EQ(added, c.added) << c.what;
        EXPECT_EQ(got.unusable, c.unusable) << c.what;
        EXPECT_EQ(got.unanswered, c.unanswered) << c.what;
        EXPECT_EQ(got.no_letter_left, c.no_letter_left) << c.what;
    }
}

TEST(DriveLetters, MountsFoundUnusableAreNotAskedForAgain) {
    std::vector<Mount> mounts = {mount(1, 1, "/mnt/disk"), mount(3, 3, "/mnt/empty")};
    // Mount 3 is passed as already found unusable, so only mount 1 is left to ask.
    std::vector<const Mount*> asked = unlettered_mounts(mounts, home_only(), {3});
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0]->target, "/mnt/disk");
}

TEST(DriveLetters, TheFileComesFirstThenCsDefaultThenWhatCouldNotBeSaved) {
    DriveMapFile file = parse_drive_map("D: /media/usb\nE: dir ~/data/\n");
    Letters unsaved;
    // D: is in the file as well, so this entry must lose. F: below has no line in the file and is
    // kept.
    unsaved[3] = Drive{DriveKind::mount, "/mnt/lost"};
    unsaved[5] = Drive{DriveKind::mount, "/mnt/kept"};
    Letters l = compose_letters(file, "/home/alice", unsaved);
    EXPECT_EQ(l[2], (Drive{DriveKind::dir, "/home/alice"}));
    EXPECT_EQ(l[3], (Drive{DriveKind::mount, "/media/usb"}));
    EXPECT_EQ(l[4], (Drive{DriveKind::dir, "/home/alice/data"}));
    EXPECT_EQ(l[5], (Drive{DriveKind::mount, "/mnt/kept"}));
    EXPECT_FALSE(l[0]);
    // A line for C: in the file takes the place of the home directory.
    EXPECT_EQ(compose_letters(parse_drive_map("C: dir /srv\n"), "/home/alice", {})[2], (Drive{DriveKind::dir, "/srv"}));
}

}  // namespace

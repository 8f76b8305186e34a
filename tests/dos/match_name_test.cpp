// Finding a name in any case while the directory changes under the finder:
// the names of a directory are kept between look-ups, and whatever another
// program does to it must show at the next one.
#include <fcntl.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include "dos/dos_path.h"
#include "dos_fixture.h"

using namespace platform::dos;
using namespace dos_test;

namespace {

void touch(const fs::path& p) { write_file(p, ""); }

TEST(MatchName, ChangesByOthersShowAtTheNextLookUp) {
    TempDir top;
    fs::path dir = top.path() / "dir";
    fs::create_directory(dir);
    std::string d = dir.string();
    struct Step {
        const char* what;
        std::function<void()> change;
        std::vector<std::pair<const char*, std::optional<std::string>>> want;
    } steps[] = {
        {"empty", [] {}, {{"README.TXT", std::nullopt}}},
        {"created", [&] { touch(dir / "readme.txt"); }, {{"README.TXT", "readme.txt"}, {"readme.txt", "readme.txt"}}},
        {"a smaller variant", [&] { touch(dir / "Readme.txt"); }, {{"README.TXT", "Readme.txt"}}},
        {"the smallest", [&] { touch(dir / "README.TXT"); }, {{"readme.TXT", "README.TXT"}}},
        {"the smallest removed", [&] { fs::remove(dir / "README.TXT"); }, {{"README.TXT", "Readme.txt"}}},
        {"renamed within", [&] { fs::rename(dir / "Readme.txt", dir / "Other"); },
         {{"README.TXT", "readme.txt"}, {"OTHER", "Other"}}},
        {"renamed out", [&] { fs::rename(dir / "Other", top.path() / "Other"); }, {{"OTHER", std::nullopt}}},
        {"renamed in", [&] { fs::rename(top.path() / "Other", dir / "other"); }, {{"OTHER", "other"}}},
        {"a folder", [&] { fs::create_directory(dir / "Sub"); }, {{"SUB", "Sub"}}},
        {"all removed", [&] { for (const char* n : {"readme.txt", "other", "Sub"}) fs::remove(dir / n); },
         {{"README.TXT", std::nullopt}, {"OTHER", std::nullopt}, {"sub", std::nullopt}}},
        {"replaced by a rename", [&] {
             fs::create_directory(top.path() / "new");
             touch(top.path() / "new" / "New.Txt");
             fs::rename(dir, top.path() / "old");
             fs::rename(top.path() / "new", dir);
         }, {{"NEW.TXT", "New.Txt"}}},
        {"removed and made again", [&] {
             fs::remove_all(dir);
             fs::create_directory(dir);
             touch(dir / "Again");
         }, {{"AGAIN", "Again"}, {"NEW.TXT", std::nullopt}}},
        {"its parent replaced", [&] {
             fs::rename(top.path(), top.path().string() + ".moved");
             fs::create_directories(dir);
             touch(dir / "third");
         }, {{"THIRD", "third"}, {"AGAIN", std::nullopt}}},
        {"gone", [&] { fs::remove_all(dir); }, {{"THIRD", std::nullopt}}},
    };
    for (Step& s : steps) {
        s.change();
        for (const auto& [name, want] : s.want) EXPECT_EQ(match_name(d, name), want) << s.what << ": " << name;
    }
    fs::remove_all(top.path().string() + ".moved");
}

// More directories than are kept, each changed between its look-ups.
TEST(MatchName, ManyDirectoriesTakenInTurn) {
    TempDir top;
    constexpr int dirs = 20;
    for (int round = 0; round < 3; ++round) {
        for (int n = 0; n < dirs; ++n) {
            fs::path dir = top.path() / std::to_string(n);
            fs::create_directories(dir);
            touch(dir / ("f" + std::to_string(round)));
            for (int r = 0; r <= round; ++r)
                EXPECT_EQ(match_name(dir.string(), "F" + std::to_string(r)), "f" + std::to_string(r)) << n;
            EXPECT_EQ(match_name(dir.string(), "F" + std::to_string(round + 1)), std::nullopt) << n;
        }
    }
}

// More changes than the kernel queues for a reader: they cannot be told
// one by one any more, and the directory is read again.
TEST(MatchName, AFloodOfChangesIsNotMissed) {
    TempDir top;
    std::string d = top.path().string();
    EXPECT_EQ(match_name(d, "X"), std::nullopt);
    for (int n = 0; n < 20000; ++n) {
        std::string name = top / ("f" + std::to_string(n));
        close(open(name.c_str(), O_CREAT | O_WRONLY, 0644));
        unlink(name.c_str());
    }
    touch(top.path() / "x");
    EXPECT_EQ(match_name(d, "X"), "x");
}

// Two threads look up what a third creates, as the installer's window and
// copy threads both turn paths into host paths.
TEST(MatchName, LookUpsFromSeveralThreads) {
    TempDir top;
    std::string d = top.path().string();
    constexpr int files = 400;
    std::atomic<int> made{0};
    auto look = [&] {
        while (made < files) {
            int seen = made;
            if (seen > 0) {
                EXPECT_EQ(match_name(d, "F" + std::to_string(seen - 1)), "f" + std::to_string(seen - 1));
            }
            EXPECT_EQ(match_name(d, "MISSING"), std::nullopt);
        }
    };
    std::thread a(look), b(look);
    for (int n = 0; n < files; ++n) {
        touch(top.path() / ("f" + std::to_string(n)));
        ++made;
    }
    a.join();
    b.join();
    for (int n = 0; n < files; ++n) EXPECT_EQ(match_name(d, "F" + std::to_string(n)), "f" + std::to_string(n));
}

}  // namespace

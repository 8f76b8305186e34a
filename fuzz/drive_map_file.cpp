// The drive map file as a user may have edited it: whatever it holds, every
// line the parser accepts writes back to the same entry, and the letters
// chosen for new file systems beside it are free letters from D: on, one a
// device, never a mount point that already has one.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "dos/drive_letters.h"
#include "dos/drive_map_file.h"

using namespace platform::dos;

namespace {

const std::vector<Mount>& mounts() {
    static const std::vector<Mount> m = {
        {.id = 1, .device = 1, .root = "/", .target = "/", .type = "ext4", .source = "/dev/sda2"},
        {.id = 2, .device = 2, .root = "/", .target = "/home", .type = "ext4", .source = "/dev/sda3"},
        {.id = 3, .device = 3, .root = "/", .target = "/media/usb", .type = "vfat", .source = "/dev/sdb1"},
        {.id = 4, .device = 3, .root = "/", .target = "/mnt/usb", .type = "vfat", .source = "/dev/sdb1"},
        {.id = 5, .device = 4, .root = "/", .target = "/mnt/nas", .type = "nfs4", .source = "nas:/x", .network = true},
        {.id = 6, .device = 2, .root = "/data", .target = "/srv/data", .type = "ext4", .source = "/dev/sda3"},
    };
    return m;
}

void check_choice(const DriveMapFile& file) {
    Letters letters = compose_letters(file, "/home/u", {});
    std::set<std::string> lettered;
    for (const auto& d : letters)
        if (d && d->kind == DriveKind::mount) lettered.insert(d->path);
    std::map<int, FsAnswer> answers;
    for (const Mount& m : mounts()) answers[m.id] = {0, 1 << 20, 1 << 19, 4096};
    LetterChoice choice = choose_letters(mounts(), letters, {}, answers);
    std::set<dev_t> devices;
    for (const NewLetter& l : choice.added) {
        if (l.letter < 3 || l.letter > 25 || letters[l.letter] || lettered.count(l.mount.target) ||
            !devices.insert(l.mount.device).second)
            std::abort();
        letters[l.letter] = Drive{DriveKind::mount, l.mount.target};
    }
    // Once given, nothing is left to give.
    if (!choose_letters(mounts(), letters, {}, answers).added.empty()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    DriveMapFile file = parse_drive_map(text);
    for (const DriveMapProblem& p : file.problems)
        if (p.line < 1 || p.text.find('\n') != std::string::npos) std::abort();
    for (int n = 0; n < 26; ++n) {
        if (!file.letters[n]) continue;
        const DriveEntry& e = *file.letters[n];
        if (e.path.empty() || (e.path[0] != '/' && e.path[0] != '~')) std::abort();
        DriveMapFile again = parse_drive_map(format_drive_line(n, e, text.substr(0, 40)));
        if (!again.problems.empty() || again.letters[n] != e) std::abort();
    }
    check_choice(file);
    return 0;
}

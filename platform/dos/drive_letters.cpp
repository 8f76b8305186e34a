/*
 * Works out which mounts get new drive letters, from the values passed in alone. unlettered_mounts
 * narrows the mount table to storage no letter covers; choose_letters then picks one mount per
 * device among those that answered and hands out free letters. The pointers from mounted_at and
 * unlettered_mounts lead into the caller's mount vector, so they hold only while it is unchanged.
 */
#include "dos/drive_letters.h"

#include <algorithm>
#include <tuple>

namespace platform::dos {
namespace {

constexpr int drive_c = 2;
constexpr int drive_d = 3;

}  // namespace

Letters compose_letters(const DriveMapFile& file, const std::string& home, const Letters& unsaved) {
    Letters letters;
    for (int n = 0; n < 26; ++n)
        if (const auto& e = file.letters[n])
            letters[n] = Drive{e->kind, without_trailing_slash(expand_home(e->path, home))};
    if (!letters[drive_c]) letters[drive_c] = Drive{DriveKind::dir, home};
    for (int n = 0; n < 26; ++n)
        if (!letters[n]) letters[n] = unsaved[n];
    return letters;
}

const Mount* mounted_at(const std::vector<Mount>& mounts, const std::string& target) {
    for (auto it = mounts.rbegin(); it != mounts.rend(); ++it)
        if (it->target == target) return &*it;
    return nullptr;
}

std::vector<const Mount*> unlettered_mounts(const std::vector<Mount>& mounts, const Letters& letters,
                                            const std::set<int>& unusable) {
    std::set<std::string> lettered;
    std::set<dev_t> covered;
    for (const auto& d : letters) {
        if (!d) continue;
        // A directory drive covers the whole device beneath it: with C: at /home/u on the root
        // file system, / gets no letter of its own.
        const Mount* m = d->kind == DriveKind::mount ? mounted_at(mounts, d->path) : mount_holding(mounts, d->path);
        if (d->kind == DriveKind::mount) lettered.insert(d->path);
        if (m) covered.insert(m->device);
    }
    std::vector<const Mount*> out;
    for (const Mount& m : mounts)
        if (is_storage(m) && !lettered.count(m.target) && !covered.count(m.device) && !unusable.count(m.id) &&
            mounted_at(mounts, m.target) == &m)
            out.push_back(&m);
    return out;
}

LetterChoice choose_letters(const std::vector<Mount>& mounts, const Letters& letters, const std::set<int>& unusable,
                            const std::map<int, FsAnswer>& answers) {
    LetterChoice choice;
    std::map<dev_t, const Mount*> best;
    // The smallest rank wins, and false sorts before true: a whole file system beats a bind mount
    // of a part, then /mnt/a (6 characters) beats /media/disk (11), then the names decide.
    auto rank = [](const Mount* x) { return std::make_tuple(x->root != "/", x->target.size(), x->target); };
    for (const Mount* m : unlettered_mounts(mounts, letters, unusable)) {
        auto answer = answers.find(m->id);
        if (answer == answers.end()) {
            choice.unanswered = true;
            continue;
        }
        if (answer->second.rc != 0 || answer->second.total_bytes == 0) {
            choice.unusable.push_back(m->id);
            continue;
        }
        const Mount*& b = best[m->device];
        if (!b || rank(m) < rank(b)) b = m;
    }
    std::vector<const Mount*> fresh;
    for (auto& [device, m] : best) fresh.push_back(m);
    // best is ordered by device number; sorting by mount point settles which mount gets the
    // earlier letter.
    std::sort(fresh.begin(), fresh.end(), [](auto* a, auto* b) { return a->target < b->target; });

    std::array<bool, 26> taken{};
    for (int n = 0; n < 26; ++n) taken[n] = letters[n].has_value();
    taken[drive_c] = true;
    // n only moves forward: with E: taken, /media/a and /media/b get D: and F:.
    int n = drive_d;
    for (const Mount* m : fresh) {
        while (n < 26 && taken[n]) ++n;
        if (n == 26) {
            choice.no_letter_left.push_back(m->target);
            continue;
        }
        taken[n] = true;
        choice.added.push_back({n, *m});
    }
    return choice;
}

}  // namespace platform::dos

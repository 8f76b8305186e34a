// A profile file on disk. Reads take no lock: writes replace the file by a
// rename, so a reader sees the old file or the new one, whole. Every write
// re-reads the file under PATH.lock and changes only what it was asked to,
// so keys written by other handles and other processes survive it. A
// symbolic link at PATH is written through when it leads to a profile: its
// target is the file read, locked and replaced. A link that leads to
// anything else, or to nothing, is never written through: the file there
// was put there by someone else, for something else.
#pragma once

#include <functional>
#include <string>

#include "prf/profile_data.h"

namespace platform::prf {

enum class load_status {
    ok,
    missing,     // no file yet: nothing to keep
    bad,         // not our format, not a regular file, or too big: damaged
    unreadable,  // could not be read (permission, I/O error, no descriptors)
    foreign,     // a symbolic link to no file, or to one that is not a profile
};

struct loaded {
    load_status status = load_status::missing;
    profile_data data;  // empty unless ok
    int error = 0;      // unreadable or foreign: the errno a write fails with
};

// Files above this size are taken for something that is not a profile.
constexpr size_t max_profile_size = 16 << 20;

// Says on standard error, once a file and a reason, what is wrong with a
// file that is not missing and not ok.
loaded load_profile_file(const std::string& path);
// The same for a directory where a profile was asked for.
void tell_not_a_profile(const std::string& path);

// Applies `change` to the current contents and stores the result. `change`
// returns false when it changed nothing; the file is then left as it is, and
// no file is created. A bad file is kept aside (PATH.bad, PATH.bad.1, ...)
// before the new one replaces it; when it cannot be, the write fails. An
// unreadable file fails every write and stays where it is: it may be good.
// A foreign one fails every write (ENOENT for a link to nothing, else EPERM)
// and nothing is made, renamed or locked beside it. A failed write leaves
// errno saying why.
bool update_profile_file(const std::string& path, const std::function<bool(profile_data&)>& change);

}  // namespace platform::prf

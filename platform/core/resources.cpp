/*
 * Keeps one process-wide table of resources keyed by type and id, filled by registration and read
 * by lookups under the same mutex. It stores the caller's pointer and size without copying the
 * bytes, so the data must outlive every use of it. WinLoadMessage goes through the same lookup and
 * turns what it finds into a NUL-terminated string in the caller's buffer.
 */
#include "core/resources.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "pmgpi.h"

namespace platform::core {

namespace {
struct Registry {
    std::mutex mutex;
    // Entries never move once made, so a found pointer stays good.
    std::map<std::pair<ULONG, ULONG>, Resource> entries;
};

Registry& registry() {
    static Registry r;
    return r;
}
}  // namespace

void register_resource(ULONG type, ULONG id, const void* data, size_t size) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    // Registering a type and id again overwrites the entry in place, so a pointer found earlier
    // shows the new data.
    r.entries[{type, id}] = Resource{data, size};
}

std::vector<Resource> resources_of_type(ULONG type) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    std::vector<Resource> out;
    for (const auto& [key, resource] : r.entries)
        if (key.first == type) out.push_back(resource);
    return out;
}

const Resource* find_resource(HMODULE module, ULONG type, ULONG id) {
    if (module != NULLHANDLE) return nullptr;
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.entries.find({type, id});
    return it == r.entries.end() ? nullptr : &it->second;
}

}  // namespace platform::core

using namespace platform;

BOOL PlatformRegisterResource(ULONG type, ULONG id, const void* data, ULONG cb) {
    if (!data && cb) return FALSE;
    core::register_resource(type, id, data, cb);
    return TRUE;
}

LONG WinLoadMessage(HAB hab, HMODULE hmod, ULONG id, LONG cchMax, PSZ pchBuffer) {
    if (!pchBuffer || cchMax <= 0) return 0;
    const core::Resource* r = core::find_resource(hmod, RT_MESSAGE, id);
    size_t n = 0;
    if (r) {
        // A stray NUL in the data ends the text, as it would for the caller.
        const char* text = static_cast<const char*>(r->data);
        // With cchMax 5 and a 10-byte text n is 4, which leaves room for the NUL.
        n = std::min<size_t>(strnlen(text, r->size), static_cast<size_t>(cchMax) - 1);
        std::memcpy(pchBuffer, text, n);
    }
    pchBuffer[n] = '\0';
    return static_cast<LONG>(n);
}

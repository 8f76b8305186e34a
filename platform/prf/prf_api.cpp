// The Prf calls over profile files. A handle holds only the file's name:
// everything else is read from the file at each call.
#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <sys/stat.h>

#include "core/handles.h"
#include "dos/dos_path.h"
#include "pmprf.h"
#include "prf/profile_file.h"

using namespace platform;
using namespace platform::prf;

namespace {

struct open_profile {
    std::string path;
};

HandleTable<open_profile, HandleKind::profile>& profiles() {
    static HandleTable<open_profile, HandleKind::profile> table;
    return table;
}

// Copied under the table's lock, so another thread's PrfCloseProfile cannot
// pull the name away mid-call.
std::optional<std::string> path_of(HINI hini) {
    std::optional<std::string> path;
    profiles().with(hini, [&](const open_profile& p) { path = p.path; });
    return path;
}

// PM's listing: each name ended by a NUL, and one more NUL after the last.
template <typename Map>
value name_list(const Map& map) {
    value list;
    for (const auto& entry : map) {
        list.bytes += entry.first;
        list.bytes += '\0';
    }
    list.bytes += '\0';
    return list;
}

std::optional<value> find_value(HINI hini, PCSZ app, PCSZ key) {
    std::optional<std::string> path = path_of(hini);
    if (!path) return std::nullopt;
    profile_data data = load_profile_file(*path).data;
    if (!app) return name_list(data);
    auto a = data.find(app);
    if (a == data.end()) return std::nullopt;
    if (!key) return name_list(a->second);
    auto k = a->second.find(key);
    if (k == a->second.end()) return std::nullopt;
    return k->second;
}

// No value: delete the key, or the application when key is NULL.
BOOL store(HINI hini, PCSZ app, PCSZ key, std::optional<value> v) {
    std::optional<std::string> path = path_of(hini);
    if (!path || !app || !*app || (key && !*key)) return FALSE;
    return update_profile_file(*path, [&](profile_data& data) {
        if (!key) return data.erase(app) > 0;
        auto a = data.find(app);
        if (!v) {
            if (a == data.end() || a->second.erase(key) == 0) return false;
            if (a->second.empty()) data.erase(a);
            return true;
        }
        if (a != data.end()) {
            auto k = a->second.find(key);
            if (k != a->second.end() && k->second == *v) return false;
        }
        data[app][key] = std::move(*v);
        return true;
    });
}

// Copies bytes as a NUL-terminated string: a string value brings its own NUL
// when it fits, anything else gets one added.
ULONG copy_string(std::string_view bytes, PVOID buffer, ULONG max) {
    if (!buffer || max == 0) return 0;
    char* out = static_cast<char*>(buffer);
    size_t n = std::min<size_t>(bytes.size(), max - 1);
    if (n) std::memcpy(out, bytes.data(), n);
    if (n == 0 || out[n - 1] != '\0') out[n++] = '\0';
    return static_cast<ULONG>(n);
}

LONG parse_int(std::string_view text, LONG fallback) {
    text = text.substr(0, text.find('\0'));
    bool negative = !text.empty() && text.front() == '-';
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
    if (text.empty() || text.front() < '0' || text.front() > '9') return fallback;
    long long magnitude = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        magnitude = std::min<long long>(magnitude * 10 + (c - '0'), 1LL << 32);
    }
    using limits = std::numeric_limits<LONG>;
    return static_cast<LONG>(std::clamp<long long>(negative ? -magnitude : magnitude, limits::min(), limits::max()));
}

}  // namespace

// The programs name their profile as a DOS path (C:\ORVMON\ORVMON.INI); it
// becomes a host path once, here, so a later change of directory or of the
// drive map does not move the profile.
HINI PrfOpenProfile(HAB, PCSZ pszFileName) {
    if (!pszFileName || !*pszFileName) return NULLHANDLE;
    std::optional<std::string> path = platform::dos::host_path(pszFileName);
    struct stat st;
    if (!path || path->back() == '/') return NULLHANDLE;
    if (::stat(path->c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        tell_not_a_profile(*path);
        return NULLHANDLE;
    }
    return profiles().create(open_profile{std::move(*path)}).first;
}

BOOL PrfCloseProfile(HINI hini) { return profiles().destroy(hini); }

BOOL PrfQueryProfileReadable(HINI hini) {
    std::optional<std::string> path = path_of(hini);
    if (!path) return FALSE;
    load_status status = load_profile_file(*path).status;
    return status == load_status::ok || status == load_status::missing;
}

BOOL PrfQueryProfileData(HINI hini, PCSZ pszApp, PCSZ pszKey, PVOID pBuffer, PULONG pulBufferLength) {
    if (!pulBufferLength) return FALSE;
    std::optional<value> v = find_value(hini, pszApp, pszKey);
    if (!v || (!pBuffer && *pulBufferLength)) {
        *pulBufferLength = 0;
        return FALSE;
    }
    size_t n = std::min<size_t>(v->bytes.size(), *pulBufferLength);
    if (n) std::memcpy(pBuffer, v->bytes.data(), n);
    *pulBufferLength = static_cast<ULONG>(n);
    return TRUE;
}

LONG PrfQueryProfileInt(HINI hini, PCSZ pszApp, PCSZ pszKey, LONG sDefault) {
    std::optional<value> v = find_value(hini, pszApp, pszKey);
    return v ? parse_int(v->bytes, sDefault) : sDefault;
}

ULONG PrfQueryProfileString(HINI hini, PCSZ pszApp, PCSZ pszKey, PCSZ pszDefault, PVOID pBuffer,
                            ULONG cchBufferMax) {
    if (std::optional<value> v = find_value(hini, pszApp, pszKey))
        return copy_string(v->bytes, pBuffer, cchBufferMax);
    if (pszDefault) return copy_string(std::string_view(pszDefault, std::strlen(pszDefault) + 1), pBuffer, cchBufferMax);
    copy_string({}, pBuffer, cchBufferMax);
    return 0;
}

BOOL PrfQueryProfileSize(HINI hini, PCSZ pszApp, PCSZ pszKey, PULONG pulReqLen) {
    if (!pulReqLen) return FALSE;
    std::optional<value> v = find_value(hini, pszApp, pszKey);
    *pulReqLen = v ? static_cast<ULONG>(v->bytes.size()) : 0;
    return v.has_value();
}

BOOL PrfWriteProfileData(HINI hini, PCSZ pszApp, PCSZ pszKey, PVOID pData, ULONG cchDataLen) {
    if (!pData) return store(hini, pszApp, pszKey, std::nullopt);
    return store(hini, pszApp, pszKey, value{std::string(static_cast<const char*>(pData), cchDataLen), false});
}

BOOL PrfWriteProfileString(HINI hini, PCSZ pszApp, PCSZ pszKey, PCSZ pszData) {
    if (!pszData) return store(hini, pszApp, pszKey, std::nullopt);
    return store(hini, pszApp, pszKey, value{std::string(pszData, std::strlen(pszData) + 1), true});
}

// Profile files come from disk, where anyone may have edited them. The parser
// must refuse or accept any bytes without crashing, and whatever it accepts
// must be written back in a form that reads the same.
#include <cstddef>
#include <cstdint>

#include "prf/text_format.h"

using namespace platform::prf;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view file(reinterpret_cast<const char*>(data), size);
    std::optional<profile_data> parsed = parse_profile(file);
    if (!parsed) return 0;
    std::string written = format_profile(*parsed);
    std::optional<profile_data> again = parse_profile(written);
    if (!again || *again != *parsed || format_profile(*again) != written) __builtin_trap();
    return 0;
}

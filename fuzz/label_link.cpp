// Names of udev's label links, which anyone who formats a medium chooses.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/cp437.h"
#include "dos/volume_label.h"

using namespace platform::dos;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string name(reinterpret_cast<const char*>(data), size);
    std::string label = decode_label_link(name);
    if (label.size() > name.size()) std::abort();
    if (name.find('\\') == std::string::npos && label != name) std::abort();
    std::string cp437 = platform::utf8_to_cp437(label);
    // é takes two bytes in UTF-8 and one in CP437, so conversion may shorten a label but must not
    // lengthen it.
    if (cp437.size() > label.size()) std::abort();
    // Without the cast, bytes from 0x80 up would be negative where char is signed and would fail
    // as control characters.
    for (char c : cp437)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) std::abort();
    if (fallback_label("/media/" + label).size() > label_length) std::abort();
    return 0;
}

// The resources of the program's own module (HMODULE 0), by type and id.
// The registry only keeps (data, size): what a menu, a dialog template or a
// help table looks like is for the service that reads it to say.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "pmtypes.h"

namespace platform::core {

struct Resource {
    const void* data = nullptr;
    size_t size = 0;

    std::span<const uint8_t> bytes() const { return {static_cast<const uint8_t*>(data), size}; }
};

void register_resource(ULONG type, ULONG id, const void* data, size_t size);
// nullptr when the module has no such resource; only module 0 has any.
const Resource* find_resource(HMODULE module, ULONG type, ULONG id);
// Every resource of the program's of one type.
std::vector<Resource> resources_of_type(ULONG type);

}  // namespace platform::core

// The platform's own window classes register here, once, before the first
// class lookup.
#include "core/state.h"

namespace platform::core {

void register_system_classes() {}

}  // namespace platform::core

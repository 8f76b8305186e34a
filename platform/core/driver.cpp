#include "core/driver.h"

namespace platform {

namespace {
std::unique_ptr<Driver>& current() {
    static std::unique_ptr<Driver> d;
    return d;
}
}  // namespace

Driver* driver() { return current().get(); }
void set_driver(std::unique_ptr<Driver> d) { current() = std::move(d); }

}  // namespace platform

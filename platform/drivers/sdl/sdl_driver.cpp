#include "drivers/sdl/sdl_driver.h"

namespace platform {

std::unique_ptr<Driver> make_sdl_driver(std::string& error) {
    error = "the SDL driver is not part of this build yet";
    return nullptr;
}

}  // namespace platform

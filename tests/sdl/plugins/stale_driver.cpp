// A driver plugin built for another version of the driver interface: the
// program must refuse it before calling anything in it.
#include <cstdint>

struct Entry {
    uint32_t abi;
    const char* name;
    void* open;
};

extern "C" const Entry orvane_driver = {0xffff, "sdl", nullptr};

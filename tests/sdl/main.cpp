// `sdl_tests --demo` is the demo program the tests start under their own X
// server; anything else runs the tests.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>

#include "demo.h"

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--demo") == 0) return sdl_demo::run(argc - 1, argv + 1);
    // A demo that died must fail its test, not end the test program.
    std::signal(SIGPIPE, SIG_IGN);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

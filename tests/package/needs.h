// What a package test needs from the machine. Without it the test is
// skipped, except in CI (CI set), where scripts/bootstrap has installed
// every tool and a missing one is a fault, not a reason to test less.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

#define NEEDS(condition, why)                                   \
    do {                                                        \
        if (!(condition)) {                                     \
            if (std::getenv("CI")) FAIL() << why;               \
            GTEST_SKIP() << why;                                \
        }                                                       \
    } while (0)

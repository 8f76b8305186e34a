// Golden pictures: a window's pels compared, pel for pel, with a PNG kept
// among the tests' fixtures, for the few tests where a whole picture is the
// point. A golden changes only on purpose: run the tests with
// ORVANE_UPDATE_GOLDENS=1 in the environment and each compared picture is
// written over its golden instead (and the test passes); look at the new
// files before committing them.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/surface.h"

namespace platform::testing {

// An RGB or RGBA PNG, bottom row first as surfaces are. False when the file
// is missing or not a PNG.
bool read_png(const std::string& path, Surface& out);

// On a difference the picture taken is left beside the test's temporary
// files as NAME.actual.png, and the message says where and how many pels
// differ.
::testing::AssertionResult MatchesGolden(const Surface& actual, const std::string& golden_path);

}  // namespace platform::testing

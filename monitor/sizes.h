// Sizes as people read and type them: the gauge number, the alarm and the
// Drive limits fields in K or in the unit that suits each size.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "settings.h"

// In K, "24576K", as the rows always showed it. Readable, three
// significant digits and a binary unit: below 1 MiB whole KiB ("1023 KiB"),
// then "1.00 MiB", "24.0 MiB", "999 GiB"; from 1000 to 1023 of a unit the
// whole number ("1000 GiB"), and what rounds to 1024 of it is the next unit
// ("1.00 TiB"). TiB is the largest: 1 PiB is "1024 TiB".
std::string SizeText(uint64_t k, SizeUnits units);

// A size as a user types it: a number, in K unless a unit follows ("20G",
// "500 MiB", "1.5t", "2048K": K, M, G or T, alone or with B or iB, in
// either case, each 1024 times the one before), rounded to a whole K.
// Nothing for any other text, or one beyond 64 bits of K.
std::optional<uint64_t> ParseSizeK(std::string_view text);

// Where an arrow goes from k when sizes are readable: to the size of the
// readable text next above (direction > 0) or below the one k shows as, as
// ParseSizeK reads it, or, for a larger step, to the readable size nearest
// k + step or k - step, never below 0. From 26421208 K, shown as
// "25.2 GiB", a step of 1 goes up to 25.3 GiB and down to 25.1 GiB.
uint64_t StepReadableSize(uint64_t k, int direction, uint64_t step);

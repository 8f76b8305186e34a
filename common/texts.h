// What both programs do with the texts they show: measure them in a
// presentation space's font, and fill in a message of their table.
#pragma once

#include <initializer_list>
#include <span>
#include <string>

#include "pmgpi.h"

// The sum of the advance widths of the text's characters in the
// presentation space's font; every one of the 256 code points has one.
LONG TextWidth(HPS hps, PCSZ text);

// `format` with each %s replaced by the next value in turn (by nothing once
// they have run out, or for a null one); every other character, % included,
// stays, so neither the message nor a value is ever read as a format.
std::string FillMessage(PCSZ format, std::span<const PCSZ> values);
inline std::string FillMessage(PCSZ format, std::initializer_list<PCSZ> values) {
    return FillMessage(format, std::span(values.begin(), values.size()));
}

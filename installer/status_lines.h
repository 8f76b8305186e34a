// The five status lines the copy thread adds and the main window draws.
#pragma once

#include <cstddef>
#include <string>

#include "install_state.h"

// Paths in status lines are shortened to this (ShortenPathForDisplay), so a
// shortened path has at most 34 characters.
inline constexpr ULONG statusPathLimit = 30;

// Stores the text as the newest line (the oldest scrolls out once all five
// are used) and posts UM_STATUSCHANGED. A text over 79 characters is cut to
// 79, ending in "...".
void AppendStatusLine(PCSZ text);

// Why something failed, as one more line: the host path (shortened as far
// as the reason needs) and the reason. Standard error gets the same line
// with the whole path.
void ReportReason(const std::string& path, const std::string& reason);

// The message's text with each %s filled, in order, by the arguments; a
// message the table lacks becomes "Unknown message number".
void FormatStatusMessage(ULONG idMessage, PCSZ arg1 = nullptr, PCSZ arg2 = nullptr);

// A copy of the lines, oldest first, taken while no line is being stored.
SHORT ReadStatusLines(CHAR lines[STATUS_LINES][CCHTEXT]);

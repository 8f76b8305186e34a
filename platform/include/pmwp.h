// Workplace services: desktop objects. A program object becomes a
// freedesktop Desktop Entry: on the user's desktop for the location
// <WP_DESKTOP>, in the applications menu for any other.
#pragma once

#include "pmtypes.h"

#define CO_FAILIFEXISTS 0
#define CO_REPLACEIFEXISTS 1
#define CO_UPDATEIFEXISTS 2  // taken as CO_REPLACEIFEXISTS: an entry is rewritten whole

// Only the class "WPProgram" is known. Setup string keys (KEY=value;...;
// "^" before a character takes it literally: "^;" is a ';' in a value, "^="
// an '=' in a key, "^^" a '^'): EXENAME (required; a DOS or
// host path), PARAMETERS (split at blanks, "..." keeps blanks together),
// STARTUPDIR, ICONFILE, OBJECTID ("<NAME>": letters, digits, '_', '-' and
// '.' only, naming the entry's file; without one the title does). Returns
// 0, with nothing written, when the object cannot be made.
HOBJECT WinCreateObject(PCSZ pszClassName, PCSZ pszTitle, PCSZ pszSetupString, PCSZ pszLocation, ULONG ulFlags);

// A notice on the user's desktop, through the session's notification
// service (org.freedesktop.Notifications), for a program that runs with no
// window to show one. Summary and body are host text (UTF-8).
typedef struct {
    PCSZ pszSummary;
    PCSZ pszBody;
} DESKTOPNOTICE;

// Sends each notice as critical (it stays until dismissed), from the
// program pszAppName, with the icon and desktop entry named pszAppId.
// TRUE when the service took them all; else FALSE, and pszWhy (cbWhy
// bytes) says why in a few words: no session bus, no notification service
// answering within a few seconds.
BOOL PlatformNotifyDesktop(PCSZ pszAppName, PCSZ pszAppId, const DESKTOPNOTICE* notices, ULONG count, PSZ pszWhy,
                           ULONG cbWhy);

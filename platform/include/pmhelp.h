// Help manager: the messages between a program and its help instance.
#pragma once

#include "pmwin.h"

// Sent to the help instance.
#define HM_DISPLAY_HELP 0x0222
#define HM_HELP_CONTENTS 0x022B
// Sent by the help instance to the window it is associated with; mp1 is
// the error code.
#define HM_ERROR 0x022E

#define HMERR_NO_MEMORY 0x2007

// Control-program services: the drives and their file systems, hard-error
// control, directories, tones and pauses. Drive numbers count from 1 = A:,
// with 0 for the current drive; a set of drives is a mask with bit n for A+n.
#pragma once

#include <cstddef>

#include "pmtypes.h"

#define NO_ERROR 0
#define ERROR_PATH_NOT_FOUND 3
#define ERROR_ACCESS_DENIED 5
#define ERROR_INVALID_DRIVE 15
#define ERROR_NOT_READY 21
#define ERROR_INVALID_PARAMETER 87
#define ERROR_BUFFER_OVERFLOW 111
#define ERROR_INVALID_LEVEL 124
#define ERROR_INVALID_FREQUENCY 395

#define FSIL_ALLOC 1
#define FSIL_VOLSER 2

// What a drive letter stands for (DosQueryDriveMapping).
#define DRIVE_MOUNT 1   // a mount point: the drive is there while something is mounted there
#define DRIVE_FOLDER 2  // a directory: there while it exists

#define FERR_DISABLEHARDERR 0
#define FERR_ENABLEHARDERR 1

#pragma pack(push, 1)
struct FSALLOCATE {
    ULONG idFileSystem;
    ULONG cSectorUnit;
    ULONG cUnit;
    ULONG cUnitAvail;
    USHORT cbSector;
};
struct VOLUMELABEL {
    BYTE cch;
    CHAR szVolLabel[12];
};
struct FSINFO {
    USHORT fdateCreation;
    USHORT ftimeCreation;
    VOLUMELABEL vol;
};
#pragma pack(pop)
typedef FSALLOCATE* PFSALLOCATE;
typedef FSINFO* PFSINFO;
static_assert(sizeof(FSALLOCATE) == 18);
static_assert(sizeof(FSINFO) == 17);
static_assert(offsetof(FSINFO, vol.szVolLabel) == 5);

// *pdisknum: the current drive (the one holding the current directory, C:
// when none does); *plogical: every drive that is there now.
APIRET DosQueryCurrentDisk(PULONG pdisknum, PULONG plogical);

// Level FSIL_ALLOC fills an FSALLOCATE: free space is what an unprivileged
// user may still write. Level FSIL_VOLSER fills an FSINFO with the label.
// ERROR_NOT_READY for a drive that is away, unreadable, or does not answer
// within a fraction of a second; it is not asked again until it answers.
APIRET DosQueryFSInfo(ULONG disknum, ULONG infolevel, PVOID pBuf, ULONG cbBuf);

// Not in OS/2: what drive disknum stands for on this machine, whether it
// is there now or not. *pflKind gets DRIVE_MOUNT or DRIVE_FOLDER, and
// pszHostPath the host directory as the host spells it (UTF-8 on most
// systems, not code page 437), NUL-terminated. ERROR_INVALID_DRIVE for a
// letter with no meaning, ERROR_BUFFER_OVERFLOW when the path does not fit
// in cbHostPath bytes. Never waits for a file system.
APIRET DosQueryDriveMapping(ULONG disknum, PULONG pflKind, PSZ pszHostPath, ULONG cbHostPath);

// Records whether drive errors would raise a pop-up; the host has none, so
// errors always come back as return codes.
APIRET DosError(ULONG error);

// Sounds the tone (37 to 32767 Hz) and returns when it is over.
APIRET DosBeep(ULONG frequency, ULONG duration);

APIRET DosSleep(ULONG msec);

// Extended attributes are not kept: peaop2 is ignored.
APIRET DosCreateDir(PCSZ pszDirName, PVOID peaop2);

// Profile services: private profile files of applications and keys.
//
// A profile is a text file (see the README for its format) holding named
// applications, each holding named keys; names are byte strings matched
// exactly, case included. A value is bytes: a string written with
// PrfWriteProfileString is stored with its terminating NUL and reads back
// with it through PrfQueryProfileData and PrfQueryProfileSize, as in PM.
//
// Every call reads the file afresh, so a handle sees what other handles and
// other processes wrote. Every write re-reads the file under a lock (NAME.lock
// beside it), changes the one key or application, and replaces the file
// atomically, so nothing else in it is lost. A file that cannot be read or is
// not in the profile format reads as empty; the first write that changes
// something moves it to NAME.bad (NAME.bad.1, ... when that exists) before
// replacing it.
//
// With pszKey NULL a query names every key of pszApp, and with pszApp NULL
// every application: each name followed by a NUL, and one more NUL at the end.
#pragma once

#include "pmtypes.h"

// The file need not exist: it is created by the first write. The name is a
// DOS path (drive letters through the drive map, each name matched ignoring
// case when the exact one is not there) or a host path starting with /; it is
// resolved now, so a later change of directory does not move the profile.
// hab is not used.
//
// NULLHANDLE only for a NULL or empty name, one on a drive that is not
// mapped, or one that names a directory.
// A file in a directory that does not exist or cannot be written still gets
// a handle: what the file holds can be read (an installed, read-only copy
// keeps its settings), and each write returns FALSE, which is the caller's
// cue to keep its settings elsewhere.
HINI PrfOpenProfile(HAB hab, PCSZ pszFileName);

// FALSE for a handle that is not open (or no longer).
BOOL PrfCloseProfile(HINI hini);

// FALSE for a missing key, with *pulBufferLength set to 0. Otherwise copies
// up to *pulBufferLength bytes, sets it to the number copied and returns
// TRUE, also when the value was longer than the buffer: the caller gets the
// leading part of a longer record, and PrfQueryProfileSize tells the whole.
BOOL PrfQueryProfileData(HINI hini, PCSZ pszApp, PCSZ pszKey, PVOID pBuffer, PULONG pulBufferLength);

// The value read as text: an optional sign and the decimal digits after it,
// clamped to the range of LONG. sDefault for a missing key or a value that
// does not begin with a digit after its sign ("12abc" gives 12, "abc" and ""
// give sDefault).
LONG PrfQueryProfileInt(HINI hini, PCSZ pszApp, PCSZ pszKey, LONG sDefault);

// Copies the value, or pszDefault when the key is missing, into pBuffer as a
// NUL-terminated string cut to cchBufferMax - 1 bytes, and returns the bytes
// placed including the NUL. Binary data is copied as it is, bytes beyond the
// buffer dropped. Returns 0, with an empty string when there is room, for a
// missing key and no default.
ULONG PrfQueryProfileString(HINI hini, PCSZ pszApp, PCSZ pszKey, PCSZ pszDefault, PVOID pBuffer,
                            ULONG cchBufferMax);

// FALSE for a missing key; otherwise the value's length in bytes.
BOOL PrfQueryProfileSize(HINI hini, PCSZ pszApp, PCSZ pszKey, PULONG pulReqLen);

// Stores cchDataLen bytes as binary data (0 bytes is a value too). pData NULL
// deletes the key, pszKey NULL the whole application; deleting what is not
// there succeeds. FALSE when the file could not be written; the file is then
// as it was, and errno says why (ENOSPC, EACCES, EROFS...), for a program
// that tells its user. Application and key names must not be empty.
BOOL PrfWriteProfileData(HINI hini, PCSZ pszApp, PCSZ pszKey, PVOID pData, ULONG cchDataLen);

// Stores a string; pszData NULL deletes the key, pszKey NULL the application.
BOOL PrfWriteProfileString(HINI hini, PCSZ pszApp, PCSZ pszKey, PCSZ pszData);

// Not in PM: whether the file reads as a profile now, for a program that
// must not take an empty read for its settings (a check run by a script).
// TRUE for a profile and for no file yet; FALSE for a handle that is not
// open and for a file that is damaged, cannot be read, or is a link to no
// profile (what is wrong has been said on standard error).
BOOL PrfQueryProfileReadable(HINI hini);

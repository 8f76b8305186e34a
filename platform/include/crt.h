// C-runtime stand-ins: the installer's streams, files, directories, threads
// and sleep. Paths are DOS paths (C:\ORVMON\ORVMON.EXE, \ or / between
// names, each name found whatever its case) on the drive letters of the
// drive map, or host paths starting with /. Failures set errno.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#define CRT_EOF (-1)

// A buffered stream. Modes: "r" reads text, which here means every CR byte
// is dropped and the data ends at the first Ctrl-Z (0x1A); "rb" reads every
// byte; "wb" (or "w") creates or truncates for writing; "ab" (or "a")
// appends. Block reads and writes of a buffer's size or more bypass the
// stream's buffer.
struct CRT_FILE;

// Null when the file cannot be opened, is a directory (EISDIR), or is opened
// for reading and is no regular file (EINVAL): a FIFO would wait for a
// writer and a device never end. No open waits, so a FIFO with no reader
// fails to open for writing (ENXIO).
CRT_FILE* crt_fopen(const char* path, const char* mode);
// Opens for binary writing as "wb" does, but keeps what the file holds, so a
// caller can first learn which file it has (crt_fsame) and only then empty
// it with crt_ftruncate. A file it creates takes the permissions of `like`
// (less the umask), always readable and writable by its owner, so a copied
// program can still be started and the copy read back and replaced; a file
// that exists keeps its own.
CRT_FILE* crt_fopen_untruncated(const char* path, CRT_FILE* like = nullptr);
// 1 when both streams are open on one file, however it was named (links,
// bind mounts, other spellings); 0 when they are not; -1 when it cannot be
// told.
int crt_fsame(CRT_FILE* a, CRT_FILE* b);
// The length of the file in bytes, as the C library's filelength gives it;
// -1 for a device or pipe, which has none.
long long crt_filelength(CRT_FILE* f);
// Writes what is buffered and cuts the file to `size` bytes: 0 or -1. A
// device or pipe has no length and is left as it is.
int crt_ftruncate(CRT_FILE* f, long size);
// 0 to 255, or CRT_EOF at the end of the data or on an error.
int crt_fgetc(CRT_FILE* f);
// The byte written, or CRT_EOF on an error.
int crt_fputc(int c, CRT_FILE* f);
// Bytes moved; fewer than asked at the end of the data or on an error.
size_t crt_fread(void* buf, size_t bytes, CRT_FILE* f);
size_t crt_fwrite(const void* buf, size_t bytes, CRT_FILE* f);
// Non-zero once a read met the end of the data, or an error happened.
int crt_feof(CRT_FILE* f);
int crt_ferror(CRT_FILE* f);
// Hands buffered bytes to the system: 0, or CRT_EOF on an error.
int crt_fflush(CRT_FILE* f);
// crt_fflush, then waits until the device has the data: 0 or CRT_EOF.
int crt_fsync(CRT_FILE* f);
// Always frees the stream; CRT_EOF when buffered data could not be written
// or the close failed.
int crt_fclose(CRT_FILE* f);

// 0 when a file or directory of that name exists, -1 otherwise.
int crt_access(const char* path);
// Deletes a file: 0 or -1.
int crt_remove(const char* path);
int crt_mkdir(const char* path);
// Makes the directory current, and its drive the current drive: 0 or -1.
int crt_chdir(const char* path);
// The current directory with its drive ("C:\ORVMON"), or the host path when
// no drive holds it. Null when it does not fit in `size` bytes.
char* crt_getcwd(char* buf, size_t size);
// How a program spells a host path: with its drive and backslashes
// ("/home/ann/ORVMON" is "C:\ORVMON") when a drive holds it, so its names
// are then found whatever their case; else the host path as it is. Null
// when it does not fit in `size` bytes.
char* crt_dospath(const char* host, char* buf, size_t size);
// a to z upper-cased in place, as strupr did; every other byte stays, so
// the letters of code page 437's upper half keep their case. Returns `s`.
char* crt_strupr(char* s);

// ---- names below a directory held open -------------------------------------
// A directory is opened once, and every name below it is then found from it
// by descriptor, each level whatever its case: no rename or link made
// meanwhile above or inside it can lead a call out of it. A link inside that
// stays inside is followed; one that would lead out is refused (EXDEV).
// Names hold \ or / between levels, and no ".." level.
struct CRT_DIR;

// The directory `path` names (DOS or host path; links in it are followed:
// it is the caller's choice). Null when it is no directory or cannot be
// opened.
CRT_DIR* crt_opendir(const char* path);
// The directory `name` below `d`, each missing level created when `create`
// is non-zero. Null on failure; `d` stays open.
CRT_DIR* crt_opendir_below(CRT_DIR* d, const char* name, int create);
void crt_closedir(CRT_DIR* d);
// Makes the names made in `d` (crt_fplace, new levels) as durable as the
// files they name: 0 or -1. Once for many files, as a rename alone is not.
int crt_syncdir(CRT_DIR* d);
// The host path of `d`, or of `name` below it as it would be found now.
std::string crt_dir_hostpath(CRT_DIR* d, const char* name = nullptr);
// After a failed call of this section or of the streams below: the host
// path it failed on, as far as it got. errno says why.
std::string crt_failed_hostpath();

// A regular file below `d` opened as crt_fopen opens it ("r" or "rb").
CRT_FILE* crt_fopen_below(CRT_DIR* d, const char* name, const char* mode);
// 1 when `name` below `d` is the file `f` is open on, however it is named
// (a link, another spelling, a bind mount); 0 when it is not or nothing is
// there; -1 when it cannot be told.
int crt_fsame_below(CRT_DIR* d, const char* name, CRT_FILE* f);
// A new file that is to take the name `name` below `d` once complete: it is
// written under a name of its own, created in that directory and never
// found there, so no file, link or hard link at `name` is written through.
// Permissions as crt_fopen_untruncated gives them. It can be read back
// (crt_freadback), then put in place (crt_fplace) or removed (crt_fdiscard).
CRT_FILE* crt_fcreate_below(CRT_DIR* d, const char* name, CRT_FILE* like);
// Writes what is buffered, drops the file's pages from the cache (so what
// is read next comes from the device, where the file system allows) and
// reads the file again from its first byte: 0 or CRT_EOF.
int crt_freadback(CRT_FILE* f);
// Renames the new file over its name, replacing a file or link there (a
// directory there is an error, EISDIR): 0 or -1. The directory is synced
// apart (crt_syncdir).
int crt_fplace(CRT_FILE* f);
// The new file of `f` as a handle of its own, so that any thread can remove
// it while the stream is in use or once it is gone (crt_newfile_remove).
// Null when `f` has no new file waiting.
struct CRT_NEWFILE;
CRT_NEWFILE* crt_fnewfile(CRT_FILE* f);
// Removes the new file when it is still the one created and not put in
// place: 0 then, or when it has gone; -1 with errno otherwise.
int crt_newfile_remove(CRT_NEWFILE* n);
// Its host path, for messages.
std::string crt_newfile_hostpath(CRT_NEWFILE* n);
void crt_newfile_free(CRT_NEWFILE* n);

// Starts entry(arg) on a new thread whose stack has at least `stack_size`
// bytes, and never less than the system's default: a positive thread
// number, or -1 when the thread could not be started.
int crt_beginthread(void (*entry)(void*), unsigned stack_size, void* arg);
// Ends the calling thread.
[[noreturn]] void crt_endthread();
// Pauses the calling thread on the platform clock.
void crt_sleep(unsigned seconds);

// ---- the end of the process ------------------------------------------------
// A display that goes away while the window thread is inside a call to the
// window system ends the process there, with status 1, and main() does not
// go on. `last` runs first, on that thread, once the main window's close has
// run as far as it could: what the program must still do then, using no
// window call, in a time it bounds itself. A later call replaces it; null
// takes it away.
void crt_at_display_lost(void (*last)());

// ---- where a program may keep its files -----------------------------------
#define CRT_PATH_MAX 4096

// Non-zero when files can be created in the directory (a DOS or host path).
// Never in /usr, /bin or /sbin, which the package manager owns, even when
// the caller (root) could.
int crt_dir_writable(const char* path);
// The user's own settings directory for these programs (created when
// missing), as a host path: $XDG_CONFIG_HOME/orvane, else ~/.config/orvane.
// Zero when there is none or it does not fit.
int crt_user_settings_dir(char* buf, size_t size);

// ---- outside text in a diagnostic ------------------------------------------
// The text as a line on a terminal may show it: each byte below 0x20, and
// 0x7F, written as \xNN (ESC is \x1b), so a name or a line read cannot move
// the cursor, retitle the window or end the line; bytes from 0x80 pass, so
// UTF-8 stays readable. Longer text keeps at most `most` of its bytes, never
// half a UTF-8 character, and "..." follows. CRT_PRINTABLE_MOST is a bound
// for a name, path or line: one message stays one line.
#define CRT_PRINTABLE_MOST 512
std::string crt_printable(std::string_view text, size_t most);
// Text of the programs (code page 437) as the host's terminals, files and
// desktop take it: UTF-8.
std::string crt_host_text(std::string_view cp437);

// Base types of the platform API: the integer types, handles, message
// parameters and the small geometric records every service family shares.
#pragma once

#include <cstddef>
#include <cstdint>

typedef uint32_t ULONG;
typedef int32_t LONG;
typedef uint16_t USHORT;
typedef int16_t SHORT;
typedef uint8_t UCHAR;
typedef uint8_t BYTE;
typedef char CHAR;
typedef uint32_t BOOL;
typedef uint32_t APIRET;
typedef void VOID;
typedef void* PVOID;
typedef char* PSZ;
typedef const char* PCSZ;
typedef CHAR* PCH;
typedef ULONG* PULONG;
typedef LONG* PLONG;
typedef BYTE* PBYTE;

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

#define NULLHANDLE ((LHANDLE)0)

// Handles are 32-bit, as on the original platform, so that stored records
// such as SWP keep their size and layout.
typedef uint32_t LHANDLE;
typedef LHANDLE HAB;
typedef LHANDLE HMQ;
typedef LHANDLE HWND;
typedef LHANDLE HPS;
typedef LHANDLE HDC;
typedef LHANDLE HINI;
typedef LHANDLE HMODULE;
typedef LHANDLE HBITMAP;
typedef LHANDLE HPOINTER;
typedef LHANDLE HRGN;
typedef LHANDLE HOBJECT;
typedef LHANDLE HSWITCH;

// Message parameters are pointer-wide so that an address can travel in one.
typedef void* MPARAM;
typedef void* MRESULT;

typedef MRESULT (*PFNWP)(HWND, ULONG, MPARAM, MPARAM);

inline MPARAM MPFROMLONG(uintptr_t l) { return reinterpret_cast<MPARAM>(l); }
inline MPARAM MPFROMP(const void* p) { return const_cast<void*>(p); }
inline MPARAM MPFROMHWND(HWND h) { return reinterpret_cast<MPARAM>(static_cast<uintptr_t>(h)); }
inline MPARAM MPFROMSHORT(USHORT s) { return reinterpret_cast<MPARAM>(static_cast<uintptr_t>(s)); }
inline MPARAM MPFROM2SHORT(USHORT lo, USHORT hi) {
    return reinterpret_cast<MPARAM>(static_cast<uintptr_t>(static_cast<ULONG>(lo) | (static_cast<ULONG>(hi) << 16)));
}
inline MPARAM MPFROMSH2CH(USHORT s, UCHAR c1, UCHAR c2) {
    return MPFROM2SHORT(s, static_cast<USHORT>(c1 | (c2 << 8)));
}
inline ULONG LONGFROMMP(MPARAM mp) { return static_cast<ULONG>(reinterpret_cast<uintptr_t>(mp)); }
inline PVOID PVOIDFROMMP(MPARAM mp) { return mp; }
inline HWND HWNDFROMMP(MPARAM mp) { return static_cast<HWND>(reinterpret_cast<uintptr_t>(mp)); }
inline USHORT SHORT1FROMMP(MPARAM mp) { return static_cast<USHORT>(reinterpret_cast<uintptr_t>(mp) & 0xFFFF); }
inline USHORT SHORT2FROMMP(MPARAM mp) { return static_cast<USHORT>((reinterpret_cast<uintptr_t>(mp) >> 16) & 0xFFFF); }
inline UCHAR CHAR3FROMMP(MPARAM mp) { return static_cast<UCHAR>((reinterpret_cast<uintptr_t>(mp) >> 16) & 0xFF); }
inline UCHAR CHAR4FROMMP(MPARAM mp) { return static_cast<UCHAR>((reinterpret_cast<uintptr_t>(mp) >> 24) & 0xFF); }

inline MRESULT MRFROMLONG(uintptr_t l) { return reinterpret_cast<MRESULT>(l); }
inline MRESULT MRFROMP(const void* p) { return const_cast<void*>(p); }
inline MRESULT MRFROMSHORT(USHORT s) { return reinterpret_cast<MRESULT>(static_cast<uintptr_t>(s)); }
inline MRESULT MRFROM2SHORT(USHORT lo, USHORT hi) { return MPFROM2SHORT(lo, hi); }
inline ULONG LONGFROMMR(MRESULT mr) { return static_cast<ULONG>(reinterpret_cast<uintptr_t>(mr)); }
inline USHORT SHORT1FROMMR(MRESULT mr) { return static_cast<USHORT>(reinterpret_cast<uintptr_t>(mr) & 0xFFFF); }
inline PVOID PVOIDFROMMR(MRESULT mr) { return mr; }

struct POINTL {
    LONG x;
    LONG y;
};
typedef POINTL* PPOINTL;

// Exclusive right and top, origin at the lower left, y up.
struct RECTL {
    LONG xLeft;
    LONG yBottom;
    LONG xRight;
    LONG yTop;
};
typedef RECTL* PRECTL;

struct SIZEL {
    LONG cx;
    LONG cy;
};

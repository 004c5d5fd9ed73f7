/* zem.h -- public interface of the zem data-file library (zem.dll, libzem.so).
 *
 * zem gives a host read access to the "ZEMF" data files installed beside printer
 * drivers. A host never calls the data operations by name: it fills a
 * ZEM_FUNCTION_TABLE with ZEM_InitializeA or ZEM_InitializeW and calls the four
 * operations through the table:
 *
 *     ZEM_FUNCTION_TABLE table;
 *     table.cbSize = sizeof table;
 *     if (!ZEM_InitializeA(&table)) { ... last error says why ... }
 *     HZEMDATA h;
 *     if (table.pfnOpen(&h, "sampad.zem")) {
 *         ZEM_DWORD cb = 0, n = 0;
 *         table.pfnEnumEntries(h, 3, NULL, 0, &cb, &n);   (learns cb and n)
 *         ... allocate cb bytes, call again with the buffer ...
 *         table.pfnClose(h);
 *     }
 *
 * Every operation returns a ZEM_BOOL: nonzero for success, zero for failure with
 * the reason in the calling thread's last error (GetLastError on Windows,
 * ZEM_GetLastError natively, ZEM_LastError() on both). After a success the last
 * error has no defined value. The library allocates nothing for the caller,
 * keeps no global state, takes no locks and starts no threads: any thread may
 * call any operation.
 *
 * This header is self-contained, C99 and C++. On Windows the exports and the
 * operations use the __stdcall convention; natively the wide open takes UTF-16
 * code units (char16_t in C++) and the system code page is UTF-8.
 *
 * What the library checks of the caller's memory:
 *   On Windows the table, every output buffer and output word (*phData,
 *   *pcbNeeded, *pcReturned) and every handle is probed (its pages' protection,
 *   asked of the system) before it is touched; an unwritable one fails with
 *   ZEM_ERROR_INVALID_PARAMETER (ZEM_ERROR_INVALID_HANDLE for a handle) and
 *   nothing is written. Names are read as given: an unreadable name is the
 *   host's error.
 *   POSIX has no such probe: natively only null pointers and ranges that wrap
 *   around the address space are refused, so a wild pointer is the host's
 *   error there. A handle is recognised by a tag its image carries, bound to
 *   the image's own address and loaded length, so a copy of an image
 *   elsewhere is refused, and so is an image whose length a stray write (a
 *   host's output meant for another handle) has changed. A
 *   closed handle is recognised by its cleared tag only while the heap keeps
 *   the freed block mapped: natively, using a handle after its close is the
 *   host's error and may fault, as it would with free().
 */
#ifndef ZEM_H
#define ZEM_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Calling convention, export visibility, basic types ------------------- */

#if defined(_WIN32)
#  define ZEM_CALL __stdcall
#  define ZEM_API
#elif defined(__GNUC__)
#  define ZEM_CALL
#  define ZEM_API __attribute__((visibility("default")))
#else
#  define ZEM_CALL
#  define ZEM_API
#endif

typedef int32_t ZEM_BOOL;   /* the same width and meaning as the Windows BOOL */
typedef uint32_t ZEM_DWORD;

#if defined(_WIN32)
typedef wchar_t ZEM_WCHAR;           /* UTF-16LE, as every Windows wide string */
#elif defined(__cplusplus)
typedef char16_t ZEM_WCHAR;          /* UTF-16 code units, so u"name" works */
#else
typedef uint_least16_t ZEM_WCHAR;    /* what char16_t is in C */
#endif

/* A data handle: the address of an open data file's in-memory image. Null and
 * ZEM_INVALID_DATA_HANDLE (all bits set, what a failed open leaves) never
 * designate an image. */
typedef struct ZEM_DATA_IMAGE_TAG *HZEMDATA;
#define ZEM_INVALID_DATA_HANDLE ((HZEMDATA)(intptr_t)-1)

/* ---- Last-error codes the library sets itself ------------------------------ */

#define ZEM_ERROR_INVALID_HANDLE      6u   /* handle or data file not usable */
#define ZEM_ERROR_INVALID_PARAMETER  87u   /* null or unwritable argument */
#define ZEM_ERROR_INSUFFICIENT_BUFFER 122u /* cbBuf below the required size */
#define ZEM_ERROR_INVALID_LEVEL     124u   /* level not offered by the query */
/* Natively only: ZEM_PRINTER_DRIVER_DIR is unset or empty, so a bare name has
 * no driver directory to be looked up in. */
#define ZEM_ERROR_ENVVAR_NOT_FOUND  203u
/* The wide open: the name holds a character that the system code page has no
 * exact equivalent for (look-alikes are never mapped onto other characters),
 * or is no valid UTF-16 (an unpaired surrogate). */
#define ZEM_ERROR_NO_UNICODE_TRANSLATION 1113u

/* The largest cbSize an initialisation accepts: a host may declare a table
 * larger than it is (the extra bytes are cleared), but not beyond this. */
#define ZEM_MAX_TABLE_SIZE 4096u

/* ---- The operations --------------------------------------------------------- */

/* pfnOpen(phData, pName): opens a data file.
 *   pName is a terminated file name: a narrow string in the system code page for
 *   a table filled by ZEM_InitializeA, a UTF-16 string for ZEM_InitializeW.
 *   A name that exists as a path (absolute, or relative to the current
 *   directory) is used unchanged; any other name is looked up in the "3" folder
 *   of the printer-driver directory (natively: $ZEM_PRINTER_DRIVER_DIR/3/).
 *   The file is read and validated. Only a disk file is read: a pipe, a FIFO
 *   or a device is refused, and the open never waits for one. No data file is
 *   longer than 92,566 bytes (150 + 361 x 256), so only the first 92,566 bytes
 *   of a longer file are read; whatever follows them is never looked at, as
 *   every byte after a file's totalSize. When the full path contains "ad.zem"
 *   (case-sensitive) and the same path with "ed.zem" in its place names a valid
 *   file of the same data set, that companion is laid over the file: the handle
 *   then shows the companion's header, all companion entries, then the entries
 *   of the file that no companion entry overrides by an equal keyName1 or
 *   keyName2. A missing or unusable companion leaves the file as it is; the
 *   open succeeds either way.
 *   Returns nonzero and stores the handle in *phData, or zero with:
 *     ZEM_ERROR_INVALID_PARAMETER  phData or pName is null, or *phData is not
 *                                  writable; *phData is untouched
 *     the conversion's own code    the wide name is null or does not fit into
 *                                  260 bytes; *phData is untouched
 *     ZEM_ERROR_NO_UNICODE_TRANSLATION  the wide name has no exact equivalent
 *                                  in the system code page; *phData is untouched
 *     the system's own code        the driver directory is not available, or
 *                                  the file cannot be opened or read
 *     ZEM_ERROR_INVALID_HANDLE     the file is not a valid data file, or no disk
 *                                  file (a pipe, a FIFO, a device: NUL, COM1,
 *                                  CONIN$, nul.zem, /dev/null)
 *     the existence test's code    a device named through the \\.\ prefix
 *                                  (\\.\NUL, \\.\PhysicalDrive0) on Windows:
 *                                  the open asks whether such a name exists,
 *                                  and the code of that answer stands
 *                                  (ERROR_BAD_DEV_TYPE, 66, under Wine), or
 *                                  ZEM_ERROR_INVALID_HANDLE; never a read
 *     no defined code              the path would be 260 characters or more, the
 *                                  file is empty, or memory ran out
 *   On every failure after the argument checks *phData holds
 *   ZEM_INVALID_DATA_HANDLE. */
typedef ZEM_BOOL (ZEM_CALL *ZEM_PFN_OPEN)(HZEMDATA *phData, const void *pName);

/* pfnClose(hData): releases the image behind a handle opened by pfnOpen.
 *   Returns nonzero, or zero with ZEM_ERROR_INVALID_HANDLE when hData is null,
 *   ZEM_INVALID_DATA_HANDLE, already closed or not a handle of this library.
 *   Close each handle exactly once; closing a handle another thread still
 *   queries is the caller's error. */
typedef ZEM_BOOL (ZEM_CALL *ZEM_PFN_CLOSE)(HZEMDATA hData);

/* The two query operations share one two-call contract. A first call with no
 * buffer (pBuf null, cbBuf 0) fails with ZEM_ERROR_INSUFFICIENT_BUFFER and stores
 * the required size in *pcbNeeded; a second call with a buffer of at least that
 * size succeeds and fills it with packed records. Checks, in this order:
 *   ZEM_ERROR_INVALID_HANDLE      the handle is not a usable image; nothing written
 *   ZEM_ERROR_INVALID_LEVEL       the level is not offered; nothing written
 *   ZEM_ERROR_INVALID_PARAMETER   pcReturned is null or not writable, or
 *                                 pcbNeeded is not null and not writable, or
 *                                 either lies in the handle's image (below);
 *                                 nothing written
 *   (*pcReturned = entry count, enumeration only, from here on on every call)
 *   (*pcbNeeded  = required size, from here on on every call, when not null)
 *   ZEM_ERROR_INSUFFICIENT_BUFFER cbBuf is below the required size
 *   ZEM_ERROR_INVALID_PARAMETER   pBuf is null, its cbBuf bytes are not
 *                                 writable or they overlap the handle's image
 * The handle's image is the memory from 8 bytes before the handle (where the
 * library keeps the image's length and a tag that marks it open) to the end of
 * the file's bytes: it is writable, but no query writes into it, so an output
 * pointed there cannot break the handle.
 * Only the fields of the records are written: bytes of a string field after its
 * terminator and bytes beyond the required size keep what the caller had there.
 * Strings longer than their field lose their last units silently: a field of N
 * units receives at most N - 1 units and a terminator. */

/* pfnGetInfo(hData, level, pInfo, cbBuf, pcbNeeded): the data set's header.
 *   Level 1: one ZEM_SET_INFO_1 (118 bytes). Level 2: one ZEM_SET_INFO_2 (70).
 *   pcbNeeded may be null. */
typedef ZEM_BOOL (ZEM_CALL *ZEM_PFN_GET_INFO)(HZEMDATA hData, ZEM_DWORD level,
                                              uint8_t *pInfo, ZEM_DWORD cbBuf,
                                              ZEM_DWORD *pcbNeeded);

/* pfnEnumEntries(hData, level, pEntries, cbBuf, pcbNeeded, pcReturned): every
 *   entry, one record per entry at consecutive positions, entry 0 first.
 *   Level 1: ZEM_ENTRY_1 (252 bytes each); level 2: ZEM_ENTRY_2 (154);
 *   level 3: ZEM_ENTRY_3 (259). Required size: record size x entry count, at
 *   most 259 x 256 = 66,304 bytes. pcbNeeded may be null. pcReturned must not
 *   be null: a null pcReturned fails with ZEM_ERROR_INVALID_PARAMETER after the
 *   handle and level checks and writes nothing, not even *pcbNeeded. */
typedef ZEM_BOOL (ZEM_CALL *ZEM_PFN_ENUM_ENTRIES)(HZEMDATA hData, ZEM_DWORD level,
                                                  uint8_t *pEntries, ZEM_DWORD cbBuf,
                                                  ZEM_DWORD *pcbNeeded,
                                                  ZEM_DWORD *pcReturned);

/* The table a host allocates and an initialisation export fills. Naturally
 * aligned: 20 bytes on 32-bit systems, 40 on 64-bit ones. */
typedef struct ZEM_FUNCTION_TABLE {
    ZEM_DWORD cbSize;   /* in: at least sizeof(ZEM_FUNCTION_TABLE); out: that size */
    ZEM_PFN_OPEN pfnOpen;
    ZEM_PFN_CLOSE pfnClose;
    ZEM_PFN_GET_INFO pfnGetInfo;
    ZEM_PFN_ENUM_ENTRIES pfnEnumEntries;
} ZEM_FUNCTION_TABLE;

/* ZEM_InitializeA(pTable), ZEM_InitializeW(pTable): fill the caller's table.
 *   pTable->cbSize must be set to the table's size, at least
 *   sizeof(ZEM_FUNCTION_TABLE) and at most ZEM_MAX_TABLE_SIZE. All cbSize bytes are cleared, then the members
 *   are set and cbSize is written back as sizeof(ZEM_FUNCTION_TABLE). The two
 *   exports differ only in pfnOpen, which takes a narrow name (A) or a UTF-16
 *   name (W).
 *   Returns nonzero, or zero with ZEM_ERROR_INVALID_PARAMETER and the table
 *   untouched when pTable is null, cbSize is too small or above
 *   ZEM_MAX_TABLE_SIZE, or the cbSize bytes at pTable are not writable. */
ZEM_API ZEM_BOOL ZEM_CALL ZEM_InitializeA(ZEM_FUNCTION_TABLE *pTable);
ZEM_API ZEM_BOOL ZEM_CALL ZEM_InitializeW(ZEM_FUNCTION_TABLE *pTable);

typedef ZEM_BOOL (ZEM_CALL *ZEM_PFN_INITIALIZE)(ZEM_FUNCTION_TABLE *pTable);

#if !defined(_WIN32)
/* A POSIX host has no GetLastError: these read and set the calling thread's
 * last error, the one every operation reports its failures in. */
ZEM_API ZEM_DWORD ZEM_GetLastError(void);
ZEM_API void ZEM_SetLastError(ZEM_DWORD code);
#endif

/* ---- The last error, one way on every system --------------------------------
 * ZEM_LastError() is the calling thread's last error as a ZEM_DWORD: Windows'
 * GetLastError, or ZEM_GetLastError natively. GetLastError is declared here
 * exactly as the Windows headers declare it (imported from kernel32, __stdcall,
 * returning an unsigned long), so this header needs no <windows.h> and may come
 * before or after it. */
#if defined(_WIN32)
__declspec(dllimport) unsigned long __stdcall GetLastError(void);
#  define ZEM_LastError() ((ZEM_DWORD)GetLastError())
#else
#  define ZEM_LastError() ZEM_GetLastError()
#endif

/* ---- Output records ----------------------------------------------------------
 * Packed and little-endian: no padding inside a record or between records, so
 * the record of entry k starts at byte k x record size of the buffer, and 16- and
 * 32-bit fields at odd offsets are normal. Wide strings are UTF-16LE. */

#pragma pack(push, 1)

/* Level 1 of pfnGetInfo: the whole set information block of the header. */
typedef struct ZEM_SET_INFO_1 {
    uint8_t setCode1;          /* 0x00 */
    uint8_t setCode2;          /* 0x01 */
    ZEM_WCHAR setName[32];     /* 0x02 */
    uint32_t setValue1;        /* 0x42 */
    uint32_t setValue2;        /* 0x46 */
    uint32_t setValue3;        /* 0x4A */
    uint32_t setValue4;        /* 0x4E */
    uint16_t setWord1;         /* 0x52 */
    uint16_t setWord2;         /* 0x54 */
    uint16_t setWord3;         /* 0x56 */
    uint16_t setWord4;         /* 0x58 */
    uint16_t setWord5;         /* 0x5A */
    uint16_t setWord6;         /* 0x5C */
    uint16_t setWord7;         /* 0x5E */
    uint16_t setWord8;         /* 0x60 */
    uint16_t setWords[10];     /* 0x62 */
} ZEM_SET_INFO_1;              /* 118 bytes */

/* Level 2 of pfnGetInfo: the set's identity and its fourth value. */
typedef struct ZEM_SET_INFO_2 {
    uint8_t setCode1;          /* 0x00 */
    uint8_t setCode2;          /* 0x01 */
    ZEM_WCHAR setName[32];     /* 0x02 */
    uint32_t setValue4;        /* 0x42 */
} ZEM_SET_INFO_2;              /* 70 bytes */

/* Level 1 of pfnEnumEntries: the entry's base part in full. */
typedef struct ZEM_ENTRY_1 {
    ZEM_WCHAR keyName1[32];    /* 0x00 */
    ZEM_WCHAR keyName2[32];    /* 0x40 */
    ZEM_WCHAR text1[16];       /* 0x80 */
    ZEM_WCHAR text2[16];       /* 0xA0 */
    uint16_t word01, word02, word03, word04, word05, word06, word07, word08,
             word09, word10, word11, word12, word13, word14, word15, word16,
             word17, word18, word19, word20, word21, word22;   /* 0xC0 */
    uint16_t wordQuad[4];      /* 0xEC */
    uint32_t dword1;           /* 0xF4 */
    uint32_t dword2;           /* 0xF8 */
} ZEM_ENTRY_1;                 /* 252 bytes */

/* Level 2 of pfnEnumEntries: a summary of the entry. */
typedef struct ZEM_ENTRY_2 {
    ZEM_WCHAR keyName1[32];    /* 0x00 */
    ZEM_WCHAR keyName2[32];    /* 0x40 */
    uint16_t word01;           /* 0x80 */
    uint16_t word02;           /* 0x82 */
    uint16_t word03;           /* 0x84 */
    uint16_t word07;           /* 0x86 */
    uint16_t word18;           /* 0x88 */
    uint16_t wordQuad[4];      /* 0x8A */
    uint32_t dword1;           /* 0x92 */
    uint32_t dword2;           /* 0x96 */
} ZEM_ENTRY_2;                 /* 154 bytes */

/* Level 3 of pfnEnumEntries: the keys, a selection of the base part and the
 * whole extension (from offset 0x96 on, in the entry's own arrangement). */
typedef struct ZEM_ENTRY_3 {
    ZEM_WCHAR keyName1[32];    /* 0x00 */
    ZEM_WCHAR keyName2[32];    /* 0x40 */
    uint16_t word01;           /* 0x80 */
    uint16_t word02;           /* 0x82 */
    uint16_t word03;           /* 0x84 */
    uint16_t word05;           /* 0x86 */
    uint16_t word07;           /* 0x88 */
    uint16_t word11;           /* 0x8A */
    uint16_t word12;           /* 0x8C */
    uint32_t dword1;           /* 0x8E */
    uint32_t dword2;           /* 0x92 */
    uint16_t extWord;          /* 0x96 */
    uint8_t extByte1;          /* 0x98 */
    uint8_t extByte2;          /* 0x99 */
    uint8_t extByte3;          /* 0x9A */
    uint16_t extWord1;         /* 0x9B */
    uint16_t extWord2;         /* 0x9D */
    uint16_t extWord3;         /* 0x9F */
    uint16_t extWord4;         /* 0xA1 */
    uint16_t extWord5;         /* 0xA3 */
    uint32_t extDword1;        /* 0xA5 */
    uint32_t extDword2;        /* 0xA9 */
    uint16_t extWord6;         /* 0xAD */
    uint8_t extBlock1[20];     /* 0xAF */
    uint8_t extBlock2[30];     /* 0xC3 */
    char extText1[16];         /* 0xE1, narrow */
    char extText2[16];         /* 0xF1, narrow */
    uint16_t extWord7;         /* 0x101 */
} ZEM_ENTRY_3;                 /* 259 bytes */

#pragma pack(pop)

/* Compile-time checks of the layouts a host relies on, in C99 and C++ alike. */
#define ZEM_LAYOUT_CHECK(name, condition) \
    typedef char zem_layout_check_##name[(condition) ? 1 : -1]

ZEM_LAYOUT_CHECK(wchar_is_16_bits, sizeof(ZEM_WCHAR) == 2);
ZEM_LAYOUT_CHECK(table_is_natural,
                 sizeof(ZEM_FUNCTION_TABLE) == (sizeof(void *) == 4 ? 20 : 40));
ZEM_LAYOUT_CHECK(set_info_1_size, sizeof(ZEM_SET_INFO_1) == 118);
ZEM_LAYOUT_CHECK(set_info_1_words, offsetof(ZEM_SET_INFO_1, setWords) == 0x62);
ZEM_LAYOUT_CHECK(set_info_2_size, sizeof(ZEM_SET_INFO_2) == 70);
ZEM_LAYOUT_CHECK(set_info_2_value4, offsetof(ZEM_SET_INFO_2, setValue4) == 0x42);
ZEM_LAYOUT_CHECK(entry_1_size, sizeof(ZEM_ENTRY_1) == 252);
ZEM_LAYOUT_CHECK(entry_1_quad, offsetof(ZEM_ENTRY_1, wordQuad) == 0xEC);
ZEM_LAYOUT_CHECK(entry_2_size, sizeof(ZEM_ENTRY_2) == 154);
ZEM_LAYOUT_CHECK(entry_2_dword2, offsetof(ZEM_ENTRY_2, dword2) == 0x96);
ZEM_LAYOUT_CHECK(entry_3_size, sizeof(ZEM_ENTRY_3) == 259);
ZEM_LAYOUT_CHECK(entry_3_dword1, offsetof(ZEM_ENTRY_3, dword1) == 0x8E);
ZEM_LAYOUT_CHECK(entry_3_ext_word1, offsetof(ZEM_ENTRY_3, extWord1) == 0x9B);
ZEM_LAYOUT_CHECK(entry_3_ext_dword1, offsetof(ZEM_ENTRY_3, extDword1) == 0xA5);
ZEM_LAYOUT_CHECK(entry_3_ext_word6, offsetof(ZEM_ENTRY_3, extWord6) == 0xAD);
ZEM_LAYOUT_CHECK(entry_3_ext_block1, offsetof(ZEM_ENTRY_3, extBlock1) == 0xAF);
ZEM_LAYOUT_CHECK(entry_3_ext_text1, offsetof(ZEM_ENTRY_3, extText1) == 0xE1);
ZEM_LAYOUT_CHECK(entry_3_ext_word7, offsetof(ZEM_ENTRY_3, extWord7) == 0x101);

#ifdef __cplusplus
}
#endif

#endif /* ZEM_H */

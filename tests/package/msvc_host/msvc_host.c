/* msvc_host.c -- a Windows host as the Microsoft toolchain builds one: compiled
 * in that compiler's mode (packing, __stdcall decoration, wchar_t as it has
 * them), as C and as C++, against the installed zem.h, and linked against
 * zem.lib. It needs no C runtime: its entry point HostMain uses kernel32 alone.
 *
 * Run in a folder holding sampad.zem and its companion samped.zem, it goes
 * through both initialisations, the narrow and the wide open (the merged set),
 * every level of both queries, the refusals the header promises and close, and
 * prints what it read; it exits nonzero when a call behaves otherwise. */
#include "zem.h"

#ifdef __cplusplus
extern "C" {
#endif
/* Drives the library through its two function tables and reports as it goes, one text line per
   step. The Put helpers only append to a shared line buffer, and EndLine sends it to standard
   output and empties it. Queries share one static record buffer, so what a call returned has to be
   printed before the next call overwrites it. A failed check adds to a counter and the run usually
   carries on, so one run can show several failures. HostMain fixes the order of the calls and
   turns the counter into the exit status. */
__declspec(dllimport) void *__stdcall GetStdHandle(unsigned long handleKind);
__declspec(dllimport) int __stdcall WriteFile(void *file, const void *data, unsigned long size, unsigned long *written,
                                              void *overlapped);
__declspec(dllimport) void __stdcall ExitProcess(unsigned int code);
/* Declared inside the extern "C" block so that a C++ build gives the entry point the same
   unmangled name as a C build. */
int HostMain(void);
#ifdef __cplusplus
}
#endif

#define STD_OUTPUT_HANDLE ((unsigned long)-11)

/* The largest answer: 256 entries of level 3. Static, so no stack probe is needed. */
static uint8_t g_records[259 * 256];
/* Not zero-terminated; g_length alone says how much is filled. Put and PutNumber stop at 511
   characters, which keeps the last byte free for the newline EndLine adds. */
static char g_line[512];
static unsigned g_length;
static int g_failures;

/* Text that no longer fits is cut off silently, so an overlong line loses its end but never
   overruns the buffer. */
static void Put(const char *text)
{
    while (*text != '\0' && g_length < sizeof g_line - 1) {
        g_line[g_length++] = *text++;
    }
}

static void PutNumber(unsigned long value)
{
    /* An unsigned long has 32 bits on Windows, so the longest value, 4294967295, takes 10 of these
       12 places. */
    char digits[12];
    unsigned count = 0;
    /* The test comes last so that 0 still yields one digit. Digits come out lowest first: 305 is
       stored as 5, 0, 3, and the loop below reads them backwards. */
    do {
        digits[count++] = (char)('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count > 0 && g_length < sizeof g_line - 1) {
        g_line[g_length++] = digits[--count];
    }
}

/* A record's UTF-16LE field, read as bytes: packed fields may sit at odd addresses. */
static void PutWide(const void *field, unsigned capacity)
{
    const uint8_t *bytes = (const uint8_t *)field;
    unsigned i;
    Put(" \"");
    for (i = 0; i < capacity; i++) {
        /* Low byte first: the bytes 0x73 0x00 give 0x0073, the letter s. */
        unsigned unit = bytes[2 * i] | (bytes[2 * i + 1] << 8);
        char one[2];
        /* A field that fills its whole capacity has no terminator; the loop bound ends it then. */
        if (unit == 0) {
            break;
        }
        /* Units outside ASCII print as a question mark, one per unit, so a surrogate pair shows as
           two. */
        one[0] = unit < 0x80 ? (char)unit : '?';
        one[1] = '\0';
        Put(one);
    }
    Put("\"");
}

/* Takes one byte per character and, unlike PutWide, passes bytes of 0x80 and above through
   unchanged. */
static void PutNarrow(const char *field, unsigned capacity)
{
    unsigned i;
    Put(" \"");
    for (i = 0; i < capacity && field[i] != '\0'; i++) {
        char one[2];
        one[0] = field[i];
        one[1] = '\0';
        Put(one);
    }
    Put("\"");
}

static void PutField(const char *name, unsigned long value)
{
    Put(" ");
    Put(name);
    Put("=");
    PutNumber(value);
}

static void EndLine(void)
{
    unsigned long written;
    g_line[g_length++] = '\n';
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), g_line, g_length, &written, NULL);
    g_length = 0;
}

/* Call it right after the failing call: Put touches only memory, so the last error read here is
   still the one that call left. */
static void Fail(const char *what)
{
    Put("FAILED: ");
    Put(what);
    PutField("lastError", ZEM_LastError());
    EndLine();
    g_failures++;
}

/* A call that must fail with the given code, read through ZEM_LastError. */
static void ExpectRefusal(ZEM_BOOL result, ZEM_DWORD code, const char *what)
{
    /* The call under test ran while the arguments were evaluated. Its error is read before any
       output, because the WriteFile in EndLine could replace it. */
    ZEM_DWORD error = ZEM_LastError();
    Put(what);
    if (result || error != code) {
        Put(": not refused as expected");
        g_failures++;
    } else {
        Put(": refused");
    }
    PutField("error", error);
    EndLine();
}

static void PrintSetInfo(const ZEM_FUNCTION_TABLE *table, HZEMDATA data, const char *opened)
{
    ZEM_DWORD level, needed = 0;

    for (level = 1; level <= 2; level++) {
        if (!table->pfnGetInfo(data, level, g_records, sizeof g_records, &needed)) {
            Fail("info");
            return;
        }
        Put(opened);
        Put(" info ");
        PutNumber(level);
        Put(":");
        if (level == 1) {
            const ZEM_SET_INFO_1 *info = (const ZEM_SET_INFO_1 *)g_records;
            PutWide(info->setName, 32);
            PutField("code1", info->setCode1);
            PutField("code2", info->setCode2);
            PutField("value1", info->setValue1);
            PutField("value4", info->setValue4);
            PutField("word1", info->setWord1);
            PutField("word8", info->setWord8);
        } else {
            const ZEM_SET_INFO_2 *info = (const ZEM_SET_INFO_2 *)g_records;
            PutWide(info->setName, 32);
            PutField("value4", info->setValue4);
        }
        PutField("needed", needed);
        EndLine();
    }
}

/* Takes the usual two-step path of a host: ask for the size, then read with exactly that size. It
   ends by asking again with one byte less. */
static void PrintEntries(const ZEM_FUNCTION_TABLE *table, HZEMDATA data, ZEM_DWORD level)
{
    ZEM_DWORD needed = 0, count = 0, i;

    /* A refused size query must still fill needed, which the next call relies on. */
    ExpectRefusal(table->pfnEnumEntries(data, level, NULL, 0, &needed, &count), ZEM_ERROR_INSUFFICIENT_BUFFER,
                  "entries size query");
    /* The size check comes first, so a required size beyond g_records is never passed on as the
       buffer's size. */
    if (needed > sizeof g_records || !table->pfnEnumEntries(data, level, g_records, needed, &needed, &count)) {
        Fail("entries");
        return;
    }
    Put("entries ");
    PutNumber(level);
    Put(":");
    PutField("count", count);
    PutField("needed", needed);
    EndLine();
    for (i = 0; i < count; i++) {
        Put(" ");
        if (level == 1) {
            /* The cast comes before the addition, so i steps by whole records of this level; each
               level has its own record size. */
            const ZEM_ENTRY_1 *entry = (const ZEM_ENTRY_1 *)g_records + i;
            PutWide(entry->keyName1, 32);
            PutWide(entry->keyName2, 32);
            PutWide(entry->text1, 16);
            PutWide(entry->text2, 16);
            PutField("word01", entry->word01);
            PutField("word22", entry->word22);
            PutField("quad3", entry->wordQuad[3]);
            PutField("dword1", entry->dword1);
            PutField("dword2", entry->dword2);
        } else if (level == 2) {
            const ZEM_ENTRY_2 *entry = (const ZEM_ENTRY_2 *)g_records + i;
            PutWide(entry->keyName1, 32);
            PutWide(entry->keyName2, 32);
            PutField("word07", entry->word07);
            PutField("word18", entry->word18);
            PutField("quad0", entry->wordQuad[0]);
            PutField("dword1", entry->dword1);
            PutField("dword2", entry->dword2);
        } else {
            const ZEM_ENTRY_3 *entry = (const ZEM_ENTRY_3 *)g_records + i;
            PutWide(entry->keyName1, 32);
            PutField("word12", entry->word12);
            PutField("dword1", entry->dword1);
            PutField("extByte3", entry->extByte3);
            PutField("extWord1", entry->extWord1);
            PutField("extWord5", entry->extWord5);
            PutField("extDword1", entry->extDword1);
            PutField("extDword2", entry->extDword2);
            PutField("extWord6", entry->extWord6);
            PutNarrow(entry->extText1, 16);
            PutNarrow(entry->extText2, 16);
            PutField("extWord7", entry->extWord7);
        }
        EndLine();
    }
    /* needed - 1 is computed before the call can write to needed. For 256 entries of level 3, 259
       * 256 = 66304 bytes are required and 66303 are offered. */
    ExpectRefusal(table->pfnEnumEntries(data, level, g_records, needed - 1, &needed, &count),
                  ZEM_ERROR_INSUFFICIENT_BUFFER, "entries one byte short");
}

static void Initialize(ZEM_PFN_INITIALIZE initialize, ZEM_FUNCTION_TABLE *table, const char *name)
{
    /* The size must be set before the call, since the table comes in uninitialised and a wrong
       size is refused. */
    table->cbSize = sizeof *table;
    Put(name);
    /* The pointers are looked at only once the call has reported success; before that they may
       hold garbage. */
    if (!initialize(table) || table->cbSize != sizeof *table || table->pfnOpen == NULL || table->pfnClose == NULL ||
        table->pfnGetInfo == NULL || table->pfnEnumEntries == NULL) {
        Put(": table not filled");
        g_failures++;
    } else {
        Put(": table filled");
    }
    EndLine();
}

int HostMain(void)
{
    ZEM_FUNCTION_TABLE narrow, wide;
    HZEMDATA data;
    /* This initialiser compiles only if ZEM_WCHAR is the compiler's own wide character type, so
       the build itself checks that. */
    static const ZEM_WCHAR wideName[] = L"sampad.zem";
    ZEM_DWORD level;

    narrow.cbSize = sizeof narrow - 1;
    ExpectRefusal(ZEM_InitializeA(&narrow), ZEM_ERROR_INVALID_PARAMETER, "ZEM_InitializeA with a short table");
    Initialize(ZEM_InitializeA, &narrow, "ZEM_InitializeA");
    Initialize(ZEM_InitializeW, &wide, "ZEM_InitializeW");

    if (!narrow.pfnOpen(&data, "sampad.zem")) {
        Fail("narrow open of sampad.zem");
    } else {
        PrintSetInfo(&narrow, data, "narrow open");
        /* Level 3 exists for entries but not for set information. */
        ExpectRefusal(narrow.pfnGetInfo(data, 3, g_records, sizeof g_records, NULL), ZEM_ERROR_INVALID_LEVEL,
                      "info level 3");
        for (level = 1; level <= 3; level++) {
            PrintEntries(&narrow, data, level);
        }
        ExpectRefusal(narrow.pfnEnumEntries(data, 4, g_records, sizeof g_records, NULL, NULL), ZEM_ERROR_INVALID_LEVEL,
                      "entries level 4");
        if (!narrow.pfnClose(data)) {
            Fail("close");
        }
    }

    if (!wide.pfnOpen(&data, wideName)) {
        Fail("wide open of sampad.zem");
    } else {
        PrintSetInfo(&wide, data, "wide open");
        if (!wide.pfnClose(data)) {
            Fail("close");
        }
    }
    ExpectRefusal(narrow.pfnClose(ZEM_INVALID_DATA_HANDLE), ZEM_ERROR_INVALID_HANDLE, "close of the invalid handle");

    Put(g_failures == 0 ? "host done" : "host FAILED");
    EndLine();
    ExitProcess(g_failures == 0 ? 0 : 1);
    /* Not reached, as ExitProcess does not return; it only gives the int function a value. */
    return 0;
}

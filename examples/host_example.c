/* host_example.c -- a host of the zem library, in plain C99: fills a table, opens
 * a data file, asks for the set's identity and every entry's keys in the
 * two-call pattern, and closes it.
 *
 *     host_example NAME      NAME: a path, or a bare name in the driver's "3" folder
 */
#include <stdio.h>
#include <stdlib.h>

#include "zem.h"

/* The strings are UTF-16LE; this example prints their ASCII characters only.
 * Records are packed, so a string may start at an odd address: it is read as
 * bytes rather than through a ZEM_WCHAR pointer. */
static void PrintWide(const void *field, size_t capacity)
{
    const unsigned char *bytes = (const unsigned char *)field;
    size_t i;
    for (i = 0; i < capacity; i++) {
        unsigned unit = bytes[2 * i] | (bytes[2 * i + 1] << 8);
        if (unit == 0) {
            break;
        }
        putchar(unit < 0x80 ? (int)unit : '?');
    }
}

int main(int argc, char **argv)
{
    ZEM_FUNCTION_TABLE table;
    HZEMDATA data;
    ZEM_SET_INFO_2 info;
    ZEM_DWORD needed = 0;
    ZEM_DWORD count = 0;
    ZEM_ENTRY_3 *entries;
    ZEM_DWORD i;

    if (argc != 2) {
        fprintf(stderr, "usage: host_example NAME\n");
        return 2;
    }
    table.cbSize = sizeof table;
    if (!ZEM_InitializeA(&table)) {
        fprintf(stderr, "initialisation failed: error %lu\n", (unsigned long)ZEM_LastError());
        return 1;
    }
    if (!table.pfnOpen(&data, argv[1])) {
        fprintf(stderr, "%s: open failed: error %lu\n", argv[1], (unsigned long)ZEM_LastError());
        return 1;
    }

    if (table.pfnGetInfo(data, 2, (uint8_t *)&info, sizeof info, &needed)) {
        printf("set %u.%u \"", info.setCode1, info.setCode2);
        PrintWide(info.setName, 32);
        printf("\" value %lu\n", (unsigned long)info.setValue4);
    }

    /* First call: no buffer, learns the size and the count. */
    table.pfnEnumEntries(data, 3, NULL, 0, &needed, &count);
    entries = (ZEM_ENTRY_3 *)malloc(needed);
    if (entries != NULL && table.pfnEnumEntries(data, 3, (uint8_t *)entries, needed, &needed, &count)) {
        for (i = 0; i < count; i++) {
            printf("entry %lu: ", (unsigned long)i);
            PrintWide(entries[i].keyName1, 32);
            printf(" / ");
            PrintWide(entries[i].keyName2, 32);
            printf(" (%s)\n", entries[i].extText1);
        }
    }
    free(entries);
    table.pfnClose(data);
    return 0;
}

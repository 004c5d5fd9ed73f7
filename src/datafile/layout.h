/* layout.h -- byte offsets and sizes of the data-file format.
 *
 * A data file is a 150-byte header followed by 1 to 256 entries of 361 bytes;
 * entry k starts at file offset 150 + 361 * k. Everything is packed and
 * little-endian. */
#ifndef ZEM_LAYOUT_H
#define ZEM_LAYOUT_H

/* Header. */
#define HEADER_SIZE              150u
#define HEADER_MAGIC               0u   /* 4 bytes "ZEMF" */
#define HEADER_VERSION             4u   /* uint32, must be 0x01000000 */
#define HEADER_TOTAL_SIZE          8u   /* uint32, 150 + 361 * entryCount */
#define HEADER_ENTRY_COUNT        12u   /* uint32, 1 to 256 */
#define HEADER_RESERVED           16u   /* 16 bytes, carried, never read */
#define HEADER_SET_INFO           32u   /* start of the 118-byte set information block */
#define HEADER_SET_CODE1          32u   /* uint8 */
#define HEADER_SET_CODE2          33u   /* uint8 */
#define HEADER_SET_NAME           34u   /* wide string, 32 units */
#define HEADER_SET_VALUE1         98u   /* uint32 x 4, then uint16 x 8, uint16[10] */
#define HEADER_SET_VALUE4        110u
#define HEADER_SET_INFO_SIZE     118u
#define HEADER_VALUES_SIZE        52u   /* setValue1 through setWords */

/* The part of the header a validator reads before it trusts totalSize. */
#define HEADER_FIXED_PART_SIZE    16u

#define DATA_FILE_MAGIC         "ZEMF"
#define DATA_FILE_VERSION  0x01000000u  /* file bytes 00 00 00 01 */
#define MAX_ENTRY_COUNT          256u

/* Entry. */
#define ENTRY_SIZE               361u
#define ENTRY_KEY_NAME1            0u   /* wide string, 32 units */
#define ENTRY_KEY_NAME2           64u   /* wide string, 32 units */
#define ENTRY_TEXT1              128u   /* wide string, 16 units */
#define ENTRY_TEXT2              160u   /* wide string, 16 units */
#define ENTRY_WORDS              192u   /* word01 .. word22, uint16 each */
#define ENTRY_WORD(n)            (ENTRY_WORDS + 2u * ((n) - 1u))
#define ENTRY_WORD_QUAD          236u   /* uint16[4] */
#define ENTRY_DWORD1             244u   /* uint32 */
#define ENTRY_DWORD2             248u   /* uint32 */
#define ENTRY_BASE_PART_SIZE     252u
#define ENTRY_EXTENSION          252u   /* extWord .. extBlock2: 75 bytes as one run */
#define ENTRY_EXTENSION_RUN_SIZE  75u
#define ENTRY_EXT_TEXT1          327u   /* narrow string, 16 characters */
#define ENTRY_EXT_TEXT2          343u   /* narrow string, 16 characters */
#define ENTRY_EXT_WORD7          359u   /* uint16, the last field */

#define KEY_NAME_UNITS            32u
#define SET_NAME_UNITS            32u
#define ENTRY_TEXT_UNITS          16u
#define EXT_TEXT_CHARS            16u

/* 150 + 361 * n in the 32-bit arithmetic the format is defined in. */
#define DATA_FILE_SIZE(entryCount) \
    ((uint32_t)(HEADER_SIZE + ENTRY_SIZE * (uint32_t)(entryCount)))

#endif

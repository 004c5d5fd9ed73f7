/* companion_merge.h -- laying a companion file over a base file.
 *
 * A base file's full path contains "ad.zem"; its companion's path is the same
 * with the first "ad.zem" reading "ed.zem". When the companion exists, is a
 * valid data file and describes the same data set, the two are merged: the
 * companion's header and all its entries, then every base entry that no
 * companion entry overrides. */
#ifndef ZEM_COMPANION_MERGE_H
#define ZEM_COMPANION_MERGE_H

#include <stdint.h>

#include "platform.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The text whose presence in a full path makes it a base file, and the text
 * that takes its place in the companion's path. */
#define BASE_FILE_PATTERN "ad.zem"

/* Builds the companion path into a buffer of PLATFORM_MAX_PATH bytes. Zero when
 * the base path does not fit or holds no "ad.zem". */
int MakeCompanionName(const char *basePath, char *companionPath);

/* MakeCompanionName, then whether a file exists at exactly that path. */
int FindCompanionFile(const char *basePath, char *companionPath);

/* Opens and merges the companion of the base image read from basePath. On
 * success *pImage is the merged image and the old base image is released; on
 * any failure *pImage is unchanged. Everything the merge allocated, except the
 * merged image, is released before it returns. May change the last error
 * either way. */
int MergeCompanion(const char *basePath, uint8_t **pImage);

/* Builds the merged image of two validated images. On failure *pMerged is the
 * base image. When the companion overrides every base entry, the merged image
 * is the companion image itself, its loaded length cut to its totalSize; in
 * every other success it is a new image and both others are left as they were. */
int MergeImages(uint8_t *companion, const uint8_t *base, uint8_t **pMerged);

/* Whether two validated images have equal setCode1, setCode2 and setName. */
int SameDataSet(const uint8_t *a, const uint8_t *b);

/* Sets overridden[i] for every base entry i that some companion entry
 * overrides and returns the merged entry count: every companion entry plus
 * every base entry not overridden. overridden holds MAX_ENTRY_COUNT flags.
 * Both images must have passed validation (at most 256 entries each). */
uint32_t CountMergedEntries(const uint8_t *companion, const uint8_t *base,
                            uint8_t *overridden);

/* Copies the companion's entries, then the base entries not overridden, to
 * destination (the first entry position of the merged image). */
void CopyMergedEntries(const uint8_t *companion, const uint8_t *base,
                       const uint8_t *overridden, uint8_t *destination);

/* Whether two wide-string fields of `units` code units hold the same string:
 * equal unit by unit up to and including the terminator. A field with no
 * terminator compares as all of its units, so two such fields are equal when
 * every unit is, and a comparison never reads past either field. */
int WideFieldsEqual(const uint8_t *a, const uint8_t *b, uint32_t units);

#ifdef __cplusplus
}
#endif

#endif

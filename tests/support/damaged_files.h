// damaged_files.h -- every way a file can fail validation, one row each, with
// the few valid files at the edges beside them, and what the format says of
// each: the validator's test judges each, the black-box test opens each through
// the library, zemtool's tests check, dump and diff each, the page's browser
// test shows each (its generator writes them) and the fuzz targets start from
// them. A new way to refuse a file is one new row here.
#ifndef ZEM_DAMAGED_FILES_H
#define ZEM_DAMAGED_FILES_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "data_file_builder.h"
#include "format_facts.h"

namespace damaged_files {

using namespace facts;
using Bytes = std::vector<uint8_t>;

struct DamageCase {
    const char *name;
    std::size_t entries;
    std::function<void(Bytes &)> damage;
    bool accepted;
    // Refused: the library's test that fails (its stable name) and the first
    // byte it finds wrong, worked out from the format (the file's size when it
    // ends too soon).
    const char *failedTest = "";
    uint32_t failingOffset = 0;
    // zemtool check's reason for that test, with the values it looked at,
    // written out from the format's numbers.
    const char *reason = "";
    // A file without the magic whose validator failed another test first:
    // check names it no data file first, in these words, at this byte.
    const char *magicNote = "";
    uint32_t magicNoteOffset = 0;

    bool magicNoted() const { return *magicNote != '\0'; }
    // No data file at all: dump refuses it without --force, diff compares nothing.
    bool magicMissing() const { return magicNoted() || std::string(failedTest) == "BadMagic"; }
};

// Failures name the case rather than dumping its bytes.
inline void PrintTo(const DamageCase &c, std::ostream *os) { *os << c.name; }

inline void SetByte(Bytes &b, std::size_t offset, uint8_t value) { b.at(offset) = value; }

inline const DamageCase kCases[] = {
    {"OneEntry", 1, [](Bytes &) {}, true},
    {"MostEntries256", kMaxEntries, [](Bytes &) {}, true},
    {"ExtraBytesAfterTotalSize", 2, [](Bytes &b) { b.insert(b.end(), 100, 0xEE); }, true},
    {"MagicInLowerCase", 1,
     [](Bytes &b) {
         b[0] = 'z';
         b[1] = 'e';
         b[2] = 'm';
         b[3] = 'f';
     },
     false, "BadMagic", 0, "magic bytes 7A 65 6D 66, expected 5A 45 4D 46 (\"ZEMF\")"},
    {"MagicOtherBytes", 1, [](Bytes &b) { SetByte(b, 3, 'X'); }, false, "BadMagic", 3,
     "magic bytes 5A 45 4D 58, expected 5A 45 4D 46 (\"ZEMF\")"},
    // The order of the tests: the magic is looked at before the count.
    {"MagicAndCountZero", 1,
     [](Bytes &b) {
         SetByte(b, 1, 'X');
         zem::PutU32(b, kEntryCountOffset, 0);
     },
     false, "BadMagic", 1, "magic bytes 5A 58 4D 46, expected 5A 45 4D 46 (\"ZEMF\")"},
    // The size is looked at before the magic, which check names first.
    {"MagicAndTotalSizeBeyondTheFile", 2,
     [](Bytes &b) {
         SetByte(b, 0, 'X');
         zem::PutU32(b, kTotalSizeOffset, 1000000);
     },
     false, "TotalSizeOutside", kTotalSizeOffset, "totalSize 1000000 is beyond the file size 872",
     "not a data file: magic bytes 58 45 4D 46, expected 5A 45 4D 46 (\"ZEMF\")", 0},
    {"VersionInWrongByteOrder", 1, [](Bytes &b) { zem::PutU32(b, kVersionOffset, 1); }, false, "BadVersion",
     kVersionOffset, "version bytes 01 00 00 00, expected 00 00 00 01"},
    {"VersionZero", 1, [](Bytes &b) { zem::PutU32(b, kVersionOffset, 0); }, false, "BadVersion", kVersionOffset + 3,
     "version bytes 00 00 00 00, expected 00 00 00 01"},
    {"CountZero", 1, [](Bytes &b) { zem::PutU32(b, kEntryCountOffset, 0); }, false, "NoEntries", kEntryCountOffset,
     "entry count is 0"},
    {"CountZeroHeaderOnly", 1,
     [](Bytes &b) {
         b.resize(kHeaderSize);
         zem::PutU32(b, kTotalSizeOffset, kHeaderSize);
         zem::PutU32(b, kEntryCountOffset, 0);
     },
     false, "NoEntries", kEntryCountOffset, "entry count is 0"},
    // Longer than any data file: the library reads only its first 92,566 bytes,
    // and totalSize reaches past them.
    {"Count257WithMatchingTotalSize", kMaxEntries + 1, [](Bytes &) {}, false, "TotalSizeOutside", kTotalSizeOffset,
     "totalSize 92927 is beyond the file size 92566"},
    {"Count257WhateverTotalSize", 2, [](Bytes &b) { zem::PutU32(b, kEntryCountOffset, kMaxEntries + 1); }, false,
     "TooManyEntries", kEntryCountOffset, "entry count 257 is above 256"},
    {"CountAllOnes", 2, [](Bytes &b) { zem::PutU32(b, kEntryCountOffset, 0xFFFFFFFFu); }, false, "TooManyEntries",
     kEntryCountOffset, "entry count 4294967295 is above 256"},
    // totalSize and entryCount disagree: the reason says what each means, and
    // which of them the file's own length agrees with; the byte is the other's.
    {"CountOneMoreThanTheEntries", 1, [](Bytes &b) { zem::PutU32(b, kEntryCountOffset, 2); }, false,
     "TotalSizeMismatch", kEntryCountOffset,
     "totalSize 511 says 1 entry, entryCount says 2 (totalSize 872); the file's 511 bytes agree with totalSize"},
    {"TotalSizeOneEntryShort", 2, [](Bytes &b) { zem::PutU32(b, kTotalSizeOffset, FileSize(1)); }, false,
     "TotalSizeMismatch", kTotalSizeOffset,
     "totalSize 511 says 1 entry, entryCount says 2 (totalSize 872); the file's 872 bytes agree with entryCount"},
    {"TotalSizeOfTheHeaderOnly", 1, [](Bytes &b) { zem::PutU32(b, kTotalSizeOffset, kHeaderSize); }, false,
     "TotalSizeMismatch", kTotalSizeOffset,
     "totalSize 150 says 0 entries, entryCount says 1 (totalSize 511); the file's 511 bytes agree with entryCount"},
    {"TotalSizeAndTheFileOneLarger", 1,
     [](Bytes &b) {
         zem::PutU32(b, kTotalSizeOffset, FileSize(1) + 1);
         b.push_back(0);
     },
     false, "TotalSizeMismatch", kEntryCountOffset,
     "totalSize 512 holds no whole number of entries (361 bytes each after the 150-byte header), entryCount says 1 "
     "(totalSize 511); the file's 512 bytes agree with totalSize"},
    {"TotalSizeOneLarger", 2, [](Bytes &b) { zem::PutU32(b, kTotalSizeOffset, FileSize(2) + 1); }, false,
     "TotalSizeOutside", kTotalSizeOffset, "totalSize 873 is beyond the file size 872"},
    {"TotalSizeOneSmaller", 2, [](Bytes &b) { zem::PutU32(b, kTotalSizeOffset, FileSize(2) - 1); }, false,
     "TotalSizeMismatch", kTotalSizeOffset,
     "totalSize 871 holds no whole number of entries (361 bytes each after the 150-byte header), entryCount says 2 "
     "(totalSize 872); the file's 872 bytes agree with entryCount"},
    {"TotalSizeBeyondTheFile", 2,
     [](Bytes &b) {
         zem::PutU32(b, kTotalSizeOffset, FileSize(3));
         zem::PutU32(b, kEntryCountOffset, 3);
     },
     false, "TotalSizeOutside", kTotalSizeOffset, "totalSize 1233 is beyond the file size 872"},
    {"FileOneByteShort", 2, [](Bytes &b) { b.pop_back(); }, false, "TotalSizeOutside", kTotalSizeOffset,
     "totalSize 872 is beyond the file size 871"},
    {"OnlyTheFixedHeader", 1, [](Bytes &b) { b.resize(kFixedHeaderSize); }, false, "TotalSizeOutside", kTotalSizeOffset,
     "totalSize 511 is beyond the file size 16"},
    {"FixedHeaderOneByteShort", 1, [](Bytes &b) { b.resize(kFixedHeaderSize - 1); }, false, "HeaderTruncated",
     kFixedHeaderSize - 1, "file size 15 is below the 16 bytes of the fixed header"},
    {"ShorterThanTheFixedHeader", 1, [](Bytes &b) { b.resize(kFixedHeaderSize - 6); }, false, "HeaderTruncated",
     kFixedHeaderSize - 6, "file size 10 is below the 16 bytes of the fixed header"},
    {"OneByte", 1, [](Bytes &b) { b.resize(1); }, false, "HeaderTruncated", 1,
     "file size 1 is below the 16 bytes of the fixed header"},
};

// The case's bytes: a valid file of its entries, then its damage.
inline Bytes BuildCase(const DamageCase &c)
{
    Bytes bytes = zem::BuildDataFile(zem::MakeDataSet(1, 2, u"damage", c.entries));
    c.damage(bytes);
    return bytes;
}

// The bytes of the case's file that the library reads: at most the largest
// data file's.
inline Bytes LoadedBytes(const DamageCase &c)
{
    Bytes bytes = BuildCase(c);
    if (bytes.size() > kMaxFileSize) {
        bytes.resize(kMaxFileSize);
    }
    return bytes;
}

}  // namespace damaged_files

#endif

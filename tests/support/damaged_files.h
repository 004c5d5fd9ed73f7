// damaged_files.h -- every way a file can fail validation, one row each, with
// the few valid files at the edges beside them: the black-box test opens each
// through the library, and the page's browser test shows each (its generator
// writes them).
#ifndef ZEM_DAMAGED_FILES_H
#define ZEM_DAMAGED_FILES_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>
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
     false, "BadMagic", 0},
    {"MagicOtherBytes", 1, [](Bytes &b) { SetByte(b, 3, 'X'); }, false, "BadMagic", 3},
    {"VersionInWrongByteOrder", 1, [](Bytes &b) { zem::PutU32(b, kVersionOffset, 1); }, false, "BadVersion",
     kVersionOffset},
    {"VersionZero", 1, [](Bytes &b) { zem::PutU32(b, kVersionOffset, 0); }, false, "BadVersion", kVersionOffset + 3},
    {"CountZeroHeaderOnly", 1,
     [](Bytes &b) {
         b.resize(kHeaderSize);
         zem::PutU32(b, kTotalSizeOffset, kHeaderSize);
         zem::PutU32(b, kEntryCountOffset, 0);
     },
     false, "NoEntries", kEntryCountOffset},
    // Longer than any data file: the library reads only its first 92,566 bytes,
    // and totalSize reaches past them.
    {"Count257WithMatchingTotalSize", kMaxEntries + 1, [](Bytes &) {}, false, "TotalSizeOutside", kTotalSizeOffset},
    {"Count257WhateverTotalSize", 2, [](Bytes &b) { zem::PutU32(b, kEntryCountOffset, kMaxEntries + 1); }, false,
     "TooManyEntries", kEntryCountOffset},
    {"CountAllOnes", 2, [](Bytes &b) { zem::PutU32(b, kEntryCountOffset, 0xFFFFFFFFu); }, false, "TooManyEntries",
     kEntryCountOffset},
    {"TotalSizeOneLarger", 2, [](Bytes &b) { zem::PutU32(b, kTotalSizeOffset, FileSize(2) + 1); }, false,
     "TotalSizeOutside", kTotalSizeOffset},
    {"TotalSizeOneSmaller", 2, [](Bytes &b) { zem::PutU32(b, kTotalSizeOffset, FileSize(2) - 1); }, false,
     "TotalSizeMismatch", kTotalSizeOffset},
    {"TotalSizeBeyondTheFile", 2,
     [](Bytes &b) {
         zem::PutU32(b, kTotalSizeOffset, FileSize(3));
         zem::PutU32(b, kEntryCountOffset, 3);
     },
     false, "TotalSizeOutside", kTotalSizeOffset},
    {"FileOneByteShort", 2, [](Bytes &b) { b.pop_back(); }, false, "TotalSizeOutside", kTotalSizeOffset},
    {"OnlyTheFixedHeader", 1, [](Bytes &b) { b.resize(kFixedHeaderSize); }, false, "TotalSizeOutside",
     kTotalSizeOffset},
    {"ShorterThanTheFixedHeader", 1, [](Bytes &b) { b.resize(kFixedHeaderSize - 6); }, false, "HeaderTruncated",
     kFixedHeaderSize - 6},
    {"OneByte", 1, [](Bytes &b) { b.resize(1); }, false, "HeaderTruncated", 1},
};

// The case's bytes: a valid file of its entries, then its damage.
inline Bytes BuildCase(const DamageCase &c)
{
    Bytes bytes = zem::BuildDataFile(zem::MakeDataSet(1, 2, u"damage", c.entries));
    c.damage(bytes);
    return bytes;
}

}  // namespace damaged_files

#endif

// gather_floor.h -- the floor of an enumeration: every field of every record
// copied whole from its entry.
#ifndef ZEM_GATHER_FLOOR_H
#define ZEM_GATHER_FLOOR_H

#include <cstdint>

namespace bench {

// Fills `count` records of the entry level from the entries that follow one
// another at `entries`, each field moved whole with copies of fixed sizes
// (the fields that lie side by side in both the entry and the record as one
// block): no terminator is looked for and no byte after one is kept. An enumeration
// does at least this work, so this is what its time is held to besides memcpy,
// whose one block is a copy no scatter of fields can match.
void GatherFloor(unsigned level, const uint8_t *entries, uint32_t count, uint8_t *records);

}  // namespace bench

#endif

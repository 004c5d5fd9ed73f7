// key_digest.h -- the merge's test of one key against another: a hash of the
// key, and the comparison that confirms a candidate whose hash agrees.
//
// A key (keyName1 or keyName2) is a field of 32 UTF-16 units; two keys are
// equal when they agree unit by unit up to and including the terminator, or
// in all 32 units when neither has one (WideUnitsEqual below). Each path
// hashes exactly the units that comparison looks at, the units before the
// terminator or all of them, so equal keys always hash alike, and it finds
// the terminator in the same pass. Two paths, as the field copies take
// (common/scan_path.h): sixteen bytes at a time with SSE2, eight-byte words
// elsewhere (the page's WebAssembly, a compiler without SSE2). Where SSE2 is
// there both are compiled, so that the unit tests reach each one; `Keys` is
// the one the merge uses.
#ifndef ZEM_KEY_DIGEST_H
#define ZEM_KEY_DIGEST_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/byte_order.h"
#include "common/force_inline.h"
#include "common/scan_path.h"
#include "common/zero_units.h"
#include "datafile/format.h"

namespace zem {

inline constexpr uint32_t kKeyUnits = format::EntryField("keyName1").units();
static_assert(format::EntryField("keyName2").units() == kKeyUnits);

// Whether two wide-string fields of `units` code units hold the same string:
// equal unit by unit up to and including the terminator, or in every unit of
// a field with no terminator; never a read past either field. Four units at a
// time while the words agree and hold no terminator; the word where either
// ends or they differ is settled unit by unit.
ZEM_FORCE_INLINE bool WideUnitsEqual(const uint8_t *a, const uint8_t *b, uint32_t units)
{
    uint32_t i = 0;
    for (; i + 4 <= units; i += 4) {
        uint64_t wordA, wordB;
        std::memcpy(&wordA, a + 2 * i, sizeof wordA);
        std::memcpy(&wordB, b + 2 * i, sizeof wordB);
        if (wordA != wordB || WordHasZeroUnit<char16_t>(wordA)) {
            break;
        }
    }
    for (; i < units; i++) {
        uint16_t unitA = ReadLittleEndian16(a + 2 * i);
        if (unitA != ReadLittleEndian16(b + 2 * i)) {
            return false;
        }
        if (unitA == 0) {
            return true;
        }
    }
    return true;
}

// Eight bytes (four units) a step: one multiply a word, and the mixing that
// spreads high bits downward only once at the end. In the word that holds the
// terminator, the terminator and everything after it are masked off; the word
// is loaded little-endian, so its lowest lane is its first unit on any machine.
struct WordKeys {
    struct Digest {
        uint32_t hash;
    };

    ZEM_FORCE_INLINE static Digest Of(const uint8_t *field)
    {
        constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15u;
        uint64_t hash = 0x243F6A8885A308D3u;
        for (uint32_t offset = 0; offset < 2 * kKeyUnits; offset += 8) {
            uint64_t word = LoadLittleEndian<uint64_t>(field + offset);
            uint64_t zeros = ZeroUnitFlags<char16_t>(word);
            if (zeros != 0) {
                hash = (hash ^ (word & UnitsBeforeZeroMask<char16_t>(zeros))) * kMultiplier;
                break;
            }
            hash = (hash ^ word) * kMultiplier;
        }
        hash ^= hash >> 32;
        hash *= kMultiplier;
        return {static_cast<uint32_t>(hash >> 32)};
    }

    // Whether `candidate` holds the key whose digest this is.
    ZEM_FORCE_INLINE static bool Equal(const uint8_t *candidate, const uint8_t *field, const Digest &)
    {
        return WideUnitsEqual(candidate, field, kKeyUnits);
    }
};

#if ZEM_FIELD_COPY_PATH == ZEM_FIELD_COPY_SSE2
namespace key_detail {

inline constexpr uint32_t kBlocks = 2 * kKeyUnits / 16;  // of sixteen bytes
static_assert(kBlocks == 4);

// The weights of the SSE2 hash, one per unit position: the upper bits of
// splitmix64's output for that position, made odd, so that no nonzero unit's
// product is zero. Sixteen-byte aligned, one row a block, for pmaddwd.
constexpr uint64_t SplitMix(uint64_t x)
{
    x += 0x9E3779B97F4A7C15u;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9u;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBu;
    return x ^ (x >> 31);
}
struct alignas(16) KeyWeights {
    int16_t lanes[kBlocks][8];
};
constexpr KeyWeights MakeKeyWeights()
{
    KeyWeights weights{};
    for (uint32_t block = 0; block < kBlocks; block++) {
        for (uint32_t lane = 0; lane < 8; lane++) {
            weights.lanes[block][lane] = static_cast<int16_t>((SplitMix(8 * block + lane) >> 48) | 1);
        }
    }
    return weights;
}
inline constexpr KeyWeights kKeyWeights = MakeKeyWeights();

// The sixteen bytes that start n bytes before kKeepFirst[16] are n bytes of
// ones, then zeros: the mask that keeps a block's first n bytes.
inline constexpr uint8_t kKeepFirst[32] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                           0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

}  // namespace key_detail

// Sixteen bytes (eight units) a step. The hash is a weighted sum: each unit
// times a weight of its position, eight products and their pairwise sums in
// one pmaddwd, so that a block costs its load, the terminator test and two
// instructions, and one multiply at the end spreads the sum over the hash.
// The block that holds the terminator is masked from the terminator on
// before it is weighed. A sum is no strong hash: two keys that differ in one
// unit always have different sums, but differences in several units can
// cancel. A poor spread costs only longer probes, never a wrong answer, since
// every candidate is compared. SSE2 machines are little-endian, so a
// register's lowest lane is the block's first unit.
struct Sse2Keys {
    struct Digest {
        uint32_t hash;
        uint32_t lastBlock;  // the block that holds the terminator, or the last block
        uint32_t end;        // the terminator's first byte in that block, 16 when it has none
    };

    ZEM_FORCE_INLINE static __m128i Load(const uint8_t *bytes)
    {
        return _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes));
    }
    // The bytes of a block that belong to zero units, as a pmovmskb mask.
    ZEM_FORCE_INLINE static unsigned ZeroBytes(__m128i units)
    {
        return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(units, _mm_setzero_si128())));
    }

    ZEM_FORCE_INLINE static Digest Of(const uint8_t *field)
    {
        // The blocks before the one that holds the terminator are weighed
        // whole, written out: as a loop the compiler kept the block's index
        // and its shifts in every step.
        const __m128i *weights = reinterpret_cast<const __m128i *>(key_detail::kKeyWeights.lanes);
        __m128i sum = _mm_setzero_si128();
        __m128i units = Load(field);
        unsigned zeros = ZeroBytes(units);
        if (zeros == 0) {
            sum = _mm_madd_epi16(units, weights[0]);
            units = Load(field + 16);
            zeros = ZeroBytes(units);
            weights++;
            if (zeros == 0) {
                sum = _mm_add_epi32(sum, _mm_madd_epi16(units, weights[0]));
                units = Load(field + 32);
                zeros = ZeroBytes(units);
                weights++;
                if (zeros == 0) {
                    sum = _mm_add_epi32(sum, _mm_madd_epi16(units, weights[0]));
                    units = Load(field + 48);
                    zeros = ZeroBytes(units);
                    weights++;
                }
            }
        }
        // The bytes before the terminator (all 16 when there is none).
        const std::size_t end = TrailingZeroBits(zeros | 0x10000u);
        units = _mm_and_si128(units, Load(&key_detail::kKeepFirst[16] - end));
        sum = _mm_add_epi32(sum, _mm_madd_epi16(units, weights[0]));
        sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, 0x4E));
        uint64_t lanes;
        _mm_storel_epi64(reinterpret_cast<__m128i *>(&lanes), sum);
        const uint32_t hash = static_cast<uint32_t>((lanes * 0x9E3779B97F4A7C15u) >> 32);
        const auto block =
            static_cast<uint32_t>(weights - reinterpret_cast<const __m128i *>(key_detail::kKeyWeights.lanes));
        return {hash, block, static_cast<uint32_t>(end)};
    }

    // One bit a unit of sixteen units in two registers: where a == b.
    ZEM_FORCE_INLINE static unsigned SameUnits(__m128i a0, __m128i a1, __m128i b0, __m128i b1)
    {
        return static_cast<unsigned>(
            _mm_movemask_epi8(_mm_packs_epi16(_mm_cmpeq_epi16(a0, b0), _mm_cmpeq_epi16(a1, b1))));
    }

    // Whether `candidate` holds the key whose digest this is, sixteen units
    // (two blocks) a step: every unit of the field's first half equal when
    // the key goes on past it, and in the half where it ends the units
    // through its terminator (all of them when it has none). A candidate that
    // ends sooner or later differs from the key in one of those units.
    ZEM_FORCE_INLINE static bool Equal(const uint8_t *candidate, const uint8_t *field, const Digest &digest)
    {
        unsigned same = SameUnits(Load(candidate), Load(candidate + 16), Load(field), Load(field + 16));
        if (digest.lastBlock >= 2) {
            if (same != 0xFFFFu) {
                return false;
            }
            same = SameUnits(Load(candidate + 32), Load(candidate + 48), Load(field + 32), Load(field + 48));
        }
        const unsigned through = (2u << (8 * (digest.lastBlock & 1) + digest.end / 2)) - 1;
        return ((same ^ 0xFFFFu) & through) == 0;
    }
};
using Keys = Sse2Keys;
#else
using Keys = WordKeys;
#endif

}  // namespace zem

#endif

#pragma once

#include <cstdint>
#include <cstring>

namespace vembrik::testing
{

// FNV-1a, 64 bits: small, and any changed bit changes it. The tests that pin
// what the engine computes hash its values with it.
struct Fnv1a
{
    uint64_t value = 0xcbf29ce484222325ull;

    void addBytes (const void* data, size_t size)
    {
        for (size_t i = 0; i < size; ++i)
        {
            value ^= static_cast<const uint8_t*> (data)[i];
            value *= 0x100000001b3ull;
        }
    }

    // A word as its four bytes, least significant first.
    void add (uint32_t word)
    {
        const uint8_t bytes[] = { (uint8_t) word, (uint8_t) (word >> 8), (uint8_t) (word >> 16), (uint8_t) (word >> 24) };
        addBytes (bytes, sizeof (bytes));
    }

    void add (float v)      { uint32_t bits; std::memcpy (&bits, &v, sizeof (bits)); addBytes (&bits, sizeof (bits)); }
    void add (int64_t v)    { addBytes (&v, sizeof (v)); }
    void add (int v)        { add ((int64_t) v); }
    void add (bool v)       { add ((int64_t) (v ? 1 : 0)); }
};

} // namespace vembrik::testing

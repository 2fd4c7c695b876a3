#include "FuzzRandom.h"

namespace Orbiscan {
namespace Fuzz {

namespace {

// SplitMix64's finaliser: every bit of the input reaches every bit of the output.
quint64 mixBits(quint64 x)
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

} // namespace

quint64 FuzzRandom::derive(quint64 seed, const QByteArray& key, quint64 n)
{
    // FNV-1a over the key: the same on every machine and in every process, unlike qHash's
    // containers, which are seeded at random.
    quint64 h = 0xCBF29CE484222325ull;
    for (const char c : key) {
        h ^= quint8(c);
        h *= 0x100000001B3ull;
    }
    return mixBits(mixBits(seed ^ h) ^ n);
}

} // namespace Fuzz
} // namespace Orbiscan

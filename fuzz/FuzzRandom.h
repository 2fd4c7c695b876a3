#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include <random>

namespace Orbiscan {
namespace Fuzz {

/*!
 * The harness's one source of randomness: a 64-bit Mersenne twister and the few draws the
 * harness makes of it. Every stream starts from a seed the harness prints or derives, so that a
 * run can be made again.
 */
class FuzzRandom
{
public:
    explicit FuzzRandom(quint64 seed)
        : engine_(seed)
    {
    }

    //! A number from 0 to n - 1; 0 when n is 0.
    quint64 below(quint64 n) { return n ? std::uniform_int_distribution<quint64>(0, n - 1)(engine_) : 0; }
    //! True once in oneIn draws.
    bool chance(int oneIn) { return below(quint64(oneIn)) == 0; }
    //! A number in [low, high).
    double uniform(double low, double high) { return std::uniform_real_distribution<double>(low, high)(engine_); }
    template <typename T>
    const T& oneOf(const QList<T>& list)
    {
        return list.at(int(below(quint64(list.size()))));
    }
    std::mt19937_64& engine() { return engine_; }

    /*!
     * A seed that depends on \a seed, \a key and \a n only: the stream of one request (its target
     * and how many times it was asked) is the same whatever came before it.
     */
    static quint64 derive(quint64 seed, const QByteArray& key, quint64 n);

private:
    std::mt19937_64 engine_;
};

} // namespace Fuzz
} // namespace Orbiscan

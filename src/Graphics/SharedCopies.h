#pragma once

#include <QtGlobal>

#include <cstring>
#include <unordered_map>
#include <vector>

namespace Orbiscan {
namespace Graphics {

/*!
 * One copy of each of the equal values (pens, images) that thousands of items hand over, so that
 * what draws them reads the few copies' data, kept near, instead of one each. A value is found by
 * a key that the caller works out of what it draws, then by \a Equal; values of one key that
 * differ are kept side by side. Past \a most values the table starts again instead of growing
 * without end: the copies handed out stay valid, as implicitly shared values do. Not thread-safe.
 */
template <class T>
class SharedCopies
{
public:
    explicit SharedCopies(size_t most)
        : most_(most)
    {
    }

    //! The copy kept of a value equal to \a value, of \a key; \a value itself, kept from now on, if none.
    template <class Equal>
    T shared(quint64 key, const T& value, Equal equal)
    {
        if (count_ >= most_) {
            table_.clear();
            count_ = 0;
        }
        std::vector<T>& same = table_[key];
        for (const T& kept : same) {
            if (equal(kept, value))
                return kept;
        }
        same.push_back(value);
        ++count_;
        return value;
    }

private:
    size_t most_;
    size_t count_ = 0;
    std::unordered_map<quint64, std::vector<T>> table_;
};

//! The bits of \a value, for a key of SharedCopies made of what a value draws.
inline quint64 keyBitsOf(double value)
{
    quint64 bits = 0;
    static_assert(sizeof bits == sizeof value, "a double fits a key's bits");
    std::memcpy(&bits, &value, sizeof value);
    return bits;
}

} // namespace Graphics
} // namespace Orbiscan

#pragma once

#include "CommonDataCcsds.h"
#include <MyException.h>

#include <QCoreApplication>

#include <type_traits>

/*!
 * \brief A data line read as numbers, with checked element access.
 *
 * The value accessors answer 0 outside the line; operator[] throws instead, so that code that
 * writes a line back (a rewritten position file) cannot silently lose a column.
 */
template <typename T>
class CommonGenericDataCcsds : public CommonDataCcsds
{
    static_assert(std::is_same<T, double>::value, "data lines hold doubles");

public:
    CommonGenericDataCcsds() = default;
    ~CommonGenericDataCcsds() override = default;

    /*!
     * \brief The writable value at \a index.
     * \throws MyException "Access error (out of bounds)" outside the line
     */
    T& operator[](int index)
    {
        throwOnNull();
        if (index < 0 || index >= getDimension())
            throw MyException(QCoreApplication::translate("CommonGenericDataCcsds", "Access error (out of bounds)"));
        return getData()[index];
    }

    /*!
     * \brief The value at \a index.
     * \throws MyException "Invalid data in operator[]" for a line without data, "Access error
     * (out of bounds)" outside the line
     */
    T operator[](int index) const
    {
        throwOnNull();
        if (!getConstData())
            throw MyException(QCoreApplication::translate("CommonGenericDataCcsds", "Invalid data in %1")
                                  .arg(QStringLiteral("operator[]")));
        if (index < 0 || index >= getDimension())
            throw MyException(QCoreApplication::translate("CommonGenericDataCcsds", "Access error (out of bounds)"));
        return getConstData()[index];
    }
};

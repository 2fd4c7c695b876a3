#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace Orbiscan {
namespace Fuzz {

/*!
 * Bytes that take a while to make (huge pictures, huge documents), made at their first use and
 * kept for the rest of the process. The tile server's thread and the main thread share them.
 */
class MadeOnce
{
public:
    //! The bytes kept under \a key, made by \a make the first time.
    static QByteArray get(const QString& key, const std::function<QByteArray()>& make);
};

} // namespace Fuzz
} // namespace Orbiscan

/*
 * Keeps byte arrays by key in one table for the whole process, guarded by a mutex.
 */
#include "MadeOnce.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace Orbiscan {
namespace Fuzz {

QByteArray MadeOnce::get(const QString& key, const std::function<QByteArray()>& make)
{
    static QMutex mutex;
    static QHash<QString, QByteArray> made;
    QMutexLocker lock(&mutex);
    const auto found = made.constFind(key);
    if (found != made.constEnd())
        return found.value();
    // Runs under the lock, so make must not call get: the mutex is not recursive.
    const QByteArray bytes = make();
    made.insert(key, bytes);
    return bytes;
}

} // namespace Fuzz
} // namespace Orbiscan

/*
 * Keeps one table from cache key to the requester downloading it and those waiting for it, guarded
 * by one mutex that each public operation takes. Ending a claim removes its entry and posts a
 * notice to the waiters, the first of which to claim the key again becomes its new owner.
 */
#include "Graphics/Tiles/SharedTileDownloads.h"

#include "Graphics/Tiles/WebRequester.h"

#include <QHash>
#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>

namespace Orbiscan {
namespace Graphics {

namespace {

struct Claim
{
    // Neither pointer kind owns its requester, so a requester must call forget() before it is
    // destroyed.
    WebRequester* owner = nullptr;
    QList<WebRequester*> waiters;
};

QMutex& lock()
{
    static QMutex mutex;
    return mutex;
}

QHash<QString, Claim>& claims()
{
    static QHash<QString, Claim> table;
    return table;
}

// Called with the lock held: a waiter forgets its waits under the same lock before it is
// deleted, so the event is never posted to a deleted object.
void tell(const QList<WebRequester*>& waiters, const QString& key)
{
    // Queued, so the slot runs later from the waiter's event loop and not inside this call, where
    // claiming again would deadlock on the held mutex.
    for (WebRequester* waiter : waiters)
        QMetaObject::invokeMethod(waiter, "slotSharedDownloadEnded", Qt::QueuedConnection, Q_ARG(QString, key));
}

} // namespace

bool SharedTileDownloads::claim(const QString& key, WebRequester* requester)
{
    QMutexLocker locker(&lock());
    // Creates an entry without an owner when the key is new, which the next test then gives to the
    // caller.
    Claim& claim = claims()[key];
    if (!claim.owner || claim.owner == requester) {
        claim.owner = requester;
        return true;
    }
    if (!claim.waiters.contains(requester))
        claim.waiters << requester;
    return false;
}

void SharedTileDownloads::release(const QString& key, WebRequester* owner)
{
    QMutexLocker locker(&lock());
    auto it = claims().find(key);
    if (it == claims().end() || it->owner != owner)
        return;
    // Copied first, because erasing the entry destroys its list.
    const QList<WebRequester*> waiters = it->waiters;
    claims().erase(it);
    tell(waiters, key);
}

void SharedTileDownloads::forget(WebRequester* requester)
{
    QMutexLocker locker(&lock());
    for (auto it = claims().begin(); it != claims().end();) {
        it->waiters.removeAll(requester);
        if (it->owner == requester) {
            const QList<WebRequester*> waiters = it->waiters;
            const QString key = it.key();
            it = claims().erase(it);
            tell(waiters, key);
        } else {
            ++it;
        }
    }
}

QList<QString> SharedTileDownloads::keys()
{
    QMutexLocker locker(&lock());
    return claims().keys();
}

} // namespace Graphics
} // namespace Orbiscan

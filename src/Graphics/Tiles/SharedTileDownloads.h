#pragma once

#include <QList>
#include <QString>

namespace Orbiscan {
namespace Graphics {

class WebRequester;

/*!
 * The tile downloads of the whole process, by cache file: two tiled maps on one service (each
 * with its requester on a thread of its own) share one download of a tile instead of fetching
 * it twice into the same cache directory.
 *
 * The life of a key: the first requester that claims it downloads; the others that claim it
 * meanwhile wait. When the download ends (an image written to the cache, or a failure), its
 * owner releases the key and every waiter is told, on its own thread, through
 * WebRequester::slotSharedDownloadEnded: it then reads the cache file, or downloads itself.
 * A requester that shuts down forgets its claims, and their waiters are told as if the
 * download had failed. Every operation may be called from any thread.
 */
class SharedTileDownloads
{
public:
    /*!
     * True when the caller is to download the key (nobody else does, or it already owns it);
     * false when another requester downloads it, the caller then being told when it ends.
     */
    static bool claim(const QString& key, WebRequester* requester);
    //! Ends the owner's download of the key; its waiters are told. Nothing for a non-owner.
    static void release(const QString& key, WebRequester* owner);
    //! Drops every claim and wait of a requester; the waiters of its claims are told.
    static void forget(WebRequester* requester);
    //! The keys being downloaded, for tests.
    static QList<QString> keys();
};

} // namespace Graphics
} // namespace Orbiscan

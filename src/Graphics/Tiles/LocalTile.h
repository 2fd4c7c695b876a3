#pragma once

#include "Graphics/Tiles/AbstractTile.h"

template <typename T>
class QFutureWatcher;

namespace Orbiscan {
namespace Graphics {

/*!
 * A tile read from a local pyramid, "<dir>/level<l>/tx_<column>_<row>.<format>", the formats
 * tried in the order QImageReader lists them. Background reads run in the global worker pool
 * and read only values that never change after construction.
 */
class LocalTile : public AbstractTile
{
    Q_OBJECT

public:
    //! tileDirectory is held by reference: the manager's string outlives its tiles.
    LocalTile(const QString& tileDirectory, uint level, uint column, uint row, uint tileSize);
    ~LocalTile() override;

    bool isAvailable() const override;
    void load(bool synchronous) override;
    //! Cancels a running read and waits for it.
    void cancelLoading() override;

    QString getTilePath(const QString& format) const;
    /*!
     * The tile's image, scaled to the tile size when its width differs; null when unreadable,
     * not a regular file or larger than any usable tile (both refused with a warning).
     */
    QImage readImage() const;

protected slots:
    void slotAsyncLoadingFinished();

private:
    /*!
     * The tile's file in the first format that has one; empty when none. A path that is there
     * but is no regular file (a named pipe, a device, a directory) is passed over, with a
     * warning when \a warn.
     */
    QString findTileFile(bool warn) const;

    const QString& tileDirectory_;
    QFutureWatcher<QImage>* watcher_ = nullptr;
};

} // namespace Graphics
} // namespace Orbiscan

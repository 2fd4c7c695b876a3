#pragma once

#include "Graphics/Tiles/AbstractTile.h"

#include <atomic>

namespace Orbiscan {
namespace Graphics {

/*!
 * A tile fetched from a web map service: loading asks the web requester for it through
 * sigRequestWebLoading; the image comes back through the manager. Level, column, row and
 * level name are read by the requester's thread; they never change after construction.
 */
class WebTile : public AbstractTile
{
    Q_OBJECT

public:
    using AbstractTile::AbstractTile;
    ~WebTile() override;

    //! A web tile is always worth asking for.
    bool isAvailable() const override;
    void load(bool synchronous) override;

    /*!
     * The manager's display count at the tile's latest display (GUI thread); read by the
     * requester's thread, which drops a waiting request no recent display needed.
     */
    quint64 getWantedGeneration() const { return wantedGeneration_.load(std::memory_order_relaxed); }
    void setWantedGeneration(quint64 generation) { wantedGeneration_.store(generation, std::memory_order_relaxed); }

signals:
    void sigRequestWebLoading(Orbiscan::Graphics::WebTile* loadingTile, uint tileSize);

private:
    std::atomic<quint64> wantedGeneration_{0};
};

} // namespace Graphics
} // namespace Orbiscan

Q_DECLARE_METATYPE(Orbiscan::Graphics::WebTile*)

#pragma once

#include "Graphics/Tiles/AbstractTile.h"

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

signals:
    void sigRequestWebLoading(Orbiscan::Graphics::WebTile* loadingTile, uint tileSize);
};

} // namespace Graphics
} // namespace Orbiscan

Q_DECLARE_METATYPE(Orbiscan::Graphics::WebTile*)

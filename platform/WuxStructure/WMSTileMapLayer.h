#pragma once

#include "Layer.h"

namespace Structure {
namespace Layers {

//! \brief Tiles from a WMS or WMTS service (type 5).
class WMSTileMapLayer : public Layer
{
public:
    WMSTileMapLayer(CommonProject* project, const QString& name, const QString& url);

    int getLayerType() const override;
    //! \brief The WMS or WMTS service address.
    const QString& getTileMapUrl() const { return url_; }
    void setTileMapUrl(const QString& url) { url_ = url; }

private:
    QString url_;
};

} // namespace Layers
} // namespace Structure

#pragma once

#include "CommonNamedObject.h"

#include <QString>

namespace Structure {
namespace Layers {

/*!
 * \brief The description of one map layer of a body: its name, the projection it is drawn for
 * (empty: any) and its type code. The program turns it into a displayed layer.
 */
class Layer : public CommonNamedObject
{
public:
    //! Layer type codes.
    enum LayerType_t {
        eBuiltin = 0,
        eTexture = 1,
        eTimedTexture = 2,
        eCyclicTimedTexture = 3,
        eLocalTileMap = 4,
        eWMSTileMap = 5
    };

    Layer(CommonProject* project, const QString& name, const QString& projectionName = QString());

    //! \brief The layer type code (LayerType_t).
    virtual int getLayerType() const = 0;
    //! \brief The projection the layer is meant for; empty for any projection.
    const QString& getProjectionName() const { return projectionName_; }
    void setProjectionName(const QString& name) { projectionName_ = name; }

private:
    QString projectionName_;
};

} // namespace Layers
} // namespace Structure

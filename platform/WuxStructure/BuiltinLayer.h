#pragma once

#include "Layer.h"

namespace Structure {
namespace Layers {

//! \brief The body's built-in picture (type 0).
class BuiltinLayer : public Layer
{
public:
    BuiltinLayer(CommonProject* project, const QString& name);

    int getLayerType() const override;
};

} // namespace Layers
} // namespace Structure

#pragma once

#include "CommonProjectPart.h"

#include <QList>

namespace Structure {
namespace Layers {

class Layer;

//! \brief A body's layer descriptions, bottom first; it owns them.
class LayerManager : public CommonProjectPart
{
public:
    explicit LayerManager(CommonProject* project);

    //! \brief Attaches \a layer on top of the others.
    void addLayer(Layer* layer);
    QList<Layer*> getLayers() const;
};

} // namespace Layers
} // namespace Structure

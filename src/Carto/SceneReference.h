#pragma once

#include "Carto/UpdatableMode.h"

#include <QObject>

namespace Orbiscan {
namespace Carto {

/*!
 * An entity the map can be centred on: a body, a component, a ground station or a sensor.
 *
 * The project resolves the reference from its initial state and hands it the start mode once,
 * before any entity is initialised. The reference refuses a mode it does not support; otherwise
 * it makes its frame the root of the geometrical tree and installs the current coordinate
 * system that goes with the view.
 */
class SceneReference
{
public:
    virtual ~SceneReference();

    //! \throws MyException for a mode the entity cannot serve as reference in
    virtual void setReferenceMode(UpdatableMode mode) = 0;
};

} // namespace Carto
} // namespace Orbiscan

// Lets a cast by name reach this part of an entity that is also a QObject.
Q_DECLARE_INTERFACE(Orbiscan::Carto::SceneReference, "SceneReference")

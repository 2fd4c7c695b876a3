#pragma once

#include "Carto/UpdatableMode.h"
#include "Carto/UpdateTrigger.h"

#include <QObject>

class MyTime;

namespace Orbiscan {
namespace Graphics {
class Scene;
}
namespace Carto {

class Updater;

/*!
 * Something drawn that follows the time, the projection or streamed data.
 *
 * Life: its init creates its items in the scene and registers it with the updater, which asks
 * its trigger and flags once, then (for the projection-change refresh) again at every refresh.
 * The updater never owns, creates or deletes it; whoever deletes it while registered must
 * unregister it first.
 */
class Updatable
{
public:
    virtual ~Updatable();

    //! Creates the items in the scene and registers with the updater.
    virtual void init(Graphics::Scene* scene, Updater* updater) = 0;
    //! Geometry pass (positions, frames, transforms) at the time; the default does nothing.
    virtual void updateGeometry(const MyTime& time);
    //! Graphics pass (projection into the scene, items) at the time; the default does nothing.
    virtual void updateGraphics(const MyTime& time);
    //! New streamed data arrived for this updatable; the default does nothing.
    virtual void updateStreamData();
    //! When the updatable is refreshed in the mode.
    virtual UpdateTrigger getUpdateTrigger(UpdatableMode mode) const = 0;
    //! The UpdateFlag bits of the passes it wants in the mode.
    virtual int getUpdateFlags(UpdatableMode mode) const = 0;
};

} // namespace Carto
} // namespace Orbiscan

// Lets a cast by name reach this part of an entity that is also a QObject.
Q_DECLARE_INTERFACE(Orbiscan::Carto::Updatable, "Updatable")

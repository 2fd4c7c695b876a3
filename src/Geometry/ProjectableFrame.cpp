/*
 * Keeps an entity's place in two chained nodes, a translation and a rotation under it, and gives
 * both the same owner. The setters pass a value on only when isPlaceable accepts it, and mark the
 * matching node as placed or not, which hasPlace then reads from the translation up.
 */
#include "Geometry/ProjectableFrame.h"

#include "Geometry/FiniteValues.h"

namespace Orbiscan {
namespace Geometry {

ProjectableFrame::ProjectableFrame()
{
    // Linked once for good, so hanging the translation under a parent brings the rotation along.
    rotation_.setParent(&translation_);
}

ProjectableFrame::~ProjectableFrame() = default;

SceneCoord ProjectableFrame::getScenePosition() const
{
    return toScene(translation_.toRoot(QVector3D(0.0f, 0.0f, 0.0f)));
}

Transform* ProjectableFrame::getTransform()
{
    return &translation_;
}

void ProjectableFrame::setUpdatable(Carto::Updatable* owner)
{
    translation_.setOwner(owner);
    rotation_.setOwner(owner);
}

void ProjectableFrame::setAsRoot(bool atRotation)
{
    if (atRotation) {
        rotation_.setAsRoot();
    } else {
        translation_.setAsRoot();
    }
}

bool ProjectableFrame::isRoot() const
{
    return translation_.isRoot() || rotation_.isRoot();
}

bool ProjectableFrame::hasPlace() const
{
    return translation_.isPlacedToRoot();
}

bool ProjectableFrame::setPosition(const QVector3D& position)
{
    const bool usable = isPlaceable(position);
    if (usable) {
        translation_.setOffset(position);
    }
    // Set on both outcomes, so a usable position after a refused one gives the place back.
    translation_.setPlaced(usable);
    return usable;
}

bool ProjectableFrame::setOrientation(const QQuaternion& orientation)
{
    const bool usable = isPlaceable(orientation);
    if (usable) {
        rotation_.setQuaternion(orientation);
    }
    rotation_.setPlaced(usable);
    return usable;
}

} // namespace Geometry
} // namespace Orbiscan

#include "Geometry/ProjectableFrame.h"

namespace Orbiscan {
namespace Geometry {

ProjectableFrame::ProjectableFrame()
{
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

void ProjectableFrame::setPosition(const QVector3D& position)
{
    translation_.setOffset(position);
}

void ProjectableFrame::setOrientation(const QQuaternion& orientation)
{
    rotation_.setQuaternion(orientation);
}

} // namespace Geometry
} // namespace Orbiscan

/*
 * Chains four nodes so that the rotation turns about the centre of gravity, and renews both
 * offsets whenever the centre or the mode changes.
 */
#include "Geometry/ProjectableCOG.h"

namespace Orbiscan {
namespace Geometry {

ProjectableCOG::ProjectableCOG()
{
    cogTranslation_.setParent(&translation_);
    rotation_.setParent(&cogTranslation_);
    innermostTranslation_.setParent(&rotation_);
}

ProjectableCOG::~ProjectableCOG() = default;

void ProjectableCOG::setUpdatable(Carto::Updatable* owner)
{
    ProjectableFrame::setUpdatable(owner);
    cogTranslation_.setOwner(owner);
    innermostTranslation_.setOwner(owner);
}

void ProjectableCOG::setAsRoot(bool atRotation)
{
    if (atRotation) {
        innermostTranslation_.setAsRoot();
    } else {
        translation_.setAsRoot();
    }
}

bool ProjectableCOG::isRoot() const
{
    // setAsRoot may have picked either end of the chain.
    return translation_.isRoot() || innermostTranslation_.isRoot();
}

void ProjectableCOG::setCentreOfGravity(const QVector3D& centre)
{
    centreOfGravity_ = centre;
    applyCentreOfGravity();
}

void ProjectableCOG::setCOGMode(int mode)
{
    cogMode_ = mode;
    applyCentreOfGravity();
}

void ProjectableCOG::applyCentreOfGravity()
{
    // With c = (1, 0, 0) and a half turn about z, p = (3, 0, 0) lands at position + (-1, 0, 0) in
    // mode 1 and position + (-2, 0, 0) in mode 0.
    innermostTranslation_.setOffset(-centreOfGravity_);
    cogTranslation_.setOffset(cogMode_ == 1 ? centreOfGravity_ : QVector3D());
}

} // namespace Geometry
} // namespace Orbiscan

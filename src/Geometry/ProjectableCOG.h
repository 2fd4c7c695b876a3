#pragma once

#include "Geometry/ProjectableFrame.h"

namespace Orbiscan {
namespace Geometry {

/*!
 * A frame whose rotation pivots about a centre of gravity c. From the innermost node up:
 * innermost translation (-c), rotation, centre-of-gravity translation (+c), position
 * translation. Objects given in the entity's own frame hang under the innermost translation.
 *
 * In centre-of-gravity mode 1 (the default) a point p of the entity is placed at
 * position + c + R(p - c). In mode 0 the centre-of-gravity translation stays null, so the
 * point is at position + R(p - c): the position then gives the place of the centre of
 * gravity itself, as a satellite's orbit data do.
 */
class ProjectableCOG : public ProjectableFrame
{
public:
    ProjectableCOG();
    ~ProjectableCOG() override;

    void setUpdatable(Carto::Updatable* owner) override;
    //! Makes the innermost translation (\a atRotation) or the position translation the root.
    void setAsRoot(bool atRotation) override;
    //! Whether the position translation or the innermost translation is the root.
    bool isRoot() const override;

    void setCentreOfGravity(const QVector3D& centre);
    const QVector3D& getCentreOfGravity() const { return centreOfGravity_; }
    //! 1 applies the centre-of-gravity translation, 0 leaves it out; takes effect at once.
    void setCOGMode(int mode);
    int getCOGMode() const { return cogMode_; }

    Translation* getInnermostTranslation() { return &innermostTranslation_; }
    Translation* getCOGTranslation() { return &cogTranslation_; }

private:
    void applyCentreOfGravity();

    Translation cogTranslation_;
    Translation innermostTranslation_;
    int cogMode_ = 1;
    QVector3D centreOfGravity_;
};

} // namespace Geometry
} // namespace Orbiscan

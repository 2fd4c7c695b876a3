#pragma once

#include "Geometry/GeometricalPath.h"
#include "Geometry/LinkVisibilityStrategy.h"

namespace Orbiscan {
namespace Geometry {

class CoordSystem;
class Projectable;
class ProjectableFrame;

/*!
 * A link between two satellites: visible unless the first satellite's orbital body stands
 * between them. Labels may show "${distance}".
 */
class LinkGeometricStrategy : public LinkVisibilityStrategy
{
public:
    /*!
     * \param first and \param second the two satellites, \param body the first satellite's
     * orbital body and \param bodyCoordSystem its shape model (kept by the body). Builds the
     * sight path (second to first satellite) and the body path (first satellite to the body's
     * axes). \throws MyException "Error in geometrical tree" when one of them is missing
     */
    LinkGeometricStrategy(Projectable* first, Projectable* second, ProjectableFrame* body,
                          const CoordSystem* bodyCoordSystem);
    ~LinkGeometricStrategy() override;

    bool isVisible(const MyTime& time) const override;
    QString getLabel(const MyTime& time, const QString& labelTemplate) const override;

    //! Distance between the two satellites, km.
    double getDistance() const;

private:
    const CoordSystem* coordSystem_;
    GeometricalPath sightPath_;
    GeometricalPath bodyPath_;
};

} // namespace Geometry
} // namespace Orbiscan

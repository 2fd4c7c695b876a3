#pragma once

#include "Geometry/ProjectionParameters.h"

#include <QString>

namespace Orbiscan {
namespace Geometry {

class Projection;

//! Creates a projection from its name. Stateless: make one where it is needed.
class ProjectionFactory
{
public:
    /*!
     * A new projection, owned by the caller, for the exact, case-sensitive name
     * ("Equirectangular", "Mercator", ...); null for any other name (the caller reports it).
     * Never throws.
     */
    Projection* createProjection(const QString& name, const ProjectionParameters& parameters) const;
    /*!
     * A new longitude-reversing decorator around projection, which it takes over (deleting
     * the decorator deletes it); null for a null projection.
     */
    Projection* createReverseLongitudeDecorator(Projection* projection) const;
};

} // namespace Geometry
} // namespace Orbiscan

/*
 * Hands mapping, seam and centre calls to the projection it owns, which holds the real state. An
 * orientation set here is checked, stored and announced there, and the announcement comes back
 * through the connection made at construction.
 */
#include "Geometry/ProjectionDecorator.h"

namespace Orbiscan {
namespace Geometry {

// The base is built from wrapped's name and size, so wrapped must be a complete projection before
// the body runs.
ProjectionDecorator::ProjectionDecorator(Projection* wrapped)
    : Projection(wrapped->getName(), wrapped->getWidth(), wrapped->getHeight())
    , wrapped_(wrapped)
{
    // Whoever listens to the decorator hears every change of the wrapped projection.
    connect(wrapped_, SIGNAL(sigParametersChanged()), this, SIGNAL(sigParametersChanged()));
}

ProjectionDecorator::~ProjectionDecorator()
{
    // Projections are built without a QObject parent, so no object tree frees the wrapped one, and
    // nobody else may delete it.
    delete wrapped_;
}

bool ProjectionDecorator::isCylindrical() const
{
    return wrapped_->isCylindrical();
}

bool ProjectionDecorator::canMoveCentre() const
{
    return wrapped_->canMoveCentre();
}

void ProjectionDecorator::moveCentre(const SceneCoord& from, const SceneCoord& to)
{
    wrapped_->moveCentre(from, to);
}

void ProjectionDecorator::setOrientation(const QQuaternion& orientation)
{
    // No emit is needed: the wrapped projection emits when it takes the value, and a second signal
    // would tell listeners twice.
    wrapped_->setOrientation(orientation);
}

QQuaternion ProjectionDecorator::orientation() const
{
    // Nothing here writes the inherited orientation_, so the answer has to come from the wrapped
    // projection.
    return wrapped_->orientation();
}

SceneCoord ProjectionDecorator::project(const GeoCoord& geo) const
{
    return wrapped_->project(geo);
}

GeoCoord ProjectionDecorator::unproject(const SceneCoord& scene) const
{
    return wrapped_->unproject(scene);
}

QVector2D ProjectionDecorator::sceneDirection(const SceneCoord& a, const SceneCoord& b) const
{
    return wrapped_->sceneDirection(a, b);
}

bool ProjectionDecorator::cutSegment(const SceneCoord& a, const SceneCoord& b, SceneCoord* edgeA, SceneCoord* edgeB,
                                     double* t) const
{
    return wrapped_->cutSegment(a, b, edgeA, edgeB, t);
}

QList<QPolygonF> ProjectionDecorator::projectPolygon(const QVector<GeoCoord>& ring, bool split, int poleSide) const
{
    return wrapped_->projectPolygon(ring, split, poleSide);
}

QList<QPolygonF> ProjectionDecorator::projectPolyline(const QVector<GeoCoord>& path) const
{
    return wrapped_->projectPolyline(path);
}

bool ProjectionDecorator::isOnMap(const SceneCoord& scene) const
{
    // The wrapped map may cover less than the full rectangle that the base would test.
    return wrapped_->isOnMap(scene);
}

} // namespace Geometry
} // namespace Orbiscan

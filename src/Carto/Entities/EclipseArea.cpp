/*
 * Draws the edge of a body's umbra as seen at a satellite's altitude: the circle where the shadow
 * cone cuts a sphere around the body. init creates the surface item hidden and registers for
 * updates in surface mode alone; drawing also needs an altitude source and a visible item. Each
 * graphics pass builds the cone from the sun's position in the body's rotating axes, finds the cut
 * with solveQuadratic and projects a ring of points through the current projection. Radii,
 * altitude and distances must share one unit, as they are combined directly.
 */
#include "Carto/Entities/EclipseArea.h"

#include "Carto/Entities/Body.h"
#include "Carto/UpdateFlags.h"
#include "Carto/Updater.h"
#include "Geometry/CoordSystem.h"
#include "Geometry/CurrentProjection.h"
#include "Geometry/GeometricalPath.h"
#include "Geometry/ProjectableFrame.h"
#include "Geometry/Projection.h"
#include "Graphics/Scene.h"
#include "Graphics/SurfaceItem.h"

#include <CommonBody.h>
#include <CommonLineStyle.h>
#include <CommonProject.h>
#include <CommonSatellite.h>
#include <CommonSky.h>
#include <MathTools.h>

#include <QVector>

#include <cmath>

namespace Orbiscan {
namespace Carto {

namespace {

const int contourPoints = 512;

} // namespace

// Solves a*x^2 + b*x + c = 0 for its real roots; a must not be zero. For 1, -5, 6 the discriminant
// is 1 and the roots are 3 and 2. Without a real root it returns false and leaves both outputs
// untouched.
bool solveQuadratic(double a, double b, double c, double* first, double* second)
{
    const double discriminant = b * b - 4.0 * a * c;
    if (discriminant < 0.0)
        return false;
    // Negative values have already left above, so this catches a discriminant from 0 to just under
    // 1e-12 and gives both outputs the same root.
    if (std::fabs(discriminant) < 1e-12) {
        *first = -b / (2.0 * a);
        *second = *first;
        return true;
    }
    const double root = std::sqrt(discriminant);
    *first = (root - b) / (2.0 * a);
    *second = (-b - root) / (2.0 * a);
    return true;
}

EclipseArea::EclipseArea(CommonProject* project)
    : MessageHandler(QString())
    , CommonEclipseCircle(project)
{
}

EclipseArea::~EclipseArea() = default;

void EclipseArea::setAltitudeSource(std::function<double()> altitude)
{
    // The function is called again in each pass that draws, so whatever it captures must stay
    // alive until it is replaced or the area is gone.
    altitude_ = std::move(altitude);
}

void EclipseArea::init(Graphics::Scene* scene, Updater* updater)
{
    surface_ = new Graphics::SurfaceItem();
    surface_->hide();
    surface_->setFillColor(getFillColor());
    surface_->setFillOpacity(getFillOpacity());
    // An opacity of zero switches the fill off and leaves only the outline's style in use.
    surface_->setFillStyle(getFillOpacity() != 0);
    const CommonLineStyle* line = getLineStyle();
    surface_->setLineStyle(line->getQtPenStyle());
    surface_->setLineWidth(float(line->getWidth()));
    surface_->setLineColor(line->getColor());
    surface_->setZValue(103);
    if (scene)
        scene->addItem(surface_);
    // The shadow is drawn on the body's surface map only.
    if (updater && updater->getMode() == SurfaceMode)
        updater->registerUpdatable(this);
}

UpdateTrigger EclipseArea::getUpdateTrigger(UpdatableMode) const
{
    return TimeTrigger;
}

int EclipseArea::getUpdateFlags(UpdatableMode) const
{
    return GraphicsPass;
}

void EclipseArea::setParentTransform(Geometry::Transform* parent)
{
    parentTransform_ = parent;
}

void EclipseArea::setVisible(bool visible)
{
    visible_ = visible;
    if (surface_)
        surface_->setVisible(visible);
}

bool EclipseArea::isVisible() const
{
    return surface_ && surface_->isVisible();
}

void EclipseArea::updateGraphics(const MyTime&)
{
    // The switch is read before the item: most areas of a constellation stay hidden.
    if (!visible_ || !surface_ || !surface_->isVisible() || !altitude_ || !Geometry::currentProjection)
        return;
    const auto* satellite = dynamic_cast<const CommonSatellite*>(getParentPart());
    CommonBody* orbital = satellite ? satellite->getOrbitalBody() : nullptr;
    CommonSky* sky = project() ? project()->getSky() : nullptr;
    CommonBody* sunBody = sky ? sky->getSun() : nullptr;
    if (!orbital || !sunBody || orbital == sunBody)
        return;
    // A satellite whose data give it no place has no altitude to draw the shadow at.
    if (const auto* placed = dynamic_cast<const Geometry::Projectable*>(satellite); placed && !placed->hasPlace()) {
        // The polygon is emptied, not just left alone, or the shadow of the last known place would
        // stay on the map.
        surface_->setPolygons({});
        return;
    }
    auto* bodyFrame = dynamic_cast<Geometry::ProjectableFrame*>(orbital);
    auto* sun = dynamic_cast<Geometry::Projectable*>(sunBody);
    auto* body = dynamic_cast<Body*>(orbital);
    const Geometry::CoordSystem* coords = body ? body->getCoordSystem() : nullptr;
    if (!bodyFrame || !sun || !sun->getTransform() || !coords)
        return;

    // Ending the path at the body's rotation gives the sun in axes that turn with the body, which
    // the conversion to latitude and longitude below relies on.
    const Geometry::GeometricalPath sunToBody(sun->getTransform(), bodyFrame->getRotation());
    const QVector3D s = sunToBody.getOrigin();
    const double D = double(s.length());
    const double Rb = orbital->getRadius();
    const double Rs = sunBody->getRadius();
    // A body as large as the sun casts no cone that closes; a sun at the centre casts none at all.
    if (!(D > 0.0) || !(Rs > Rb) || !(Rb > 0.0))
        return;
    // Unit vector along the shadow's axis, from the body's centre away from the sun.
    const QVector3D d = -s / float(D);

    // Similar triangles put the apex at L behind the body's centre: radii 3 and 63 at a distance
    // of 100 give L = 300 / 60 = 5.
    const double L = Rb * D / (Rs - Rb);
    const double h = Rb * Rb / L;
    const double x0 = L - h;
    const double rt = std::sqrt(Rb * Rb - h * h);
    // The cone touches the body on a circle of radius rt, at h from the centre towards the apex.
    // R0 is the cone's radius extended back to the centre's plane. With Rb = 3 and L = 5: h = 1.8,
    // x0 = 3.2, rt = 2.4 and R0 = 3.75.
    const double R0 = rt * L / x0;
    const double rho = altitude_() + Rb;

    double first = 0.0;
    double second = 0.0;
    // Puts the cone's radius R0 * (1 - x / L) into x^2 + r^2 = rho^2 and divides by R0^2.
    if (!solveQuadratic(1.0 / (L * L) + 1.0 / (R0 * R0), -2.0 / L, 1.0 - rho * rho / (R0 * R0), &first, &second))
        return;
    // The larger root is the cut farther along the shadow. With R0 = 3.75, L = 5 and rho = 4 the
    // roots are about 3.92 and -0.32, and the circle's radius comes to about 0.81.
    const double x = std::max(first, second);
    if (x >= L) {
        // Past the apex the formula meets the cone's other nappe: at this altitude there is no umbra.
        surface_->setPolygons({});
        return;
    }
    const QVector3D centre = float(x) * d;
    // The clamp keeps rounding from handing sqrt a slightly negative number.
    const float rc = float(std::sqrt(std::max(0.0, rho * rho - x * x)));

    QVector3D u;
    QVector3D w;
    // With the axis almost along z, (-y, x, 0) shrinks towards zero length and gives no reliable
    // direction, so fixed axes serve instead.
    if (std::fabs(1.0f - std::fabs(d.z())) < 1e-5f) {
        u = QVector3D(1.0f, 0.0f, 0.0f);
        w = QVector3D(0.0f, 1.0f, 0.0f);
    } else {
        u = QVector3D(-d.y(), d.x(), 0.0f).normalized();
        w = QVector3D::crossProduct(d, u);
    }

    QVector<Geometry::GeoCoord> ring;
    ring.reserve(contourPoints);
    for (int k = 0; k < contourPoints; ++k) {
        // k stops at 511, so the first point is not repeated; k = 128 is a quarter turn.
        const double theta = 2.0 * k * PI * (1.0 / contourPoints);
        const QVector3D point = centre + rc * (float(std::cos(theta)) * u + float(std::sin(theta)) * w);
        const Geometry::GeoPosition geo = coords->toGeographic(point);
        ring.append(Geometry::GeoCoord(geo.latitude, geo.longitude));
    }
    // The ring around a pole closes along the edge away from the sun.
    const int poleSide = s.z() > 0.0f ? 2 : 1;
    surface_->setPolygons(Geometry::currentProjection->projectPolygon(ring, true, poleSide));
}

} // namespace Carto
} // namespace Orbiscan

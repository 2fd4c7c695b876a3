/*
 * Looks up solar-system bodies in a constant table and creates the value objects for their
 * position and orientation. A name is first turned into a Body_t, which then serves as the table
 * index for the other queries. Values outside the table give an empty name, a zero radius or a
 * null pointer.
 */
#include "KnownBodyCatalog.h"

#include "KnownBodyPosition.h"
#include "KnownBodyQuaternion.h"

namespace {
struct BodyInfo
{
    const char* name;
    double equatorial; // km, IAU WGCCRE 2015
    double polar;
};

// Rows are indexed by Body_t, so their order must match the enum; a row moved alone would give a
// body another's name and radii.
const BodyInfo bodies[KnownBodyCatalog::eBodyCount] = {
    {"Sun", 695700.0, 695700.0},     {"Mercury", 2440.53, 2438.26}, {"Venus", 6051.8, 6051.8},
    {"Earth", 6378.1366, 6356.7519}, {"Mars", 3396.19, 3376.20},    {"Jupiter", 71492.0, 66854.0},
    {"Saturn", 60268.0, 54364.0},    {"Uranus", 25559.0, 24973.0},  {"Neptune", 24764.0, 24341.0},
    {"Pluto", 1188.3, 1188.3},       {"Moon", 1737.4, 1737.4},
};
} // namespace

const KnownBodyCatalog& KnownBodyCatalog::instance()
{
    static const KnownBodyCatalog catalog;
    return catalog;
}

KnownBodyCatalog::Body_t KnownBodyCatalog::bodyOf(const QString& name) const
{
    const QString n = name.trimmed();
    for (int i = 0; i < eBodyCount; ++i)
        if (n.compare(QLatin1String(bodies[i].name), Qt::CaseInsensitive) == 0)
            return static_cast<Body_t>(i);
    return eUnknown;
}

QString KnownBodyCatalog::getName(Body_t body) const
{
    return body > eUnknown && body < eBodyCount ? QLatin1String(bodies[body].name) : QString();
}

double KnownBodyCatalog::getEquatorialRadius(Body_t body) const
{
    return body > eUnknown && body < eBodyCount ? bodies[body].equatorial : 0.0;
}

double KnownBodyCatalog::getPolarRadius(Body_t body) const
{
    return body > eUnknown && body < eBodyCount ? bodies[body].polar : 0.0;
}

double KnownBodyCatalog::getFlattening(Body_t body) const
{
    const double a = getEquatorialRadius(body);
    // Earth gives (6378.1366 - 6356.7519) / 6378.1366, about 0.00335. An unknown body has radius
    // 0, and the test avoids dividing by it.
    return a > 0.0 ? (a - getPolarRadius(body)) / a : 0.0;
}

CommonPosition* KnownBodyCatalog::newCatalogPosition(CommonProject* project, Body_t body, Body_t parent) const
{
    // Only the body is checked; the parent passes through as given, since eUnknown is a valid
    // parent meaning the Sun's centre.
    if (body <= eUnknown || body >= eBodyCount)
        return nullptr;
    return new KnownBodyPosition(project, body, parent);
}

CommonQuaternion* KnownBodyCatalog::newCatalogQuaternion(CommonProject* project, Body_t body) const
{
    if (body <= eUnknown || body >= eBodyCount)
        return nullptr;
    return new KnownBodyQuaternion(project, body);
}

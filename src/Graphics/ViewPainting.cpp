/*
 * Keeps one flag and one point shared by all callers, set and cleared by object scope.
 */
#include "Graphics/ViewPainting.h"

namespace Orbiscan {
namespace Graphics {

namespace {

bool painting = false;
QPointF awayPoint;

} // namespace

ViewPainting::ViewPainting(const QPointF& away)
{
    painting = true;
    awayPoint = away;
}

ViewPainting::~ViewPainting()
{
    painting = false;
}

bool ViewPainting::underWay()
{
    return painting;
}

const QPointF& ViewPainting::away()
{
    return awayPoint;
}

ViewPainting::Aside::Aside()
    : was_(painting)
{
    painting = false;
}

ViewPainting::Aside::~Aside()
{
    // Restoring the saved value, not true, keeps an Aside made outside a paint or within another
    // from switching the flag on.
    painting = was_;
}

} // namespace Graphics
} // namespace Orbiscan

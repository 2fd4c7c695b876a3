/*
 * Supplies the plain way of adding track curves and satellite icons: a non-null item joins the
 * scene, which then owns it.
 */
#include "Graphics/Scene.h"

#include "Graphics/CurveItemGroup.h"
#include "Graphics/IconItem.h"

namespace Orbiscan {
namespace Graphics {

Scene::Scene()
    : QGraphicsScene(nullptr)
{
}

Scene::~Scene() = default;

void Scene::addTrackCurves(CurveItemGroup* group)
{
    if (group)
        addItem(group);
}

void Scene::addSatelliteIcon(IconItem* icon)
{
    if (icon)
        addItem(icon);
}

} // namespace Graphics
} // namespace Orbiscan

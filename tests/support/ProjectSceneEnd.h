#pragma once

#include "Carto/Project.h"
#include "Carto/Updater.h"
#include "Geometry/CurrentCoordSystem.h"
#include "Geometry/CurrentProjection.h"
#include "Geometry/Projection.h"

#include <memory>

/*!
 * Ends a project built into a scene as the controller ends it: the project before the updater
 * and the scene, then \a inForce, the projection the entities went through (the decorator of
 * the mirrored views owns the projection it turns; null for none), and the process-wide
 * projection and coordinate system. Every pointer may already be empty.
 */
template <typename SceneType>
void endProjectScene(std::unique_ptr<Orbiscan::Carto::Project>& project,
                     std::unique_ptr<Orbiscan::Carto::Updater>& updater, std::unique_ptr<SceneType>& scene,
                     Orbiscan::Geometry::Projection* inForce)
{
    project.reset();
    updater.reset();
    scene.reset();
    delete inForce;
    Orbiscan::Geometry::setCurrentProjection(nullptr);
    Orbiscan::Geometry::setCurrentCoordSystem(nullptr);
}

//! The same with the projection the project holds at the end.
template <typename SceneType>
void endProjectScene(std::unique_ptr<Orbiscan::Carto::Project>& project,
                     std::unique_ptr<Orbiscan::Carto::Updater>& updater, std::unique_ptr<SceneType>& scene)
{
    endProjectScene(project, updater, scene, project ? project->getProjection() : nullptr);
}

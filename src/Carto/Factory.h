#pragma once

#include <CommonFactory.h>

namespace Orbiscan {
namespace Carto {

/*!
 * The mission model's entity factory: the project-model library's reader builds the project
 * through it, so that the parts the map draws or controls are the program's own classes. Every
 * operation it does not override keeps the library's class. Like the library's factory it only
 * constructs: the reader, or the project after loading, attaches what it returns.
 *
 * The controller creates it and hands it to the reader; the project keeps it for the parts it
 * creates later (station-to-satellite links, regions made at run time). It holds no data.
 */
class Factory : public CommonFactory
{
public:
    Factory();
    ~Factory() override;

    //! A new Carto::Project that keeps this factory, as its CommonProject part.
    CommonProject* newProject() override;
    //! A new Carto::StarCatalog, as its CommonStarCatalog part.
    CommonStarCatalog* newStarCatalog(CommonProject* project) override;
    //! A new Carto::Body, as its CommonBody part.
    CommonBody* newBody(CommonProject* project) override;
    //! A new Carto::Component, as its CommonComponent part.
    CommonComponent* newComponent(CommonProject* project) override;
    //! A new Carto::Frame, as its CommonFrame part.
    CommonFrame* newFrame(CommonProject* project) override;
    //! A new Carto::GroundStation, as its CommonGroundStation part.
    CommonGroundStation* newGroundStation(CommonProject* project) override;
    //! A new Carto::POI, as its CommonPOI part.
    CommonPOI* newPOI(CommonProject* project) override;
    //! A new Carto::MaskPoint, as its CommonMaskPoint part.
    CommonMaskPoint* newMaskPoint(CommonProject* project) override;
    //! A new Carto::MaskLine, as its CommonMaskLine part.
    CommonMaskLine* newMaskLine(CommonProject* project) override;
    //! A new Carto::MaskSurface, as its CommonMaskSurface part.
    CommonMaskSurface* newMaskSurface(CommonProject* project) override;
    //! Type 0 gives a new Carto::Link (the project relies on it for its station links); other types the library's.
    Structure::Visualizers::Visualizer* newVisualizer(const Structure::Visualizers::VisualizerType& type,
                                                      CommonProject* project) override;
    //! A new Carto::Satellite, as its CommonSatellite part.
    CommonSatellite* newSatellite(CommonProject* project) override;
    //! A new Carto::Cluster, as its CommonCluster part.
    CommonCluster* newCluster(CommonProject* project) override;
    //! A new Carto::EclipseArea, as its CommonEclipseCircle part.
    CommonEclipseCircle* newEclipseCircle(CommonProject* project) override;
    //! A new Carto::GlobalEventManager, as its CommonGlobalEventManager part.
    CommonGlobalEventManager* newGlobalEventManager(CommonProject* project) override;
    //! A new Carto::EventManager of \a entity, as its CommonEventManager part.
    CommonEventManager* newEventManager(CommonProject* project, IconProvider* entity) override;
    //! A new Carto::Event, as its CommonEvent part.
    CommonEvent* newEvent(const MyTime& date, const QString& name, CommonEventType* type, CommonFileCcsds* file,
                          const IconProvider* entity) override;
    //! A new closed Carto::ROI (a filled surface), as its CommonROI part.
    CommonROI* newClosedROI(CommonProject* project) override;
    //! A new open Carto::ROI (a line), as its CommonROI part.
    CommonROI* newOpenROI(CommonProject* project) override;
    //! A new Carto::SensorSatellite, as its CommonSensorSatellite part.
    CommonSensorSatellite* newSensorSatellite(CommonProject* project) override;
    //! A new Carto::SensorStation, as its CommonSensorStation part.
    CommonSensorStation* newSensorStation(CommonProject* project) override;
};

} // namespace Carto
} // namespace Orbiscan

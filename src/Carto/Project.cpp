#include "Carto/Project.h"

#include "Carto/SceneReference.h"
#include "Geometry/CurrentProjection.h"
#include "Geometry/Projection.h"
#include "Geometry/ProjectionFactory.h"
#include "Geometry/ProjectionParameters.h"
#include "Geometry/RootTransform.h"

#include <ChoiceHandler_t.h>
#include <CommonBody.h>
#include <CommonComponent.h>
#include <CommonNamedObject.h>
#include <CommonSatellite.h>
#include <CommonSky.h>
#include <MyException.h>
#include <ProjectEntityHelper.h>
#include <State.h>
#include <StateInstant.h>
#include <StateProp.h>

#include <QDebug>
#include <QVariant>

namespace Orbiscan {
namespace Carto {

namespace {

// The kinds of choice that "SceneReference" holds.
enum SceneReferenceKind { BodyReference = 2, SatelliteReference = 3, SensorReference = 5, StationReference = 6 };

const QString defaultReferenceName = QStringLiteral("Default");

// The operation's full signature, for the null-pointer message: written out so that the text
// does not depend on the compiler.
const char* nullValueSignature(const ChoiceHandler_t*)
{
    return "void Orbiscan::Carto::Project::getInitialStateValue(const QString&, _T_*) [with _T_ = ChoiceHandler_t]";
}

const char* nullValueSignature(const bool*)
{
    return "void Orbiscan::Carto::Project::getInitialStateValue(const QString&, _T_*) [with _T_ = bool]";
}

const char* nullValueSignature(const double*)
{
    return "void Orbiscan::Carto::Project::getInitialStateValue(const QString&, _T_*) [with _T_ = double]";
}

} // namespace

Project::Project(CommonFactory* factory)
    : MessageHandler(QString())
    , QObject(nullptr)
    , CommonProject(factory)
{
}

Project::~Project()
{
    delete rootTransform_;
}

void Project::setTrackHelper(Trackable* trackable, TrackHelper* helper)
{
    if (helper)
        trackHelpers_.insert(trackable, helper);
    else
        trackHelpers_.remove(trackable);
}

Geometry::RootTransform* Project::getRootTransform()
{
    if (!rootTransform_) {
        rootTransform_ = new Geometry::RootTransform;
    }
    return rootTransform_;
}

State* Project::ownInitialState()
{
    StateInstant* instant = getInitStateInstant();
    State* state = instant ? instant->findState(getApplicationId()) : nullptr;
    if (!state && instant) {
        addAppToStates(getSelfApplication(), nullptr);
        instant = getInitStateInstant();
        state = instant ? instant->findState(getApplicationId()) : nullptr;
    }
    if (!state)
        throw MyException(QObject::tr("Can't create a defaut state for Orbiscan"));
    return state;
}

template <typename T>
void Project::getInitialStateValue(const QString& name, T* value)
{
    if (!value)
        throw MyException(QStringLiteral("nullptr value in %1").arg(QLatin1String(nullValueSignature(value))));
    const StateProp* property = ownInitialState()->findProp(name);
    if (!property)
        throw MyException(tr("Can't find the %1 state property which is mandatory").arg(name));
    const QVariant& stored = property->getValue();
    const int type = qMetaTypeId<T>();
    if (!stored.canConvert(type))
        throw MyException(tr("The %1 state property cannot be converted to the specified type").arg(name));
    if (stored.userType() == type) {
        *value = stored.value<T>();
        return;
    }
    QVariant converted(stored);
    if (converted.convert(type)) {
        *value = converted.value<T>();
        return;
    }
    // Convertible by type but not by content (a text that is no number): the default value
    // stands, and the log shows which property to mend.
    *value = T();
    qWarning().noquote() << tr("The %1 state property could not be converted; its default value is used").arg(name);
}

template void Project::getInitialStateValue<ChoiceHandler_t>(const QString&, ChoiceHandler_t*);
template void Project::getInitialStateValue<bool>(const QString&, bool*);
template void Project::getInitialStateValue<double>(const QString&, double*);

void Project::init(Graphics::Scene* scene, UpdatableMode /*mode*/, Updater* /*updater*/)
{
    if (!scene)
        throw MyException(tr("Invalid Scene in %1").arg(QStringLiteral("init")));
    // The scene content (root transform, star catalogue, terminators, entities, links, view
    // grid) is not built here yet: the map shows the projection's background alone.
}

QStringList Project::getStoreCommands() const
{
    return QStringList();
}

void Project::readProjectionParameters(UpdatableMode mode, QString& name, Geometry::ProjectionParameters& parameters)
{
    parameters = Geometry::ProjectionParameters();
    if (mode == ZenithMode) {
        // The sky above a station is always the azimuthal view; "MapProjection" is not read.
        name = QStringLiteral("Azimuthal");
        getInitialStateValue(QStringLiteral("ProjectionOnHorizon"), &parameters.projectionOnHorizon);
        getInitialStateValue(QStringLiteral("FieldOfView"), &parameters.fieldOfView);
        return;
    }
    ChoiceHandler_t projection;
    getInitialStateValue(QStringLiteral("MapProjection"), &projection);
    name = projection.toString();
}

Geometry::Projection* Project::createProjection(UpdatableMode mode)
{
    QString name;
    Geometry::ProjectionParameters parameters;
    readProjectionParameters(mode, name, parameters);

    const Geometry::ProjectionFactory factory;
    Geometry::Projection* projection = factory.createProjection(name, parameters);
    if (!projection)
        throw MyException(QObject::tr("Unknown map projection : %1").arg(name));
    if (mode == ZenithMode)
        projection->setCanMoveCentre(false);
    // The mirrored views: the scene is built on the projection itself (its size, its
    // background), while every entity projects through the decorator.
    if (mode == SensorMode || mode == SkyMode || mode == NadirMode)
        projection_ = factory.createReverseLongitudeDecorator(projection);
    else
        projection_ = projection;
    Geometry::setCurrentProjection(projection_);
    return projection;
}

SceneReference* Project::getSceneReference()
{
    ChoiceHandler_t choice;
    getInitialStateValue(QStringLiteral("SceneReference"), &choice);
    const QString name = choice.toString();
    const bool isDefault = name == defaultReferenceName;
    const ProjectEntityHelper helper(this);

    // The first entity of a kind whose full names the helper lists, or the named one.
    auto byKindFlag = [&](int flag, const char* noneText) -> CommonProjectPart* {
        if (!isDefault)
            return helper.getNamedObjectByFullName(name, flag);
        const QStringList names = helper.getProjectFullNameList(flag);
        if (names.isEmpty())
            throw MyException(tr(noneText));
        return helper.getNamedObjectByFullName(names.first(), flag);
    };

    CommonProjectPart* found = nullptr;
    switch (choice.getType()) {
    case BodyReference:
        if (!isDefault) {
            found = helper.getNamedObjectByFullName(name, CommonNamedObject::eBody);
        } else {
            const QList<CommonBody*> bodies = getBodyList();
            if (!bodies.isEmpty())
                found = bodies.first();
            else if (getSky())
                found = getSky()->getSun();
        }
        break;
    case SatelliteReference: {
        CommonSatellite* satellite = nullptr;
        if (!isDefault) {
            satellite =
                dynamic_cast<CommonSatellite*>(helper.getNamedObjectByFullName(name, CommonNamedObject::eSatellite));
        } else {
            const QList<CommonSatellite*> satellites = getSatelliteList();
            if (satellites.isEmpty())
                throw MyException(tr("At least one satellite should be defined in the project."));
            satellite = satellites.first();
        }
        // The map follows the satellite's main component, not the satellite.
        if (satellite)
            found = satellite->getMainComponent();
        break;
    }
    case SensorReference:
        found = byKindFlag(CommonNamedObject::eSensorSatellite,
                           QT_TR_NOOP("At least one sensor should be defined in the project."));
        break;
    case StationReference:
        found = byKindFlag(CommonNamedObject::eGroundStation,
                           QT_TR_NOOP("At least one station should be defined in the project."));
        break;
    default:
        throw MyException(tr("Wrong type for properties %1.").arg(QStringLiteral("SceneReference")));
    }

    auto* reference = dynamic_cast<SceneReference*>(found);
    if (!reference)
        throw MyException(tr("%1 should be defined in the project to be used as a scene reference").arg(name));
    return reference;
}

void Project::slotToggleSatellitesVisible()
{
}

void Project::slotToggleStationsVisible()
{
}

void Project::slotEnableTrack(QString, bool)
{
}

void Project::slotSetTrackWindow(QString, MyDuration, MyDuration)
{
}

void Project::slotEnableStationLinksForSatellite(QString, bool)
{
}

void Project::slotEnablePlanetographicGrid(QString, bool)
{
}

void Project::slotEnableAimContour(QString, bool)
{
}

void Project::slotEnableSensorTrace(QString, bool)
{
}

void Project::slotChangeLayerVisibility(QString, bool)
{
}

void Project::slotChangeLayerOpacity(QString, double)
{
}

void Project::slotEnableSatelliteFrameAxes(QString, bool)
{
}

void Project::slotEnableInertialFrameAxes(QString, bool)
{
}

void Project::slotEnableQSWFrameAxes(QString, bool)
{
}

void Project::slotEnableStation(QString, bool)
{
}

void Project::slotEnableStationText(QString, bool)
{
}

void Project::slotEnableAllStation(QString, bool)
{
}

void Project::slotEnableAllStationText(QString, bool)
{
}

void Project::slotEnableAllSensorStationContour(QString, bool)
{
}

void Project::slotEnableAllSensorStationSurface(QString, bool)
{
}

void Project::slotEnableAllStationSatelliteLinks(QString, bool)
{
}

void Project::slotEnableAllStationSatelliteLinksTexts(QString, bool)
{
}

void Project::slotEnablePOI(QString, bool)
{
}

void Project::slotEnablePOIText(QString, bool)
{
}

void Project::slotEnableAllPOI(QString, bool)
{
}

void Project::slotEnableAllPOIText(QString, bool)
{
}

void Project::slotChangePOIIconColor(QString, QColor)
{
}

void Project::slotEnableROI(QString, bool)
{
}

void Project::slotEnableROIText(QString, bool)
{
}

void Project::slotEnableAllROI(QString, bool)
{
}

void Project::slotEnableAllROIText(QString, bool)
{
}

void Project::slotEnableROIContour(QString, bool)
{
}

void Project::slotEnableROIFill(QString, bool)
{
}

void Project::slotEnableAllROIContour(QString, bool)
{
}

void Project::slotEnableAllROIFill(QString, bool)
{
}

void Project::slotChangeROIFillOpacity(QString, int)
{
}

void Project::slotChangeROIContourColor(QString, QColor)
{
}

void Project::slotChangeROIContourWidth(QString, float)
{
}

void Project::slotHierarchyVisibility(QString, bool)
{
}

void Project::slotEnableVisibilityCircle(QString, bool)
{
}

void Project::slotEnableEclipseCircle(QString, bool)
{
}

void Project::slotEnableSubEntityPoint(QString, bool)
{
}

void Project::slotSetEventsVisible(QString, QStringList)
{
}

void Project::slotSetStarTrackList(QStringList)
{
}

void Project::slotSetSensorGeometrySectionCount(uint)
{
}

void Project::slotSetSensorCoverageSignificantThreshold(double)
{
}

void Project::slotSetSensorCoverageMergingThreshold(double)
{
}

void Project::slotSetSensorCoverageNadirOptimization(bool)
{
}

void Project::slotSetTrackSamplingResolution(int)
{
}

void Project::slotChangeStationSatelliteLinksTextFont(QFont)
{
}

void Project::slotChangeStationSatelliteLinksTextFormat(QString)
{
}

void Project::slotCreateROI(QString, QString, QStringList, Graphics::Scene*, Carto::Updater*)
{
}

void Project::slotEnableAllMask(QString, bool)
{
}

void Project::slotEnableAllMaskText(QString, bool)
{
}

void Project::slotEnableMaskPoint(QString, bool)
{
}

void Project::slotEnableMaskPointText(QString, bool)
{
}

void Project::slotEnableMaskLine(QString, bool)
{
}

void Project::slotEnableMaskLineText(QString, bool)
{
}

void Project::slotEnableMaskSurface(QString, bool)
{
}

void Project::slotEnableMaskSurfaceText(QString, bool)
{
}

void Project::slotEnableMaskSurfaceOutline(QString, bool)
{
}

void Project::slotEnableMaskSurfaceFill(QString, bool)
{
}

void Project::slotChangeClusterSymbol(QString, QString)
{
}

void Project::slotChangeClusterVisibility(QString, QString)
{
}

void Project::slotChangeVisualizerVisibility(QString, bool)
{
}

void Project::slotOnSimulationTimeModeChanged(bool)
{
}

} // namespace Carto
} // namespace Orbiscan

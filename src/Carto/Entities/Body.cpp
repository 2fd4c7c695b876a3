/*
 * Places a body of the project in the map's transform tree and keeps its drawing in step with
 * time. init loads the position and orientation data, builds the coordinate system, then chooses
 * what to draw from two flags, isRoot() and referenceStation_, so setReferenceMode has to come
 * before it. On a time step, updateGeometry evaluates the data into the body's frame, and
 * updateGraphics then reads that frame to place the icon. Members such as grid_ and icon_ stay
 * null when init did not build them, and the other methods test for that.
 */
#include "Carto/Entities/Body.h"

#include "Carto/Entities/PlanetographicGrid.h"
#include "Carto/Entities/Terminator.h"
#include "Carto/Entities/Track.h"
#include "Carto/UpdateFlags.h"
#include "Carto/Updater.h"
#include "Geometry/CoordSystem.h"
#include "Geometry/CurrentCoordSystem.h"
#include "Geometry/CurrentProjection.h"
#include "Geometry/EllipsoidalCoordSystem.h"
#include "Geometry/PartiallyVisible.h"
#include "Geometry/ProcessValues.h"
#include "Geometry/Projection.h"
#include "Geometry/SphericalCoordSystem.h"
#include "Graphics/AxesItem.h"
#include "Graphics/Scene.h"
#include "Graphics/Tiles/WebRequester.h"
#include "Layers/GraphicLayer.h"
#include "Layers/LayerFactory.h"

#include <CommonGeometry.h>
#include <CommonGroundStation.h>
#include <CommonOrientation.h>
#include <CommonPOI.h>
#include <CommonPosition.h>
#include <CommonProject.h>
#include <CommonProjectTime.h>
#include <CommonProp2d.h>
#include <CommonQuaternion.h>
#include <CommonROI.h>
#include <KnownBodyCatalog.h>
#include <Layer.h>
#include <LayerManager.h>
#include <LocalTileMapLayer.h>
#include <MyException.h>

#include <QDebug>
#include <QDir>
#include <QGraphicsView>

namespace Orbiscan {
namespace Carto {

namespace {

const int iconZValue = 112;
// The polar radius of an ellipsoidal body, as a fraction of the equatorial one.
const double polarRadiusRatio = 0.9966471893352525;

// The child kinds a body hangs under its centre: satellites, clusters and child bodies (a body
// without geometry is a body too).
bool hangsUnderCentre(CommonNamedObject::WuxObjectTypeEnum_t type)
{
    // setParentTransform uses this test to pick which child entities move with the centre.
    // Stations, points and regions come from their own lists and hang under another transform.
    return type == CommonNamedObject::eSatellite || type == CommonNamedObject::eCluster ||
           type == CommonNamedObject::eBody || type == CommonNamedObject::eBodyWithoutGeometry;
}

// The Earth's fine tile pyramid, where the suite installs it; relative paths of local pyramids
// are taken against the parent of the program's directory.
const char* const earthTilePyramidPath = "../Viewer3D/bin/extras/BMNG/textures/hires/BMNG";

// The cast goes sideways from the library's entity type to the interface, so it has to be a
// dynamic_cast. It yields null for an entity that lacks the interface, and for a null entry, and
// both are passed over.
template <typename List>
void initEach(const List& list, Graphics::Scene* scene, Updater* updater)
{
    for (auto* entity : list) {
        if (auto* updatable = dynamic_cast<Updatable*>(entity)) {
            updatable->init(scene, updater);
        }
    }
}

template <typename List>
void hangEach(const List& list, Geometry::Transform* parent)
{
    for (auto* entity : list) {
        if (auto* projectable = dynamic_cast<Geometry::Projectable*>(entity)) {
            projectable->setParentTransform(parent);
        }
    }
}

template <typename List>
void observeEach(const List& list, Geometry::ProjectableFrame* observer)
{
    for (auto* entity : list) {
        if (auto* partial = dynamic_cast<Geometry::PartiallyVisible*>(entity)) {
            partial->setObserver(observer);
        }
    }
}

} // namespace

// MessageHandler is not among the direct bases, so it is a virtual one: the most derived class
// constructs it, and it is built before QObject and CommonBody whatever order is written here.
Body::Body(CommonProject* project)
    : MessageHandler(QString())
    , QObject(nullptr)
    , CommonBody(project)
{
    // A top-level body gets no setParentTransform, yet a path through its frame (a track of
    // its moon, of its satellites) must still bring it to the path's time.
    setUpdatable(this);
}

Body::~Body()
{
    qDeleteAll(terminators_);
    terminators_.clear();
    // Unregister first, delete after: otherwise the updater would still hold a pointer to a
    // deleted grid.
    if (grid_ && gridUpdater_) {
        gridUpdater_->unregisterUpdatable(grid_);
    }
    delete grid_;
    grid_ = nullptr;
    // icon_ becomes null by itself if the scene has already deleted the item, so this never
    // deletes it twice. A live icon leaves its scene in its own destructor.
    delete icon_.data();
    // The current coordinate system is a global that other bodies read for their tooltips. It is
    // cleared only if it is this body's own, so that deleting another body leaves the reference's
    // system installed.
    if (Geometry::currentCoordSystem == coordSystem_) {
        Geometry::setCurrentCoordSystem(nullptr);
    }
    delete coordSystem_;
}

void Body::setReferenceMode(UpdatableMode mode)
{
    if (mode != SurfaceMode) {
        throw MyException(QStringLiteral("Invalid reference mode for Body"));
    }
    // loadGeometry turns the default ephemeris mode into the catalogue mode, and a body the
    // catalogue does not know has no data there. Such a body is accepted only with custom
    // ephemeris.
    if (!getKBC().isKnownBody(getShortName()) && getEphemerisMode() != eEphemerisCustom) {
        throw MyException(tr("On a body which is not a solar system planet, ephemeris should be customized to "
                             "have a proper display of positions."));
    }
    setAsRoot(true);
}

void Body::init(Graphics::Scene* scene, Updater* updater)
{
    if (!scene) {
        throw MyException(tr("Invalid scene in %1").arg(QStringLiteral("init")));
    }
    // Finds out whether a station of this body carries the zenith view. The station must already
    // be the root at this point, and the flag must be set before the choice between icon and
    // layers below.
    if (updater->getMode() == ZenithMode) {
        for (CommonGroundStation* station : getGroundStations()) {
            auto* frame = dynamic_cast<Geometry::ProjectableFrame*>(station);
            if (frame && frame->isRoot()) {
                referenceStation_ = true;
            }
        }
    }
    loadGeometry();

    const double radius = getRadius();
    delete coordSystem_;
    if (isEllipsoid()) {
        // The second argument is the polar radius: an equatorial radius of 6378 gives about
        // 6356.6.
        coordSystem_ = new Geometry::EllipsoidalCoordSystem(radius, radius * polarRadiusRatio);
    } else {
        coordSystem_ = new Geometry::SphericalCoordSystem(radius, 0.0, false);
    }

    // Three cases: the root gets layers and a grid, an ordinary body gets an icon and a grid, and
    // a body that carries the reference station gets none of them.
    if (isRoot()) {
        Geometry::setCurrentCoordSystem(coordSystem_);
        createLayers(scene);
        createPlanetographicGrid(scene, updater);
    } else if (!referenceStation_) {
        createIcon(scene);
        createPlanetographicGrid(scene, updater);
    }

    updater->registerUpdatable(this);
    placeReport_.setPassWarnings(&updater->getPassWarnings(), this);
    updater->registerStreamGeometry(getGeometry());
    initEntities(scene, updater);
}

void Body::loadGeometry()
{
    if (getType() == eBodyWithoutGeometry) {
        return;
    }
    // The switch comes before the catalogue test below, so a body in default mode goes on to
    // receive catalogue data in the same call.
    if (getEphemerisMode() == eEphemerisDefault) {
        handleMessage(tr("Warning: Orbiscan doesn't handle default ephemeris mode, switching to catalog mode for "
                         "body: %1.")
                          .arg(getShortName()));
        setEphemerisMode(eEphemerisCatalog);
    }
    CommonGeometry* geometry = getGeometry();
    if (!geometry) {
        return;
    }
    // Catalogue data replaces whatever position the project gave. The orientation object is kept,
    // but its value and kind are both overwritten, so that it is read as a quaternion.
    if (getEphemerisMode() == eEphemerisCatalog) {
        geometry->setPosition(newCatalogPosition());
        if (CommonOrientation* orientation = geometry->getOrientation()) {
            orientation->setQuaternion(newCatalogQuaternion());
            orientation->setKind(CommonOrientation::QUATERNION);
        }
    }
    CommonProject* owner = project();
    // True only for a project that is not real time and whose time is not unbounded. A missing
    // project time counts as bounded and gives true; a real-time project, or no project, gives
    // false.
    bool now = false;
    if (owner && !owner->isRealTime()) {
        CommonProjectTime* time = owner->getProjectTime();
        now = !(time && time->isUnbounded());
    }
    if (CommonPosition* position = geometry->getPosition()) {
        position->loadData(now);
    }
    if (CommonOrientation* orientation = geometry->getOrientation()) {
        orientation->loadData(now);
    }
}

void Body::createIcon(Graphics::Scene* scene)
{
    CommonProp2d* prop = getProp2d();
    auto* icon = new Graphics::IconItem(prop ? prop->getIcon() : nullptr);
    icon->setText(getShortName());
    icon->setZValue(iconZValue);
    // Matches the initial false of iconVisible_; the icon appears only once setIconVisible asks
    // for it.
    icon->setVisible(false);
    // The body deletes its icon: the icon never asks a body that is gone.
    icon->setFullNameSource([this] { return getFullName(); });
    // The tooltip is computed when the icon asks for it, not at every time step.
    connect(icon, SIGNAL(sigUpdateTooltipRequested()), this, SLOT(slotUpdateIconTooltip()));
    scene->addItem(icon);
    icon_ = icon;
}

void Body::createLayers(Graphics::Scene* scene)
{
    const Layers::LayerFactory factory(this);
    const QList<Structure::Layers::Layer*> layers =
        getLayerManager() ? getLayerManager()->getLayers() : QList<Structure::Layers::Layer*>();
    // Without a current projection the name is empty, and a layer that names a projection then
    // counts as incompatible.
    const QString projectionName = Geometry::currentProjection ? Geometry::currentProjection->getName() : QString();

    // The Earth with nothing but its built-in picture takes the fine tile pyramid when it is
    // installed: the equirectangular projection is the pyramid's own, so no projection test.
    if (getKBC().isNamedEarth(getShortName()) && layers.size() == 1 &&
        layers.first()->getLayerType() == Structure::Layers::Layer::eBuiltin &&
        projectionName == QLatin1String("Equirectangular")) {
        const QString relativePath = QString::fromLatin1(earthTilePyramidPath);
        if (QDir(Structure::Layers::LocalTileMapLayer::getAbsoluteTileMapPath(relativePath)).exists()) {
            const Structure::Layers::LocalTileMapLayer tiles(project(), layers.first()->getShortName(), relativePath,
                                                             QString());
            scene->addLayer(factory.createGraphicLayer(tiles));
            // The tiles replace the built-in picture, so the loop below must not add it as well.
            return;
        }
    }

    // The scene stacks them in the order they come: the last description goes first.
    for (int i = layers.size() - 1; i >= 0; --i) {
        const Structure::Layers::Layer* description = layers.at(i);
        // The try block is inside the loop: a layer that cannot be created is reported, and the
        // remaining ones are still added.
        try {
            QString layerProjection = description->getProjectionName();
            // A layer without a projection name fits any map, and letter case is ignored:
            // "mercator" matches "Mercator".
            bool incompatible =
                !layerProjection.isEmpty() && layerProjection.compare(projectionName, Qt::CaseInsensitive) != 0;
            // A web service's pictures show right only on the maps of its reference systems; its
            // map stays hidden, so it fetches nothing.
            if (!incompatible && description->getLayerType() == Structure::Layers::Layer::eWMSTileMap &&
                !Graphics::WebRequester::canDraw(projectionName)) {
                incompatible = true;
                // This text only fills the warning below, which would otherwise show empty
                // brackets for the layer's projection.
                if (layerProjection.isEmpty())
                    layerProjection = QStringLiteral("Equirectangular, Mercator");
            }
            // An incompatible layer is created and added too, but disabled, so it keeps its place
            // in the stack. With descriptions A, B, C the scene receives C, B, A.
            Layers::GraphicLayer* layer = factory.createGraphicLayer(*description);
            layer->setVisible(false);
            if (incompatible) {
                layer->setEnabled(false);
                handleMessage(tr("Warning: Projection of layer \"%1\" (%2) is not compatible with the current "
                                 "projection (%3). This layer will be ignored.")
                                  .arg(description->getShortName(), layerProjection, projectionName));
            }
            scene->addLayer(layer);
        } catch (const MyException& exception) {
            handleMessage(exception.getText());
        }
    }
}

void Body::createPlanetographicGrid(Graphics::Scene* scene, Updater* updater)
{
    delete grid_;
    grid_ = new PlanetographicGrid(getRadius(), getRotation());
    // The same transform as for the surface entities in setParentTransform, so the grid turns with
    // the body.
    grid_->setParentTransform(getInnermostTranslation());
    gridUpdater_ = updater;
    grid_->init(scene, updater);
}

void Body::setPlanetographicGridVisible(bool visible)
{
    if (grid_) {
        grid_->setVisible(visible);
    }
}

void Body::initEntities(Graphics::Scene* scene, Updater* updater)
{
    for (CommonEntity* child : getChildEntities()) {
        const WuxObjectTypeEnum_t type = child->getType();
        if (type == eSatellite || type == eCluster) {
            if (auto* updatable = dynamic_cast<Updatable*>(child)) {
                updatable->init(scene, updater);
            }
        } else if (type != eBody && type != eBodyWithoutGeometry) {
            // The project initialises every body itself.
            qWarning().noquote()
                << QStringLiteral("Entity type not handled in '%1'").arg(QStringLiteral("initEntities"));
        }
    }
    initEach(getGroundStations(), scene, updater);
    initEach(getPOIs(), scene, updater);
    initEach(getROIs(), scene, updater);
    // Only terminators that exist by now are initialised here; one made by createTerminator after
    // this call is not.
    for (Terminator* terminator : terminators_) {
        terminator->init(scene, updater);
    }
}

Terminator* Body::createTerminator(Geometry::Projectable* object, CommonVisibilityCircle* circle, bool sunTerminator)
{
    auto* terminator = new Terminator(this, object, circle, sunTerminator);
    // Appended after construction: if the constructor throws, the list is unchanged.
    terminators_.append(terminator);
    return terminator;
}

void Body::setParentTransform(Geometry::Transform* parent)
{
    translation_.setParent(parent);
    setUpdatable(this);
    // These children follow the centre but not the body's rotation, as a satellite's orbit does
    // not turn with the ground below it. The surface lists further down use the innermost
    // translation, which includes the rotation.
    for (CommonEntity* child : getChildEntities()) {
        if (!hangsUnderCentre(child->getType())) {
            continue;
        }
        if (auto* projectable = dynamic_cast<Geometry::Projectable*>(child)) {
            projectable->setParentTransform(&translation_);
        }
    }
    hangEach(getGroundStations(), getInnermostTranslation());
    hangEach(getPOIs(), getInnermostTranslation());
    hangEach(getROIs(), getInnermostTranslation());
}

void Body::setChildrenObserver(Geometry::ProjectableFrame* observer, UpdatableMode mode)
{
    // The mode is checked before the early return, so an invalid mode throws even for the
    // reference body. The test relies on the order of the enumerators.
    if (mode > ZenithMode) {
        throw MyException(QStringLiteral("Invalid UpdatableMode for Body"));
    }
    if ((mode == ZenithMode && referenceStation_) || (mode == SurfaceMode && isRoot())) {
        return;
    }
    observeEach(getGroundStations(), observer);
    if (grid_) {
        grid_->setObserver(observer);
    }
    observeEach(getPOIs(), observer);
    observeEach(getROIs(), observer);
}

UpdateTrigger Body::getUpdateTrigger(UpdatableMode) const
{
    return TimeTrigger;
}

int Body::getUpdateFlags(UpdatableMode mode) const
{
    if (mode >= SurfaceMode && mode <= NadirMode) {
        return BothPasses;
    }
    if (mode == ZenithMode) {
        // init built no icon for the body that carries the station, so there is nothing to move in
        // the graphics pass. Its geometry is still needed, because the station hangs under its
        // frame.
        return referenceStation_ ? GeometryPass : BothPasses;
    }
    throw MyException(QStringLiteral("Invalid UpdatableMode for Body"));
}

void Body::updateGeometry(const MyTime& time)
{
    // A hit puts back the frame kept for this instant, so the data is not evaluated again and a
    // missing place is not reported again.
    if (frames_.restore(time, *this)) {
        return;
    }
    CommonGeometry* geometry = getGeometry();
    if (!geometry) {
        return;
    }
    QVector3D p;
    QQuaternion q;
    bool placed = true;
    CommonPosition* position = geometry->getPosition();
    if (position) {
        p = position->getValueAt(time);
        placed = setPosition(p);
    }
    CommonOrientation* orientation = geometry->getOrientation();
    if (orientation) {
        q = orientation->getValueAt(time);
        // setOrientation stands on the left of && on purpose: written the other way round, a
        // failed position would skip it and leave the old orientation in the frame.
        placed = setOrientation(q) && placed;
    }
    // A null pointer records that the body has no such data, which differs from a zero position or
    // an identity rotation.
    frames_.store(time, position ? &p : nullptr, orientation ? &q : nullptr);
    if (!placed) {
        placeReport_.noPlace(getFullName(), time);
    }
}

void Body::updateGraphics(const MyTime& time)
{
    // Sent before the early return, since the root has no icon but does have the texture layers
    // that follow the time.
    emit sigUpdateTexture(time);
    if (isRoot() || !icon_) {
        return;
    }
    // Data that gave no finite place left the frame where it was: no icon meanwhile.
    if (hasPlace() != placed_) {
        // Applies the stored switch again with the new state. If iconVisible_ is true and the
        // place is lost, the icon hides while iconVisible_ stays true, so it comes back by itself
        // when the place does.
        placed_ = !placed_;
        setIconVisible(iconVisible_);
    }
    if (!icon_->isVisible()) {
        return;
    }
    // Stays zero when the icon's scene has no view. With several views, the first one decides the
    // offset.
    QPointF tolerance(0.0, 0.0);
    if (QGraphicsScene* scene = icon_->scene(); scene && !scene->views().isEmpty()) {
        tolerance = Graphics::AxesItem::pickToleranceOf(scene->views().first());
    }
    icon_->setPos(getScenePosition() + tolerance);
}

void Body::updateStreamData()
{
    CommonGeometry* geometry = getGeometry();
    CommonPosition* position = geometry ? geometry->getPosition() : nullptr;
    MyTime start;
    MyTime end;
    if (position && position->streamGetTimeBoundaries(&start, &end)) {
        emit sigUpdateStreamBoundaries(start, end);
    }
}

bool Body::isTrackable()
{
    // The same condition under which init builds an icon: the reference does not move on its own
    // map.
    return !isRoot() && !referenceStation_;
}

void Body::setupTrack(Track* track, Updater* updater)
{
    CommonGeometry* geometry = getGeometry();
    CommonPosition* position = geometry ? geometry->getPosition() : nullptr;
    // A body without position data is treated as constant. In the STREAM case below, position is
    // therefore never null.
    const int kind = position ? position->getDataKind() : CommonValue::CONSTANT;
    const MyDuration hour(1.0, MyDuration::HOUR);
    switch (kind) {
    case CommonValue::CONSTANT:
    case CommonValue::FILE:
        track->setBounds(project()->getStartTime(), project()->getEndTime());
        track->setWindow(hour, hour);
        break;
    case CommonValue::STREAM:
        track->setStreamMode(true);
        track->setBounds(MyTime::_origin__, MyTime::_origin__);
        track->setWindow(hour, MyDuration::_zero__);
        updater->registerStreamUpdatable(position->getStreamId(), this);
        break;
    default:
        // Thrown before anything has been set on the track.
        throw MyException(QStringLiteral("Case not implemented in %1")
                              .arg(QStringLiteral("virtual void Orbiscan::Carto::Body::setupTrack(Orbiscan::Carto::"
                                                  "Track*, Orbiscan::Carto::Updater*)")));
    }
    if (position && position->hasColorFile()) {
        track->loadColours(position->getColorFile());
    }
    if (icon_) {
        icon_->installIconSceneEventFilter(track->getCurveGroup());
    }
}

void Body::setStreamWindow(const MyDuration& window)
{
    // The list is gathered at the first call and then kept, so the values and their data kinds
    // must be settled by then.
    if (!streamedValuesGathered_) {
        for (CommonValue* value : getValuesList()) {
            if (value && value->getDataKind() == CommonValue::STREAM) {
                streamedValues_.append(value);
            }
        }
        streamedValuesGathered_ = true;
    }
    const MyDuration hour(1.0, MyDuration::HOUR);
    for (CommonValue* value : streamedValues_) {
        // A window of ten minutes becomes one hour; a window of three hours is passed on as it is.
        value->setStreamWindow(window < hour ? hour : window);
    }
}

void Body::setIconVisible(bool visible)
{
    if (!isRoot() && icon_) {
        // The request is remembered even while the body has no place, so updateGraphics can honour
        // it later.
        iconVisible_ = visible;
        icon_->setVisible(visible && placed_);
    }
}

void Body::slotUpdateIconTooltip()
{
    if (!icon_ || !Geometry::currentCoordSystem) {
        return;
    }
    QVector3D centre;
    try {
        // The origin of the translation's frame is the body's centre; toRoot expresses it in the
        // axes of the root.
        centre = translation_.toRoot(QVector3D(0.0f, 0.0f, 0.0f));
    } catch (const MyException&) {
        // A body not linked to the root has no sub-point to show.
        return;
    }
    // Uses the current system, not this body's coordSystem_: the result is the point of the
    // reference body that lies under this one.
    const Geometry::GeoPosition geo = Geometry::currentCoordSystem->toGeographic(centre);
    const int precision = Orbiscan::geographicPrecision;
    // The tooltip is rich text, so the name is escaped: a "<" in it would otherwise be read as
    // markup. Passing all three strings to one arg call also keeps a "%2" in the name from being
    // replaced.
    icon_->setIconToolTip(QStringLiteral("<pre><center><b><font color=\"red\">%1</font></b></center><i>(WUX "
                                         "approximate coordinates)</i><br>Latitude  : <b>%2°</b><br>Longitude : "
                                         "<b>%3°</b></pre>")
                              .arg(getShortName().toHtmlEscaped(), QString::number(geo.latitude, 'f', precision),
                                   QString::number(geo.longitude, 'f', precision)));
}

} // namespace Carto
} // namespace Orbiscan

/*
 * Draws a satellite on the map as an icon at its scene position and three sets of axes, all placed
 * from its main component. init must come first: it sets up the component, its frame and the
 * eclipse circle, turns geographic positions into Cartesian ones and then creates the items. Each
 * graphics pass first checks that the component has a place; without one, the items are hidden and
 * the gap in the data is noted for the pass warnings, otherwise the shown items are moved. An item
 * is visible when both its own switch and the shared placed_ flag are on, so the switches survive
 * a gap in the data. The rest serves the track: its bounds, its stream window and the altitude.
 */
#include "Carto/Entities/Satellite.h"

#include "Carto/Entities/EclipseArea.h"

#include "Carto/Entities/Body.h"
#include "Carto/Entities/Component.h"
#include "Carto/Entities/Frame.h"
#include "Carto/Entities/Track.h"
#include "Carto/PassWarnings.h"
#include "Carto/UpdateFlags.h"
#include "Carto/Updater.h"
#include "Geometry/CoordSystem.h"
#include "Geometry/CurrentProjection.h"
#include "Geometry/FiniteValues.h"
#include "Geometry/GeometricalPath.h"
#include "Geometry/ProcessValues.h"
#include "Geometry/Projection.h"
#include "Graphics/AxesItem.h"
#include "Graphics/IconItem.h"
#include "Graphics/ItemLifeGuard.h"
#include "Graphics/Scene.h"

#include <CommonComponent.h>
#include <CommonEclipseCircle.h>
#include <CommonFileCcsds.h>
#include <CommonGenericDataCcsds.h>
#include <CommonGeometry.h>
#include <CommonPosition.h>
#include <CommonProject.h>
#include <CommonProp2d.h>
#include <CommonSensorSatellite.h>
#include <MathTools.h>
#include <MyException.h>

#include <QDebug>
#include <QVector2D>

#include <cmath>

namespace Orbiscan {
namespace Carto {

namespace {

const int itemZValue = 113;
const int axesPointSize = 8;
const int axesMargin = 8;

// The shortest stream window and the track's window on each side: two hours.
MyDuration minimumWindow()
{
    return MyDuration(2.0, MyDuration::HOUR);
}

// The ends of the three axes, far enough to read as directions on any map.
const QVector3D& farX()
{
    static const QVector3D p(static_cast<float>(VERY_FAR_AWAY), 0.0f, 0.0f);
    return p;
}
const QVector3D& farY()
{
    static const QVector3D p(0.0f, static_cast<float>(VERY_FAR_AWAY), 0.0f);
    return p;
}
const QVector3D& farZ()
{
    static const QVector3D p(0.0f, 0.0f, static_cast<float>(VERY_FAR_AWAY));
    return p;
}

// Gives the three far points of a frame to the axes item, through a snapshot of the way from
// the frame to the root.
void placeAlong(Graphics::AxesItem* axes, Geometry::Transform* frame, const QVector3D& x, const QVector3D& y,
                const QVector3D& z)
{
    Geometry::GeometricalPath path(frame);
    path.simplify();
    axes->updatePositions(Geometry::Projectable::toScene(path.transformPoint(x)),
                          Geometry::Projectable::toScene(path.transformPoint(y)),
                          Geometry::Projectable::toScene(path.transformPoint(z)));
}

// Finds the icon's picture among its child items by its type number, which is also what makes the
// static_cast valid. Null when the icon has no such child; turnIcon then leaves it unturned.
Graphics::IconItem::PixmapIconItem* pixmapOf(Graphics::IconItem* icon)
{
    for (QGraphicsItem* child : icon->childItems()) {
        if (child->type() == Graphics::IconItem::PixmapIconItem::Type) {
            return static_cast<Graphics::IconItem::PixmapIconItem*>(child);
        }
    }
    return nullptr;
}

// Switches a data file back to reading when the rewrite ends, whatever way it ends.
class ReadModeRestorer
{
public:
    explicit ReadModeRestorer(CommonFileCcsds* file)
        : file_(file)
    {
    }
    ~ReadModeRestorer()
    {
        // A destructor must not let an exception out: thrown while another one is already on its
        // way, it would end the program.
        try {
            file_->changeOpenMode(CommonFileCcsds::READ_MODE);
        } catch (const MyException&) {
            // Switching back to reading loads nothing and cannot fail; nothing to report.
        }
    }
    // A copy would switch the file back a second time, possibly while the rewrite is still going
    // on.
    ReadModeRestorer(const ReadModeRestorer&) = delete;
    ReadModeRestorer& operator=(const ReadModeRestorer&) = delete;

private:
    // Borrowed, not owned: the file has to outlive this object.
    CommonFileCcsds* file_;
};

} // namespace

Satellite::Satellite(CommonProject* project)
    : MessageHandler(QString())
    , QObject(nullptr)
    , CommonSatellite(project)
{
}

Satellite::~Satellite() = default;

void Satellite::beforeParentPartChange(CommonProjectPart*)
{
}

void Satellite::afterParentPartChange(CommonProjectPart*)
{
}

Component* Satellite::getMainComponentFrame() const
{
    return dynamic_cast<Component*>(getMainComponent());
}

// Null as soon as one link of the chain is missing: the main component, its geometry or the
// position. Callers test this one result instead of each link.
CommonPosition* Satellite::position() const
{
    Component* main = getMainComponentFrame();
    CommonGeometry* geometry = main ? main->getGeometry() : nullptr;
    return geometry ? geometry->getPosition() : nullptr;
}

// A body without coordinate system counts as no body, so whoever gets a result here may use
// getCoordSystem() without testing it again.
Body* Satellite::orbitalBody() const
{
    auto* body = dynamic_cast<Body*>(getOrbitalBody());
    return body && body->getCoordSystem() ? body : nullptr;
}

void Satellite::init(Graphics::Scene* scene, Updater* updater)
{
    // Leaves before the registration, so a satellite without main component has no items and gets
    // no passes.
    Component* main = getMainComponentFrame();
    if (!main) {
        return;
    }
    // Kept so that the passes need no lookup and cast each time. It also tells whether init has
    // run: the getters used earlier fall back on getMainComponentFrame.
    mainFrame_ = main;
    passWarnings_ = &updater->getPassWarnings();
    updater->registerUpdatable(this);
    main->setCOGMode(0);
    main->init(scene, updater);
    CommonGeometry* geometry = main->getGeometry();
    if (auto* frame = dynamic_cast<Frame*>(geometry ? geometry->getFrame() : nullptr)) {
        // Several satellites may share a frame: it registers once.
        if (!updater->isRegistered(frame)) {
            frame->init(scene, updater);
        }
    }
    if (auto* area = dynamic_cast<EclipseArea*>(getEclipseCircle())) {
        // The umbra's contour is drawn at the satellite's altitude.
        area->setAltitudeSource([this]() { return getAltitude(); });
    }
    // Comes after the altitude source has been set, so the circle's init can already rely on it.
    if (auto* eclipse = dynamic_cast<Updatable*>(getEclipseCircle())) {
        eclipse->init(scene, updater);
    }
    CommonPosition* pos = position();
    if (pos && pos->getCoordinateKind() == CommonPosition::GEOGRAPHIC) {
        // Must stay ahead of the new parent below: it throws when there is no usable orbital body,
        // which is what allows that line to use orbitalBody() unchecked.
        convertGeographicData();
        // Geographic positions are given in the body's own, rotating frame.
        setParentTransform(orbitalBody()->getInnermostTranslation());
        // Makes placeIcon turn the icon along its motion, which it does for geographic positions
        // alone.
        geographicPosition_ = true;
    }
    createItems(scene);
}

void Satellite::createItems(Graphics::Scene* scene)
{
    // A satellite that is itself the reference of the scene gets no icon. icon_ then stays null,
    // which is why its users test it. The axes are created in either case.
    if (!holdsSceneReference()) {
        CommonProp2d* prop = getProp2d();
        auto* icon = new Graphics::IconItem(prop ? prop->getIcon() : nullptr);
        icon->setZValue(itemZValue);
        icon->setText(getShortName());
        icon->setFullName(getFullName());
        // The tooltip is worked out when the icon asks for it, not at every pass.
        connect(icon, SIGNAL(sigUpdateTooltipRequested()), this, SLOT(slotUpdateIconTooltip()));
        if (scene) {
            // A constellation's icons are drawn together, in parallel.
            scene->addSatelliteIcon(icon);
        }
        // The icon starts hidden whatever the switch said before; the axes below take their first
        // state from their switches.
        subPointVisible_ = false;
        icon->setVisible(false);
        icon_ = icon;
        // The scene may delete the icon first when it goes before the project.
        iconGuard_ = std::make_unique<Graphics::ItemLifeGuard>(icon, [this] { icon_ = nullptr; });
    }
    // arg fills the lowest number first, so the name takes %1 and leaves %2 open for the axis: a
    // satellite SAT gives "SAT_%2", then "SAT_Xsat".
    const QString pattern = QStringLiteral("%1_%2").arg(getShortName());
    createAxes(scene, pattern.arg(QStringLiteral("Xsat")), pattern.arg(QStringLiteral("Ysat")),
               pattern.arg(QStringLiteral("Zsat")), satelliteAxesVisible_, &satelliteAxes_);
    createAxes(scene, pattern.arg(QStringLiteral("Xeme2000")), pattern.arg(QStringLiteral("Yeme2000")),
               pattern.arg(QStringLiteral("Zeme2000")), inertialAxesVisible_, &inertialAxes_);
    createAxes(scene, pattern.arg(QStringLiteral("Q")), pattern.arg(QStringLiteral("S")),
               pattern.arg(QStringLiteral("W")), qswAxesVisible_, &qswAxes_);
}

// Makes one set of labelled axes and stores it in the slot. The guard later writes through that
// same pointer when the item is deleted, so the slot has to be a member of this satellite and not
// a local variable.
Graphics::AxesItem* Satellite::createAxes(Graphics::Scene* scene, const QString& x, const QString& y, const QString& z,
                                          bool visible, Graphics::AxesItem** slot)
{
    auto* axes = new Graphics::AxesItem(x, y, z, axesPointSize, axesMargin);
    axes->setZValue(itemZValue);
    axes->setVisible(visible);
    axes->setLabelsVisible(true);
    if (scene) {
        scene->addItem(axes);
    }
    *slot = axes;
    // The scene owns the axes; a scene that goes first must not leave a dangling pointer here.
    axesGuards_.push_back(std::make_unique<Graphics::ItemLifeGuard>(axes, [slot] { *slot = nullptr; }));
    return axes;
}

void Satellite::setParentTransform(Geometry::Transform* parent)
{
    // The cached path was built along the old chain of parents; turnIcon builds a new one when it
    // next needs it.
    turnPath_.reset();
    Component* main = getMainComponentFrame();
    // Without main component the satellite has no place, nor has its eclipse circle.
    if (!main) {
        return;
    }
    CommonGeometry* geometry = main->getGeometry();
    // A component placed through a frame is linked by that frame, and the parent given here is not
    // passed to it. The eclipse circle takes the parent in both cases.
    if (auto* frame = dynamic_cast<Frame*>(geometry ? geometry->getFrame() : nullptr)) {
        frame->linkGeometryOf(main);
    } else {
        main->setParentTransform(parent);
    }
    if (auto* eclipse = dynamic_cast<Geometry::Projectable*>(getEclipseCircle())) {
        eclipse->setParentTransform(parent);
    }
}

Geometry::SceneCoord Satellite::getScenePosition() const
{
    Component* main = mainFrame_ ? mainFrame_ : getMainComponentFrame();
    return main ? main->getScenePosition() : Geometry::SceneCoord(0.0, 0.0);
}

bool Satellite::hasPlace() const
{
    // Without a main component the answer is true: there is no component to report missing data.
    const Component* main = mainFrame_ ? mainFrame_ : getMainComponentFrame();
    return !main || main->hasPlace();
}

Geometry::Transform* Satellite::getTransform()
{
    Component* main = mainFrame_ ? mainFrame_ : getMainComponentFrame();
    return main ? main->getTransform() : nullptr;
}

UpdateTrigger Satellite::getUpdateTrigger(UpdatableMode) const
{
    return TimeTrigger;
}

int Satellite::getUpdateFlags(UpdatableMode) const
{
    return GraphicsPass;
}

void Satellite::updateGraphics(const MyTime& time)
{
    // Null until init has run with a main component.
    Component* main = mainFrame_;
    if (!main) {
        return;
    }
    // Data that gave no finite place left the frame where it was: nothing is drawn meanwhile.
    showPlaced(main->hasPlace());
    if (!placed_) {
        reportMissingData(time);
        return;
    }
    // Remembered for setSubPointVisible, which may have to place the icon between two passes. A
    // pass without a place leaves the time as it was.
    lastPassTime_ = time;
    // A hidden icon is not moved: it is placed as it is shown.
    if (icon_ && subPointVisible_) {
        placeIcon(time);
    }
    placeAxes(time);
}

void Satellite::placeIcon(const MyTime& time)
{
    // The position is set before the turn, because turnIcon takes icon_->pos() as the starting
    // point of the motion.
    icon_->setPos(mainFrame_->getScenePosition());
    if (geographicPosition_) {
        turnIcon(time);
    }
}

// Finds the heading by trial: it moves the path one second ahead, reads where the satellite then
// falls on the map, and compares that with the icon's position. Working on the map rather than in
// space makes the angle follow the projection in use.
void Satellite::turnIcon(const MyTime& time)
{
    Graphics::IconItem::PixmapIconItem* pixmap = pixmapOf(icon_);
    if (!pixmap || !Geometry::currentProjection) {
        return;
    }
    // Built at the first turn and used again until setParentTransform drops it.
    if (!turnPath_) {
        turnPath_ = std::make_unique<Geometry::GeometricalPath>(mainFrame_->getTransform());
    }
    turnPath_->update(time + MyDuration(0, 1.0));
    const Geometry::SceneCoord later = mainFrame_->getScenePosition();
    // Puts the path back to the time of the pass. Without it, the axes placed afterwards would be
    // drawn one second ahead of the icon.
    turnPath_->update(time);
    QVector2D direction = Geometry::currentProjection->sceneDirection(icon_->pos(), later);
    double degrees = 0.0;
    // A satellite that stands still keeps the angle 0. Without the test, atan2 would be given 0
    // and minus 0 and answer 180 degrees, turning the picture upside down. For a motion straight
    // down the map, (0, 1), 180 is the right answer.
    if (!direction.isNull()) {
        direction.normalize();
        // Up the map (smaller y) is the pixmap as drawn; a motion to the right turns it by 90.
        degrees = std::atan2(direction.x(), -direction.y()) * 180.0 / PI;
    }
    pixmap->setRotation(degrees);
}

void Satellite::placeAxes(const MyTime& time)
{
    // Placed, each axes item is shown exactly when its switch is on: the switches are read
    // rather than the items, which most passes would otherwise fetch only to find hidden.
    Component* main = mainFrame_;
    if (inertialAxes_ && inertialAxesVisible_) {
        // The position transform carries no rotation: these are the axes of the parent frame.
        placeAlong(inertialAxes_, main->getTransform(), farX(), farY(), farZ());
    }
    if (satelliteAxes_ && satelliteAxesVisible_) {
        placeAlong(satelliteAxes_, main->getInnermostTranslation(), farX(), farY(), farZ());
    }
    // Q points from the centre of the position's frame to the satellite, W is normal to the plane
    // of the motion and S completes the set. At (7000, 0, 0), moving by (0, 75, 0) in ten seconds,
    // Q is (1, 0, 0), W is (0, 0, 1) and S is (0, 1, 0), here the direction of motion.
    if (qswAxes_ && qswAxesVisible_) {
        CommonPosition* pos = position();
        if (!pos) {
            return;
        }
        const QVector3D p0 = pos->getValueAt(time);
        const QVector3D p1 = pos->getValueAt(time + MyDuration(0, 10.0));
        // Ten seconds on, the data may give no finite position: no orbit then to take axes from.
        if (!Geometry::isFinite(p0) || !Geometry::isFinite(p1)) {
            // Leaves the whole method, with the axes where they were last placed. Another set of
            // axes handled after this block would be skipped too.
            return;
        }
        const QVector3D q = p0.normalized();
        // Without motion between the two instants the product is zero, and so are W and S: their
        // ends then fall on the satellite itself.
        const QVector3D w = QVector3D::crossProduct(q, (p1 - p0).normalized()).normalized();
        const QVector3D s = QVector3D::crossProduct(w, q);
        const float far = static_cast<float>(VERY_FAR_AWAY);
        // The three vectors were computed from position values, whose axes are those of the parent
        // frame. The position transform does not rotate, so it is the right starting node for
        // them.
        placeAlong(qswAxes_, main->getTransform(), far * q, far * s, far * w);
    }
}

void Satellite::showPlaced(bool placed)
{
    // Acts on a change alone, so an ordinary pass does not touch the visibility of the items.
    if (placed == placed_) {
        return;
    }
    // Set before the setters, which read it. Each one gets its own stored switch back: when the
    // data stop, an icon that was on is hidden while subPointVisible_ stays true, and it returns
    // with the data.
    placed_ = placed;
    setSubPointVisible(subPointVisible_);
    setSatelliteAxesVisible(satelliteAxesVisible_);
    setInertialAxesVisible(inertialAxesVisible_);
    setQSWAxesVisible(qswAxesVisible_);
}

namespace {

// The topics of the missing data: before the position file's first usable instant, after its last.
const QString& beforeStart()
{
    static const QString topic = QStringLiteral("start");
    return topic;
}

const QString& afterEnd()
{
    static const QString topic = QStringLiteral("end");
    return topic;
}

} // namespace

// Words the warnings for satellites without orbit data and remembers which were given. The object
// has no state of its own: what has been said is kept in each satellite, one bit per end of its
// file. Its casts are unchecked, so it may be added to the pass warnings for a Satellite only.
class Satellite::MissingDataWarning : public PassWarnings::Kind
{
public:
    static const MissingDataWarning& instance()
    {
        static const MissingDataWarning kind;
        return kind;
    }

    QString nameOf(const Updatable* entity) const override { return satellite(entity)->getFullName(); }
    bool said(const Updatable* entity, const QString& topic) const override
    {
        // The two ends are independent: once the start has been reported the field is 1, and 1 & 2
        // is 0, so the end can still be reported. With both said it is 3.
        return (satellite(entity)->missingDataSaid_ & end(topic)) != 0;
    }
    void markSaid(Updatable* entity, const QString& topic) const override
    {
        static_cast<Satellite*>(entity)->missingDataSaid_ |= end(topic);
    }
    QString ownLine(const Updatable* entity, const QString&, const MyTime& time) const override
    {
        const Satellite* sat = satellite(entity);
        // Needs a position with a data file. reportMissingData adds this warning after
        // positionDataSide has found the time to lie outside the data.
        CommonFileCcsds* file = sat->position()->getFile();
        return tr("No orbit data for %1 at %2 (its position file runs from %3 to %4): not drawn.")
            .arg(sat->getFullName(), time.toString(), file->getStartDate().toString(), file->getEndDate().toString());
    }
    QString groupLine(const std::vector<Updatable*>& entities, const QString& topic, const MyTime& time,
                      const QString& names) const override
    {
        // The end the files share, when they do.
        const bool atStart = topic == beforeStart();
        // An invalid time means that there is no common date. The first file sets it and the first
        // differing one clears it and ends the search: files ending at the same instant have it
        // named in the message, and one file with another end is enough to drop it.
        MyTime shared;
        for (size_t i = 0; i < entities.size(); ++i) {
            CommonFileCcsds* file = satellite(entities[i])->position()->getFile();
            const MyTime date = atStart ? file->getStartDate() : file->getEndDate();
            if (i == 0) {
                shared = date;
            } else if (!(date == shared)) {
                shared = MyTime();
                break;
            }
        }
        const QString count = QString::number(entities.size());
        if (!shared.isValid()) {
            return tr("No orbit data at %1 for %2 satellites (%3): not drawn.").arg(time.toString(), count, names);
        }
        return (atStart ? tr("No orbit data at %1 for %2 satellites (%3; their position files start at %4): not drawn.")
                        : tr("No orbit data at %1 for %2 satellites (%3; their position files end at %4): not drawn."))
            .arg(time.toString(), count, names, shared.toString());
    }

private:
    static const Satellite* satellite(const Updatable* entity) { return static_cast<const Satellite*>(entity); }
    // The bit of missingDataSaid_ for the topic.
    static int end(const QString& topic) { return topic == beforeStart() ? 1 : 2; }
};

void Satellite::reportMissingData(const MyTime& time)
{
    // Negative before the data, positive after them. With 0 the time is not outside the data, so
    // the place is missing for another reason and no warning is added.
    const int side = mainFrame_->positionDataSide(time);
    if (side == 0 || !passWarnings_) {
        return;
    }
    passWarnings_->add(MissingDataWarning::instance(), side < 0 ? beforeStart() : afterEnd(), this, time);
}

void Satellite::setSubPointVisible(bool visible)
{
    // The wish is stored even when there is no icon or no place, so that showPlaced can apply it
    // later.
    subPointVisible_ = visible;
    if (!icon_) {
        return;
    }
    const bool shown = visible && placed_;
    // Passes do not move a hidden icon, so it is brought to its place before it appears; otherwise
    // it would show up where it was last hidden. Before the first placed pass there is no valid
    // time and nothing to place it by.
    if (shown && !icon_->isVisible() && mainFrame_ && lastPassTime_.isValid()) {
        placeIcon(lastPassTime_);
    }
    icon_->setVisible(shown);
}

void Satellite::setSatelliteAxesVisible(bool visible)
{
    satelliteAxesVisible_ = visible;
    if (satelliteAxes_) {
        // Axes that were off are not placed here: placeAxes gives them their ends at the next pass
        // with a place.
        satelliteAxes_->setVisible(visible && placed_);
    }
}

void Satellite::setInertialAxesVisible(bool visible)
{
    inertialAxesVisible_ = visible;
    if (inertialAxes_) {
        inertialAxes_->setVisible(visible && placed_);
    }
}

void Satellite::setQSWAxesVisible(bool visible)
{
    qswAxesVisible_ = visible;
    if (qswAxes_) {
        qswAxes_->setVisible(visible && placed_);
    }
}

double Satellite::getAltitude() const
{
    // The height in kilometres of the component's origin above the orbital body, or 0 when either
    // of them is missing.
    Component* main = getMainComponentFrame();
    Body* body = orbitalBody();
    if (!main || !body) {
        return 0.0;
    }
    // Along the tree, not the position's offset: through a frame centred on another
    // satellite, the offset is the distance from that satellite.
    Geometry::GeometricalPath path(main->getTransform(), body->getInnermostTranslation());
    return body->getCoordSystem()->toGeographic(path.transformPoint(QVector3D(0.0f, 0.0f, 0.0f))).altitude;
}

// Tells whether the map is referred to the main component or to one of the sensors in its tree.
// The answer is worked out once and kept, so it must not be asked for before the scene's reference
// is settled.
bool Satellite::holdsSceneReference()
{
    if (sceneReferenceChecked_) {
        return holdsSceneReference_;
    }
    bool holds = false;
    if (Component* main = getMainComponentFrame()) {
        holds = main->isRoot();
        if (!holds) {
            // The list serves as a queue: a component is taken from the front, its sensors are
            // examined and its subcomponents are added at the back, until the whole tree has been
            // seen.
            QList<CommonComponent*> components{main};
            while (!components.isEmpty()) {
                CommonComponent* component = components.takeFirst();
                for (CommonSensorSatellite* sensor : component->getSensors()) {
                    auto* frame = dynamic_cast<Geometry::ProjectableFrame*>(sensor);
                    if (frame && frame->isRoot()) {
                        holds = true;
                    }
                }
                components.append(component->getSubComponents());
            }
        }
    }
    holdsSceneReference_ = holds;
    sceneReferenceChecked_ = true;
    return holdsSceneReference_;
}

bool Satellite::isTrackable()
{
    return getMainComponentFrame() && !holdsSceneReference();
}

void Satellite::setupTrack(Track* track, Updater* updater)
{
    CommonPosition* pos = position();
    // A satellite without position is handled like a constant one, with the project's period as
    // the bounds of its track.
    const int kind = pos ? pos->getDataKind() : CommonValue::CONSTANT;
    CommonFileCcsds* file = pos ? pos->getFile() : nullptr;
    const MyDuration window = minimumWindow();
    switch (kind) {
    case CommonValue::FILE:
        if (file) {
            track->setBounds(file->getStartDate(), file->getEndDate());
        } else {
            // A position of file kind that has no file falls back on the project's period.
            track->setBounds(project()->getStartTime(), project()->getEndTime());
        }
        track->setWindow(window, window);
        break;
    case CommonValue::CONSTANT:
        track->setBounds(project()->getStartTime(), project()->getEndTime());
        track->setWindow(window, window);
        break;
    case CommonValue::STREAM:
        track->setStreamMode(true);
        // Start and end are the same instant, so the track is empty at first; updateStreamData
        // announces the real limits as data arrive. The window extends to one side alone.
        track->setBounds(MyTime::_origin__, MyTime::_origin__);
        track->setWindow(window, MyDuration::_zero__);
        // pos cannot be null here, because the stream kind can only have come from a position.
        updater->registerStreamUpdatable(pos->getStreamId(), this);
        break;
    default:
        throw MyException(QStringLiteral("Case not implemented in %1")
                              .arg(QStringLiteral("virtual void Orbiscan::Carto::Satellite::setupTrack(Orbiscan::"
                                                  "Carto::Track*, Orbiscan::Carto::Updater*)")));
    }
    if (pos && pos->hasColorFile()) {
        track->loadColours(pos->getColorFile());
    }
    if (icon_) {
        icon_->installIconSceneEventFilter(track->getCurveGroup());
    }
}

void Satellite::updateStreamData()
{
    CommonPosition* pos = position();
    MyTime start;
    MyTime end;
    // Nothing is emitted as long as the stream cannot give its limits, so the receivers keep the
    // ones they have.
    if (pos && pos->streamGetTimeBoundaries(&start, &end)) {
        emit sigUpdateStreamBoundaries(start, end);
    }
}

void Satellite::setStreamWindow(const MyDuration& window)
{
    // The stream values are gathered at the first call and then kept; a value that becomes a
    // stream later is not among them.
    if (!streamValuesGathered_) {
        for (CommonValue* value : getValuesList()) {
            if (value && value->getDataKind() == CommonValue::STREAM) {
                streamValues_.append(value);
            }
        }
        streamValuesGathered_ = true;
    }
    const MyDuration minimum = minimumWindow();
    for (CommonValue* value : streamValues_) {
        // Two hours are the least: a window of 30 minutes is raised to two hours, one of five
        // hours is used as it is.
        value->setStreamWindow(window < minimum ? minimum : window);
    }
}

// Replaces latitude, longitude and altitude by Cartesian coordinates in the body's frame, within
// the position itself or within its file. The checks come first, so a refused position is left
// untouched.
void Satellite::convertGeographicData()
{
    CommonPosition* pos = position();
    if (!pos || pos->getCoordinateKind() != CommonPosition::GEOGRAPHIC) {
        throw MyException(tr("Cannot convert non cartesian coordinates"));
    }
    const int kind = pos->getDataKind();
    if (kind != CommonValue::CONSTANT && kind != CommonValue::FILE) {
        throw MyException(QStringLiteral("Geographic coordinates not handled in STREAM mode"));
    }
    Body* body = orbitalBody();
    if (!body) {
        throw MyException(tr("Cannot convert geographic coordinates without an orbital body"));
    }
    const Geometry::CoordSystem* coords = body->getCoordSystem();
    if (kind == CommonValue::CONSTANT) {
        // A constant has the same value at every time, so the origin serves as well as another
        // instant.
        const QVector3D geo = pos->getValueAt(MyTime::_origin__);
        const QVector3D cartesian = coords->toCartesian(Geometry::GeoPosition(geo.x(), geo.y(), geo.z()));
        pos->setConstantValue(QVariant::fromValue(cartesian));
    } else {
        CommonFileCcsds* file = pos->getFile();
        if (!file) {
            throw MyException(tr("Cannot convert geographic coordinates without a data file"));
        }
        file->changeOpenMode(CommonFileCcsds::CHANGE_MODE);
        // Declared right after the change of mode, so that its destructor returns the file to
        // reading also when a line below throws.
        ReadModeRestorer restorer(file);
        CommonGenericDataCcsds<double> line;
        const unsigned count = file->getNbLines();
        for (unsigned i = 0; i < count; ++i) {
            line.readData(file, i);
            const double latitude = line[0];
            const double longitude = line[1];
            // The file's altitude is divided down to the kilometres that the coordinate system
            // works in: 700000 becomes 700. All three values are read before the first is
            // overwritten, because the same line object takes the result.
            const double altitude = line[2] / 1000.0;
            const QVector3D cartesian = coords->toCartesian(Geometry::GeoPosition(latitude, longitude, altitude));
            line[0] = cartesian.x();
            line[1] = cartesian.y();
            line[2] = cartesian.z();
            if (!line.writeData(file, i)) {
                throw MyException(tr("Cannot rewrite line %1 of %2").arg(i + 1).arg(file->getFileInfo().filePath()));
            }
        }
    }
    // Reached when the constant or every line has been converted. The new kind also prevents a
    // second conversion, which would take Cartesian values for angles.
    pos->setCoordinateKind(CommonPosition::CARTESIAN);
}

void Satellite::slotUpdateIconTooltip()
{
    Component* main = getMainComponentFrame();
    Body* body = orbitalBody();
    if (!icon_ || !main || !body) {
        return;
    }
    // Uses the transforms as they stand, without updating them to a time, so the tooltip gives the
    // place at which the tree was last set.
    Geometry::GeometricalPath path(main->getTransform(), body->getInnermostTranslation());
    const Geometry::GeoPosition geo =
        body->getCoordSystem()->toGeographic(path.transformPoint(QVector3D(0.0f, 0.0f, 0.0f)));
    // Read as UTF-8 because of the degree signs. The four values go into one arg call, so a "%2"
    // in the satellite's name stays plain text instead of taking the latitude.
    icon_->setIconToolTip(QString::fromUtf8("<pre><center><b><font color=\"green\">%1</font></b><center><i>(WUX "
                                            "approximate coordinates)</i><br>Latitude  : <b>%2°</b><br>Longitude : "
                                            "<b>%3°</b><br>Altitude  : <b>%4</b> km</pre>")
                              .arg(getShortName().toHtmlEscaped(),
                                   QString::number(geo.latitude, 'f', Orbiscan::geographicPrecision),
                                   QString::number(geo.longitude, 'f', Orbiscan::geographicPrecision),
                                   QString::number(geo.altitude, 'f', Orbiscan::cartesianPrecision)));
}

} // namespace Carto
} // namespace Orbiscan

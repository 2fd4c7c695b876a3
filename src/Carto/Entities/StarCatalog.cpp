/*
 * Loads stars from the catalogue file, places their dots along their directions, and starts or
 * stops a track for chosen stars. init has to run first, since it fills stars_, creates the items
 * and keeps the updater that the tracks need. After that, updateGraphics moves the dots, the
 * view's level of detail decides which are visible, and double clicks or a list of numbers change
 * trackedStars_. That map holds the started helpers, which the catalogue owns along with the
 * stars.
 */
#include "Carto/Entities/StarCatalog.h"

#include "Carto/Entities/Star.h"
#include "Carto/Entities/StarTrackHelper.h"
#include "Carto/UpdateFlags.h"
#include "Carto/Updater.h"
#include "Geometry/GeometricalPath.h"
#include "Graphics/Scene.h"
#include "Graphics/StarItem.h"

#include <CommonProject.h>
#include <MyException.h>
#include <StateHelper.h>
#include <WuxResources.h>

#include <QFileInfo>
#include <QGraphicsView>

#include <algorithm>

namespace Orbiscan {
namespace Carto {

StarCatalog::StarCatalog(CommonProject* project)
    : MessageHandler(QString())
    , QObject(nullptr)
    , CommonStarCatalog(project)
{
}

StarCatalog::~StarCatalog()
{
    const QList<StarTrackHelper*> helpers = trackedStars_.values();
    // Emptied before the helpers go, so the map holds no deleted pointers meanwhile.
    trackedStars_.clear();
    for (StarTrackHelper* helper : helpers) {
        // Stopping has to precede the deletion of the stars below, because stop calls back into
        // its star to remove the highlight.
        helper->stop(updater_);
        delete helper;
    }
    qDeleteAll(stars_);
}

void StarCatalog::setParentTransform(Geometry::Transform* parent)
{
    parentTransform_ = parent;
}

UpdateTrigger StarCatalog::getUpdateTrigger(UpdatableMode mode) const
{
    // In these three modes the dots have to move as time passes; in the others a change of
    // projection is what moves them.
    return (mode == SensorMode || mode == NadirMode || mode == ZenithMode) ? TimeTrigger : ProjectionChangeTrigger;
}

int StarCatalog::getUpdateFlags(UpdatableMode) const
{
    return GraphicsPass;
}

void StarCatalog::init(Graphics::Scene* scene, Updater* updater)
{
    const UpdatableMode mode = updater->getMode();
    // The surface view gets no stars: the catalogue is not read or registered here, and isLoaded
    // stays false.
    if (mode == SurfaceMode) {
        return;
    }
    if (getStarCatalogMode() == eBuiltin) {
        handleMessage(tr("Warning: built-in star catalog is currently not supported, switching to catalog mode"));
        // Changing the mode here makes the next condition true, so a built-in catalogue goes on to
        // load the file as well.
        setStarCatalogMode(eCatalogFile);
    }
    if (getStarCatalogMode() == eCatalogFile) {
        setStarCatalogFileInfo(
            QFileInfo(QStringLiteral("%1/Stars/WUX_Hipparcos.txt").arg(WuxResources::catalogDirPath())));
    }
    CommonProject* owner = project();
    const Structure::StateHelper state(owner, owner ? owner->getApplicationId() : 0);
    bool minOk = false;
    bool maxOk = false;
    const qint64 minCount = state.getStateProperty(QStringLiteral("MinStarCount")).toLongLong(&minOk);
    const qint64 maxCount = state.getStateProperty(QStringLiteral("MaxStarCount")).toLongLong(&maxOk);
    // Both counts are checked before any star is loaded or any item reaches the scene.
    if (!minOk || !maxOk) {
        throw MyException(QStringLiteral("Invalid StarCount at StarCatalog initialization."));
    }
    // A negative count, taken as unsigned, asks for every line.
    loadStarCatalog(this, quint32(maxCount));
    loaded_ = true;
    // This flag stops double clicks alone; setStarTrackList and setTrackingStar do not consult it.
    if (mode == SkyMode) {
        trackingEnabled_ = false;
    }
    // A negative minimum is kept as it is; slotUpdateVisibleStars takes it as unsigned, so -1
    // becomes 4294967295 and every star is shown.
    minStarCount_ = int(minCount);
    // Earlier stars go above later ones at the same z.
    for (auto it = stars_.crbegin(); it != stars_.crend(); ++it) {
        scene->addItem((*it)->createItem());
        connect(*it, SIGNAL(sigToggleTrack()), this, SLOT(slotToggleStarTrack()));
    }
    updater->registerUpdatable(this);
    scene_ = scene;
    updater_ = updater;
    // Throws when no view shows the scene; the map view is the scene's first view.
    scene->getWorldView();
    // The items were made hidden, so stars appear once this signal arrives or a star is
    // highlighted.
    connect(scene->views().constFirst(), SIGNAL(sigLevelOfDetailChanged(qreal)), this,
            SLOT(slotUpdateVisibleStars(qreal)));
}

void StarCatalog::updateGraphics(const MyTime&)
{
    // Comes before the check of the transform, so an empty catalogue does not need a parent.
    if (stars_.isEmpty()) {
        return;
    }
    if (!parentTransform_) {
        throw MyException(QStringLiteral("Error in geometrical tree"));
    }
    // One snapshot of the way to the root serves every star. A star is a direction: its very
    // far point, moved with the observer's offset from the catalogue's origin (an astronomical
    // unit by the Earth), would lean up to a degree towards the Sun.
    Geometry::GeometricalPath path(parentTransform_);
    path.simplify();
    for (Star* star : stars_) {
        if (QGraphicsItem* item = star->getItem()) {
            item->setPos(toScene(path.transformDirection(star->getPosition())));
        }
    }
}

void StarCatalog::addStar(int hip, double rightAscension, double declination, double magnitude)
{
    stars_.append(new Star(hip, rightAscension, declination, magnitude));
}

void StarCatalog::slotToggleStarTrack()
{
    if (!trackingEnabled_) {
        return;
    }
    // sender() is null when the slot is called directly, which ends in the exception below.
    auto* star = qobject_cast<Star*>(sender());
    if (!star) {
        throw MyException(QStringLiteral("This function (%1) must me called through a signal by a Star object")
                              .arg(QStringLiteral("void Orbiscan::Carto::StarCatalog::slotToggleStarTrack()")));
    }
    // The helper's start highlights the star and its stop removes the highlight, so the highlight
    // tells which way to toggle.
    setTrackingStar(star, !star->isHighlighted());
}

void StarCatalog::slotUpdateVisibleStars(double lod)
{
    // Star i belongs to block i / 500 in integer division, and a block shows when q exceeds its
    // number. A lod of 1200 gives q = 2.4, which shows blocks 0 to 2, stars 0 to 1499. A lod of
    // exactly 1000 gives q = 2 and ends at star 999, because the comparison is strict.
    const double q = lod / 500.0;
    const unsigned always = unsigned(minStarCount_);
    for (int i = 0; i < stars_.size(); ++i) {
        Star* star = stars_.at(i);
        QGraphicsItem* item = star->getItem();
        if (!item) {
            continue;
        }
        item->setVisible(unsigned(i) < always || q > double(i / 500) || star->isHighlighted());
    }
}

void StarCatalog::setTrackingStar(Star* star, bool track)
{
    if (track) {
        // A second helper would replace the first in the map while it stays started.
        if (trackedStars_.contains(star)) {
            return;
        }
        auto* helper = new StarTrackHelper(getStarTrack(), star, project());
        try {
            // The helper enters the map after a successful start, so a failed one leaves no entry
            // behind and is deleted here.
            helper->start(parentTransform_, updater_);
        } catch (const MyException&) {
            delete helper;
            throw;
        }
        trackedStars_.insert(star, helper);
        return;
    }
    StarTrackHelper* helper = trackedStars_.value(star, nullptr);
    if (!helper) {
        throw MyException(QStringLiteral("Can't find a StarTrackHelper value in the tracked star map (%1)")
                              .arg(QStringLiteral(
                                  "void Orbiscan::Carto::StarCatalog::setTrackingStar(Orbiscan::Carto::Star*, bool)")));
    }
    helper->stop(updater_);
    delete helper;
    trackedStars_.remove(star);
}

// Works on the difference between the list and the map, so tracks wanted before and after run on
// without a restart. With 10 and 20 tracked, the list "20", "30", "x" stops 10, keeps 20 and
// starts 30.
void StarCatalog::setStarTrackList(const QStringList& numbers)
{
    QList<quint32> wanted;
    for (const QString& text : numbers) {
        bool ok = false;
        const uint value = text.toUInt(&ok, 10);
        if (ok) {
            wanted.append(value);
        }
    }
    std::sort(wanted.begin(), wanted.end());
    for (auto it = trackedStars_.begin(); it != trackedStars_.end();) {
        const int index = wanted.indexOf(it.key()->getHip());
        if (index >= 0) {
            // Takes out one occurrence. A number listed twice stays in wanted once more, and
            // setTrackingStar then returns early because the star is already tracked.
            wanted.removeAt(index);
            ++it;
            continue;
        }
        StarTrackHelper* helper = it.value();
        // erase returns the following entry, so the loop goes on without touching the removed one;
        // the helper pointer has to be fetched first.
        it = trackedStars_.erase(it);
        helper->stop(updater_);
        delete helper;
    }
    for (quint32 hip : qAsConst(wanted)) {
        auto found = std::find_if(stars_.cbegin(), stars_.cend(), [hip](const Star* s) { return s->getHip() == hip; });
        // A number that matches no loaded star is skipped silently.
        if (found != stars_.cend()) {
            setTrackingStar(*found, true);
        }
    }
}

// The map is keyed by pointer, so the order follows the addresses of the stars, not their HIP
// numbers.
QStringList StarCatalog::getTrackedStarList() const
{
    QStringList list;
    for (auto it = trackedStars_.cbegin(); it != trackedStars_.cend(); ++it) {
        list.append(QString::number(it.key()->getHip()));
    }
    return list;
}

} // namespace Carto
} // namespace Orbiscan

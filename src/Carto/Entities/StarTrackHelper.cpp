/*
 * Builds and takes down the track of a single star. start creates a direction anchor and a track
 * upon it, then highlights the star and links its item to the track's curve; stop reverses this
 * through release. A non-null track_ marks the started state, so repeated calls of either method
 * do nothing.
 */
#include "Carto/Entities/StarTrackHelper.h"

#include "Carto/Entities/Star.h"
#include "Carto/Entities/Track.h"
#include "Geometry/ProjectableDirection.h"
#include "Graphics/Scene.h"
#include "Graphics/StarItem.h"

#include <CommonProject.h>
#include <MyDuration.h>
#include <MyException.h>

namespace Orbiscan {
namespace Carto {

StarTrackHelper::StarTrackHelper(CommonLineStyle* starTrack, Star* star, CommonProject* project)
    : QObject(nullptr)
    , starTrack_(starTrack)
    , star_(star)
    , project_(project)
{
}

StarTrackHelper::~StarTrackHelper()
{
    // The track goes first because it was built on the anchor.
    delete track_;
    delete anchor_;
}

void StarTrackHelper::start(Geometry::Transform* parent, Updater* updater)
{
    if (track_) {
        return;
    }
    Graphics::StarItem* item = star_->getStarItem();
    auto* scene = item ? qobject_cast<Graphics::Scene*>(item->scene()) : nullptr;
    // Checked before anything is allocated, so this exception leaves the helper unstarted.
    if (!scene) {
        throw MyException(QStringLiteral("Invalid Scene in %1").arg(QStringLiteral("start")));
    }
    // The track follows the star's direction, as its dot does, not a point at a finite distance.
    anchor_ = new Geometry::ProjectableDirection(parent, star_->getPosition());
    track_ = new Track(anchor_, starTrack_);
    if (project_) {
        track_->setBounds(project_->getStartTime(), project_->getEndTime());
    }
    const MyDuration hour(1.0, MyDuration::HOUR);
    track_->setWindow(hour, hour);
    try {
        track_->init(scene, updater);
    } catch (const MyException&) {
        // The star is highlighted after init succeeds, so a failure has only the track and anchor
        // to undo.
        release(updater);
        throw;
    }
    star_->highlight();
    track_->setVisible(true);
    // Qt needs both items of an event filter in the same scene, hence the track is given the star
    // item's own scene.
    item->installSceneEventFilter(track_->getCurveGroup());
}

void StarTrackHelper::stop(Updater* updater)
{
    if (!track_) {
        return;
    }
    star_->unhighlight();
    if (Graphics::StarItem* item = star_->getStarItem()) {
        // Has to happen while the track exists, since the curve group is obtained from it.
        item->removeSceneEventFilter(track_->getCurveGroup());
    }
    release(updater);
}

void StarTrackHelper::release(Updater* updater)
{
    track_->stop(updater);
    delete track_;
    track_ = nullptr;
    delete anchor_;
    anchor_ = nullptr;
}

} // namespace Carto
} // namespace Orbiscan

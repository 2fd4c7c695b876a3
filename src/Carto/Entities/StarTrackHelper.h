#pragma once

#include <QObject>

class CommonLineStyle;
class CommonProject;

namespace Orbiscan {
namespace Geometry {
class ProjectableLightWeight;
class Transform;
} // namespace Geometry
namespace Carto {

class Star;
class Track;
class Updater;

/*!
 * The track of one tracked star: the star's apparent motion over the project's time span,
 * drawn with the catalogue's star-track style and dragged along to set the time.
 *
 * Life: made by the catalogue when a star becomes tracked; start hangs a fixed frame along the
 * star's direction under the catalogue's frame, builds the track on it, puts the track in the star
 * item's scene and the updater, highlights the star and lets drags on it run along the track.
 * stop undoes all of it; the catalogue then deletes the helper. A helper deleted while started
 * lets its track and frame go without telling the updater or the scene.
 */
class StarTrackHelper : public QObject
{
    Q_OBJECT

public:
    //! \param project whose time span bounds the track; \param starTrack the line style (may be null)
    StarTrackHelper(CommonLineStyle* starTrack, Star* star, CommonProject* project);
    ~StarTrackHelper() override;

    /*!
     * \throws MyException "Invalid Scene in %1" when the star's item is in no map scene, and what
     * the track's init throws (nothing is left started then)
     */
    void start(Geometry::Transform* parent, Updater* updater);
    void stop(Updater* updater);

    bool isStarted() const { return track_ != nullptr; }
    Star* getStar() const { return star_; }
    Track* getTrack() const { return track_; }

private:
    void release(Updater* updater);

    CommonLineStyle* starTrack_;
    Star* star_;
    CommonProject* project_;
    Track* track_ = nullptr;
    Geometry::ProjectableLightWeight* anchor_ = nullptr;
};

} // namespace Carto
} // namespace Orbiscan

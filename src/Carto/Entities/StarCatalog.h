#pragma once

#include "Carto/Updatable.h"
#include "Geometry/ProjectableSet.h"

#include <CommonStarCatalog.h>

#include <QList>
#include <QMap>
#include <QObject>
#include <QStringList>

namespace Orbiscan {
namespace Graphics {
class Scene;
}
namespace Carto {

class Star;
class StarTrackHelper;
class Updater;

/*!
 * The star background of every view but the surface view: up to "MaxStarCount" stars of the
 * catalogue file, very far away under the root of the geometrical tree, drawn as dots whose
 * size follows the magnitude. The first "MinStarCount" stars are always shown, the others in
 * blocks of 500 as the view's level of detail grows; a tracked star is shown whatever its
 * block.
 *
 * Life: made by the factory; init (once, after its parent transform is set) reads the file,
 * puts every star's item in the scene, hidden, registers with the updater and follows the
 * view's sigLevelOfDetailChanged by signature. A double click on a star (except in the sky
 * view) or the broker's list tracks stars: each tracked star has one started StarTrackHelper.
 * The destructor stops the tracks (the updater and the scene must still be there, as they are
 * in the program, where the project goes first) and deletes the stars; the scene keeps their
 * items.
 */
class StarCatalog : public QObject, public CommonStarCatalog, public Updatable, public Geometry::ProjectableSet
{
    Q_OBJECT

public:
    explicit StarCatalog(CommonProject* project);
    ~StarCatalog() override;

    /*!
     * \throws MyException "Invalid StarCount at StarCatalog initialization." when "MinStarCount"
     * or "MaxStarCount" is missing or not a number; "WorldView is not defined in getWorldView"
     * when no view shows the scene
     */
    void init(Graphics::Scene* scene, Updater* updater) override;
    UpdateTrigger getUpdateTrigger(UpdatableMode mode) const override;
    int getUpdateFlags(UpdatableMode mode) const override;
    //! Moves every star's item to its scene position.
    void updateGraphics(const MyTime& time) override;
    void setParentTransform(Geometry::Transform* parent) override;

    //! \param rightAscension, declination in degrees
    void addStar(int hip, double rightAscension, double declination, double magnitude);
    /*!
     * Starts or stops the track of one star; a star already tracked keeps its one track.
     * \throws MyException "Can't find a StarTrackHelper value in the tracked star map (%1)"
     * when untracking a star that is not tracked
     */
    void setTrackingStar(Star* star, bool track);
    //! Tracks exactly the stars of the listed HIP numbers; texts that are not numbers are dropped.
    void setStarTrackList(const QStringList& numbers);
    //! The HIP numbers of the tracked stars, in the order of the tracked-star map.
    QStringList getTrackedStarList() const;

    bool isLoaded() const { return loaded_; }
    const QList<Star*>& getStars() const { return stars_; }
    bool isTrackingEnabled() const { return trackingEnabled_; }
    int getMinStarCount() const { return minStarCount_; }
    //! The started helper of a tracked star, or null.
    StarTrackHelper* getTrackHelper(Star* star) const { return trackedStars_.value(star, nullptr); }

protected slots:
    //! A double click on a star tracks it, or untracks it; nothing in the sky view.
    void slotToggleStarTrack();
    //! Shows the first "MinStarCount" stars, the tracked ones and the blocks of 500 below lod.
    void slotUpdateVisibleStars(double lod);

private:
    bool loaded_ = false;
    QList<Star*> stars_;
    QMap<Star*, StarTrackHelper*> trackedStars_;
    Graphics::Scene* scene_ = nullptr;
    Updater* updater_ = nullptr;
    int minStarCount_ = 0;
    bool trackingEnabled_ = true;
};

/*!
 * Reads up to \a count stars of the catalogue's file into it (App::StarCatalogLoader). Declared
 * here and defined with the reader in src/App, so that the catalogue reaches it without an
 * include of the shell.
 */
bool loadStarCatalog(StarCatalog* catalog, unsigned count);

} // namespace Carto
} // namespace Orbiscan

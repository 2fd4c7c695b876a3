#pragma once

#include "CommonEntity.h"
#include "IconProvider.h"
#include "TrackProvider.h"
#include "VisibilityCircleProvider.h"

#include <QList>
#include <QString>

class CommonCluster;
class CommonGeometry;
class CommonPosition;
class CommonQuaternion;
class KnownBodyCatalog;
class CommonGroundStation;
class CommonPOI;
class CommonROI;
class CommonSatellite;
class CommonValue;

namespace Structure {
namespace Layers {
class LayerManager;
}
} // namespace Structure

/*!
 * \brief A celestial body. It holds its child entities (satellites, clusters, child bodies),
 * placed relative to its centre, and its surface entities (ground stations, points and regions
 * of interest). Radii are in km; positions of child bodies are relative to this body's centre.
 * A new body has a layer manager (empty); the other parts are set by the reader or builder.
 */
class CommonBody : public CommonEntity, public IconProvider, public TrackProvider, public VisibilityCircleProvider
{
public:
    //! Ephemeris modes: where the body's position and attitude come from.
    enum EphemerisMode_t {
        eEphemerisDefault = 0, //!< not chosen: the program switches it to the catalogue
        eEphemerisCatalog = 1, //!< the known-body catalogue
        eEphemerisCustom = 2   //!< the project's own geometry
    };

    explicit CommonBody(CommonProject* project);

    //! \brief 1 (eBodyWithoutGeometry: loads no geometry) or 2 (eBody).
    WuxObjectTypeEnum_t getType() const override;
    //! \param type eBodyWithoutGeometry or eBody (other values are taken as eBody)
    void setBodyType(WuxObjectTypeEnum_t type);

    //! \brief The equatorial radius, km.
    double getRadius() const { return radius_; }
    void setRadius(double radiusKm) { radius_ = radiusKm; }
    //! \brief True for an ellipsoid (the polar radius is then derived from the equatorial one).
    bool isEllipsoid() const { return ellipsoid_; }
    void setEllipsoid(bool ellipsoid) { ellipsoid_ = ellipsoid; }
    int getEphemerisMode() const { return ephemerisMode_; }
    void setEphemerisMode(int mode) { ephemerisMode_ = mode; }
    //! \brief The built-in texture of a body other than the Earth (may be empty).
    const QString& getBuiltinTextureFile() const { return builtinTexture_; }
    void setBuiltinTextureFile(const QString& path) { builtinTexture_ = path; }

    //! \brief The position and orientation data, or null.
    CommonGeometry* getGeometry() const;
    //! \brief The catalogue of known bodies, for isKnownBody and isNamedEarth on names.
    const KnownBodyCatalog& getKBC() const;
    /*!
     * \brief A new catalogue position of this body relative to its parent body (km, EME2000
     * axes); the caller owns it until it attaches it. Null when the body is not a known body.
     */
    CommonPosition* newCatalogPosition() const;
    /*!
     * \brief A new catalogue attitude of this body (body-fixed into EME2000); null when the
     * body is not a known body.
     */
    CommonQuaternion* newCatalogQuaternion() const;
    void setGeometry(CommonGeometry* geometry);
    //! \brief The values of the body's geometry: its position, then its orientation's values.
    QList<CommonValue*> getValuesList() const;
    //! \brief The layer descriptions of the body's maps, never null.
    Structure::Layers::LayerManager* getLayerManager() const;

    CommonProp2d* getProp2d() const override;
    void setProp2d(CommonProp2d* prop);
    CommonNamedObject* getNamedObject() override { return this; }
    const CommonNamedObject* getNamedObject() const override { return this; }
    CommonLineStyle* getTrack() const override;
    void setTrack(CommonLineStyle* style);
    CommonVisibilityCircle* getVisibilityCircle() const override;
    void setVisibilityCircle(CommonVisibilityCircle* circle);

    //! \brief Attaches a child entity: a satellite, a cluster or a child body.
    void addChildEntity(CommonEntity* entity);
    //! \brief The satellites, clusters and child bodies, in the order they were added.
    QList<CommonEntity*> getChildEntities() const;
    QList<CommonSatellite*> getSatellites() const;
    QList<CommonCluster*> getClusters() const;
    QList<CommonBody*> getChildBodies() const;

    void addGroundStation(CommonGroundStation* station);
    QList<CommonGroundStation*> getGroundStations() const;
    void addPOI(CommonPOI* poi);
    QList<CommonPOI*> getPOIs() const;
    /*!
     * \brief Attaches a region of interest at \a index in the body's regions (-1 or an index
     * past the end: appended).
     */
    void addROI(CommonROI* roi, int index = -1);
    QList<CommonROI*> getROIs() const;

private:
    enum Role_t { eRoleProp2d = 1, eRoleTrack, eRoleVisibility, eRoleGeometry, eRoleLayers };

    WuxObjectTypeEnum_t bodyType_ = eBody;
    double radius_ = 0.0;
    bool ellipsoid_ = false;
    int ephemerisMode_ = eEphemerisDefault;
    QString builtinTexture_;
};

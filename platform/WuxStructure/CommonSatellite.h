#pragma once

#include "CommonEntity.h"
#include "EventProvider.h"
#include "IconProvider.h"
#include "TrackProvider.h"
#include "VisibilityCircleProvider.h"

class CommonBody;
class CommonComponent;
class CommonEclipseCircle;
class CommonValue;

/*!
 * \brief A satellite: a child entity of its orbital body, with an optional main component (which
 * carries the geometry and the sensors), an eclipse circle, a visibility circle, a track style,
 * a 2-D icon and an event manager.
 */
class CommonSatellite : public CommonEntity,
                        public IconProvider,
                        public TrackProvider,
                        public VisibilityCircleProvider,
                        public EventProvider
{
public:
    explicit CommonSatellite(CommonProject* project);

    //! \brief eSatellite.
    WuxObjectTypeEnum_t getType() const override;

    //! \brief The body the satellite orbits: its parent body, or null when it has none.
    CommonBody* getOrbitalBody() const;

    //! \brief The main component, or null.
    CommonComponent* getMainComponent() const;
    //! \brief Replaces the main component (the old one is deleted).
    void setMainComponent(CommonComponent* component);
    /*!
     * \brief The values of the satellite's geometries: of its components (the main one first, each
     * before its sub-components) and their sensors; a position before its orientation's values.
     */
    QList<CommonValue*> getValuesList() const;
    CommonEclipseCircle* getEclipseCircle() const;
    void setEclipseCircle(CommonEclipseCircle* circle);

    CommonProp2d* getProp2d() const override;
    void setProp2d(CommonProp2d* prop);
    CommonNamedObject* getNamedObject() override { return this; }
    const CommonNamedObject* getNamedObject() const override { return this; }
    CommonLineStyle* getTrack() const override;
    void setTrack(CommonLineStyle* style);
    CommonVisibilityCircle* getVisibilityCircle() const override;
    void setVisibilityCircle(CommonVisibilityCircle* circle);
    CommonEventManager* getEventManager() const override;
    //! \brief Replaces the event manager (the old one is deleted); the satellite owns it.
    void setEventManager(CommonEventManager* manager);

private:
    enum Role_t { eRoleComponent = 1, eRoleEclipse, eRoleProp2d, eRoleTrack, eRoleVisibility, eRoleEvents };
};

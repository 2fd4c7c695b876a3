#pragma once

#include "CommonEntity.h"
#include "IconProvider.h"
#include "TrackProvider.h"

#include <QMap>
#include <QString>

class CommonFileCcsds;

/*!
 * \brief A cluster of objects around a body (its parent part), each object given by an orbit
 * file. The cluster owns the files.
 */
class CommonCluster : public CommonEntity, public IconProvider, public TrackProvider
{
public:
    explicit CommonCluster(CommonProject* project);

    //! \brief eCluster.
    WuxObjectTypeEnum_t getType() const override;

    //! \brief Adds (or replaces, deleting the old file) the object \a name with its orbit file.
    void addObject(const QString& name, CommonFileCcsds* orbitFile);
    //! \brief Object names and their orbit files, in ascending name order.
    const QMap<QString, CommonFileCcsds*>& getObjects() const { return objects_; }

    CommonProp2d* getProp2d() const override;
    void setProp2d(CommonProp2d* prop);
    CommonNamedObject* getNamedObject() override { return this; }
    const CommonNamedObject* getNamedObject() const override { return this; }
    CommonLineStyle* getTrack() const override;
    void setTrack(CommonLineStyle* style);

private:
    enum Role_t { eRoleProp2d = 1, eRoleTrack, eRoleObject };
    QMap<QString, CommonFileCcsds*> objects_;
};

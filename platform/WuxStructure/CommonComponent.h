#pragma once

#include "CommonEntity.h"
#include "VisualizerNode.h"

#include <QList>
#include <QVector3D>

class CommonGeometry;
class CommonSatellite;
class CommonSensorSatellite;

/*!
 * \brief A part of a satellite: its geometry, its centre of gravity, sub-components and sensors.
 * Positions are in metres unless the position-unit flag says they are already in km.
 */
class CommonComponent : public CommonEntity, public Structure::Visualizers::VisualizerNode
{
public:
    explicit CommonComponent(CommonProject* project);

    //! \brief eComponent.
    WuxObjectTypeEnum_t getType() const override;
    //! \brief The stored position-unit flag: true when positions are in km, false for metres.
    bool isPositionInKm() const override { return positionInKm_; }
    void setPositionInKm(bool km) { positionInKm_ = km; }

    //! \brief The satellite this component belongs to (through its parent components), or null.
    CommonSatellite* getSatellite() const;

    CommonGeometry* getGeometry() const;
    void setGeometry(CommonGeometry* geometry);
    //! \brief The centre of gravity in the component's frame, metres.
    const QVector3D& getCenterOfGravity() const { return cog_; }
    void setCenterOfGravity(const QVector3D& cogMetres) { cog_ = cogMetres; }

    void addSubComponent(CommonComponent* component);
    QList<CommonComponent*> getSubComponents() const;
    /*!
     * \brief This component and every sub-component below it, each before its own
     * sub-components, in file order; without recursion, as components may nest as deep as the file.
     */
    QList<CommonComponent*> getComponentTree();
    QList<const CommonComponent*> getComponentTree() const;
    void addSensor(CommonSensorSatellite* sensor);
    QList<CommonSensorSatellite*> getSensors() const;

protected:
    CommonProjectPart* visualizerNodePart() override { return this; }
    const CommonProjectPart* visualizerNodePart() const override { return this; }

private:
    mutable RoleCache<CommonGeometry> geometryCache_;
    enum Role_t { eRoleGeometry = 1 };
    QVector3D cog_;
    bool positionInKm_ = false;
};

#pragma once

#include "Carto/Updatable.h"
#include "Geometry/ProjectableSet.h"

#include <CommonCluster.h>

#include <QObject>
#include <QString>
#include <QVector>

class CommonProject;
class QGraphicsItemGroup;

namespace Orbiscan {
namespace Graphics {
class IconItem;
}
namespace Carto {

/*!
 * A group of objects, one orbit data file each, drawn as one icon per object that every
 * geometry pass moves to the object's position interpolated from its file. Outside a file's
 * span the file's data is released and the icon stays where it was; the next pass inside the
 * span reads it again. The broker's visibility rule shows or hides the group or named objects.
 *
 * Life: built by the factory; its body hands it its transform and calls init once, which loads
 * the files. An orbit file that cannot be read (at init, or when read again) is reported once
 * through the message handler and its object's icon stays hidden; the other objects go on.
 */
class Cluster : public QObject, public CommonCluster, public Updatable, public Geometry::ProjectableSet
{
    Q_OBJECT

public:
    explicit Cluster(CommonProject* project);
    ~Cluster() override;

    void init(Graphics::Scene* scene, Updater* updater) override;
    UpdateTrigger getUpdateTrigger(UpdatableMode mode) const override;
    int getUpdateFlags(UpdatableMode mode) const override;
    void updateGeometry(const MyTime& time) override;
    //! The frame the orbit files' positions are given in.
    void setParentTransform(Geometry::Transform* parent) override;

    /*!
     * "none" hides the group; "all" shows every icon; "all except a, b" every icon but those
     * named; "none except a, b" only those named. Any other rule only shows the group.
     */
    void setVisibilityRule(const QString& rule);
    //! Shows or hides the objects of the comma-separated \a list; unknown names are ignored.
    void setObjectsVisible(const QString& list, bool visible);

    QGraphicsItemGroup* getIconGroup() const { return iconGroup_; }
    //! The object icons, in ascending order of the object names.
    const QVector<Graphics::IconItem*>& getIcons() const { return icons_; }

private slots:
    void slotUpdateIconTooltip();

private:
    //! Reports a broken orbit file once and keeps its object's icon hidden from then on.
    void markBroken(int index, const QString& text);
    void setIconVisible(int index, bool visible);

    QGraphicsItemGroup* iconGroup_ = nullptr;
    QVector<Graphics::IconItem*> icons_;
    QVector<bool> broken_;
};

} // namespace Carto
} // namespace Orbiscan

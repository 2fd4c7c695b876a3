/*
 * Keeps one map icon per orbit file and moves it at each geometry pass. init fills icons_ and
 * broken_ in the key order of getObjects(), and later code finds an object by that same index, so
 * the map's keys must stay as they were at init. updateGeometry interpolates a position, projects
 * it and leaves its length on the icon, where the tooltip slot turns it into an altitude. Failures
 * while loading or updating go to markBroken, whose flag setIconVisible puts above the visibility
 * rule.
 */
#include "Carto/Entities/Cluster.h"

#include "Carto/UpdateFlags.h"
#include "Carto/Updater.h"
#include "Geometry/CoordSystem.h"
#include "Geometry/CurrentCoordSystem.h"
#include "Geometry/CurrentProjection.h"
#include "Geometry/FiniteValues.h"
#include "Geometry/ProcessValues.h"
#include "Geometry/Projection.h"
#include "Graphics/IconItem.h"
#include "Graphics/Scene.h"

#include <CommonFileCcsds.h>
#include <CommonProp2d.h>
#include <MyException.h>

#include <QGraphicsItemGroup>
#include <QStringList>
#include <QtDebug>

namespace Orbiscan {
namespace Carto {

Cluster::Cluster(CommonProject* project)
    : MessageHandler(QString())
    , CommonCluster(project)
{
}

Cluster::~Cluster() = default;

UpdateTrigger Cluster::getUpdateTrigger(UpdatableMode) const
{
    return TimeTrigger;
}

int Cluster::getUpdateFlags(UpdatableMode) const
{
    return GeometryPass;
}

void Cluster::setParentTransform(Geometry::Transform* parent)
{
    parentTransform_ = parent;
}

void Cluster::init(Graphics::Scene* scene, Updater* updater)
{
    const QMap<QString, CommonFileCcsds*>& objects = getObjects();
    iconGroup_ = new QGraphicsItemGroup();
    iconGroup_->setZValue(114);
    icons_.reserve(objects.size());
    // Sized in full before the loop, because markBroken reads the flag of an object whose file
    // fails while it is being loaded.
    broken_.fill(false, objects.size());
    qInfo().noquote() << QStringLiteral("Importing cluster ('%1') orbit data : %2 file(s) ...")
                             .arg(getShortName())
                             .arg(objects.size());
    const CommonProp2d* prop = getProp2d();
    int index = 0;
    for (auto it = objects.constBegin(); it != objects.constEnd(); ++it, ++index) {
        auto* icon = new Graphics::IconItem(prop ? prop->getIcon() : nullptr, iconGroup_);
        icon->setText(it.key());
        icon->setFullName(getFullName() + QLatin1Char('/') + it.key());
        icon->setZValue(114);
        connect(icon, SIGNAL(sigUpdateTooltipRequested()), this, SLOT(slotUpdateIconTooltip()));
        // Appended before the file is tried: markBroken hides icons_.at(index), so the icon must
        // already be in the list.
        icons_.append(icon);
        try {
            // Throwing here sends a null file down the same path as an unreadable one, so the
            // object still has its icon and its flag and the indices stay aligned.
            if (!it.value())
                throw MyException(tr("No orbit file for %1").arg(icon->getFullName()));
            it.value()->loadData(CommonFileCcsds::READ_MODE, false);
            it.value()->requireKind(CommonFileCcsds::OEM);
        } catch (const MyException& e) {
            markBroken(index, e.getText());
        }
    }
    if (scene)
        scene->addItem(iconGroup_);
    // Registered last, when the icons and flags that a pass reads are complete.
    if (updater)
        updater->registerUpdatable(this);
}

void Cluster::markBroken(int index, const QString& text)
{
    if (broken_.at(index))
        return;
    broken_[index] = true;
    icons_.at(index)->hide();
    processMessage(text);
}

void Cluster::updateGeometry(const MyTime& time)
{
    const QMap<QString, CommonFileCcsds*>& objects = getObjects();
    int index = 0;
    // The second bound ends the loop at once while icons_ is still empty, before init, and keeps
    // index valid for both vectors.
    for (auto it = objects.constBegin(); it != objects.constEnd() && index < icons_.size(); ++it, ++index) {
        if (broken_.at(index))
            continue;
        CommonFileCcsds* file = it.value();
        try {
            const MyTime start = file->getStartDate();
            const MyTime end = file->getEndDate();
            // Both ends belong to the span: for a file running from 10:00 to 12:00, 12:00 itself
            // is drawn and 12:01 releases the data. An invalid start or end counts as outside.
            if (!start.isValid() || !end.isValid() || time < start || end < time) {
                file->unloadData();
                continue;
            }
            QVector3D first;
            QVector3D second;
            double fraction = 0.0;
            file->readSurroundingVectors3D(time, first, second, fraction);
            const float f = float(fraction);
            // Linear interpolation: a fraction of 0 gives first and 1 gives second. With x at 7000
            // and 7100 and a fraction of 0.25, the result is 7025.
            const QVector3D position = (1.0f - f) * first + f * second;
            Graphics::IconItem* icon = icons_.at(index);
            if (!Geometry::isPlaceable(position)) {
                // Data past single precision: the object has no place, as a broken file has none.
                markBroken(index, tr("Warning: %1 has no place on the map at %2: its position is not a finite number "
                                     "within range. It is not drawn any more.")
                                      .arg(icon->getFullName(), time.toString()));
                continue;
            }
            icon->setPos(projectPoint(position));
            // Taken from the position before projection, since the icon's own coordinates no
            // longer hold the distance from the frame's origin. slotUpdateIconTooltip reads it
            // back under the same key, 1.
            icon->setData(1, position.length());
        } catch (const MyException& e) {
            // A file removed or broken since it was read: the other objects go on.
            markBroken(index, e.getText());
        }
    }
}

void Cluster::setIconVisible(int index, bool visible)
{
    // The broken flag wins over the request, so no rule brings back the icon of an unusable file.
    // The index is not checked here; callers keep it within icons_.
    icons_.at(index)->setVisible(visible && !broken_.at(index));
}

void Cluster::setVisibilityRule(const QString& rule)
{
    // init must have built the group first: a rule given earlier is dropped, not remembered.
    if (!iconGroup_)
        return;
    if (rule == QLatin1String("none")) {
        iconGroup_->hide();
        return;
    }
    iconGroup_->show();
    static const QString allExcept = QStringLiteral("all except ");
    static const QString noneExcept = QStringLiteral("none except ");
    if (rule == QLatin1String("all")) {
        for (int i = 0; i < icons_.size(); ++i)
            setIconVisible(i, true);
    } else if (rule.startsWith(allExcept)) {
        for (int i = 0; i < icons_.size(); ++i)
            setIconVisible(i, true);
        // Runs after the loop has shown every icon. The prefix includes its trailing space, so
        // "all except A, B" passes on "A, B".
        setObjectsVisible(rule.mid(allExcept.size()), false);
    } else if (rule.startsWith(noneExcept)) {
        for (int i = 0; i < icons_.size(); ++i)
            setIconVisible(i, false);
        setObjectsVisible(rule.mid(noneExcept.size()), true);
    }
}

void Cluster::setObjectsVisible(const QString& list, bool visible)
{
    const QStringList keys = getObjects().keys();
    for (const QString& part : list.split(QLatin1Char(','))) {
        // keys() has the ascending order init iterated in, so a place in it is an icon's index.
        // With keys A, B and C, the list "C, A" gives 2, then 0 once the space before A is
        // trimmed.
        const int index = keys.indexOf(part.trimmed());
        if (index >= 0 && index < icons_.size())
            setIconVisible(index, visible);
    }
}

void Cluster::slotUpdateIconTooltip()
{
    auto* icon = qobject_cast<Graphics::IconItem*>(sender());
    if (!icon || !Geometry::currentProjection)
        return;
    // The group stays at the scene's origin: the icon's position is its scene position.
    const Geometry::GeoCoord geo = Geometry::currentProjection->unproject(icon->pos());
    const QString name = icon->getFullName().split(QLatin1Char('/')).last();
    const double radius = Geometry::currentCoordSystem ? Geometry::currentCoordSystem->getEquatorialRadius() : 0.0;
    // A stored distance of 7000 with a radius of 6378 gives 622. Without a current coordinate
    // system the radius is 0 and the whole distance is shown.
    const double altitude = icon->data(1).toDouble() - radius;
    // The four values go in through one multi-argument arg call; with chained calls, a "%2" inside
    // an object's name would itself be replaced.
    icon->setIconToolTip(
        QStringLiteral("<pre><center><b><font color=\"green\">%1</font></b><center><i>(WUX approximate "
                       "coordinates)</i><br>Latitude  : <b>%2°</b><br>Longitude : <b>%3°</b><br>Altitude  : "
                       "<b>%4</b> km</pre>")
            .arg(name, QString::number(geo.x(), 'f', geographicPrecision),
                 QString::number(geo.y(), 'f', geographicPrecision),
                 QString::number(altitude, 'f', cartesianPrecision)));
}

} // namespace Carto
} // namespace Orbiscan

/*
 * Reads rows of two numbers and a name from a data file and builds labelled icon items from them.
 * The callers hold the rows between the two steps and pass their own tooltip pattern, so nothing
 * here knows what the two numbers mean. No state is kept between calls.
 */
#include "Carto/Entities/NamedPoints.h"

#include "Geometry/ProcessValues.h"
#include "Graphics/IconItem.h"
#include "Graphics/Scene.h"

#include <CommonDataCcsds.h>
#include <CommonFileCcsds.h>
#include <CommonIcon.h>

namespace Orbiscan {
namespace Carto {

namespace {

const int pointZValue = 106;
const QChar nameSeparator = QLatin1Char('|');

} // namespace

QVector<NamedPoints::Row> NamedPoints::read(CommonFileCcsds* file)
{
    // The data must be loaded before the lines are counted and read. Each row is a copy, so the
    // rows outlive the unloading below.
    file->loadData(CommonFileCcsds::READ_MODE, false);
    QVector<Row> rows;
    rows.reserve(int(file->getNbLines()));
    CommonDataCcsds data;
    for (unsigned line = 0; line < file->getNbLines(); ++line) {
        data.readData(file, line);
        Row row;
        row.first = data.toDouble(0);
        row.second = data.toDouble(1);
        row.name = data.toString(2);
        rows.append(row);
    }
    file->unloadData();
    return rows;
}

QString NamedPoints::lastPart(const QString& name)
{
    // Empty parts are kept, so "A|B" gives "B" and "A|" gives an empty string. An empty name still
    // splits into one empty part, which keeps last() valid.
    return name.split(nameSeparator, Qt::KeepEmptyParts, Qt::CaseSensitive).last();
}

QString NamedPoints::title(const QString& ownerName, const QString& pointName)
{
    // Only the owner's name is shortened: owner "Sites|North" with point "Mast|2" gives "North :
    // Mast|2", whereas the label on the map reads "2".
    const QString shortName = lastPart(ownerName);
    if (pointName.isEmpty()) {
        return shortName;
    }
    return QStringLiteral("%1 : %2").arg(shortName, pointName);
}

QString NamedPoints::tooltip(const QString& pattern, const QString& title, double first, double second)
{
    const int precision = Orbiscan::geographicPrecision;
    return pattern.arg(title.toHtmlEscaped(), QString::number(first, 'f', precision),
                       QString::number(second, 'f', precision));
}

QList<Graphics::IconItem*> NamedPoints::createItems(Graphics::Scene* scene, CommonIcon* icon, const QString& ownerName,
                                                    const QVector<Row>& rows, const QString& pattern,
                                                    bool niceLabelColour)
{
    QList<Graphics::IconItem*> items;
    items.reserve(rows.size());
    for (const Row& row : rows) {
        auto* item = new Graphics::IconItem(icon);
        item->setZValue(pointZValue);
        // A row without a name gets no label text, but still gets an icon and a tooltip titled
        // with the owner's short name.
        if (!row.name.isEmpty()) {
            item->setText(lastPart(row.name));
            if (niceLabelColour && icon) {
                item->setTextColor(icon->getNiceColor());
            }
        }
        item->setIconToolTip(tooltip(pattern, title(ownerName, row.name), row.first, row.second));
        // Both switches are off at first: neither the icon nor its label shows.
        item->setVisible(false);
        item->setTextVisible(false);
        items.append(item);
    }
    for (Graphics::IconItem* item : items) {
        scene->addItem(item);
    }
    return items;
}

} // namespace Carto
} // namespace Orbiscan

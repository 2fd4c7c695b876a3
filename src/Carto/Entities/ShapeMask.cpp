/*
 * Reads a mask's coordinate file into pieces and shows each piece as its own scene item, leaving
 * the item's look and the projection to subclasses. The data goes from loadFile, which fills
 * pieces_ and comment_, to createGraphics, which makes the items, and on to refreshGraphics, which
 * projects the pieces into them. The index ties the two lists together: items_[i] draws
 * pieces_[i], so loading must come before the items are made.
 */
#include "Carto/Entities/ShapeMask.h"

#include "Geometry/CurrentProjection.h"
#include "Graphics/Scene.h"
#include "Graphics/ShapeItem.h"

#include <CommonDataCcsds.h>
#include <CommonFileCcsds.h>
#include <CommonMaskObject.h>
#include <MyException.h>

#include <QCoreApplication>

namespace Orbiscan {
namespace Carto {

namespace {

const int shapeZValue = 105;
const double breakValue = 179.99999999;
// The tolerances are single-precision values, as the files have always been read.
const double latitudeTolerance = double(90.0001f);
// Widening from float shifts the limits slightly: 180.0001f is about 180.000107, so 180.0001 is
// clamped to 180, while 90.0001f is about 90.000099, so 90.0001 stays as it is and is refused.
const double longitudeTolerance = double(180.0001f);

// A value beyond the tolerance comes back unchanged, so that the range check in readPieces still
// sees it and reports it.
double clamped(double value, double limit, double tolerance)
{
    if (value < -limit && value >= -tolerance) {
        return -limit;
    }
    if (value > limit && value <= tolerance) {
        return limit;
    }
    return value;
}

} // namespace

ShapeMask::ShapeMask(CommonMaskObject* mask, const char* classWord)
    : MaskBase(mask)
    , classWord_(classWord)
{
}

ShapeMask::~ShapeMask() = default;

QVector<QVector<Geometry::GeoCoord>> ShapeMask::readPieces(CommonMaskObject* mask, const char* classWord,
                                                           QString* comment)
{
    CommonFileCcsds* file = mask->getDataFile();
    if (!file) {
        throw MyException(QCoreApplication::translate(classWord, "Invalid coordinates files in %1 \"%2\"")
                              .arg(QString::fromLatin1(classWord), mask->getShortName()));
    }
    file->loadData(CommonFileCcsds::READ_MODE, false);
    const QString text = file->getMetadataKeyValue(QStringLiteral("COMMENT"), nullptr);
    // Starting with one empty piece keeps last() valid. A file without lines therefore gives one
    // empty piece, and two break lines in a row leave an empty piece between them.
    QVector<QVector<Geometry::GeoCoord>> pieces(1);
    CommonDataCcsds data;
    for (unsigned line = 0; line < file->getNbLines(); ++line) {
        data.readData(file, line);
        double a = data.toDouble(0);
        double b = data.toDouble(1);
        // Must come before the range check, which would refuse a break line because its first
        // value is far above 90.
        if (a >= breakValue && b >= breakValue) {
            pieces.append(QVector<Geometry::GeoCoord>());
            continue;
        }
        a = clamped(a, 90.0, latitudeTolerance);
        b = clamped(b, 180.0, longitudeTolerance);
        if (a < -90.0 || a > 90.0 || b < -180.0 || b > 180.0) {
            // The file is unloaded on this way out too. The message shows the values after
            // clamping, so one of them may already read 90 or 180.
            file->unloadData();
            throw MyException(
                QStringLiteral("%1, data line %2: %3")
                    .arg(file->getResolvedFileInfo().filePath(), QString::number(line + 1),
                         QCoreApplication::translate(classWord, "Invalid latitude/longitude coordinates (%1,%2)")
                             .arg(a)
                             .arg(b)));
        }
        pieces.last().append(Geometry::GeoCoord(a, b));
    }
    file->unloadData();
    *comment = text;
    return pieces;
}

void ShapeMask::loadFile()
{
    QString comment;
    // The text goes through a local, so a fault while reading leaves both pieces_ and comment_ as
    // they were.
    pieces_ = readPieces(maskObject(), classWord_, &comment);
    comment_ = comment;
}

void ShapeMask::createGraphics(Graphics::Scene* scene)
{
    const QString name = maskObject()->getShortName();
    // Escaping shows characters such as < in the name or comment as text instead of markup.
    const QString toolTip = QStringLiteral("<pre><center><b><font color=\"green\">%1</font></b></center>%2</pre>")
                                .arg(name.toHtmlEscaped(), comment_.toHtmlEscaped());
    items_.reserve(pieces_.size());
    for (int i = 0; i < pieces_.size(); ++i) {
        // Empty pieces get an item as well, which keeps the indexes of the two lists equal.
        Graphics::ShapeItem* item = newItem();
        item->setZValue(shapeZValue);
        item->setText(name);
        item->setVisible(visibleSwitch_);
        item->setTextVisible(labelsSwitch_);
        item->setToolTip(toolTip);
        items_.append(item);
    }
    for (Graphics::ShapeItem* item : items_) {
        scene->addItem(item);
    }
}

void ShapeMask::refreshGraphics()
{
    // Leaves refreshPending_ untouched, so the refresh still counts as due.
    if (!Geometry::currentProjection) {
        return;
    }
    // Bounded by both lists, as pieces may be loaded before their items exist.
    for (int i = 0; i < pieces_.size() && i < items_.size(); ++i) {
        items_[i]->setPolygons(projectPiece(pieces_[i]));
    }
    refreshPending_ = false;
}

void ShapeMask::showItems(bool shown)
{
    for (Graphics::ShapeItem* item : items_) {
        item->setVisible(shown);
    }
}

void ShapeMask::showLabels(bool shown)
{
    for (Graphics::ShapeItem* item : items_) {
        item->setTextVisible(shown);
    }
}

} // namespace Carto
} // namespace Orbiscan

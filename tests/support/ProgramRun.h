#pragma once

// What the whole-program tests share: the test mission, where a scene point is drawn in a
// screenshot, colour look-ups, and keeping failed screenshots next to the build. The program
// itself is driven by ProgramSession.

#include "BrokerProcess.h"
#include "RenderCheck.h"

#include <QDir>
#include <QFile>
#include <QGraphicsView>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <cmath>

namespace ProgramRun {

//! The test mission (tests/data/program): one day, 21 June 2026, from 00:00 UTC.
inline QString missionPath()
{
    return QStringLiteral(ORBISCAN_TEST_DATA "/program/mission.xml");
}

/*!
 * The test mission written into \a dir with \a layers (elements of the project file) as the
 * Earth's layers, its data files named by absolute paths; its path, empty on failure.
 */
inline QString missionWithLayers(const QTemporaryDir& dir, const QString& layers)
{
    QFile source(missionPath());
    if (!source.open(QIODevice::ReadOnly))
        return QString();
    QString text = QString::fromUtf8(source.readAll());
    const int from = text.indexOf(QLatin1String("<layers>"));
    const int to = text.indexOf(QLatin1String("</layers>"));
    text.replace(from, to - from, QStringLiteral("<layers>\n      %1\n    ").arg(layers));
    text.replace(QLatin1String("file=\"drifter.oem\""),
                 QStringLiteral("file=\"%1/program/drifter.oem\"").arg(QLatin1String(ORBISCAN_TEST_DATA)));
    text.replace(
        QLatin1String("file=\"../../../samples/demo/data/stars.txt\""),
        QStringLiteral("file=\"%1/../../samples/demo/data/stars.txt\"").arg(QLatin1String(ORBISCAN_TEST_DATA)));
    const QString path = dir.filePath(QStringLiteral("mission.xml"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0)
        return QString();
    return path;
}

//! 21 June 2026 00:00 UTC in Julian days from 1950, plus \a hours.
inline double missionDate(double hours)
{
    return 27930.0 + hours / 24.0;
}

//! Whether the built-in Natural Earth II imagery was fetched when the build was configured.
inline bool haveImagery()
{
    return QFile::exists(QStringLiteral(ORBISCAN_NE2_DIR "/local/level0/tx_0_0.jpg"));
}

/*!
 * Where a scene point is drawn in a screenshot of the map view in its fit-to-window state: the
 * framework's fit keeps a margin of 2 pixels on each side and keeps the aspect ratio, and the
 * scene, smaller than the viewport in one direction, is centred in it. \a frame is the width of
 * the view's frame around its viewport, on each side.
 */
inline QPointF fittedPixel(const QSize& shot, const QSizeF& scene, const QPointF& point, int frame)
{
    const double width = shot.width() - 2 * frame;
    const double height = shot.height() - 2 * frame;
    const double scale = std::min((width - 4.0) / scene.width(), (height - 4.0) / scene.height());
    return QPointF(frame + (width - scale * scene.width()) / 2.0 + scale * point.x(),
                   frame + (height - scale * scene.height()) / 2.0 + scale * point.y());
}

//! The frame width of a graphics view on this platform and style, as the program's view has it.
inline int viewFrameWidth()
{
    QGraphicsView view;
    return view.frameWidth();
}

//! Whether a pixel within \a radius of \a at has \a colour, each channel within \a tolerance.
inline bool colourNear(const QImage& image, const QPointF& at, const QColor& colour, int radius = 4, int tolerance = 40)
{
    const int cx = int(std::lround(at.x()));
    const int cy = int(std::lround(at.y()));
    for (int y = cy - radius; y <= cy + radius; ++y)
        for (int x = cx - radius; x <= cx + radius; ++x) {
            if (!image.valid(x, y))
                continue;
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) <= tolerance && std::abs(c.green() - colour.green()) <= tolerance &&
                std::abs(c.blue() - colour.blue()) <= tolerance)
                return true;
        }
    return false;
}

/*!
 * Keeps a screenshot that failed a check next to the build (the render checks' failure
 * directory): \a name.actual.png as taken, and \a name.diff.png with the checked places ringed
 * in red over a faded copy. Returns the path of the second.
 */
//! Small bright spots on a dark sky (stars): pixels brighter than their surroundings 3 pixels away.
inline int brightSpots(const QImage& image)
{
    int count = 0;
    for (int y = 3; y < image.height() - 3; ++y)
        for (int x = 3; x < image.width() - 3; ++x) {
            const int v = qGray(image.pixel(x, y));
            if (v < 90)
                continue;
            if (qGray(image.pixel(x - 3, y)) < v / 2 && qGray(image.pixel(x + 3, y)) < v / 2 &&
                qGray(image.pixel(x, y - 3)) < v / 2 && qGray(image.pixel(x, y + 3)) < v / 2)
                ++count;
        }
    return count;
}

inline QString keepFailure(const QImage& shot, const QString& name, const QVector<QPointF>& places)
{
    QDir().mkpath(RenderCheck::failureDirectory());
    const QString base = RenderCheck::failureDirectory() + QLatin1Char('/') + name;
    shot.save(base + QStringLiteral(".actual.png"));
    QImage marked = shot.convertToFormat(QImage::Format_ARGB32);
    QPainter painter(&marked);
    painter.fillRect(marked.rect(), QColor(255, 255, 255, 96));
    painter.setPen(QPen(Qt::red, 1));
    for (const QPointF& p : places)
        painter.drawEllipse(p, 6, 6);
    painter.end();
    marked.save(base + QStringLiteral(".diff.png"));
    return base + QStringLiteral(".diff.png");
}

/*!
 * Keeps two screenshots that should have differed, or not, next to the build: both, and the
 * diff of the render checks (differing pixels red). Returns the diff's path.
 */
inline QString keepPair(const QImage& before, const QImage& after, const QString& name)
{
    QDir().mkpath(RenderCheck::failureDirectory());
    const QString base = RenderCheck::failureDirectory() + QLatin1Char('/') + name;
    before.save(base + QStringLiteral(".before.png"));
    after.save(base + QStringLiteral(".actual.png"));
    QImage diff;
    if (before.size() == after.size())
        RenderCheck::countDifferences(after, before, 16, &diff);
    diff.save(base + QStringLiteral(".diff.png"));
    return base + QStringLiteral(".diff.png");
}

} // namespace ProgramRun

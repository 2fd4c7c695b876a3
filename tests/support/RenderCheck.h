#pragma once

// Render checks: paint a scene into an image on the offscreen platform and compare it with a
// reference PNG of tests/data/render/. A check passes when at most a given share of pixels
// differ by more than a per-channel tolerance, so that antialiasing noise between machines
// does not fail it while a missing or moved shape does. On failure the actual image and a diff
// (differing pixels red over a faded copy of the reference) are written under the build
// directory, in render-failures/, and the message names them.
//
// Set ORBISCAN_UPDATE_RENDER=1 to write the references from the actual images instead (then
// look at them before committing).

#include <QColor>
#include <QDir>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QtTest>

#include <cstdlib>

namespace RenderCheck {

struct Tolerance
{
    //! Largest difference of one channel (0-255) that still counts as the same pixel.
    int perChannel = 16;
    //! Largest share (0-1) of pixels that may differ by more than perChannel.
    double share = 0.002;
};

//! The scene's \a sceneRect painted into an image of \a size on \a background, antialiased.
inline QImage renderScene(QGraphicsScene& scene, const QRectF& sceneRect, const QSize& size,
                          const QColor& background = Qt::white)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    scene.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)), sceneRect, Qt::IgnoreAspectRatio);
    painter.end();
    return image;
}

inline QString referencePath(const QString& name)
{
    return QStringLiteral(ORBISCAN_TEST_DATA "/render/") + name + QStringLiteral(".png");
}

inline QString failureDirectory()
{
    return QStringLiteral(ORBISCAN_BINARY_DIR "/render-failures");
}

//! Number of pixels of \a a and \a b (same size) that differ by more than \a perChannel, and
//! the diff image when \a diff is given.
inline qint64 countDifferences(const QImage& a, const QImage& b, int perChannel, QImage* diff = nullptr)
{
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    if (diff) {
        *diff = QImage(x.size(), QImage::Format_ARGB32);
    }
    qint64 count = 0;
    for (int row = 0; row < x.height(); ++row) {
        const QRgb* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const QRgb* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        QRgb* d = diff ? reinterpret_cast<QRgb*>(diff->scanLine(row)) : nullptr;
        for (int col = 0; col < x.width(); ++col) {
            const bool differs = std::abs(qRed(p[col]) - qRed(q[col])) > perChannel ||
                                 std::abs(qGreen(p[col]) - qGreen(q[col])) > perChannel ||
                                 std::abs(qBlue(p[col]) - qBlue(q[col])) > perChannel ||
                                 std::abs(qAlpha(p[col]) - qAlpha(q[col])) > perChannel;
            if (differs) {
                ++count;
            }
            if (d) {
                const int grey = 192 + qGray(q[col]) / 4;
                d[col] = differs ? qRgb(255, 0, 0) : qRgb(grey, grey, grey);
            }
        }
    }
    return count;
}

/*!
 * Compares \a actual with the reference \a name. On failure writes the actual image and the
 * diff into failureDirectory() and explains in \a why.
 */
inline bool matches(const QImage& actual, const QString& name, const Tolerance& tolerance, QString* why)
{
    const QString reference = referencePath(name);
    if (qEnvironmentVariableIntValue("ORBISCAN_UPDATE_RENDER") == 1) {
        QDir().mkpath(QFileInfo(reference).absolutePath());
        actual.save(reference);
        return true;
    }
    const QString actualPath = failureDirectory() + QLatin1Char('/') + name + QStringLiteral(".actual.png");
    const QString diffPath = failureDirectory() + QLatin1Char('/') + name + QStringLiteral(".diff.png");
    const QImage expected(reference);
    // The failure directory is made only when there is something to keep in it.
    if (expected.isNull()) {
        QDir().mkpath(failureDirectory());
        actual.save(actualPath);
        *why = QStringLiteral("no reference image %1 (actual image written to %2)").arg(reference, actualPath);
        return false;
    }
    if (expected.size() != actual.size()) {
        QDir().mkpath(failureDirectory());
        actual.save(actualPath);
        *why = QStringLiteral("size %1x%2 differs from the reference's %3x%4 (actual image written to %5)")
                   .arg(actual.width())
                   .arg(actual.height())
                   .arg(expected.width())
                   .arg(expected.height())
                   .arg(actualPath);
        return false;
    }
    QImage diff;
    const qint64 differing = countDifferences(actual, expected, tolerance.perChannel, &diff);
    const double share = double(differing) / double(qint64(actual.width()) * actual.height());
    if (share <= tolerance.share) {
        QFile::remove(actualPath);
        QFile::remove(diffPath);
        return true;
    }
    QDir().mkpath(failureDirectory());
    actual.save(actualPath);
    diff.save(diffPath);
    *why = QStringLiteral("%1 pixels (%2 %) differ from %3 by more than %4, allowed %5 %; actual: %6, diff: %7")
               .arg(differing)
               .arg(share * 100.0, 0, 'f', 3)
               .arg(reference)
               .arg(tolerance.perChannel)
               .arg(tolerance.share * 100.0, 0, 'f', 3)
               .arg(actualPath, diffPath);
    return false;
}

/*!
 * What differs between a picture blended onto what lies below at once and the same items blended
 * one by one, empty when within the rounding that premultiplied 8-bit blending makes per blend:
 * two units a channel, and up to eight for one pixel in 2,000 (where several translucent or
 * antialiased strokes overlap). An item missing, moved by a pixel, in another colour or opacity,
 * or an artefact along a band edge exceeds both.
 */
inline QString blendDifferences(const QImage& actual, const QImage& expected)
{
    const qint64 pixels = qint64(actual.width()) * actual.height();
    const qint64 beyondRounding = countDifferences(actual, expected, 2);
    const qint64 beyondDeepOverlaps = countDifferences(actual, expected, 8);
    if (beyondDeepOverlaps == 0 && beyondRounding * 2000 <= pixels)
        return QString();
    return QStringLiteral("%1 pixels differ by more than 2, %2 by more than 8, of %3")
        .arg(beyondRounding)
        .arg(beyondDeepOverlaps)
        .arg(pixels);
}

//! How many pixels differ at all, empty when none does.
inline QString exactDifferences(const QImage& actual, const QImage& expected)
{
    const qint64 count = countDifferences(actual, expected, 0);
    return count == 0 ? QString() : QStringLiteral("%1 pixels differ").arg(count);
}

} // namespace RenderCheck

//! Fails the current test when \a image does not match the reference \a name.
#define RENDER_CHECK(image, name, tolerance)                                                                           \
    do {                                                                                                               \
        QString renderWhy_;                                                                                            \
        QVERIFY2(RenderCheck::matches((image), (name), (tolerance), &renderWhy_), qPrintable(renderWhy_));             \
    } while (false)

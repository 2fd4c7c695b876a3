#include "App/PropertyCommands.h"

#include "App/TimeLoop.h"
#include "App/WorldView.h"

#include <QDebug>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace Orbiscan {
namespace App {

namespace {

using A = BrokerArguments;
using Setting = void (TimeLoop::*)(bool);

constexpr qint64 intMinimum = std::numeric_limits<int>::min();
constexpr qint64 intMaximum = std::numeric_limits<int>::max();

template <Setting signal>
void emitSetting(TimeLoop& loop, const BrokerArguments& a)
{
    emit(loop.*signal)(a.flag(3));
}

void emitWindowGeometry(TimeLoop& loop, const BrokerArguments& a)
{
    if (!a.within(5, 1, PropertyCommands::maximumWindowSize) || !a.within(6, 1, PropertyCommands::maximumWindowSize))
        return;
    // The right and bottom edges must be integers too, and the framework computes them as
    // left plus width, then minus 1: the sum itself must be one.
    if (!a.within(3, intMinimum, intMaximum - a.integer(5)) || !a.within(4, intMinimum, intMaximum - a.integer(6)))
        return;
    emit loop.sigSetWindowGeometry(QRect(a.integer(3), a.integer(4), a.integer(5), a.integer(6)));
}

void emitViewInfos(TimeLoop& loop, const BrokerArguments& a)
{
    // Four zeros stand for the view's fit-to-window state.
    if (a.text(3) == QLatin1String("Default")) {
        emit loop.sigSetViewInfos(0.0, 0.0, 0.0, 0.0);
        return;
    }
    if (!a.hasAtLeast(7) || !a.check({A::Real, A::Real, A::Real, A::Real}))
        return;
    // A scale of 0 keeps the view's scale (with zero scroll values, it fits the map). Any other
    // must be one the view can use: a subnormal one leaves the transform singular, a tiny one
    // the map gone, a negative one mirrors it.
    if (a.real(3) != 0.0 && !a.realWithin(3, WorldView::minimumScale, WorldView::maximumScale))
        return;
    emit loop.sigSetViewInfos(a.real(3), a.real(4), a.real(5), a.real(6));
}

void emitProjectionCenter(TimeLoop& loop, const BrokerArguments& a)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList parts = a.text(3).split(blanks);
    if (parts.size() != 4) {
        qWarning().noquote() << TimeLoop::tr(
            "Error: expected quaternion values separated by a space (e.g. \"1 0 0 0\").");
        return;
    }
    float values[4];
    bool allOk = true;
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = float(A::toFiniteReal(parts.at(i), &ok));
        // The quaternion is single-precision: a number past its range is no usable part either.
        allOk = allOk && ok && std::isfinite(values[i]);
    }
    const QQuaternion center(values[0], values[1], values[2], values[3]);
    const double squaredNorm = double(values[0]) * values[0] + double(values[1]) * values[1] +
                               double(values[2]) * values[2] + double(values[3]) * values[3];
    // A quaternion the framework cannot normalise (it gives zeros) orients nothing.
    if (!allOk || qFuzzyIsNull(squaredNorm)) {
        qWarning().noquote() << TimeLoop::tr("Error: bad quaternion values (got \"%1 %2 %3 %4\").")
                                    .arg(parts.at(0), parts.at(1), parts.at(2), parts.at(3));
        return;
    }
    emit loop.sigNewProjectionCenter(center);
}

void emitTargetFramerate(TimeLoop&, const BrokerArguments& a)
{
    if (a.within(3, 1, intMaximum))
        targetFrameRate.store(a.integer(3));
}

void emitTrackSamplingResolution(TimeLoop& loop, const BrokerArguments& a)
{
    if (a.within(3, 1, intMaximum))
        emit loop.sigTrackSamplingResolutionChanged(a.integer(3));
}

void emitLinksTextFont(TimeLoop& loop, const BrokerArguments& a)
{
    QFont font;
    if (!font.fromString(a.text(3))) {
        // Kept from the broker's habit: a description that is no font resets to the default one.
        font = QFont();
        qWarning().noquote()
            << TimeLoop::tr(
                   "Warning: in StationSatelliteLinksTextFont property, %1 is not a valid font, the default font is used")
                   .arg(a.text(3));
    }
    emit loop.sigStationSatelliteLinksTextFontChanged(font);
}

void emitViewGridColor(TimeLoop& loop, const BrokerArguments& a)
{
    if (!QColor::isValidColor(a.text(3))) {
        qWarning().noquote()
            << TimeLoop::tr("Error: in ViewGridColor property, %1 is not a valid color").arg(a.text(3));
        return;
    }
    emit loop.sigViewGridColorChanged(a.colour(3));
}

} // namespace

PropertyCommands::PropertyCommands()
    : BrokerCommandTable(QStringLiteral("CMD PROP"))
{
    add(QStringLiteral("WindowGeometry"), 7, {A::Integer, A::Integer, A::Integer, A::Integer}, &emitWindowGeometry);
    add(QStringLiteral("AlwaysOnTop"), 4, {A::Flag}, &emitSetting<&TimeLoop::sigSetAlwaysOnTop>);
    add(QStringLiteral("Frameless"), 4, {A::Flag}, &emitSetting<&TimeLoop::sigSetFrameless>);
    add(QStringLiteral("ViewInfos"), 4, {A::Text}, &emitViewInfos);
    add(QStringLiteral("SelectObject"), 4, {A::Text},
        [](TimeLoop& loop, const BrokerArguments& a) { emit loop.sigSetSelectedObject(a.text(3)); });
    add(QStringLiteral("AllEventTextVisible"), 4, {A::Flag}, &emitSetting<&TimeLoop::sigEnableAllEventText>);
    add(QStringLiteral("ProjectionCenter"), 4, {A::Text}, &emitProjectionCenter);
    // The receiver bounds the count, with its own warnings.
    add(QStringLiteral("SensorGeometrySectionCount"), 4, {A::UnsignedInteger},
        [](TimeLoop& loop, const BrokerArguments& a) {
            emit loop.sigSensorGeometrySectionCountChanged(a.unsignedInteger(3));
        });
    add(QStringLiteral("SensorCoverageSignificantThreshold"), 4, {A::Real},
        [](TimeLoop& loop, const BrokerArguments& a) {
            emit loop.sigSensorCoverageSignificantThresholdChanged(a.real(3));
        });
    add(QStringLiteral("SensorCoverageMergingThreshold"), 4, {A::Real}, [](TimeLoop& loop, const BrokerArguments& a) {
        emit loop.sigSensorCoverageMergingThresholdChanged(a.real(3));
    });
    add(QStringLiteral("SensorCoverageNadirOptimization"), 4, {A::Flag},
        &emitSetting<&TimeLoop::sigSensorCoverageNadirOptimizationChanged>);
    add(QStringLiteral("TargetFramerate"), 4, {A::Integer}, &emitTargetFramerate);
    add(QStringLiteral("TrackSamplingResolution"), 4, {A::Integer}, &emitTrackSamplingResolution);
    add(QStringLiteral("StationSatelliteLinksTextFont"), 4, {A::Text}, &emitLinksTextFont);
    add(QStringLiteral("StationSatelliteLinksTextFormat"), 4, {A::Text}, [](TimeLoop& loop, const BrokerArguments& a) {
        emit loop.sigStationSatelliteLinksTextFormatChanged(a.text(3));
    });
    add(QStringLiteral("StarTrackList"), 4, {A::Rest},
        [](TimeLoop& loop, const BrokerArguments& a) { emit loop.sigSetStarTrackList(a.rest(3)); });
    add(QStringLiteral("WindowMenus"), 4, {A::Flag}, &emitSetting<&TimeLoop::sigWindowMenusVisibilityChanged>);
    add(QStringLiteral("ViewGridVisibility"), 4, {A::Flag}, &emitSetting<&TimeLoop::sigViewGridVisibilityChanged>);
    add(QStringLiteral("ViewGridColor"), 4, {A::Text}, &emitViewGridColor);
}

} // namespace App
} // namespace Orbiscan

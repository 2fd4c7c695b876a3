/*
 * Fills the "CMD STRUCT" table, pairing each command word with the value kinds it needs and the
 * TimeLoop signal it raises. Most rows share one form, a target name and a flag, served by the
 * emitSwitch template; the others use small lambdas or emitTrackWindow(). Emitters read tokens by
 * fixed index without testing them, so they rely on the row's minimum and kinds having been
 * checked first. Each index an emitter reads must therefore be covered by its row.
 */
#include "App/DisplayCommands.h"

#include "App/TimeLoop.h"

namespace Orbiscan {
namespace App {

namespace {

using A = BrokerArguments;
using Switch = void (TimeLoop::*)(QString, bool);

// The common form: token 3 the target, token 4 a flag.
template <Switch signal>
void emitSwitch(TimeLoop& loop, const BrokerArguments& a)
{
    // The signal is a template argument, so each instance is an ordinary function that fits the
    // table's plain Emitter pointer, with nothing to capture. The line "CMD STRUCT TrackVisible
    // Sat1 true" becomes sigEnableTrack("Sat1", true). Only signals taking exactly (QString, bool)
    // fit; the rest need an emitter of their own.
    emit(loop.*signal)(a.text(3), a.flag(4));
}

void emitTrackWindow(TimeLoop& loop, const BrokerArguments& a)
{
    // The broker gives track windows in hours; a span past what a duration holds is no number.
    const MyDuration begin(a.real(4), MyDuration::HOUR);
    const MyDuration end(a.real(5), MyDuration::HOUR);
    // A huge but finite number passes check(), so this overflow has to be caught after the
    // conversion to a duration. The first bad bound is reported, and no signal goes out unless
    // both bounds hold.
    if (begin.isInfinite())
        a.warnNotA(4, A::Real);
    else if (end.isInfinite())
        a.warnNotA(5, A::Real);
    else
        emit loop.sigSetTrackWindow(a.text(3), begin, end);
}

} // namespace

DisplayCommands::DisplayCommands()
    : BrokerCommandTable(QStringLiteral("CMD STRUCT"))
{
    // The minimum counts the whole line, not just the values: "CMD", "STRUCT" and the word are
    // tokens 0 to 2, so a name and a flag make 5. Tokens beyond those are not looked at.
    const QVector<A::Kind> nameAndFlag{A::Text, A::Flag};
    add(QStringLiteral("HierarchyVisible"), 5, nameAndFlag, &emitSwitch<&TimeLoop::sigHierarchyVisibility>);
    add(QStringLiteral("VisibilityCircleVisible"), 5, nameAndFlag, &emitSwitch<&TimeLoop::sigEnableVisibilityCircle>);
    add(QStringLiteral("EclipseCircleVisible"), 5, nameAndFlag, &emitSwitch<&TimeLoop::sigEnableEclipseCircle>);
    add(QStringLiteral("SubEntityPointVisible"), 5, nameAndFlag, &emitSwitch<&TimeLoop::sigEnableSubEntityPoint>);
    add(QStringLiteral("TrackVisible"), 5, nameAndFlag, &emitSwitch<&TimeLoop::sigEnableTrack>);
    // Three values make the minimum 6: the target at token 3, then the begin and end at 4 and 5.
    // Fractions are allowed, so "1.5" is an hour and a half.
    add(QStringLiteral("TrackWindow"), 6, {A::Text, A::Real, A::Real}, &emitTrackWindow);
    add(QStringLiteral("StationLinksVisible"), 5, nameAndFlag,
        &emitSwitch<&TimeLoop::sigEnableStationLinksForSatellite>);
    add(QStringLiteral("PlanetographicGridVisible"), 5, nameAndFlag,
        &emitSwitch<&TimeLoop::sigEnablePlanetographicGrid>);
    add(QStringLiteral("StationVisible"), 5, nameAndFlag, &emitSwitch<&TimeLoop::sigEnableStation>);
    add(QStringLiteral("StationTextVisible"), 5, nameAndFlag, &emitSwitch<&TimeLoop::sigEnableStationText>);
    add(QStringLiteral("AimContourVisible"), 5, nameAndFlag, &emitSwitch<&TimeLoop::sigEnableAimContour>);
    // Several words differ from the name of their signal, as here. The pairing in the row is what
    // connects them, so renaming one side does not call for renaming the other.
    add(QStringLiteral("AimTraceVisible"), 5, nameAndFlag, &emitSwitch<&TimeLoop::sigEnableSensorTrace>);
    add(QStringLiteral("SatelliteFrameVisible"), 5, nameAndFlag, &emitSwitch<&TimeLoop::sigEnableSatelliteFrameAxes>);
    add(QStringLiteral("InertialFrameVisible"), 5, nameAndFlag, &emitSwitch<&TimeLoop::sigEnableInertialFrameAxes>);
    add(QStringLiteral("QSWFrameVisible"), 5, nameAndFlag, &emitSwitch<&TimeLoop::sigEnableQSWFrameAxes>);
    add(QStringLiteral("AllStationVisible"), 5, nameAndFlag, &emitSwitch<&TimeLoop::sigEnableAllStation>);
    add(QStringLiteral("AllStationTextVisible"), 5, nameAndFlag, &emitSwitch<&TimeLoop::sigEnableAllStationText>);
    add(QStringLiteral("AllSensorStationContourVisible"), 5, nameAndFlag,
        &emitSwitch<&TimeLoop::sigEnableAllSensorStationContour>);
    add(QStringLiteral("AllSensorStationSurfaceVisible"), 5, nameAndFlag,
        &emitSwitch<&TimeLoop::sigEnableAllSensorStationSurface>);
    add(QStringLiteral("AllStationSatelliteLinksVisible"), 5, nameAndFlag,
        &emitSwitch<&TimeLoop::sigEnableAllStationSatelliteLinks>);
    add(QStringLiteral("AllStationSatelliteLinksTextVisible"), 5, nameAndFlag,
        &emitSwitch<&TimeLoop::sigEnableAllStationSatelliteLinksTexts>);
    add(QStringLiteral("AllMaskVisible"), 5, nameAndFlag, &emitSwitch<&TimeLoop::sigEnableAllMask>);
    add(QStringLiteral("AllMaskTextVisible"), 5, nameAndFlag, &emitSwitch<&TimeLoop::sigEnableAllMaskText>);
    add(QStringLiteral("AllPoiVisible"), 5, nameAndFlag, &emitSwitch<&TimeLoop::sigEnableAllPOI>);
    add(QStringLiteral("AllPoiTextVisible"), 5, nameAndFlag, &emitSwitch<&TimeLoop::sigEnableAllPOIText>);
    add(QStringLiteral("AllRoiVisible"), 5, nameAndFlag, &emitSwitch<&TimeLoop::sigEnableAllROI>);
    add(QStringLiteral("AllRoiTextVisible"), 5, nameAndFlag, &emitSwitch<&TimeLoop::sigEnableAllROIText>);
    add(QStringLiteral("AllRoiContourVisible"), 5, nameAndFlag, &emitSwitch<&TimeLoop::sigEnableAllROIContour>);
    add(QStringLiteral("AllRoiFillVisible"), 5, nameAndFlag, &emitSwitch<&TimeLoop::sigEnableAllROIFill>);
    add(QStringLiteral("PoiVisible"), 5, nameAndFlag, &emitSwitch<&TimeLoop::sigEnablePOI>);
    add(QStringLiteral("PoiTextVisible"), 5, nameAndFlag, &emitSwitch<&TimeLoop::sigEnablePOIText>);
    // A lambda converts to the Emitter pointer only while it captures nothing; whatever it needs
    // must come through its two parameters.
    add(QStringLiteral("PoiIconColor"), 5, {A::Text, A::Colour},
        [](TimeLoop& loop, const BrokerArguments& a) { emit loop.sigChangePOIIconColor(a.text(3), a.colour(4)); });
    add(QStringLiteral("RoiVisible"), 5, nameAndFlag, &emitSwitch<&TimeLoop::sigEnableROI>);
    add(QStringLiteral("RoiTextVisible"), 5, nameAndFlag, &emitSwitch<&TimeLoop::sigEnableROIText>);
    add(QStringLiteral("RoiContourVisible"), 5, nameAndFlag, &emitSwitch<&TimeLoop::sigEnableROIContour>);
    add(QStringLiteral("RoiFillVisible"), 5, nameAndFlag, &emitSwitch<&TimeLoop::sigEnableROIFill>);
    // The receiver bounds the opacity.
    add(QStringLiteral("RoiFillOpacity"), 5, {A::Text, A::Integer},
        [](TimeLoop& loop, const BrokerArguments& a) { emit loop.sigChangeROIFillOpacity(a.text(3), a.integer(4)); });
    add(QStringLiteral("RoiContourColor"), 5, {A::Text, A::Colour},
        [](TimeLoop& loop, const BrokerArguments& a) { emit loop.sigChangeROIContourColor(a.text(3), a.colour(4)); });
    // The width is read as a whole number and widened to the float the signal takes: "2" arrives
    // as 2.0, while "2.5" is refused by check().
    add(QStringLiteral("RoiContourWidth"), 5, {A::Text, A::Integer}, [](TimeLoop& loop, const BrokerArguments& a) {
        emit loop.sigChangeROIContourWidth(a.text(3), float(a.integer(4)));
    });
    add(QStringLiteral("MaskPointVisible"), 5, nameAndFlag, &emitSwitch<&TimeLoop::sigEnableMaskPoint>);
    add(QStringLiteral("MaskPointTextVisible"), 5, nameAndFlag, &emitSwitch<&TimeLoop::sigEnableMaskPointText>);
    add(QStringLiteral("MaskLineVisible"), 5, nameAndFlag, &emitSwitch<&TimeLoop::sigEnableMaskLine>);
    add(QStringLiteral("MaskLineTextVisible"), 5, nameAndFlag, &emitSwitch<&TimeLoop::sigEnableMaskLineText>);
    add(QStringLiteral("MaskSurfaceVisible"), 5, nameAndFlag, &emitSwitch<&TimeLoop::sigEnableMaskSurface>);
    add(QStringLiteral("MaskSurfaceTextVisible"), 5, nameAndFlag, &emitSwitch<&TimeLoop::sigEnableMaskSurfaceText>);
    add(QStringLiteral("MaskSurfaceOutlineVisible"), 5, nameAndFlag,
        &emitSwitch<&TimeLoop::sigEnableMaskSurfaceOutline>);
    add(QStringLiteral("MaskSurfaceFillVisible"), 5, nameAndFlag, &emitSwitch<&TimeLoop::sigEnableMaskSurfaceFill>);
    // The minimum is 4 because the list of events may be empty: a line that ends after the target
    // raises the signal with an empty list.
    add(QStringLiteral("VisibleEvents"), 4, {A::Text, A::Rest},
        [](TimeLoop& loop, const BrokerArguments& a) { emit loop.sigSetEventsVisible(a.text(3), a.rest(4)); });
    add(QStringLiteral("LayerVisible"), 5, nameAndFlag, &emitSwitch<&TimeLoop::sigChangeLayerVisibility>);
    // This opacity is a real number, unlike the integer of RoiFillOpacity: "0.5" is accepted here
    // and refused there. No range is tested before the signal.
    add(QStringLiteral("LayerOpacity"), 5, {A::Text, A::Real},
        [](TimeLoop& loop, const BrokerArguments& a) { emit loop.sigChangeLayerOpacity(a.text(3), a.real(4)); });
    add(QStringLiteral("ClusterSymbol"), 5, {A::Text, A::Text},
        [](TimeLoop& loop, const BrokerArguments& a) { emit loop.sigChangeClusterSymbol(a.text(3), a.text(4)); });
    // The second value is declared as text, not as a flag, so the receiver gets the word itself:
    // "true" arrives as a string and any other word passes unchanged.
    add(QStringLiteral("ClusterVisible"), 5, {A::Text, A::Text},
        [](TimeLoop& loop, const BrokerArguments& a) { emit loop.sigChangeClusterVisibility(a.text(3), a.text(4)); });
    add(QStringLiteral("LinkVisible"), 5, nameAndFlag, &emitSwitch<&TimeLoop::sigChangeVisualizerVisibility>);
}

} // namespace App
} // namespace Orbiscan

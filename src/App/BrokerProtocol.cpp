/*
 * Copies a literal list of keys into a hash set and then answers membership questions from it.
 * Lookup compares whole texts, so no entry implies a shorter or longer one: "CMD STRUCT" has to
 * stand in the list beside "CMD STRUCT TrackVisible". BrokerCommandTable joins the group, one
 * blank and the word to form a row's key, and that text must match an entry here letter for letter
 * to be accepted.
 */
#include "App/BrokerProtocol.h"

namespace Orbiscan {
namespace App {

// A new command takes two changes: a row in its group's table and its key in this list. With the
// row alone, accepts() answers false for the key. The order and the blank lines of the list only
// help the reader, because the set keeps no order, and a key listed twice would be stored once.
BrokerProtocol::BrokerProtocol(Carto::UpdatableMode mode)
{
    Q_UNUSED(mode)
    static const char* const keys[] = {
        "TIME",
        "CMD",
        "CMD TIME",
        "CMD TIME TimeModeChangedTo",

        "CMD STRUCT",
        "CMD STRUCT HierarchyVisible",
        "CMD STRUCT VisibilityCircleVisible",
        "CMD STRUCT EclipseCircleVisible",
        "CMD STRUCT SubEntityPointVisible",
        "CMD STRUCT TrackVisible",
        "CMD STRUCT TrackWindow",
        "CMD STRUCT StationLinksVisible",
        "CMD STRUCT PlanetographicGridVisible",
        "CMD STRUCT StationVisible",
        "CMD STRUCT StationTextVisible",
        "CMD STRUCT AimContourVisible",
        "CMD STRUCT AimTraceVisible",
        "CMD STRUCT VisibleEvents",
        "CMD STRUCT SatelliteFrameVisible",
        "CMD STRUCT InertialFrameVisible",
        "CMD STRUCT QSWFrameVisible",

        "CMD STRUCT AllStationVisible",
        "CMD STRUCT AllStationTextVisible",
        "CMD STRUCT AllSensorStationContourVisible",
        "CMD STRUCT AllSensorStationSurfaceVisible",
        "CMD STRUCT AllStationSatelliteLinksVisible",
        "CMD STRUCT AllStationSatelliteLinksTextVisible",
        "CMD STRUCT AllPoiVisible",
        "CMD STRUCT AllPoiTextVisible",
        "CMD STRUCT AllRoiVisible",
        "CMD STRUCT AllRoiTextVisible",
        "CMD STRUCT AllRoiContourVisible",
        "CMD STRUCT AllRoiFillVisible",

        "CMD STRUCT PoiVisible",
        "CMD STRUCT PoiTextVisible",
        "CMD STRUCT PoiIconColor",
        "CMD STRUCT RoiVisible",
        "CMD STRUCT RoiTextVisible",
        "CMD STRUCT RoiContourVisible",
        "CMD STRUCT RoiContourColor",
        "CMD STRUCT RoiContourWidth",
        "CMD STRUCT RoiFillVisible",
        "CMD STRUCT RoiFillOpacity",
        "CMD STRUCT LayerVisible",
        "CMD STRUCT LayerOpacity",

        "CMD STRUCT AllMaskVisible",
        "CMD STRUCT AllMaskTextVisible",
        "CMD STRUCT MaskPointVisible",
        "CMD STRUCT MaskPointTextVisible",
        "CMD STRUCT MaskLineVisible",
        "CMD STRUCT MaskLineTextVisible",
        "CMD STRUCT MaskSurfaceVisible",
        "CMD STRUCT MaskSurfaceTextVisible",
        "CMD STRUCT MaskSurfaceOutlineVisible",
        "CMD STRUCT MaskSurfaceFillVisible",
        "CMD STRUCT ClusterVisible",
        "CMD STRUCT ClusterSymbol",
        "CMD STRUCT LinkVisible",

        "CMD PROP",
        "CMD PROP WindowGeometry",
        "CMD PROP AlwaysOnTop",
        "CMD PROP Frameless",
        "CMD PROP WindowMenus",
        "CMD PROP ViewGridVisibility",
        "CMD PROP ViewGridColor",
        "CMD PROP ViewInfos",
        "CMD PROP SelectObject",
        "CMD PROP ProjectionCenter",
        "CMD PROP SensorGeometrySectionCount",
        "CMD PROP SensorCoverageSignificantThreshold",
        "CMD PROP SensorCoverageMergingThreshold",
        "CMD PROP SensorCoverageNadirOptimization",
        "CMD PROP TargetFramerate",
        "CMD PROP TrackSamplingResolution",
        "CMD PROP AllEventTextVisible",
        "CMD PROP StarTrackList",
        "CMD PROP StationSatelliteLinksTextFont",
        "CMD PROP StationSatelliteLinksTextFormat",

        "CMD EVENT",
        "CMD EVENT LoadFile",
        "CMD EVENT ReloadFile",
        "CMD EVENT UnloadFile",

        "CMD SERVICE",
        "CMD SERVICE FlashText",
        "CMD SERVICE TakeScreenshot",
        "CMD SERVICE CreateROI",
        "CMD SERVICE ActivateWindow",

        "DATA",
    };
    // Dividing the array's size by that of one pointer gives the number of keys, so the
    // reservation follows the list when it is edited.
    messageTypes_.reserve(int(sizeof(keys) / sizeof(keys[0])));
    for (const char* key : keys)
        messageTypes_.insert(QString::fromLatin1(key));
}

BrokerProtocol::~BrokerProtocol() = default;

bool BrokerProtocol::accepts(const QString& key) const
{
    // "CMD STRUCT trackvisible" and "CMD STRUCT TrackVisible " with a trailing blank are both
    // refused. So is the empty key that addWithoutKey() gives its rows, since the list has no
    // empty entry; such rows cannot be looked up here.
    return messageTypes_.contains(key);
}

} // namespace App
} // namespace Orbiscan

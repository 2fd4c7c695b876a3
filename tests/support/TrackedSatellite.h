#pragma once

#include "Carto/Entities/Trackable.h"

#include <CommonSatellite.h>

/*!
 * The library's satellite with a track, as the program's satellites are: an owner of event
 * icons without a project, an orbit or a track of its own.
 */
class TrackedSatellite : public CommonSatellite, public Orbiscan::Carto::Trackable
{
public:
    TrackedSatellite()
        : MessageHandler(QString())
        , CommonSatellite(nullptr)
    {
    }
    bool isTrackable() override { return true; }
    void setupTrack(Orbiscan::Carto::Track*, Orbiscan::Carto::Updater*) override {}
    void setStreamWindow(const MyDuration&) override {}
};

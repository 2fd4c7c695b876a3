#pragma once

class CommonLineStyle;

//! \brief An entity with a track: its line style (colour, width, pen style).
class TrackProvider
{
public:
    virtual ~TrackProvider();

    //! \brief The track's line style, or null.
    virtual CommonLineStyle* getTrack() const = 0;
};

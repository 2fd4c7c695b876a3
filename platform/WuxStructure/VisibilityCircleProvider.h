#pragma once

class CommonVisibilityCircle;

//! \brief An entity with a visibility circle (bodies, the sun included, and satellites).
class VisibilityCircleProvider
{
public:
    virtual ~VisibilityCircleProvider();

    //! \brief The visibility circle's drawing settings, or null.
    virtual CommonVisibilityCircle* getVisibilityCircle() const = 0;
};

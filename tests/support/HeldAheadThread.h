#pragma once

// The thread that draws pictures ahead (BandedRasterItem), held by a job of the test's own: the
// pictures started meanwhile wait behind it, so that a test can change the items while a
// picture is being drawn. A paint that needs such a picture draws it itself.

#include "Graphics/BandedRasterItem.h"

#include <QSemaphore>
#include <QThreadPool>

// Holds the thread that draws pictures ahead with a job of its own, until released or gone.
class HeldAheadThread
{
public:
    HeldAheadThread()
    {
        Orbiscan::Graphics::BandedRasterItem::aheadThreadPool()->start([this] {
            holding_.release();
            go_.acquire();
        });
        holding_.acquire();
    }
    ~HeldAheadThread() { release(); }
    HeldAheadThread(const HeldAheadThread&) = delete;
    HeldAheadThread& operator=(const HeldAheadThread&) = delete;

    //! Lets the job end, and waits for it (and for what queued behind it).
    void release()
    {
        if (released_)
            return;
        released_ = true;
        go_.release();
        Orbiscan::Graphics::BandedRasterItem::waitForAheadJobs();
    }

private:
    QSemaphore holding_;
    QSemaphore go_;
    bool released_ = false;
};

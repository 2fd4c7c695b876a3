#pragma once

#include "CommonProjectPart.h"
#include <MyTime.h>

/*!
 * \brief The project's time settings: the span [start, end], the real-time flag and the
 * unbounded flag (set: requests and event dates are not held inside the span).
 */
class CommonProjectTime : public CommonProjectPart
{
public:
    explicit CommonProjectTime(CommonProject* project);

    const MyTime& getStartTime() const { return start_; }
    const MyTime& getEndTime() const { return end_; }
    void setStartTime(const MyTime& start) { start_ = start; }
    void setEndTime(const MyTime& end) { end_ = end; }
    bool isRealTime() const { return realTime_; }
    void setRealTime(bool realTime) { realTime_ = realTime; }
    bool isUnbounded() const { return unbounded_; }
    void setUnbounded(bool unbounded) { unbounded_ = unbounded; }

private:
    MyTime start_;
    MyTime end_;
    bool realTime_ = false;
    bool unbounded_ = false;
};

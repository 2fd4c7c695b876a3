#pragma once

#include <MyTime.h>

#include <QString>

/*!
 * \brief The stand-in broker's own simulated clock.
 *
 * The time runs from an anchor at the ratio, in simulated seconds per wall-clock second,
 * unless paused. Every change re-anchors at the wall clock now.
 */
class BrokerClock
{
public:
    /*!
     * \param date the start time in Julian days from 1950
     * \param ratio the start ratio
     */
    BrokerClock(double date, double ratio);

    /*!
     * \brief Reads a date or a ratio: a finite number.
     * \param ok set to false for any other text, "nan" and "inf" included (they would leave
     * the clock without a time to send)
     * \return the number, or 0 when \a ok is false
     */
    static double readNumber(const QString& text, bool* ok);

    //! \brief The simulated time now, in Julian days from 1950.
    double date() const;
    double ratio() const { return ratio_; }
    bool isPaused() const { return paused_; }
    //! \brief The ratio that goes on the wire: 0 while paused.
    double wireRatio() const { return paused_ ? 0.0 : ratio_; }

    void setDate(double date);
    void setRatio(double ratio);
    void pause();
    void play();

private:
    void reanchor();

    MyTime anchorDate_;
    MyTime anchorWall_;
    double ratio_;
    bool paused_ = false;
};

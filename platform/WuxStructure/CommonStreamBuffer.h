#pragma once

#include <MyDuration.h>
#include <MyTime.h>

#include <deque>
#include <vector>

/*!
 * \brief The data of a streamed value: time-ordered samples of a fixed number of numbers,
 * kept for a window of time back from the newest sample.
 *
 * A sample older than the window (counted from the newest) is dropped when a newer one comes;
 * a sample with the time of a stored one replaces it; one that arrives late is put in order.
 */
class CommonStreamBuffer
{
public:
    //! \param dimension the numbers per sample
    explicit CommonStreamBuffer(int dimension);

    int getDimension() const { return dimension_; }
    //! \brief Stores \a values (getDimension of them) at \a time, then applies the window.
    void add(const MyTime& time, const std::vector<double>& values);
    //! \brief The window; an infinite one keeps everything.
    void setWindow(const MyDuration& window);
    const MyDuration& getWindow() const { return window_; }

    bool isEmpty() const { return samples_.empty(); }
    size_t size() const { return samples_.size(); }
    //! \brief The oldest and newest sample times; false (and invalid times) when empty.
    bool getBoundaries(MyTime* start, MyTime* end) const;
    /*!
     * \brief The samples around \a time: indexes \a lo <= \a hi and the fraction between
     * them (0 at lo); outside the span both are the nearest end. False when empty.
     */
    bool locate(const MyTime& time, size_t* lo, size_t* hi, double* fraction) const;
    const double* valuesAt(size_t i) const { return samples_[i].values.data(); }

private:
    struct Sample
    {
        MyTime time;
        std::vector<double> values;
    };
    void applyWindow();

    int dimension_;
    MyDuration window_;
    std::deque<Sample> samples_;
};

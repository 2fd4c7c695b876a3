#pragma once

#include "CommonProjectPart.h"
#include <MyDuration.h>
#include <MyTime.h>

#include <QColor>
#include <QMap>

class CommonLineStyle;

/*!
 * \brief How a sensor's field of view is drawn: aperture shape and angles (radians), contour
 * line style, fill, and the trace left on the ground (duration, opacity, colour over time).
 */
class CommonSensorProp : public CommonProjectPart
{
public:
    //! Aperture types.
    enum ApertureType_t { eElliptical = 0, eRectangular = 1, eAzimuthElevation = 2 };

    explicit CommonSensorProp(CommonProject* project);

    int getApertureType() const { return apertureType_; }
    void setApertureType(int type) { apertureType_ = type; }
    double getHalfAngle1() const { return halfAngle1_; }
    double getHalfAngle2() const { return halfAngle2_; }
    void setHalfAngles(double first, double second)
    {
        halfAngle1_ = first;
        halfAngle2_ = second;
    }
    double getAzimuthMin() const { return azimuthMin_; }
    double getAzimuthMax() const { return azimuthMax_; }
    double getElevationMin() const { return elevationMin_; }
    double getElevationMax() const { return elevationMax_; }
    void setAzimuthRange(double minRad, double maxRad)
    {
        azimuthMin_ = minRad;
        azimuthMax_ = maxRad;
    }
    void setElevationRange(double minRad, double maxRad)
    {
        elevationMin_ = minRad;
        elevationMax_ = maxRad;
    }

    CommonLineStyle* getLineStyle() const;
    void setLineStyle(CommonLineStyle* style);
    QColor getFillColor() const { return fillColor_; }
    void setFillColor(const QColor& color) { fillColor_ = color; }
    //! \brief Percent, 0 to 100.
    int getFillOpacity() const { return fillOpacity_; }
    void setFillOpacity(int percent) { fillOpacity_ = percent; }

    //! \brief How long the trace stays; no trace unless it is greater than zero.
    const MyDuration& getTraceDuration() const { return traceDuration_; }
    void setTraceDuration(const MyDuration& duration) { traceDuration_ = duration; }
    int getTraceOpacity() const { return traceOpacity_; }
    void setTraceOpacity(int percent) { traceOpacity_ = percent; }
    /*!
     * \brief From \a from on, the trace is drawn in \a color (an invalid colour: no trace).
     */
    void setTraceColorFrom(const MyTime& from, const QColor& color);
    /*!
     * \brief The trace colour at \a time: the colour of the latest entry not after it; invalid
     * (no trace) before the first entry or when that entry has no colour.
     */
    QColor getTraceColor(const MyTime& time) const;
    const QMap<MyTime, QColor>& getTraceColors() const { return traceColors_; }

private:
    enum Role_t { eRoleLine = 1 };
    int apertureType_ = eElliptical;
    double halfAngle1_ = 0.0;
    double halfAngle2_ = 0.0;
    double azimuthMin_ = 0.0;
    double azimuthMax_ = 0.0;
    double elevationMin_ = 0.0;
    double elevationMax_ = 0.0;
    QColor fillColor_{Qt::white};
    int fillOpacity_ = 0;
    MyDuration traceDuration_;
    int traceOpacity_ = 100;
    QMap<MyTime, QColor> traceColors_;
};

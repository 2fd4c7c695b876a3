#pragma once

#include "CommonValue.h"

#include <QVariant>
#include <QVector3D>

/*!
 * \brief A position over time: a constant, an orbit file or streamed data.
 *
 * File positions interpolate within the segment that holds the time, as its metadata ask:
 * INTERPOLATION LAGRANGE (the default without velocities), HERMITE (the default when the
 * lines carry velocities) or LINEAR, with INTERPOLATION_DEGREE (default 7). Streamed positions
 * interpolate linearly. Before the first and after the last datum the nearest end holds; in a
 * gap between two segments, the nearer segment end holds.
 */
class CommonPosition : public CommonValue
{
public:
    //! Coordinate kinds.
    enum CoordinateKind_t { CARTESIAN = 0, GEOGRAPHIC = 1 };

    explicit CommonPosition(CommonProject* project);
    ~CommonPosition() override;

    virtual int getCoordinateKind() const { return coordinateKind_; }
    virtual void setCoordinateKind(int kind) { coordinateKind_ = kind; }

    //! \brief Whether the position has a track-colour file.
    bool hasColorFile() const { return getColorFile() != nullptr; }
    CommonFileCcsds* getColorFile() const;
    //! \brief Sets the track-colour file; the position owns it.
    void setColorFile(CommonFileCcsds* file);

    /*!
     * \brief Reads the data file (see CommonValue::loadData). Orbit files (OEM) are in km:
     * the component whose geometry holds this position then has its position-unit flag set.
     */
    void loadData(bool now) override;

    /*!
     * \brief The position at \a time, in the file's units (km for orbit files). Never throws:
     * a file that cannot be read gives the zero vector (loadData reports it).
     */
    virtual QVector3D getValueAt(const MyTime& time) const;

    int getStreamDimension() const override { return 3; }
    //! \brief Orbit files (OEM).
    CommonFileCcsds::Kind_t getFileKind() const override { return CommonFileCcsds::OEM; }

private:
    int coordinateKind_ = CARTESIAN;
};

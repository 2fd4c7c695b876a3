#pragma once

#include "CommonFileCcsds.h"
#include "CommonProjectPart.h"
#include <MyDuration.h>
#include <MyTime.h>

#include <QQuaternion>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

class CommonStreamBuffer;

/*!
 * \brief A value that entities read at any time: a constant, the data of a CCSDS file, or
 * data streamed by the broker.
 *
 * Life of a value: the reader sets its data kind and its source (constant, file, or stream
 * identifier); loadData reads a file once; reads at a time follow. Streamed data arrive through
 * addStreamData and are kept for the stream window back from the newest datum.
 * The value owns its data file (a child part).
 */
class CommonValue : public CommonProjectPart
{
public:
    //! Data kinds.
    enum DataKind_t { CONSTANT = 0, FILE = 1, STREAM = 2 };

    explicit CommonValue(CommonProject* project);
    ~CommonValue() override;

    int getDataKind() const { return dataKind_; }
    void setDataKind(int kind) { dataKind_ = kind; }
    QString getStreamId() const { return streamId_; }
    void setStreamId(const QString& id) { streamId_ = id; }

    //! \brief The data file (data kind 1), or null.
    CommonFileCcsds* getFile() const;
    //! \brief Sets the data file; the value owns it and deletes the previous one.
    void setFile(CommonFileCcsds* file);

    /*!
     * \brief Reads the data file of a value of data kind 1; nothing for the other kinds.
     * \param now true: read the whole file now; false: the file may be read at the first
     * read instead. Both give the same values.
     * \throws MyException when the file is missing, malformed or not of the value's file kind
     */
    virtual void loadData(bool now);
    //! \brief The kind a data file of this value must be (UNKNOWN_KIND: any kind with the columns).
    virtual CommonFileCcsds::Kind_t getFileKind() const { return CommonFileCcsds::UNKNOWN_KIND; }

    /*!
     * \brief Stores a streamed datum so that later reads see it.
     * \param currentTime the simulation time when the datum arrived (not used for storage)
     * \param dataTime the datum's time
     * \param dataString blank-separated numbers, getStreamDimension of them
     * \throws MyException naming the stream and the fault for anything malformed
     */
    virtual void addStreamData(const MyTime& currentTime, const MyTime& dataTime, const QString& dataString);
    /*!
     * \brief The span of the streamed data kept.
     * \return false, with invalid times, when nothing was streamed
     */
    bool streamGetTimeBoundaries(MyTime* start, MyTime* end) const;
    //! \brief How far back from the newest datum streamed data are kept (default one hour).
    void setStreamWindow(const MyDuration& window);
    MyDuration getStreamWindow() const;

    //! \brief The constant value (data kind 0): a number, a QVector2D/3D/4D, a QQuaternion, a
    //! QPointF, or a text or list of numbers.
    QVariant getConstantValue() const { return constant_; }
    void setConstantValue(const QVariant& value) { constant_ = value; }

    /*!
     * \brief The value's \a dim numbers at \a time: from the constant, from the file
     * (interpolated as positions are) or from the stream (linearly). Never throws.
     * \return false when there is no data (\a out is then zeros)
     */
    bool numbersAt(const MyTime& time, int dim, double* out) const;

    //! \brief The rotation the value stands for at \a time (attitude values); identity by default.
    virtual QQuaternion getRotationAt(const MyTime& time) const;

    //! \brief The numbers of one streamed datum: 3 (the default) for a position, 4 for a quaternion.
    virtual int getStreamDimension() const { return 3; }

protected:
    //! \brief Checks a parsed datum; throws MyException with the fault. The default accepts all.
    virtual void checkStreamSample(const std::vector<double>& values) const;
    const CommonStreamBuffer* getStreamBuffer() const { return stream_.get(); }
    //! Roles of the value's child parts.
    enum Role_t { eRoleFile = 101, eRoleColorFile = 102 };

private:
    mutable RoleCache<CommonFileCcsds> fileCache_;
    CommonStreamBuffer& stream();

    int dataKind_ = CONSTANT;
    QString streamId_;
    std::unique_ptr<CommonStreamBuffer> stream_;
    MyDuration window_;
    QVariant constant_;
};

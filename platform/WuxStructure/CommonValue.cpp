/*
 * Answers reads of a value at a given time from the source its data kind names. numbersAt is the
 * common read: it takes the numbers of the constant, interpolates the file, or interpolates
 * between two streamed samples, and gives zeros and false when there is no data. loadData reads
 * the file ahead of such reads and checks its kind. addStreamData parses and checks a text datum
 * before it reaches the buffer, which stream() makes on first need.
 */
#include "CommonValue.h"

#include "CcsdsInterpolator.h"
#include "CommonFileCcsds.h"
#include "CommonStreamBuffer.h"
#include <MyException.h>

#include <QPointF>
#include <QVector2D>
#include <QVector3D>
#include <QVector4D>

#include <cmath>

CommonValue::CommonValue(CommonProject* project)
    : CommonProjectPart(project)
    , window_(1.0, MyDuration::HOUR)
{
}

CommonValue::~CommonValue() = default;

CommonFileCcsds* CommonValue::getFile() const
{
    return childInRole(eRoleFile, fileCache_);
}

void CommonValue::setFile(CommonFileCcsds* file)
{
    replaceChildInRole(file, eRoleFile);
}

void CommonValue::loadData(bool now)
{
    if (dataKind_ != FILE)
        return;
    CommonFileCcsds* file = getFile();
    if (!file)
        throw MyException(QStringLiteral("A value read from a file has no data file"));
    // With now true the file is read again even if it is loaded; otherwise just a file not yet
    // loaded is read.
    if (now || !file->isLoaded())
        file->loadData(CommonFileCcsds::READ_MODE, false);
    // A file of another kind holds other numbers (or texts) in the columns read.
    if (getFileKind() != CommonFileCcsds::UNKNOWN_KIND)
        file->requireKind(getFileKind());
}

CommonStreamBuffer& CommonValue::stream()
{
    // The buffer is made at the first datum, not in the constructor, because getStreamDimension is
    // virtual and must answer for the derived class. A window set earlier was kept in window_ and
    // is applied here.
    if (!stream_) {
        stream_.reset(new CommonStreamBuffer(getStreamDimension()));
        stream_->setWindow(window_);
    }
    return *stream_;
}

void CommonValue::addStreamData(const MyTime& currentTime, const MyTime& dataTime, const QString& dataString)
{
    Q_UNUSED(currentTime)
    auto fail = [&](const QString& fault) {
        throw MyException(QStringLiteral("Stream \"%1\": %2 in \"%3\"").arg(streamId_, fault, dataString));
    };
    if (!dataTime.isValid())
        fail(QStringLiteral("invalid data time"));
    const QStringList tokens = dataString.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const int dim = getStreamDimension();
    if (tokens.size() != dim)
        fail(QStringLiteral("%1 numbers where %2 are expected").arg(tokens.size()).arg(dim));
    std::vector<double> values(static_cast<size_t>(dim));
    for (int i = 0; i < dim; ++i) {
        bool ok = false;
        values[static_cast<size_t>(i)] = tokens.at(i).toDouble(&ok);
        if (!ok || !std::isfinite(values[static_cast<size_t>(i)]))
            fail(QStringLiteral("\"%1\" is not a number").arg(tokens.at(i)));
    }
    try {
        checkStreamSample(values);
    } catch (const MyException& e) {
        fail(e.getText());
    }
    stream().add(dataTime, values);
}

void CommonValue::checkStreamSample(const std::vector<double>& values) const
{
    Q_UNUSED(values)
}

bool CommonValue::streamGetTimeBoundaries(MyTime* start, MyTime* end) const
{
    if (!stream_) {
        if (start)
            *start = MyTime();
        if (end)
            *end = MyTime();
        return false;
    }
    return stream_->getBoundaries(start, end);
}

void CommonValue::setStreamWindow(const MyDuration& window)
{
    window_ = window;
    if (stream_)
        stream_->setWindow(window);
}

MyDuration CommonValue::getStreamWindow() const
{
    return window_;
}

namespace {
// The numbers of a constant; false when it holds fewer than dim.
bool constantNumbers(const QVariant& v, int dim, double* out)
{
    std::vector<double> n;
    switch (static_cast<int>(v.userType())) {
    case QMetaType::QVector2D: {
        const QVector2D x = v.value<QVector2D>();
        n = {x.x(), x.y()};
        break;
    }
    case QMetaType::QVector3D: {
        const QVector3D x = v.value<QVector3D>();
        n = {x.x(), x.y(), x.z()};
        break;
    }
    case QMetaType::QVector4D: {
        const QVector4D x = v.value<QVector4D>();
        n = {x.x(), x.y(), x.z(), x.w()};
        break;
    }
    case QMetaType::QQuaternion: {
        const QQuaternion x = v.value<QQuaternion>();
        // The scalar comes first, the order in which the XML reader takes a quaternion's four
        // numbers.
        n = {x.scalar(), x.x(), x.y(), x.z()};
        break;
    }
    case QMetaType::QPointF: {
        const QPointF x = v.toPointF();
        n = {x.x(), x.y()};
        break;
    }
    case QMetaType::QString:
        for (const QString& t : v.toString().simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            bool ok = false;
            n.push_back(t.toDouble(&ok));
            if (!ok)
                return false;
        }
        break;
    case QMetaType::QVariantList:
        for (const QVariant& x : v.toList())
            n.push_back(x.toDouble());
        break;
    default: {
        bool ok = false;
        const double x = v.toDouble(&ok);
        if (!ok)
            return false;
        n = {x};
    }
    }
    // Too few numbers fail, while extra ones are ignored: four numbers read with dim 3 give the
    // first three.
    if (static_cast<int>(n.size()) < dim)
        return false;
    for (int i = 0; i < dim; ++i)
        out[i] = n[static_cast<size_t>(i)];
    return true;
}
} // namespace

bool CommonValue::numbersAt(const MyTime& time, int dim, double* out) const
{
    for (int i = 0; i < dim; ++i)
        out[i] = 0.0;
    bool ok = false;
    if (dataKind_ == CONSTANT) {
        ok = constantNumbers(constant_, dim, out);
    } else if (dataKind_ == FILE) {
        CommonFileCcsds* file = getFile();
        if (file && time.isValid()) {
            try {
                file->ensureLoaded();
                // Time as one count of seconds: day 2 and 30 s give 2 * 86400 + 30 = 172830.
                const double s = static_cast<double>(time.getDaySec().day) * 86400.0 + time.getDaySec().sec;
                ok = file->getNbLines() > 0 && file->getLineValueCount(0) >= dim &&
                     CcsdsInterpolator::interpolateFile(*file, s, dim, out);
            } catch (const MyException&) {
                ok = false;
            }
        }
    } else if (dataKind_ == STREAM && stream_ && stream_->getDimension() >= dim) {
        size_t lo = 0, hi = 0;
        double f = 0.0;
        if (stream_->locate(time, &lo, &hi, &f)) {
            const double* a = stream_->valuesAt(lo);
            const double* b = stream_->valuesAt(hi);
            // Linear between the two samples: a = 10, b = 20 and f = 0.25 give 12.5. Outside the
            // span lo equals hi, so the nearest end is returned unchanged.
            for (int i = 0; i < dim; ++i)
                out[i] = a[i] + f * (b[i] - a[i]);
            ok = true;
        }
    }
    // Zeroed again, so that nothing a failed source may have written to out is left for the
    // caller.
    if (!ok)
        for (int i = 0; i < dim; ++i)
            out[i] = 0.0;
    return ok;
}

QQuaternion CommonValue::getRotationAt(const MyTime& time) const
{
    Q_UNUSED(time)
    return QQuaternion();
}

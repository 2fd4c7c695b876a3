#include "CommonValue.h"

#include "CommonFileCcsds.h"
#include "CommonStreamBuffer.h"
#include "MyException.h"

#include <cmath>

CommonValue::CommonValue(CommonProject* project)
    : CommonProjectPart(project)
    , window_(1.0, MyDuration::HOUR)
{
}

CommonValue::~CommonValue() = default;

CommonFileCcsds* CommonValue::getFile() const
{
    return childInRole<CommonFileCcsds>(eRoleFile);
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
    if (now || !file->isLoaded())
        file->loadData(CommonFileCcsds::READ_MODE, false);
}

CommonStreamBuffer& CommonValue::stream()
{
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

#include "CommonFileCcsds.h"

#include "CcsdsTimeSystem.h"
#include <MyException.h>
#include <StringTools.h>

#include <QFile>
#include <QLocale>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

struct KindLayout
{
    const char* versionKey;
    CommonFileCcsds::Kind_t kind;
    bool timeTagged;
    bool needsMetadata; //!< CCSDS messages; the program's kinds may omit the block
    int minColumns;
    int maxColumns;
    unsigned textColumns; //!< bit i set: column i (after the time tag) is text
};

const KindLayout kindLayouts[] = {
    {"CCSDS_OEM_VERS", CommonFileCcsds::OEM, true, true, 3, 9, 0u},
    {"CCSDS_AEM_VERS", CommonFileCcsds::AEM, true, true, 4, 8, 0u},
    {"WUX_POI_VERS", CommonFileCcsds::POI, false, false, 2, 3, 1u << 2},
    {"WUX_MASK_VERS", CommonFileCcsds::MASK, false, false, 2, 3, 1u << 2},
    {"WUX_ROI_VERS", CommonFileCcsds::ROI, false, false, 2, 2, 0u},
    {"WUX_COLOR_VERS", CommonFileCcsds::COLOR, true, false, 3, 4, 0u},
    {"WUX_EVENT_VERS", CommonFileCcsds::EVENT, true, false, 2, 3, 7u},
    {"WUX_STAR_VERS", CommonFileCcsds::STAR, false, false, 4, 4, 0u},
};

const KindLayout* layoutForKey(const QString& key)
{
    for (const KindLayout& s : kindLayouts)
        if (key == QLatin1String(s.versionKey))
            return &s;
    return nullptr;
}

QString versionKeyList()
{
    QStringList keys;
    for (const KindLayout& s : kindLayouts)
        keys << QLatin1String(s.versionKey);
    return keys.join(QStringLiteral(", "));
}

// A "KEY = VALUE" line: the key is upper case letters, digits and underscores.
bool splitKeyValue(const QString& line, QString* key, QString* value)
{
    const int eq = line.indexOf(QLatin1Char('='));
    if (eq <= 0)
        return false;
    const QString k = line.left(eq).trimmed();
    if (k.isEmpty())
        return false;
    for (const QChar c : k)
        if (!(c.isUpper() || c.isDigit() || c == QLatin1Char('_')))
            return false;
    if (!k.at(0).isUpper())
        return false;
    *key = k;
    *value = line.mid(eq + 1).trimmed();
    return true;
}

bool isComment(const QString& line)
{
    return line == QLatin1String("COMMENT") || line.startsWith(QLatin1String("COMMENT ")) ||
           line.startsWith(QLatin1String("COMMENT\t"));
}

// Splits at blanks; quoted texts go through the tools' splitter, which handles quotes.
QStringList tokenize(const QString& line)
{
    if (line.contains(QLatin1Char('"')))
        return smartSplit(line);
    QStringList tokens;
    const int n = line.size();
    int i = 0;
    while (i < n) {
        while (i < n && (line.at(i) == QLatin1Char(' ') || line.at(i) == QLatin1Char('\t')))
            ++i;
        const int start = i;
        while (i < n && line.at(i) != QLatin1Char(' ') && line.at(i) != QLatin1Char('\t'))
            ++i;
        if (i > start)
            tokens << line.mid(start, i - start);
    }
    return tokens;
}

} // namespace

struct CommonFileCcsds::Parsed
{
    Kind_t kind = UNKNOWN_KIND;
    QHash<QString, QString> header;
    std::vector<Segment> segments;
    std::vector<Line> lines;
    std::vector<double> values;
    QStringList texts;
};

CommonFileCcsds::CommonFileCcsds(CommonProject* project)
    : CommonDataFile(project)
{
}

CommonFileCcsds::~CommonFileCcsds() = default;

void CommonFileCcsds::setFileInfo(const QFileInfo& info)
{
    CommonDataFile::setFileInfo(info);
    changed_ = false;
    unloadData();
    datesKnown_ = false;
    startDate_ = MyTime();
    endDate_ = MyTime();
}

void CommonFileCcsds::loadData(CcsdsOpenMode_t mode, bool reload)
{
    if (mode != READ_MODE && mode != CHANGE_MODE)
        changeOpenMode(mode); // throws
    if (loaded_ && !reload) {
        mode_ = mode;
        return;
    }
    const bool named = !getFileInfo().filePath().isEmpty();
    const QString path = named ? getResolvedFileInfo().filePath() : QString();
    QFile file(path);
    if (!named || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw MyException(QStringLiteral("Cannot read the data file \"%1\": %2")
                              .arg(path, path.isEmpty() ? QStringLiteral("no file name") : file.errorString()));
    QTextStream in(&file);
    in.setCodec("UTF-8");
    Parsed parsed;
    parse(in, parsed);

    kind_ = parsed.kind;
    header_ = std::move(parsed.header);
    segments_ = std::move(parsed.segments);
    lines_ = std::move(parsed.lines);
    values_ = std::move(parsed.values);
    texts_ = std::move(parsed.texts);
    loaded_ = true;
    changed_ = false;
    mode_ = mode;
    datesKnown_ = true;
    startDate_ = lines_.empty() ? MyTime() : lines_.front().time;
    endDate_ = lines_.empty() ? MyTime() : lines_.back().time;
}

void CommonFileCcsds::parse(QTextStream& in, Parsed& out) const
{
    const QString path = getResolvedFileInfo().filePath();
    int lineNo = 0;
    auto fail = [&](const QString& fault) {
        throw MyException(QStringLiteral("%1, line %2: %3").arg(path).arg(lineNo).arg(fault));
    };

    enum State { Start, Header, Meta, Data, Covariance } state = Start;
    const KindLayout* layout = nullptr;
    CcsdsTimeSystem::System_t timeSystem = CcsdsTimeSystem::UTC;
    int segmentColumns = -1; // AEM: the count its attitude type sets
    bool scalarFirst = true; // AEM quaternion order
    double previousSeconds = -std::numeric_limits<double>::infinity();
    bool segmentHasLines = false;

    auto openSegment = [&]() {
        Segment s;
        s.firstLine = s.endLine = static_cast<unsigned>(out.lines.size());
        out.segments.push_back(s);
        segmentHasLines = false;
    };
    auto closeMetadata = [&]() {
        Segment& seg = out.segments.back();
        const QString ts = seg.metadata.value(QStringLiteral("TIME_SYSTEM"));
        timeSystem = CcsdsTimeSystem::UTC;
        if (!ts.isEmpty()) {
            bool ok = false;
            timeSystem = CcsdsTimeSystem::fromName(ts, &ok);
            if (!ok)
                fail(QStringLiteral("unknown time system \"%1\" (UTC, TAI, TT or GPS)").arg(ts));
        } else if (layout->needsMetadata) {
            fail(QStringLiteral("the metadata have no TIME_SYSTEM"));
        }
        segmentColumns = -1;
        if (layout->kind == OEM) {
            const QString interp = seg.metadata.value(QStringLiteral("INTERPOLATION")).toUpper();
            if (!interp.isEmpty() && interp != QLatin1String("LAGRANGE") && interp != QLatin1String("HERMITE") &&
                interp != QLatin1String("LINEAR"))
                fail(QStringLiteral("unknown INTERPOLATION \"%1\" (LAGRANGE, HERMITE or LINEAR)").arg(interp));
            seg.interpolation = interp.isEmpty()                      ? eDefaultInterpolation
                                : interp == QLatin1String("LAGRANGE") ? eLagrange
                                : interp == QLatin1String("HERMITE")  ? eHermite
                                                                      : eLinear;
            const QString degree = seg.metadata.value(QStringLiteral("INTERPOLATION_DEGREE"));
            if (!degree.isEmpty()) {
                bool ok = false;
                const int d = degree.toInt(&ok);
                if (!ok || d < 1 || d > 32)
                    fail(QStringLiteral("bad INTERPOLATION_DEGREE \"%1\" (1 to 32)").arg(degree));
                seg.degree = d;
            }
        } else if (layout->kind == AEM) {
            const QString type = seg.metadata.value(QStringLiteral("ATTITUDE_TYPE")).toUpper();
            if (type == QLatin1String("QUATERNION"))
                segmentColumns = 4;
            else if (type == QLatin1String("QUATERNION/RATE"))
                segmentColumns = 7;
            else if (type == QLatin1String("QUATERNION/DERIVATIVE"))
                segmentColumns = 8;
            else
                fail(QStringLiteral("unsupported ATTITUDE_TYPE \"%1\" (QUATERNION, QUATERNION/RATE or "
                                    "QUATERNION/DERIVATIVE)")
                         .arg(type));
            const QString order = seg.metadata.value(QStringLiteral("QUATERNION_TYPE")).toUpper();
            if (order.isEmpty() || order == QLatin1String("LAST"))
                scalarFirst = false;
            else if (order == QLatin1String("FIRST"))
                scalarFirst = true;
            else
                fail(QStringLiteral("bad QUATERNION_TYPE \"%1\" (FIRST or LAST)").arg(order));
            const QString dir = seg.metadata.value(QStringLiteral("ATTITUDE_DIR")).toUpper();
            if (!dir.isEmpty() && dir != QLatin1String("A2B") && dir != QLatin1String("B2A"))
                fail(QStringLiteral("bad ATTITUDE_DIR \"%1\" (A2B or B2A)").arg(dir));
            // Stored with the scalar first whatever the file's order.
            seg.metadata.insert(QStringLiteral("QUATERNION_TYPE"), QStringLiteral("FIRST"));
        }
        for (const char* key : {"START_TIME", "STOP_TIME", "USEABLE_START_TIME", "USEABLE_STOP_TIME"}) {
            const QString v = seg.metadata.value(QLatin1String(key));
            bool ok = true;
            if (!v.isEmpty())
                MyTime::fromCcsdsString(v, &ok);
            if (!ok)
                fail(QStringLiteral("bad time tag \"%1\" in %2").arg(v, QLatin1String(key)));
        }
    };
    auto dataLine = [&](const QString& text) {
        QStringList tokens;
        try {
            tokens = tokenize(text);
        } catch (const MyException& e) {
            fail(e.getText());
        }
        MyTime time;
        int offset = 0;
        if (layout->timeTagged) {
            bool ok = false;
            time = MyTime::fromCcsdsString(tokens.at(0), &ok);
            if (!ok)
                fail(QStringLiteral("bad time tag \"%1\"").arg(tokens.at(0)));
            time = CcsdsTimeSystem::toUtc(time, timeSystem);
            offset = 1;
        }
        const int columns = tokens.size() - offset;
        bool countOk = columns >= layout->minColumns && columns <= layout->maxColumns;
        QString expected = layout->minColumns == layout->maxColumns
                               ? QString::number(layout->minColumns)
                               : QStringLiteral("%1 to %2").arg(layout->minColumns).arg(layout->maxColumns);
        if (layout->kind == OEM) {
            // One layout per segment: its first line sets it.
            const Segment& seg = out.segments.back();
            const int first = segmentHasLines ? out.lines[seg.firstLine].count : 0;
            countOk = first ? columns == first : (columns == 3 || columns == 6 || columns == 9);
            expected =
                first ? QStringLiteral("%1, as the segment's first line").arg(first) : QStringLiteral("3, 6 or 9");
        } else if (layout->kind == AEM) {
            countOk = columns == segmentColumns;
            expected = QString::number(segmentColumns);
        }
        if (!countOk)
            fail(QStringLiteral("wrong column count: %1 values after %2, expected %3")
                     .arg(columns)
                     .arg(layout->timeTagged ? QStringLiteral("the time tag") : QStringLiteral("the line start"))
                     .arg(expected));
        const bool keepTexts = layout->textColumns != 0u;
        Line line;
        line.time = time;
        if (time.isValid())
            line.seconds = static_cast<double>(time.getDaySec().day) * 86400.0 + time.getDaySec().sec;
        line.first = static_cast<quint32>(out.values.size());
        line.count = static_cast<quint16>(columns);
        line.segment = static_cast<quint32>(out.segments.size() - 1);
        for (int c = 0; c < columns; ++c) {
            const QString& token = tokens.at(c + offset);
            if (layout->textColumns & (1u << c)) {
                out.values.push_back(std::numeric_limits<double>::quiet_NaN());
            } else {
                bool ok = false;
                const double v = token.toDouble(&ok);
                if (!ok || !std::isfinite(v))
                    fail(QStringLiteral("not a number in column %1: \"%2\"").arg(c + offset + 1).arg(token));
                if (layout->kind == COLOR && (v < 0.0 || v > 255.0))
                    fail(QStringLiteral("colour component out of 0 to 255 in column %1: \"%2\"")
                             .arg(c + offset + 1)
                             .arg(token));
                out.values.push_back(v);
            }
            if (keepTexts)
                out.texts << token;
        }
        if (layout->kind == AEM) {
            double* q = out.values.data() + line.first;
            if (!scalarFirst)
                std::rotate(q, q + 3, q + 4); // x y z w -> w x y z
            const double n2 = q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3];
            if (!(n2 > 1e-20))
                fail(QStringLiteral("quaternion of zero norm"));
            if (out.segments.back().metadata.value(QStringLiteral("ATTITUDE_DIR")).toUpper() == QLatin1String("B2A"))
                for (int i = 1; i < 4; ++i)
                    q[i] = -q[i];
        }
        if (layout->kind == OEM || layout->kind == AEM) {
            // Strictly increasing in a segment; a segment may start where the previous ended.
            const bool ordered = segmentHasLines ? line.seconds > previousSeconds : line.seconds >= previousSeconds;
            if (!ordered)
                fail(QStringLiteral("line out of time order: %1 is not after the previous line").arg(tokens.at(0)));
        }
        previousSeconds = line.seconds;
        segmentHasLines = true;
        out.lines.push_back(line);
        out.segments.back().endLine = static_cast<unsigned>(out.lines.size());
    };

    while (!in.atEnd()) {
        const QString raw = in.readLine();
        ++lineNo;
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        QString key, value;
        if (state == Start) {
            if (isComment(line))
                continue;
            if (!splitKeyValue(line, &key, &value) || !(layout = layoutForKey(key)))
                fail(QStringLiteral("not a data file of a known kind: the first key must be one of %1")
                         .arg(versionKeyList()));
            out.kind = layout->kind;
            out.header.insert(key, value);
            state = Header;
            continue;
        }
        if (state == Covariance) {
            if (line == QLatin1String("COVARIANCE_STOP"))
                state = Data;
            continue;
        }
        if (isComment(line)) {
            if (state == Meta)
                out.segments.back().comments << line.mid(8).trimmed();
            else if (state == Header)
                out.header.insert(QStringLiteral("COMMENT"),
                                  (out.header.contains(QStringLiteral("COMMENT"))
                                       ? out.header.value(QStringLiteral("COMMENT")) + QLatin1Char('\n')
                                       : QString()) +
                                      line.mid(8).trimmed());
            continue;
        }
        if (line == QLatin1String("META_START")) {
            if (state == Meta)
                fail(QStringLiteral("META_START inside a metadata block"));
            openSegment();
            state = Meta;
            continue;
        }
        if (state == Meta) {
            if (line == QLatin1String("META_STOP")) {
                closeMetadata();
                state = Data;
            } else if (splitKeyValue(line, &key, &value)) {
                out.segments.back().metadata.insert(key, value);
            } else {
                fail(QStringLiteral("expected KEY = VALUE or META_STOP in the metadata"));
            }
            continue;
        }
        if (line == QLatin1String("META_STOP"))
            fail(QStringLiteral("META_STOP without META_START"));
        if (state == Header) {
            if (splitKeyValue(line, &key, &value)) {
                out.header.insert(key, value);
                continue;
            }
            if (layout->needsMetadata)
                fail(QStringLiteral("expected META_START before the data"));
            openSegment(); // the program's kinds may go straight to their data
            closeMetadata();
            state = Data;
        }
        // state == Data
        if (line == QLatin1String("COVARIANCE_START")) {
            state = Covariance;
            continue;
        }
        if (line == QLatin1String("DATA_START") || line == QLatin1String("DATA_STOP"))
            continue;
        if (splitKeyValue(line, &key, &value) && !line.startsWith(QLatin1Char('"')))
            fail(QStringLiteral("unexpected keyword %1 among the data").arg(key));
        dataLine(line);
    }
    ++lineNo;
    if (state == Start)
        fail(QStringLiteral("the file is empty"));
    if (state == Meta)
        fail(QStringLiteral("the metadata block has no META_STOP"));
    if (state == Covariance)
        fail(QStringLiteral("the covariance block has no COVARIANCE_STOP"));
    if (in.status() != QTextStream::Ok)
        fail(QStringLiteral("read error"));
}

void CommonFileCcsds::unloadData()
{
    if (!loaded_ || changed_)
        return;
    loaded_ = false;
    segments_.clear();
    segments_.shrink_to_fit();
    lines_.clear();
    lines_.shrink_to_fit();
    values_.clear();
    values_.shrink_to_fit();
    texts_.clear();
    header_.clear();
}

void CommonFileCcsds::ensureLoaded()
{
    if (!loaded_)
        loadData(READ_MODE, false);
}

void CommonFileCcsds::changeOpenMode(CcsdsOpenMode_t mode)
{
    if (mode != READ_MODE && mode != CHANGE_MODE)
        throw MyException(QStringLiteral("Unknown open mode 0x%1 for the data file \"%2\"")
                              .arg(mode, 8, 16, QLatin1Char('0'))
                              .arg(getResolvedFileInfo().filePath()));
    // Lines can only be changed once they are in memory.
    if (mode == CHANGE_MODE && !loaded_)
        loadData(CHANGE_MODE, false);
    mode_ = mode;
}

QString CommonFileCcsds::getMetadataKeyValue(const QString& key, bool* found) const
{
    for (int s = 0; s < getNbSegments(); ++s) {
        bool f = false;
        const QString v = getSegmentMetadata(s, key, &f);
        if (f) {
            if (found)
                *found = true;
            return v;
        }
    }
    if (found)
        *found = false;
    return QString();
}

QString CommonFileCcsds::getHeaderKeyValue(const QString& key, bool* found) const
{
    if (found)
        *found = header_.contains(key);
    return header_.value(key);
}

void CommonFileCcsds::getSegmentLines(int s, unsigned* first, unsigned* end) const
{
    *first = segments_[static_cast<size_t>(s)].firstLine;
    *end = segments_[static_cast<size_t>(s)].endLine;
}

void CommonFileCcsds::getSegmentInterpolation(int s, Interpolation_t* method, int* degree) const
{
    const Segment& seg = segments_[static_cast<size_t>(s)];
    *method = seg.interpolation;
    *degree = seg.degree;
}

QString CommonFileCcsds::getSegmentMetadata(int s, const QString& key, bool* found) const
{
    const Segment& seg = segments_[static_cast<size_t>(s)];
    if (key == QLatin1String("COMMENT")) {
        if (found)
            *found = !seg.comments.isEmpty();
        return seg.comments.join(QLatin1Char('\n'));
    }
    if (found)
        *found = seg.metadata.contains(key);
    return seg.metadata.value(key);
}

MyTime CommonFileCcsds::getStartDate()
{
    if (!datesKnown_) {
        const bool wasLoaded = loaded_;
        ensureLoaded();
        if (!wasLoaded)
            unloadData();
    }
    return startDate_;
}

MyTime CommonFileCcsds::getEndDate()
{
    getStartDate();
    return endDate_;
}

bool CommonFileCcsds::readSurroundingVectors3D(const MyTime& t, QVector3D& first, QVector3D& second, double& fraction)
{
    ensureLoaded();
    if (lines_.empty() || !lines_.front().time.isValid() || !t.isValid())
        return false;
    const double s = static_cast<double>(t.getDaySec().day) * 86400.0 + t.getDaySec().sec;
    if (s < lines_.front().seconds || s > lines_.back().seconds)
        return false;
    auto it = std::upper_bound(lines_.begin(), lines_.end(), s, [](double v, const Line& l) { return v < l.seconds; });
    size_t hi = static_cast<size_t>(it - lines_.begin());
    if (hi >= lines_.size())
        hi = lines_.size() - 1;
    const size_t lo = hi > 0 ? hi - 1 : 0;
    const Line& a = lines_[lo];
    const Line& b = lines_[hi];
    if (a.count < 3 || b.count < 3)
        return false;
    const double* va = values_.data() + a.first;
    const double* vb = values_.data() + b.first;
    first = QVector3D(static_cast<float>(va[0]), static_cast<float>(va[1]), static_cast<float>(va[2]));
    second = QVector3D(static_cast<float>(vb[0]), static_cast<float>(vb[1]), static_cast<float>(vb[2]));
    const double span = b.seconds - a.seconds;
    fraction = span > 0.0 ? std::min(1.0, std::max(0.0, (s - a.seconds) / span)) : 0.0;
    return true;
}

MyTime CommonFileCcsds::readRawData(unsigned long line, std::vector<double>& values, QStringList& texts)
{
    ensureLoaded();
    if (line >= lines_.size())
        throw MyException(QStringLiteral("No line %1 in the data file \"%2\" (%3 lines)")
                              .arg(line)
                              .arg(getResolvedFileInfo().filePath())
                              .arg(lines_.size()));
    const Line& l = lines_[line];
    values.assign(values_.begin() + l.first, values_.begin() + l.first + l.count);
    texts.clear();
    if (!texts_.isEmpty())
        texts = texts_.mid(static_cast<int>(l.first), l.count);
    return l.time;
}

bool CommonFileCcsds::writeRawData(unsigned long line, const std::vector<double>& values)
{
    if (mode_ != CHANGE_MODE || !loaded_ || line >= lines_.size())
        return false;
    const Line& l = lines_[line];
    if (values.size() != l.count)
        return false;
    std::copy(values.begin(), values.end(), values_.begin() + l.first);
    if (!texts_.isEmpty())
        for (int c = 0; c < l.count; ++c)
            if (!std::isnan(values[static_cast<size_t>(c)]))
                texts_[static_cast<int>(l.first) + c] =
                    QString::number(values[static_cast<size_t>(c)], 'g', QLocale::FloatingPointShortest);
    changed_ = true;
    return true;
}

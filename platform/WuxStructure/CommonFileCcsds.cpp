/*
 * Turns the text of orbit, attitude, point, mask, region, colour, event and star files into flat
 * arrays of lines, numbers and texts, and answers time queries on them. parse() fills a Parsed
 * that belongs to no object, so several threads can run it at once; takeIn() then moves the result
 * into the object and rebuilds the index of segments. Segments are ranges of lines, and a line is
 * a range of values. A time query goes through findSegment(), locate() and lineBefore(), which
 * keep hints from the previous query. Loading, unloading and writing take a new generation number,
 * by which a holder of older results sees the change.
 */
#include "CommonFileCcsds.h"

#include "CcsdsTimeSystem.h"
#include "SinglePrecision.h"
#include <MyException.h>
#include <StringTools.h>
#include <SystemTools.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QSemaphore>
#include <QSet>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

namespace {

// One row per kind of file: the key that announces it and the rules its data lines must meet.
struct KindLayout
{
    // The first key of a file decides its kind; the version given with it goes into the header and
    // takes no part in the choice.
    const char* versionKey;
    CommonFileCcsds::Kind_t kind;
    // If set, the first token of a data line is a time and the columns are counted from the second
    // token on.
    bool timeTagged;
    bool needsMetadata; //!< CCSDS messages; the program's kinds may omit the block
    // Orbit and attitude lines are held to stricter counts in parse(): 3, 6 or 9 values for an
    // orbit, the count of the attitude type for an attitude.
    int minColumns;
    int maxColumns;
    unsigned textColumns; //!< bit i set: column i (after the time tag) is text
};

// 1u << 2 makes the third column text, 7u the first three. A kind with a bit set keeps the text of
// its number columns too, so that one offset serves both values and texts.
const KindLayout kindLayouts[] = {
    {"CCSDS_OEM_VERS", CommonFileCcsds::OEM, true, true, 3, 9, 0u},
    {"CCSDS_AEM_VERS", CommonFileCcsds::AEM, true, true, 3, 8, 0u},
    {"WUX_POI_VERS", CommonFileCcsds::POI, false, false, 2, 3, 1u << 2},
    {"WUX_MASK_VERS", CommonFileCcsds::MASK, false, false, 2, 3, 1u << 2},
    {"WUX_ROI_VERS", CommonFileCcsds::ROI, false, false, 2, 2, 0u},
    {"WUX_COLOR_VERS", CommonFileCcsds::COLOR, true, false, 3, 4, 0u},
    {"WUX_EVENT_VERS", CommonFileCcsds::EVENT, true, false, 2, 3, 7u},
    {"WUX_STAR_VERS", CommonFileCcsds::STAR, false, false, 4, 4, 0u},
};

// The match is exact and case-sensitive. The pointer refers to the static table and stays valid;
// null means the kind is unknown.
const KindLayout* layoutForKey(std::string_view key)
{
    for (const KindLayout& s : kindLayouts)
        if (key == s.versionKey)
            return &s;
    return nullptr;
}

// Built from the table for the error message, so a kind added there is named in the message
// without further work.
QString versionKeyList()
{
    QStringList keys;
    for (const KindLayout& s : kindLayouts)
        keys << QLatin1String(s.versionKey);
    return keys.join(QStringLiteral(", "));
}

// The metadata keywords of attitude messages (both versions); anything else is refused, since
// a misspelt keyword would otherwise change the attitudes silently.
const char* const attitudeMetadataKeys[] = {
    "OBJECT_NAME",
    "OBJECT_ID",
    "CENTER_NAME",
    "REF_FRAME_A",
    "REF_FRAME_B",
    "ATTITUDE_DIR",
    "TIME_SYSTEM",
    "START_TIME",
    "USEABLE_START_TIME",
    "USEABLE_STOP_TIME",
    "STOP_TIME",
    "ATTITUDE_TYPE",
    "QUATERNION_TYPE",
    "EULER_ROT_SEQ",
    "RATE_FRAME",
    "ANGVEL_FRAME",
    "INTERPOLATION_METHOD",
    "INTERPOLATION_DEGREE",
};

// parse() takes comment lines out before it asks this, so COMMENT needs no entry in the list.
bool isAttitudeMetadataKey(const QString& key)
{
    for (const char* k : attitudeMetadataKeys)
        if (key == QLatin1String(k))
            return true;
    return false;
}

// The carriage return counts as blank, so lines ending in CR LF read like the others. The line
// feed is left out because the text is already split at it.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

// The result points into the same buffer as the argument, without a copy; a line of blanks gives
// an empty view.
std::string_view trimmed(std::string_view v)
{
    size_t b = 0, e = v.size();
    while (b < e && isBlank(v[b]))
        ++b;
    while (e > b && isBlank(v[e - 1]))
        --e;
    return v.substr(b, e - b);
}

// Makes a copy, so the result may outlive the file's bytes.
QString toQString(std::string_view v)
{
    return QString::fromUtf8(v.data(), static_cast<int>(v.size()));
}

// A "KEY = VALUE" line: the key is upper case letters, digits and underscores. A unit in
// brackets after the value ("7000 [km]") is not part of it.
bool splitKeyValue(std::string_view line, QString* key, QString* value)
{
    // key and value are written only once the line has passed all tests, so a refused line leaves
    // the caller's strings as they were.
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos || eq == 0)
        return false;
    const std::string_view k = trimmed(line.substr(0, eq));
    if (k.empty() || !(k[0] >= 'A' && k[0] <= 'Z'))
        return false;
    for (const char c : k)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    std::string_view v = trimmed(line.substr(eq + 1));
    // A bracket counts as a unit only if it ends the value: "7000 [km]" gives "7000", while "a [b]
    // c" stays whole. The search from the back drops just the last bracket of several.
    if (!v.empty() && v.back() == ']') {
        const size_t open = v.rfind('[');
        if (open != std::string_view::npos)
            v = trimmed(v.substr(0, open));
    }
    *key = toQString(k);
    *value = toQString(v);
    return true;
}

// The word must end after COMMENT, so a keyword that merely begins with these letters is not lost
// as a comment.
bool isComment(std::string_view line)
{
    return line.size() >= 7 && line.compare(0, 7, "COMMENT") == 0 &&
           (line.size() == 7 || line[7] == ' ' || line[7] == '\t');
}

// A finite number written in full; from_chars takes no plus sign, so it is skipped here.
bool toNumber(std::string_view t, double* v)
{
    const char* b = t.data();
    const char* e = b + t.size();
    if (b != e && *b == '+') {
        ++b;
        // With the plus sign skipped, from_chars would accept the minus of "+-5"; two signs are
        // refused here.
        if (b != e && (*b == '-' || *b == '+'))
            return false;
    }
    if (b == e)
        return false;
    const std::from_chars_result r = std::from_chars(b, e, *v);
    // The end test refuses trailing text such as "12abc", and isfinite() refuses "nan" and "inf",
    // which from_chars reads as numbers.
    return r.ec == std::errc() && r.ptr == e && std::isfinite(*v);
}

// Reads exactly n digits from position at. The caller has to know that the text is long enough, as
// no bound is checked; out is left alone on failure.
bool digits(std::string_view t, size_t at, size_t n, int* out)
{
    int v = 0;
    for (size_t i = at; i < at + n; ++i) {
        if (t[i] < '0' || t[i] > '9')
            return false;
        v = v * 10 + (t[i] - '0');
    }
    *out = v;
    return true;
}

// Days from 1970-01-01 of a proleptic Gregorian date (Hinnant's algorithm).
constexpr qint64 daysFromCivil(qint64 y, unsigned m, unsigned d)
{
    // January and February count as the end of the year before, so the leap day comes last in a
    // year that starts in March.
    y -= m <= 2;
    // An era is 400 years of 146097 days in all. The - 399 makes the division round down for
    // negative years as well.
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Day of the year counted from 1 March: 1 March gives 0 and 1 January gives (153 * 10 + 2) / 5
    // = 306.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 1970-01-01 has y = 1969, era 4, yoe 369 and doy 306, so doe is 135080; 4 * 146097 + 135080 -
    // 719468 is 0.
    return era * 146097 + static_cast<qint64>(doe) - 719468;
}

// The common calendar form "YYYY-MM-DDThh:mm:ss[.f][Z]" read without building texts; false
// sends anything else to the general reader, which gives the same instants.
bool quickTimeTag(std::string_view t, MyTime* out)
{
    size_t n = t.size();
    if (n > 0 && t[n - 1] == 'Z')
        --n;
    // The length test has to come first: the positions after it, and those given to digits(), are
    // read without a check. 19 is the length of the form without a fraction.
    if (n < 19 || t[4] != '-' || t[7] != '-' || t[10] != 'T' || t[13] != ':' || t[16] != ':')
        return false;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, whole = 0;
    if (!digits(t, 0, 4, &year) || !digits(t, 5, 2, &month) || !digits(t, 8, 2, &day) || !digits(t, 11, 2, &hour) ||
        !digits(t, 14, 2, &minute) || !digits(t, 17, 2, &whole))
        return false;
    if (n > 19) {
        if (t[19] != '.')
            return false;
        for (size_t i = 20; i < n; ++i)
            if (t[i] < '0' || t[i] > '9')
                return false;
    }
    // The day is checked against its month here because daysFromCivil() would turn 30 February
    // into a day in March without complaint.
    static const int monthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1 || month < 1 || month > 12 || day < 1 || hour > 23 || minute > 59)
        return false;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (day > monthDays[month - 1] + (month == 2 && leap ? 1 : 0))
        return false;
    double sec = 0.0;
    // Seconds and fraction are read in one go from position 17, so "07.25" gives 7.25. The limit
    // of 61 lets a leap second such as 60.5 through.
    const std::from_chars_result r = std::from_chars(t.data() + 17, t.data() + n, sec);
    if (r.ec != std::errc() || r.ptr != t.data() + n || sec >= 61.0)
        return false;
    // Days are counted from 1950-01-01, which lies 7305 days before 1970-01-01.
    // 1950-01-02T00:01:05 therefore becomes day 1 and 65 seconds.
    constexpr qint64 day1950 = daysFromCivil(1950, 1, 1);
    *out = MyTime(DaySec{daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - day1950,
                         hour * 3600.0 + minute * 60.0 + sec});
    return true;
}

// One number on which times can be compared and subtracted. Near day 27000 it is about 2.33e9,
// where neighbouring doubles lie about half a microsecond apart, so times closer than that may
// compare as equal.
double secondsOf(const MyTime& t)
{
    return static_cast<double>(t.getDaySec().day) * 86400.0 + t.getDaySec().sec;
}

// The attitude types read, with the numbers after the time tag.
enum AttitudeType_t {
    // The order matters: parse() recognises the Euler types by type >= eEulerAngle, so the
    // quaternion types have to stay in front.
    eQuaternion,
    eQuaternionDerivative,
    eQuaternionRate,
    eQuaternionAngVel,
    eEulerAngle,
    eEulerAngleRate,
    eEulerAngleDerivative,
    eEulerAngleAngVel
};

struct AttitudeTypeName
{
    const char* name;
    AttitudeType_t type;
    // Numbers in the file, not in memory: three Euler angles are stored as the four values of a
    // quaternion.
    int columns;
};

// The names are compared with the upper-cased ATTITUDE_TYPE; a type without a row here is refused
// when the metadata block closes.
const AttitudeTypeName attitudeTypes[] = {
    {"QUATERNION", eQuaternion, 4},
    {"QUATERNION/DERIVATIVE", eQuaternionDerivative, 8},
    {"QUATERNION/RATE", eQuaternionRate, 7},
    {"QUATERNION/ANGVEL", eQuaternionAngVel, 7},
    {"EULER_ANGLE", eEulerAngle, 3},
    {"EULER_ANGLE/RATE", eEulerAngleRate, 6},
    {"EULER_ANGLE/DERIVATIVE", eEulerAngleDerivative, 6},
    {"EULER_ANGLE/ANGVEL", eEulerAngleAngVel, 6},
};

// "321" or "ZYX": three axes (0 x, 1 y, 2 z), no axis twice in a row.
bool rotationSequence(const QString& text, int axes[3])
{
    if (text.size() != 3)
        return false;
    // "321" and "ZYX" both give {2, 1, 0}, and digits and letters may be mixed. On failure axes
    // may be partly written, so it must not be used then.
    for (int i = 0; i < 3; ++i) {
        const QChar c = text.at(i);
        if (c >= QLatin1Char('1') && c <= QLatin1Char('3'))
            axes[i] = c.unicode() - '1';
        else if (c >= QLatin1Char('X') && c <= QLatin1Char('Z'))
            axes[i] = c.unicode() - 'X';
        else
            return false;
    }
    // The first and third axis may be the same, as in 313; only neighbours must differ, since two
    // turns about one axis are a single turn.
    return axes[0] != axes[1] && axes[1] != axes[2];
}

// q = a * b, scalar first.
void multiply(const double* a, const double* b, double* q)
{
    // q must not be the same array as a or b: the later lines still need the inputs after q[0] is
    // written.
    q[0] = a[0] * b[0] - a[1] * b[1] - a[2] * b[2] - a[3] * b[3];
    q[1] = a[0] * b[1] + a[1] * b[0] + a[2] * b[3] - a[3] * b[2];
    q[2] = a[0] * b[2] - a[1] * b[3] + a[2] * b[0] + a[3] * b[1];
    q[3] = a[0] * b[3] + a[1] * b[2] - a[2] * b[1] + a[3] * b[0];
}

// The rotation about axes[0] by the first angle, then the new axes[1] by the second, then the
// newest axes[2] by the third (degrees), scalar first.
void eulerToQuaternion(const int axes[3], const double* degrees, double* q)
{
    double r[4] = {1.0, 0.0, 0.0, 0.0};
    for (int i = 0; i < 3; ++i) {
        // A quaternion takes half the angle, in radians: 90 degrees gives 90 * pi / 360 = pi / 4.
        const double half = degrees[i] * M_PI / 360.0;
        double e[4] = {std::cos(half), 0.0, 0.0, 0.0};
        // Element 0 is the scalar, so axis 2 (z) lands in e[3].
        e[1 + axes[i]] = std::sin(half);
        double t[4];
        // Multiplying on the right makes each turn go about the axes as the turns before left
        // them. The result goes through t because multiply() cannot write over its input.
        multiply(r, e, t);
        std::copy(t, t + 4, r);
    }
    std::copy(r, r + 4, q);
}

// The whole of a regular file, and no more than its size. Anything else is refused by name: a
// named pipe would block the reader until some writer came, a device may never end.
QByteArray readRegularFile(const QString& path)
{
    // Does not return: it throws, so the code after a failed test can rely on that test.
    auto fail = [&path](const QString& reason) {
        throw MyException(QStringLiteral("Cannot read the data file \"%1\": %2").arg(path, reason));
    };
    QFile file;
    QString reason;
    if (!openRegularFile(file, path, true, &reason))
        fail(reason);
    // A byte array holds a little less than 2 GiB.
    if (file.size() > qint64(std::numeric_limits<int>::max()) - 64)
        fail(QStringLiteral("larger than 2 GiB"));
    // Left uninitialised because the loop fills it and truncate() cuts off whatever was not read.
    QByteArray bytes(int(file.size()), Qt::Uninitialized);
    qint64 got = 0;
    // read() may deliver less than was asked for, so it is repeated until the size is reached or
    // the file ends.
    while (got < bytes.size()) {
        const qint64 n = file.read(bytes.data() + got, bytes.size() - got);
        if (n < 0)
            fail(file.errorString());
        if (n == 0)
            break; // shorter than when it was asked: what is there
        got += n;
    }
    bytes.truncate(int(got));
    return bytes;
}

// The phrases complete "%1 is not ..." in requireKind(), which also translates them.
const char* kindText(CommonFileCcsds::Kind_t kind)
{
    switch (kind) {
    case CommonFileCcsds::OEM:
        return "an orbit file";
    case CommonFileCcsds::AEM:
        return "an attitude file";
    case CommonFileCcsds::POI:
        return "a file of points of interest";
    case CommonFileCcsds::MASK:
        return "a mask file";
    case CommonFileCcsds::ROI:
        return "a file of region coordinates";
    case CommonFileCcsds::COLOR:
        return "a track colour file";
    case CommonFileCcsds::EVENT:
        return "an event file";
    case CommonFileCcsds::STAR:
        return "a star catalogue";
    case CommonFileCcsds::UNKNOWN_KIND:
        break;
    }
    return "a data file of a known kind";
}

} // namespace

// What parse() produces, kept apart from any object. If parsing throws it is simply dropped, and
// the object still has its former content.
struct CommonFileCcsds::Parsed
{
    Kind_t kind = UNKNOWN_KIND;
    QHash<QString, QString> header;
    std::vector<Segment> segments;
    std::vector<Line> lines;
    // The numbers of all lines one after another; a line finds its own by offset and count. A text
    // column holds NaN here.
    std::vector<double> values;
    // Empty for kinds without text columns; otherwise it has one entry for each entry of values,
    // at the same index.
    QStringList texts;
};

CommonFileCcsds::CommonFileCcsds(CommonProject* project)
    : CommonDataFile(project)
{
}

namespace {
// Files are made and loaded on several threads (the star catalogue's loader has a thread).
std::atomic<quint64> latestGeneration{0};
} // namespace

// The increment is atomic, so files loaded on different threads at the same time still get
// different numbers.
quint64 CommonFileCcsds::newGeneration()
{
    return ++latestGeneration;
}

// takeIn(), writeRawData(), setFileInfo() and an unload move this number on, so a single
// comparison can cover several files.
quint64 CommonFileCcsds::getLatestGeneration()
{
    return latestGeneration;
}

CommonFileCcsds::~CommonFileCcsds() = default;

void CommonFileCcsds::setFileInfo(const QFileInfo& info)
{
    CommonDataFile::setFileInfo(info);
    // Cleared before unloadData(), which otherwise keeps changed data: edits made to the former
    // file are dropped here.
    changed_ = false;
    unloadData();
    // Needed besides the one in unloadData(), which returns early if nothing was loaded, although
    // the object now stands for another file.
    generation_ = newGeneration();
    // The dates outlive an unload, so they have to be forgotten explicitly when the file changes.
    datesKnown_ = false;
    startDate_ = MyTime();
    endDate_ = MyTime();
}

void CommonFileCcsds::loadData(CcsdsOpenMode_t mode, bool reload)
{
    if (mode != READ_MODE && mode != CHANGE_MODE)
        changeOpenMode(mode); // throws
    // Data in memory serve either mode, so only the mode is set and edits stay. With reload the
    // file is read again and replaces them.
    if (loaded_ && !reload) {
        mode_ = mode;
        return;
    }
    const bool named = !getFileInfo().filePath().isEmpty();
    const QString path = named ? getResolvedFileInfo().filePath() : QString();
    if (!named)
        throw MyException(QStringLiteral("Cannot read the data file \"\": no file name"));
    // Reading and parsing go into a local first: if either throws, the object keeps its content,
    // its mode and its generation.
    Parsed parsed;
    parse(readRegularFile(path), path, parsed);
    takeIn(std::move(parsed), mode);
}

// Reads several files in parallel. The threads write only to their own Reading; the file objects
// are used before the threads start and after they have finished.
void CommonFileCcsds::preloadData(const QList<CommonFileCcsds*>& files)
{
    struct Reading
    {
        CommonFileCcsds* file;
        QString path;
        Parsed parsed;
        bool read = false;
    };
    std::vector<Reading> readings;
    QSet<const CommonFileCcsds*> listed;
    for (CommonFileCcsds* file : files) {
        // Null, loaded and unnamed files are passed over, and a file listed twice is read once.
        if (!file || file->loaded_ || file->getFileInfo().filePath().isEmpty() || listed.contains(file))
            continue;
        listed.insert(file);
        // Resolved here: the project's file information is not shared between threads.
        readings.push_back(Reading{file, file->getResolvedFileInfo().filePath(), Parsed(), false});
    }
    // Hands each index to exactly one thread, so no two work on the same Reading. Threads that
    // come too late get an index past the end and stop.
    std::atomic<size_t> next{0};
    auto readSome = [&readings, &next]() {
        for (size_t i = next++; i < readings.size(); i = next++) {
            Reading& reading = readings[i];
            // An exception must not escape into a pool thread, and one bad file must not stop the
            // others.
            try {
                parse(readRegularFile(reading.path), reading.path, reading.parsed);
                // Set only after parse() has returned, so a half-filled result is never taken in.
                reading.read = true;
            } catch (...) {
                // Left to the file's own load, which reports it.
                reading.parsed = Parsed();
            }
        }
    };
    // Only threads that are free now help: the calling thread reads too, so a busy pool delays
    // nothing.
    QThreadPool* pool = QThreadPool::globalInstance();
    // The helpers use this function's locals by reference, so it must not return before each of
    // them has released the semaphore once.
    QSemaphore finished;
    int helpers = 0;
    // The + 1 counts the calling thread: with 5 files and a pool of 4 threads at most 3 helpers
    // start. tryStart() refuses instead of queueing when no thread is free.
    while (size_t(helpers + 1) < readings.size() && helpers + 1 < pool->maxThreadCount() &&
           pool->tryStart([&readSome, &finished]() {
               readSome();
               finished.release();
           }))
        ++helpers;
    readSome();
    // Waits for the helpers that really started; with none it returns at once.
    finished.acquire(helpers);
    for (Reading& reading : readings)
        if (reading.read && !reading.file->loaded_)
            reading.file->takeIn(std::move(reading.parsed), READ_MODE);
}

// The common end of loadData() and preloadData(): replaces the whole content and marks it as
// unchanged.
void CommonFileCcsds::takeIn(Parsed&& parsed, CcsdsOpenMode_t mode)
{
    kind_ = parsed.kind;
    header_ = std::move(parsed.header);
    segments_ = std::move(parsed.segments);
    lines_ = std::move(parsed.lines);
    values_ = std::move(parsed.values);
    texts_ = std::move(parsed.texts);
    // Has to follow the move of segments_ and lines_, since it reads the time of each segment's
    // first line. It also clears the hints left from the former content.
    indexSegments();
    generation_ = newGeneration();
    loaded_ = true;
    changed_ = false;
    mode_ = mode;
    // Kept when the data are unloaded, so that a later question for the dates needs no reading.
    datesKnown_ = true;
    startDate_ = lines_.empty() ? MyTime() : lines_.front().time;
    endDate_ = lines_.empty() ? MyTime() : lines_.back().time;
    if (kind_ == OEM || kind_ == AEM) {
        // Segments may overlap: the first and last instants of all of them.
        for (const Segment& seg : segments_) {
            // In a segment without lines firstLine equals endLine and names a line of another
            // segment, or none at all.
            if (seg.firstLine == seg.endLine)
                continue;
            if (lines_[seg.firstLine].seconds < secondsOf(startDate_))
                startDate_ = lines_[seg.firstLine].time;
            if (lines_[seg.endLine - 1].seconds > secondsOf(endDate_))
                endDate_ = lines_[seg.endLine - 1].time;
        }
    }
}

// Walks the text once with a state: Start until the version key, Header until the first block,
// Meta inside a block, Data after it, Covariance for blocks that are skipped. It uses no object,
// which lets preloadData() run it on several threads. A fault throws with the path and the line
// number.
void CommonFileCcsds::parse(const QByteArray& bytes, const QString& path, Parsed& out)
{
    int lineNo = 0;
    auto fail = [&](const QString& fault) {
        throw MyException(QStringLiteral("%1, line %2: %3").arg(path).arg(lineNo).arg(fault));
    };

    enum State { Start, Header, Meta, Data, Covariance } state = Start;
    const KindLayout* layout = nullptr;
    // The settings from here to conjugate describe the current segment; closeMetadata() sets those
    // its kind needs before the first data line is read.
    CcsdsTimeSystem::System_t timeSystem = CcsdsTimeSystem::UTC;
    int segmentColumns = -1; // AEM: the count its attitude type sets
    AttitudeType_t attitudeType = eQuaternion;
    int eulerAxes[3] = {2, 1, 0};
    bool scalarFirst = true; // AEM quaternion order
    bool conjugate = false;  // AEM B2A
    bool dataOpen = false;   // AEM: between DATA_START and DATA_STOP
    bool dataClosed = false; // AEM: the segment's DATA_STOP was read
    // Looked at only when segmentHasLines is set, so a new segment may begin before the previous
    // one ended.
    double previousSeconds = -std::numeric_limits<double>::infinity();
    bool segmentHasLines = false;

    const char* cursor = bytes.constData();
    const char* const end = cursor + bytes.size();
    // The UTF-8 byte order mark would otherwise become part of the first key and make the kind
    // unknown.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        cursor += 3;
    size_t newlines = 0; // to size the storage once
    for (const char* p = cursor; (p = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p))));
         ++p)
        ++newlines;
    // One more than the line feeds, because the last line may lack one.
    out.lines.reserve(newlines + 1);

    // The new segment starts as an empty range at the end of the lines read so far; dataLine()
    // moves its end with each line it keeps.
    auto openSegment = [&]() {
        Segment s;
        s.firstLine = s.endLine = static_cast<unsigned>(out.lines.size());
        out.segments.push_back(s);
        segmentHasLines = false;
        dataOpen = dataClosed = false;
    };
    // The quick reader takes the common form; what it refuses may still be valid, so only the
    // general reader decides on failure.
    auto parseTime = [&](std::string_view text, bool* ok) {
        MyTime t;
        *ok = quickTimeTag(text, &t);
        if (!*ok)
            t = MyTime::fromCcsdsString(toQString(text), ok);
        return t;
    };
    // Turns the metadata texts into settings once per segment, so the data lines need no keyword
    // lookup. It also runs on an empty block, for kinds that go straight to their data.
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
            // Orbits and attitudes must name their time system; for the other kinds a missing one
            // means UTC.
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
                // Without the keyword the segment keeps its initial degree, so the range applies
                // only to a degree that is given.
                if (!ok || d < 1 || d > 32)
                    fail(QStringLiteral("bad INTERPOLATION_DEGREE \"%1\" (1 to 32)").arg(degree));
                seg.degree = d;
            }
        } else if (layout->kind == AEM) {
            const QString type = seg.metadata.value(QStringLiteral("ATTITUDE_TYPE")).trimmed().toUpper();
            segmentColumns = -1;
            for (const AttitudeTypeName& a : attitudeTypes)
                if (type == QLatin1String(a.name)) {
                    attitudeType = a.type;
                    segmentColumns = a.columns;
                }
            // Still -1 when no row of the table matched, which covers a missing type as well.
            if (segmentColumns < 0)
                fail(QStringLiteral("attitude type %1 is not supported")
                         .arg(type.isEmpty() ? QStringLiteral("(none)") : type));
            const QString order = seg.metadata.value(QStringLiteral("QUATERNION_TYPE")).toUpper();
            // A missing QUATERNION_TYPE means the scalar comes last, as in x y z w.
            if (order.isEmpty() || order == QLatin1String("LAST"))
                scalarFirst = false;
            else if (order == QLatin1String("FIRST"))
                scalarFirst = true;
            else
                fail(QStringLiteral("bad QUATERNION_TYPE \"%1\" (FIRST or LAST)").arg(order));
            // Only the Euler types need the sequence, so a quaternion segment may leave it out.
            if (attitudeType >= eEulerAngle) {
                const QString sequence = seg.metadata.value(QStringLiteral("EULER_ROT_SEQ")).toUpper();
                if (!rotationSequence(sequence, eulerAxes))
                    fail(QStringLiteral("bad or missing EULER_ROT_SEQ \"%1\" (three axes such as 321 or ZYX)")
                             .arg(sequence));
            }
            const QString dir = seg.metadata.value(QStringLiteral("ATTITUDE_DIR")).toUpper();
            if (!dir.isEmpty() && dir != QLatin1String("A2B") && dir != QLatin1String("B2A"))
                fail(QStringLiteral("bad ATTITUDE_DIR \"%1\" (A2B or B2A)").arg(dir));
            // The opposite direction is the inverse rotation; dataLine() gets it by changing the
            // sign of the vector part.
            conjugate = dir == QLatin1String("B2A");
            // Stored with the scalar first whatever the file's order.
            seg.metadata.insert(QStringLiteral("QUATERNION_TYPE"), QStringLiteral("FIRST"));
        }
        // All four times must be readable, but only the two USEABLE ones narrow the segment;
        // START_TIME and STOP_TIME are checked and kept as text.
        for (const char* key : {"START_TIME", "STOP_TIME", "USEABLE_START_TIME", "USEABLE_STOP_TIME"}) {
            const QString v = seg.metadata.value(QLatin1String(key));
            if (v.isEmpty())
                continue;
            bool ok = true;
            const QByteArray utf8 = v.toUtf8();
            const MyTime t = parseTime(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())), &ok);
            if (!ok)
                fail(QStringLiteral("bad time tag \"%1\" in %2").arg(v, QLatin1String(key)));
            // Converted to UTC like the data lines, so that the limits can be compared with them.
            // This needs timeSystem, which is why it is settled first.
            const double s = secondsOf(CcsdsTimeSystem::toUtc(t, timeSystem));
            if (std::strcmp(key, "USEABLE_START_TIME") == 0) {
                seg.usableStart = s;
                seg.hasUsableStart = true;
            } else if (std::strcmp(key, "USEABLE_STOP_TIME") == 0) {
                seg.usableStop = s;
                seg.hasUsableStop = true;
            }
        }
        // Equal times are allowed and leave a span of a single instant.
        if (seg.hasUsableStart && seg.hasUsableStop && seg.usableStop < seg.usableStart)
            fail(QStringLiteral("USEABLE_STOP_TIME is before USEABLE_START_TIME"));
    };

    // Declared outside the lambda so that its storage is reused from line to line. The tokens are
    // views into the file's bytes or into quoted.
    std::vector<std::string_view> tokens;
    std::vector<QByteArray> quoted; // storage of the tokens of a line with quotes
    // Handles one data line: split it, bring its time to UTC, check the count, append the numbers,
    // unify attitudes, check the order. The Line itself is appended last, after its values are
    // final.
    auto dataLine = [&](std::string_view text) {
        tokens.clear();
        if (text.find('"') != std::string_view::npos) {
            QStringList split;
            try {
                split = smartSplit(toQString(text));
            } catch (const MyException& e) {
                // The splitter does not know where the text came from; throwing again through
                // fail() adds the path and the line number.
                fail(e.getText());
            }
            quoted.clear();
            for (const QString& t : split)
                quoted.push_back(t.toUtf8());
            // The views are made once quoted is complete, and hold until the next line with quotes
            // clears it.
            for (const QByteArray& t : quoted)
                tokens.emplace_back(t.constData(), static_cast<size_t>(t.size()));
        } else {
            size_t i = 0;
            const size_t n = text.size();
            while (i < n) {
                while (i < n && isBlank(text[i]))
                    ++i;
                const size_t from = i;
                while (i < n && !isBlank(text[i]))
                    ++i;
                if (i > from)
                    tokens.push_back(text.substr(from, i - from));
            }
        }
        MyTime time;
        int offset = 0;
        if (layout->timeTagged) {
            bool ok = false;
            time = parseTime(tokens.at(0), &ok);
            if (!ok)
                fail(QStringLiteral("bad time tag \"%1\"").arg(toQString(tokens.at(0))));
            if (timeSystem != CcsdsTimeSystem::UTC)
                time = CcsdsTimeSystem::toUtc(time, timeSystem);
            offset = 1;
        }
        const int columns = static_cast<int>(tokens.size()) - offset;
        bool countOk = columns >= layout->minColumns && columns <= layout->maxColumns;
        if (layout->kind == OEM) {
            // One layout per segment: its first line sets it.
            const Segment& seg = out.segments.back();
            // 0 stands for a segment without lines, which may start with 3, 6 or 9 values. After a
            // first line of 6 values a line of 3 is refused.
            const int first = segmentHasLines ? out.lines[seg.firstLine].count : 0;
            countOk = first ? columns == first : (columns == 3 || columns == 6 || columns == 9);
            if (!countOk)
                fail(QStringLiteral("wrong column count: %1 values after the time tag, expected %2")
                         .arg(columns)
                         .arg(first ? QStringLiteral("%1, as the segment's first line").arg(first)
                                    : QStringLiteral("3, 6 or 9")));
        } else if (layout->kind == AEM) {
            // Compared with the count in the file, not with that of the stored lines, which is
            // larger for Euler angles.
            if (columns != segmentColumns)
                fail(QStringLiteral("wrong column count: %1 values after the time tag, expected %2")
                         .arg(columns)
                         .arg(segmentColumns));
        } else if (!countOk) {
            const QString expected = layout->minColumns == layout->maxColumns
                                         ? QString::number(layout->minColumns)
                                         : QStringLiteral("%1 to %2").arg(layout->minColumns).arg(layout->maxColumns);
            fail(QStringLiteral("wrong column count: %1 values after %2, expected %3")
                     .arg(columns)
                     .arg(layout->timeTagged ? QStringLiteral("the time tag") : QStringLiteral("the line start"))
                     .arg(expected));
        }
        // Done at the first data line, which shows the width of the table: 1000 line feeds and 6
        // columns reserve 1001 * 7 values. The spare one has room for the quaternion made from
        // angles.
        if (out.values.capacity() == 0)
            out.values.reserve((newlines + 1) * static_cast<size_t>(std::max(columns + 1, 1)));
        const bool keepTexts = layout->textColumns != 0u;
        // The day number must fit into 32 bits before the LineTime is made from it.
        if (time.isValid() && (time.getDaySec().day < std::numeric_limits<qint32>::min() ||
                               time.getDaySec().day > std::numeric_limits<qint32>::max()))
            fail(QStringLiteral("time tag out of range: \"%1\"").arg(toQString(tokens.at(0))));
        Line line;
        line.time = LineTime(time);
        if (time.isValid())
            line.seconds = secondsOf(time);
        // The offset of the line's first value, valid for texts too where they are kept.
        line.first = static_cast<quint32>(out.values.size());
        line.segment = static_cast<quint32>(out.segments.size() - 1);
        for (int c = 0; c < columns; ++c) {
            const std::string_view token = tokens[static_cast<size_t>(c + offset)];
            if (layout->textColumns & (1u << c)) {
                // The NaN holds the column's place, so that column c stays at offset first + c.
                out.values.push_back(std::numeric_limits<double>::quiet_NaN());
            } else {
                double v = 0.0;
                // Columns are reported as counted in the file, from 1 and with the time tag: the
                // first value after a tag is column 2.
                if (!toNumber(token, &v))
                    fail(QStringLiteral("not a number in column %1: \"%2\"").arg(c + offset + 1).arg(toQString(token)));
                if (layout->kind == COLOR && (v < 0.0 || v > 255.0))
                    fail(QStringLiteral("colour component out of 0 to 255 in column %1: \"%2\"")
                             .arg(c + offset + 1)
                             .arg(toQString(token)));
                out.values.push_back(v);
            }
            if (keepTexts)
                out.texts << toQString(token);
        }
        if (layout->kind == AEM) {
            if (attitudeType >= eEulerAngle) {
                // Angles become a quaternion (scalar first); their rates follow it.
                double angles[6];
                // The Euler types have 3 or 6 columns, so the six places are enough. The copy is
                // needed because the quaternion is written over the same values.
                std::copy(out.values.begin() + line.first, out.values.end(), angles);
                // Six numbers shrink to four and three grow to four; the insertion below then
                // appends the rates, if there are any, giving 7 or 4 values.
                out.values.resize(line.first + 4);
                eulerToQuaternion(eulerAxes, angles, out.values.data() + line.first);
                out.values.insert(out.values.end(), angles + 3, angles + columns);
            } else {
                double* q = out.values.data() + line.first;
                if (!scalarFirst) {
                    std::rotate(q, q + 3, q + 4); // x y z w -> w x y z
                    // The derivative is written in the same order as the quaternion, so its scalar
                    // moves to the front as well.
                    if (attitudeType == eQuaternionDerivative)
                        std::rotate(q + 4, q + 7, q + 8);
                }
                const double n2 = q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3];
                // Only a length close to zero is refused; otherwise the quaternion is stored as
                // read, without being normalised. One made from angles has length 1 and needs no
                // test.
                if (!(n2 > 1e-20))
                    fail(QStringLiteral("quaternion of zero norm"));
            }
            // Has to come after the reordering: elements 1 to 3 are the vector part only when the
            // scalar is first.
            if (conjugate) {
                double* q = out.values.data() + line.first;
                for (int i = 1; i < 4; ++i)
                    q[i] = -q[i];
                // The derivative fills elements 4 to 7 with its scalar at 4, so the signs change
                // at 5 to 7.
                if (attitudeType == eQuaternionDerivative)
                    for (int i = 5; i < 8; ++i)
                        q[i] = -q[i];
            }
        }
        // Counts what is stored, which may differ from the columns read: three angles count as 4.
        line.count = static_cast<quint16>(out.values.size() - line.first);
        // locate() divides by the difference of two neighbouring times and lineBefore() searches
        // by them, so equal or falling times must not get in.
        if ((layout->kind == OEM || layout->kind == AEM) && segmentHasLines) {
            // Strictly increasing within a segment; an epoch written twice with the same
            // values is one line (kept once), with other values a fault.
            if (line.seconds < previousSeconds)
                fail(QStringLiteral("line out of time order: %1 is not after the previous line")
                         .arg(toQString(tokens.at(0))));
            if (line.seconds == previousSeconds) {
                const Line& before = out.lines.back();
                const bool same =
                    before.count == line.count &&
                    std::equal(out.values.begin() + before.first, out.values.begin() + before.first + before.count,
                               out.values.begin() + line.first);
                if (!same)
                    fail(QStringLiteral("epoch %1 repeated with other values than the line before")
                             .arg(toQString(tokens.at(0))));
                // Takes back the values just appended, so the repeated line leaves no trace and
                // the segment's end stays where it was.
                out.values.resize(line.first);
                return;
            }
        }
        previousSeconds = line.seconds;
        segmentHasLines = true;
        out.lines.push_back(line);
        // The end is one past the last line, so endLine - firstLine is the number of lines.
        out.segments.back().endLine = static_cast<unsigned>(out.lines.size());
    };

    QString key, value;
    while (cursor < end) {
        const char* nl = static_cast<const char*>(std::memchr(cursor, '\n', static_cast<size_t>(end - cursor)));
        const char* lineEnd = nl ? nl : end;
        const std::string_view line = trimmed(std::string_view(cursor, static_cast<size_t>(lineEnd - cursor)));
        // Moved on before the line is handled, so that each continue below goes to the next line.
        cursor = nl ? nl + 1 : end;
        // Counted before blank lines are skipped, so the number in a message is the one an editor
        // shows.
        ++lineNo;
        if (line.empty())
            continue;
        // The bulk of a file: data lines start with their time tag or a number.
        const char c0 = line[0];
        // Skips the keyword tests for most lines. Data lines that start with a plus sign, a quote
        // or a letter take the long way and reach dataLine() at the end of the loop. Attitude
        // lines outside DATA_START and DATA_STOP also go on, to be refused there.
        if (state == Data && (layout->kind != AEM || dataOpen) && ((c0 >= '0' && c0 <= '9') || c0 == '-')) {
            dataLine(line);
            continue;
        }
        if (state == Start) {
            if (isComment(line))
                continue;
            // splitKeyValue() runs first, so the second search for '=' is sure to find one. The
            // layout is set here and used in all later states.
            if (!splitKeyValue(line, &key, &value) || !(layout = layoutForKey(trimmed(line.substr(0, line.find('='))))))
                fail(QStringLiteral("not a data file of a known kind: the first key must be one of %1")
                         .arg(versionKeyList()));
            out.kind = layout->kind;
            out.header.insert(key, value);
            state = Header;
            continue;
        }
        // The content of a covariance block is skipped unread. This stands before the comment test
        // so that comments inside the block do not end up among those of the data.
        if (state == Covariance) {
            if (line == "COVARIANCE_STOP")
                state = Data;
            continue;
        }
        if (isComment(line)) {
            const QString text = toQString(trimmed(line.substr(7)));
            // A comment is stored by where it stands: in the metadata block, among the data, or
            // joined by line feeds in the header.
            if (state == Meta)
                out.segments.back().comments << text;
            else if (state == Data)
                out.segments.back().dataComments << text;
            else if (state == Header)
                out.header.insert(QStringLiteral("COMMENT"),
                                  (out.header.contains(QStringLiteral("COMMENT"))
                                       ? out.header.value(QStringLiteral("COMMENT")) + QLatin1Char('\n')
                                       : QString()) +
                                      text);
            continue;
        }
        if (line == "META_START") {
            if (state == Meta)
                fail(QStringLiteral("META_START inside a metadata block"));
            // An attitude segment has to be complete before the next one starts, since
            // openSegment() resets both flags.
            if (layout->kind == AEM && state == Data) {
                if (dataOpen)
                    fail(QStringLiteral("META_START before the DATA_STOP of the previous segment"));
                if (!dataClosed)
                    fail(QStringLiteral("the previous segment has no DATA_START ... DATA_STOP section"));
            }
            openSegment();
            state = Meta;
            continue;
        }
        if (state == Meta) {
            if (line == "META_STOP") {
                closeMetadata();
                state = Data;
            } else if (splitKeyValue(line, &key, &value)) {
                // Only attitude files are held to the list; for other kinds an unknown keyword is
                // stored like the rest.
                if (layout->kind == AEM && !isAttitudeMetadataKey(key))
                    fail(QStringLiteral("unknown keyword %1 in the metadata").arg(key));
                // A keyword given twice keeps its last value.
                out.segments.back().metadata.insert(key, value);
            } else {
                fail(QStringLiteral("expected KEY = VALUE or META_STOP in the metadata"));
            }
            continue;
        }
        if (line == "META_STOP")
            fail(QStringLiteral("META_STOP without META_START"));
        if (state == Header) {
            if (splitKeyValue(line, &key, &value)) {
                out.header.insert(key, value);
                continue;
            }
            if (layout->needsMetadata)
                fail(QStringLiteral("expected META_START before the data"));
            // The first line that is no keyword opens a segment without metadata and is then
            // handled below as data, so it is not lost.
            openSegment(); // the program's kinds may go straight to their data
            closeMetadata();
            state = Data;
        }
        // state == Data
        if (line == "COVARIANCE_START") {
            state = Covariance;
            continue;
        }
        // For kinds other than attitudes the two words have no effect and are passed over.
        if (line == "DATA_START" || line == "DATA_STOP") {
            if (layout->kind == AEM) {
                const bool start = line == "DATA_START";
                if (start && (dataOpen || dataClosed))
                    fail(QStringLiteral("DATA_START repeated in a segment"));
                if (!start && !dataOpen)
                    fail(QStringLiteral("DATA_STOP without DATA_START"));
                // After DATA_STOP the segment is closed for good: dataClosed refuses a second
                // DATA_START until the next META_START.
                dataOpen = start;
                dataClosed = !start;
            }
            continue;
        }
        // Stops a keyword outside a metadata block from being taken for a data line.
        if (splitKeyValue(line, &key, &value) && line[0] != '"')
            fail(QStringLiteral("unexpected keyword %1 among the data").arg(key));
        if (layout->kind == AEM && !dataOpen)
            fail(dataClosed ? QStringLiteral("a data line after DATA_STOP")
                            : QStringLiteral("expected DATA_START before the attitude lines"));
        dataLine(line);
    }
    // Faults found at the end of the text are reported one line past the last.
    ++lineNo;
    // Also the case for a text of nothing but blank lines and comments.
    if (state == Start)
        fail(QStringLiteral("the file is empty"));
    if (state == Meta)
        fail(QStringLiteral("the metadata block has no META_STOP"));
    if (state == Covariance)
        fail(QStringLiteral("the covariance block has no COVARIANCE_STOP"));
    if (layout->kind == AEM && state == Data && dataOpen)
        fail(QStringLiteral("the file ends before DATA_STOP"));
    // Catches a last attitude segment that has metadata but never reached its DATA_START.
    if (layout->kind == AEM && state == Data && !dataClosed)
        fail(QStringLiteral("the file ends before the segment's DATA_START ... DATA_STOP section"));

    // The span each segment serves: its lines, narrowed to the usable times.
    for (Segment& seg : out.segments) {
        if (seg.firstLine == seg.endLine)
            continue;
        const double first = out.lines[seg.firstLine].seconds;
        const double last = out.lines[seg.endLine - 1].seconds;
        // For lines from 100 to 200, usable times 150 and 250 give the span 150 to 200. Usable
        // times 0 and 50 lie before the lines and give the single instant 100, so the stop never
        // falls before the start.
        seg.spanStart = seg.hasUsableStart ? std::min(std::max(seg.usableStart, first), last) : first;
        seg.spanStop = seg.hasUsableStop ? std::min(std::max(seg.usableStop, seg.spanStart), last) : last;
    }
    // Reserved for every line of the text (headers and comments too) and a value more per line
    // than most files hold: what is kept is what was read.
    out.lines.shrink_to_fit();
    out.values.shrink_to_fit();
}

// Loads the file if need be and throws if it holds another kind, so callers can rely on the column
// layout of what they asked for.
void CommonFileCcsds::requireKind(Kind_t kind)
{
    ensureLoaded();
    if (kind_ == kind)
        return;
    // The path is fetched for the message before the unwanted data are released.
    const QString path = getResolvedFileInfo().filePath();
    unloadData();
    throw MyException(QCoreApplication::translate("CommonFileCcsds", "%1 is not %2")
                          .arg(path, QCoreApplication::translate("CommonFileCcsds", kindText(kind))));
}

void CommonFileCcsds::unloadData()
{
    // Changes exist only in memory, so changed data stay loaded. The kind and the dates are kept
    // in either case.
    if (!loaded_ || changed_)
        return;
    loaded_ = false;
    generation_ = newGeneration();
    segments_.clear();
    // clear() alone keeps the storage; the point here is to give the memory back.
    segments_.shrink_to_fit();
    spans_.clear();
    spans_.shrink_to_fit();
    // Must go together with spans_, because spanOf() trusts the hint without looking at the table.
    servingHintSegment_ = -1;
    lineHint_ = 0;
    lines_.clear();
    lines_.shrink_to_fit();
    values_.clear();
    values_.shrink_to_fit();
    texts_.clear();
    header_.clear();
}

// Does nothing if the data are in memory; otherwise it reads them and passes on what loadData()
// throws.
void CommonFileCcsds::ensureLoaded()
{
    if (!loaded_)
        loadData(READ_MODE, false);
}

void CommonFileCcsds::changeOpenMode(CcsdsOpenMode_t mode)
{
    // loadData() calls this with an unknown mode just to get this exception, so the two do not
    // call each other without end.
    if (mode != READ_MODE && mode != CHANGE_MODE)
        throw MyException(QStringLiteral("Unknown open mode 0x%1 for the data file \"%2\"")
                              .arg(mode, 8, 16, QLatin1Char('0'))
                              .arg(getResolvedFileInfo().filePath()));
    // Lines can only be changed once they are in memory.
    if (mode == CHANGE_MODE && !loaded_)
        loadData(CHANGE_MODE, false);
    // Going back to reading neither undoes nor saves the edits; changed_ stays as it is.
    mode_ = mode;
}

// The first segment in file order that has the key decides, even if its value is empty. Nothing is
// loaded here.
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

// Looks only at what is in memory: before a load, and after an unload, no key is found.
QString CommonFileCcsds::getHeaderKeyValue(const QString& key, bool* found) const
{
    if (found)
        *found = header_.contains(key);
    return header_.value(key);
}

// s must be a valid index. The reference may be to servingHint_, which a later findSegment() can
// overwrite, so it must not be held across such a call.
const CommonFileCcsds::SegmentSpan& CommonFileCcsds::spanOf(int s) const
{
    // The serving segment's copy lies in the file itself, which a caller has just read.
    return s == servingHintSegment_ ? servingHint_ : spans_[static_cast<size_t>(s)];
}

// end is one past the last line; both are equal for a segment without lines.
void CommonFileCcsds::getSegmentLines(int s, unsigned* first, unsigned* end) const
{
    const SegmentSpan& span = spanOf(s);
    *first = span.firstLine;
    *end = span.endLine;
}

void CommonFileCcsds::getSegmentInterpolation(int s, Interpolation_t* method, int* degree) const
{
    const SegmentSpan& span = spanOf(s);
    *method = span.interpolation;
    *degree = span.degree;
}

// Gathers in one small record per segment what time queries need, apart from the metadata and
// comments of Segment.
void CommonFileCcsds::indexSegments()
{
    spans_.assign(segments_.size(), SegmentSpan());
    for (size_t s = 0; s < segments_.size(); ++s) {
        const Segment& seg = segments_[s];
        SegmentSpan& span = spans_[s];
        span.start = seg.spanStart;
        span.stop = seg.spanStop;
        span.firstLine = seg.firstLine;
        span.endLine = seg.endLine;
        span.interpolation = seg.interpolation;
        span.degree = seg.degree;
        // The test for lines comes first because firstLine of an empty segment may lie past the
        // end of lines_.
        span.timed = seg.firstLine != seg.endLine && lines_[seg.firstLine].time.isValid();
    }
    // Files hold a few segments: every pair is compared once.
    for (size_t s = 0; s < spans_.size(); ++s)
        for (size_t later = s + 1; later < spans_.size() && spans_[s].timed && !spans_[s].coveredLater; ++later)
            spans_[s].coveredLater =
                spans_[later].timed && spans_[later].start <= spans_[s].stop && spans_[later].stop >= spans_[s].start;
    // Both hints are indices into the former content and would point at the wrong segment or line.
    servingHintSegment_ = -1;
    lineHint_ = 0;
}

// s must be a valid index. Comments are held as a list apart from the metadata, so COMMENT is
// answered from there.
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
        // If only the dates were wanted the data are released again; takeIn() has stored the
        // dates, so the next call reads nothing.
        const bool wasLoaded = loaded_;
        ensureLoaded();
        if (!wasLoaded)
            unloadData();
    }
    return startDate_;
}

MyTime CommonFileCcsds::getEndDate()
{
    // Called for its effect: it makes both dates known.
    getStartDate();
    return endDate_;
}

// The outer limits over all timed segments; gaps between them are not shown. The results are
// written only on success.
bool CommonFileCcsds::getUsableSpan(double* start, double* stop)
{
    ensureLoaded();
    double from = std::numeric_limits<double>::infinity();
    // The start values are the wrong way round, so without a timed segment the test below fails.
    double to = -from;
    double a = 0.0, b = 0.0;
    for (int s = 0; s < getNbSegments(); ++s) {
        if (getSegmentSpan(s, &a, &b)) {
            from = std::min(from, a);
            to = std::max(to, b);
        }
    }
    if (!(from <= to))
        return false;
    *start = from;
    *stop = to;
    return true;
}

bool CommonFileCcsds::readSurroundingVectors3D(const MyTime& t, QVector3D& first, QVector3D& second, double& fraction)
{
    ensureLoaded();
    // Kinds without time tags have no times to search, so they are refused here.
    if (lines_.empty() || !lines_.front().time.isValid() || !t.isValid())
        return false;
    const double s = secondsOf(t);
    // locate() would move such a time to the nearest segment; outside the file's dates the answer
    // has to be no instead.
    if (s < secondsOf(startDate_) || s > secondsOf(endDate_))
        return false;
    unsigned lo = 0, hi = 0;
    double f = 0.0;
    if (!locate(s, &lo, &hi, &f))
        return false;
    const Line& a = lines_[lo];
    const Line& b = lines_[hi];
    // Short lines are refused because three values are read from each without a further check.
    if (a.count < 3 || b.count < 3)
        return false;
    const double* va = values_.data() + a.first;
    const double* vb = values_.data() + b.first;
    first = toSinglePrecision(va[0], va[1], va[2]);
    second = toSinglePrecision(vb[0], vb[1], vb[2]);
    // At or beyond the end of a segment both vectors come from the same line and the fraction is
    // 0.
    fraction = f;
    return true;
}

QString CommonFileCcsds::getSegmentDataComment(int s) const
{
    return segments_[static_cast<size_t>(s)].dataComments.join(QLatin1Char('\n'));
}

// False for a segment that is empty or has no times; start and stop are then left as they were.
bool CommonFileCcsds::getSegmentSpan(int s, double* start, double* stop) const
{
    const SegmentSpan& span = spans_[static_cast<size_t>(s)];
    if (!span.timed)
        return false;
    *start = span.start;
    *stop = span.stop;
    return true;
}

// Tries the segment that served last, then the latest one that contains the time, then the
// nearest. clamped is the time moved into the segment that was found.
int CommonFileCcsds::findSegment(double seconds, double* clamped) const
{
    if (servingHintSegment_ >= 0 && seconds >= servingHint_.start && seconds <= servingHint_.stop) {
        *clamped = seconds;
        return servingHintSegment_;
    }
    const int n = getNbSegments();
    double start = 0.0, stop = 0.0;
    // A later segment supersedes the earlier ones over its span.
    for (int s = n - 1; s >= 0; --s)
        if (getSegmentSpan(s, &start, &stop) && seconds >= start && seconds <= stop) {
            *clamped = seconds;
            const SegmentSpan& span = spans_[static_cast<size_t>(s)];
            // The hint is tried first, so a segment overlapped by a later one must not become it.
            // With spans 0 to 100 and 50 to 150, a hint on the first would wrongly answer for 80.
            if (!span.coveredLater) {
                // The hints are written in a const method, so even a plain query changes the
                // object.
                servingHint_ = span;
                servingHintSegment_ = s;
            }
            return s;
        }
    int best = -1;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (int s = 0; s < n; ++s) {
        if (!getSegmentSpan(s, &start, &stop))
            continue;
        // No segment contains the time at this point, so it lies either before the start or after
        // the stop.
        const double d = seconds < start ? start - seconds : seconds - stop;
        // With spans 0 to 100 and 200 to 300, the time 160 is 60 from the first and 40 from the
        // second, so it becomes 200 in the second. At equal distance the earlier segment wins.
        if (d < bestDistance) {
            bestDistance = d;
            best = s;
            *clamped = seconds < start ? start : stop;
        }
    }
    // Still -1 if no segment has times; clamped is then not set.
    return best;
}

// Gives the two lines around a time and how far it lies between them: for lines at 100 and 160,
// the time 115 gives 15 / 60 = 0.25. At the ends lo and hi are the same line.
bool CommonFileCcsds::locate(double seconds, unsigned* lo, unsigned* hi, double* fraction) const
{
    double at = seconds;
    const int seg = findSegment(seconds, &at);
    if (seg < 0)
        return false;
    const SegmentSpan& span = spanOf(seg);
    const unsigned a = span.firstLine, b = span.endLine - 1;
    *fraction = 0.0;
    // Also catches a segment of one line, for which there is no next line to divide by.
    if (at <= lines_[a].seconds || a == b) {
        *lo = *hi = a;
        return true;
    }
    if (at >= lines_[b].seconds) {
        *lo = *hi = b;
        return true;
    }
    *lo = lineBefore(seg, at);
    *hi = *lo + 1;
    *fraction = (at - lines_[*lo].seconds) / (lines_[*hi].seconds - lines_[*lo].seconds);
    return true;
}

// Finds the line whose time is at or before the given one while the next line's is after it.
// locate() has dealt with both ends, so the segment has at least two lines and the time lies
// between them.
unsigned CommonFileCcsds::lineBefore(int s, double seconds) const
{
    const SegmentSpan& span = spanOf(s);
    unsigned lo = span.firstLine;
    unsigned hi = span.endLine - 1;
    auto holds = [&](unsigned line) {
        // The range is tested first: the hint may come from another segment, and line + 1 must
        // still exist.
        return line >= lo && line < hi && lines_[line].seconds <= seconds && seconds < lines_[line + 1].seconds;
    };
    // The time moves on a little from one call to the next: the line found last, or the next.
    for (const unsigned line : {lineHint_, lineHint_ + 1}) {
        if (holds(line))
            return lineHint_ = line;
    }
    // Lines are mostly evenly spaced: the line the time's fraction of the segment points at.
    const double fraction = (seconds - lines_[lo].seconds) / (lines_[hi].seconds - lines_[lo].seconds);
    if (fraction >= 0.0 && fraction < 1.0) {
        const unsigned guess = std::min(lo + static_cast<unsigned>(fraction * double(hi - lo)), hi - 1);
        if (holds(guess))
            return lineHint_ = guess;
    }
    // Halving keeps the time of lo at or before the wanted one and that of hi after it, and ends
    // when the two are neighbours.
    while (hi - lo > 1) {
        const unsigned mid = lo + (hi - lo) / 2;
        if (lines_[mid].seconds <= seconds)
            lo = mid;
        else
            hi = mid;
    }
    return lineHint_ = lo;
}

// Gives the stored form, not the file's: times in UTC, and attitudes as quaternions with the
// scalar first.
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
    // Cleared first, so that kinds without text columns return an empty list instead of the
    // caller's old one.
    texts.clear();
    if (!texts_.isEmpty())
        texts = texts_.mid(static_cast<int>(l.first), l.count);
    return l.time;
}

// Changes one line in memory and leaves the file on disk alone. False means that nothing was
// changed.
bool CommonFileCcsds::writeRawData(unsigned long line, const std::vector<double>& values)
{
    if (mode_ != CHANGE_MODE || !loaded_ || line >= lines_.size())
        return false;
    const Line& l = lines_[line];
    // A line cannot grow or shrink, as its values lie between those of its neighbours in one
    // array.
    if (values.size() != l.count)
        return false;
    std::copy(values.begin(), values.end(), values_.begin() + l.first);
    generation_ = newGeneration();
    // The texts follow the numbers, in the shortest form that reads back to the same value. NaN
    // marks a text column, whose text stays.
    if (!texts_.isEmpty())
        for (int c = 0; c < l.count; ++c)
            if (!std::isnan(values[static_cast<size_t>(c)]))
                texts_[static_cast<int>(l.first) + c] =
                    QString::number(values[static_cast<size_t>(c)], 'g', QLocale::FloatingPointShortest);
    // From now on unloadData() keeps the data, until a reload or another file replaces them.
    changed_ = true;
    return true;
}

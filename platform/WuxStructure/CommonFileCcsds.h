#pragma once

#include "CommonDataFile.h"
#include <MyTime.h>

#include <QHash>
#include <QStringList>
#include <QVector3D>

#include <vector>

class QByteArray;

/*!
 * \brief A data file in the CCSDS KVN syntax: orbits (OEM), attitudes (AEM) and the
 * program's own kinds (points of interest, masks, regions, track colours, events, stars).
 *
 * Life of a file: it starts unloaded. loadData reads the whole file or throws, keeping
 * nothing from a file that failed. Any read (readRawData, readSurroundingVectors3D, the
 * dates) loads an unloaded file again by itself, so unloadData can be called at any time, as
 * often as wanted. The start and end dates survive unloading. The open mode only decides
 * whether lines of the loaded data may be changed in memory; the file on disk is never written.
 * Data changed in memory stay loaded (unloadData keeps them), since the disk copy no longer
 * holds what the program wrote.
 *
 * Lines of all segments are numbered together, in file order, from 0.
 */
class CommonFileCcsds : public CommonDataFile
{
public:
    using CcsdsOpenMode_t = unsigned int;
    static constexpr CcsdsOpenMode_t READ_MODE = 0x30000000u;   //!< read the data
    static constexpr CcsdsOpenMode_t CHANGE_MODE = 0xf0000000u; //!< also change loaded lines

    //! The kinds, told by the file's first key (see docs/data-files.md).
    enum Kind_t { UNKNOWN_KIND, OEM, AEM, POI, MASK, ROI, COLOR, EVENT, STAR };

    explicit CommonFileCcsds(CommonProject* project);
    ~CommonFileCcsds() override;

    //! \brief Forgets loaded data and dates when the location changes.
    void setFileInfo(const QFileInfo& info) override;

    /*!
     * \brief Reads the file.
     * \param mode READ_MODE or CHANGE_MODE
     * \param reload read the file again even when it is loaded (dropping changes in memory)
     * Only a regular file is read, and no more of it than its size when it is opened.
     * \throws MyException naming the file, the line and the fault, or the file and why it
     * cannot be read (missing, not a regular file...); nothing is kept then
     */
    void loadData(CcsdsOpenMode_t mode = READ_MODE, bool reload = false);
    /*!
     * \brief Loads \a files for reading, as loadData(READ_MODE, false) would one after the
     * other, but reads and checks them on the worker pool's free threads beside the calling
     * one, which then takes each in. A file that cannot be read is left unloaded, so that its
     * own loadData reports why; a loaded one, or one without a name, is passed over.
     */
    static void preloadData(const QList<CommonFileCcsds*>& files);
    /*!
     * \brief Checks that the file is of \a kind, loading it when it is not loaded.
     * \throws MyException "<file> is not <the kind>" (the file is unloaded then), or when the
     * file cannot be loaded
     */
    void requireKind(Kind_t kind);
    //! \brief Whether data are in memory.
    bool isLoaded() const { return loaded_; }
    /*!
     * \brief Which data the file holds: a number that no other file and no other loading of
     * this one had before in the process, renewed whenever data are loaded, changed in memory
     * or dropped, or the file is named anew. A file made where a deleted one was is told apart
     * from it so, and a file from its own earlier data.
     */
    quint64 getGeneration() const { return generation_; }
    //! \brief The newest generation of all files: it changes whenever the data of any file do.
    static quint64 getLatestGeneration();
    //! \brief Releases the lines (unless changed in memory); safe to call again.
    void unloadData();

    /*!
     * \brief Switches between READ_MODE and CHANGE_MODE; loaded data stay as they are, and
     * CHANGE_MODE loads an unloaded file first.
     * \throws MyException for any other mode, or when the file must be loaded and cannot be
     */
    void changeOpenMode(CcsdsOpenMode_t mode);
    CcsdsOpenMode_t getOpenMode() const { return mode_; }

    //! \brief The number of data lines loaded (0 while unloaded).
    unsigned getNbLines() const { return static_cast<unsigned>(lines_.size()); }
    //! \brief The kind of the file last loaded (UNKNOWN_KIND before).
    Kind_t getKind() const { return kind_; }

    /*!
     * \brief A metadata value of the loaded data: that of the first segment that has \a key
     * (empty while unloaded). "COMMENT" gives the comment lines of the metadata block joined
     * by newlines.
     * \param found set to whether a segment has the key; may be null
     * \return the value, or an empty text
     */
    QString getMetadataKeyValue(const QString& key, bool* found = nullptr) const;
    //! \brief A header key's value (before the first metadata block); empty when absent.
    QString getHeaderKeyValue(const QString& key, bool* found = nullptr) const;

    /*!
     * \brief The time of the first and of the last line. Loads the file when its dates are
     * not known yet; invalid for a kind without time tags or an empty file.
     * \throws MyException when the file must be loaded and cannot be
     */
    MyTime getStartDate();
    MyTime getEndDate();
    /*!
     * \brief The span the data serve, in seconds from 1950 UTC (as getSegmentSpan): from the
     * first usable instant of all segments to the last (each segment's lines narrowed by
     * USEABLE_START_TIME and USEABLE_STOP_TIME; gaps between segments lie within it). Loads the
     * file when it is not loaded.
     * \return false, \a start and \a stop untouched, for a file without time-tagged lines
     * \throws MyException when the file must be loaded and cannot be
     */
    bool getUsableSpan(double* start, double* stop);

    /*!
     * \brief The two lines around \a t: (1 - fraction) * first + fraction * second is the
     * linear position at \a t, taken from the first three values of each line.
     * \return false (and nothing written) outside the data span or for data without times
     * \throws MyException when the file must be loaded and cannot be
     */
    bool readSurroundingVectors3D(const MyTime& t, QVector3D& first, QVector3D& second, double& fraction);

    /*!
     * \brief Copies line \a line into \a values (one per column, NaN for text) and \a texts
     * (the column texts, for kinds with text columns).
     * \return the line's time (invalid for kinds without time tags)
     * \throws MyException when the line does not exist or the file cannot be loaded
     */
    MyTime readRawData(unsigned long line, std::vector<double>& values, QStringList& texts);
    /*!
     * \brief Replaces the values of a loaded line, in memory only.
     * \return false unless the mode is CHANGE_MODE, the line exists and the value count matches
     */
    bool writeRawData(unsigned long line, const std::vector<double>& values);

    // Segment-wise access for the interpolating values; the data must be loaded.
    int getNbSegments() const { return static_cast<int>(segments_.size()); }
    //! \brief First line of segment \a s and the line after its last.
    void getSegmentLines(int s, unsigned* first, unsigned* end) const;
    //! Interpolation methods of orbit segments.
    enum Interpolation_t { eDefaultInterpolation, eLagrange, eHermite, eLinear };
    /*!
     * \brief Segment \a s's INTERPOLATION (eDefaultInterpolation when absent) and
     * INTERPOLATION_DEGREE (0 when absent), as read at load time.
     */
    void getSegmentInterpolation(int s, Interpolation_t* method, int* degree) const;
    //! \brief Metadata value of segment \a s.
    QString getSegmentMetadata(int s, const QString& key, bool* found = nullptr) const;
    //! \brief The comment lines among segment \a s's data lines, joined by newlines.
    QString getSegmentDataComment(int s) const;
    /*!
     * \brief The span segment \a s serves, in seconds from 1950 UTC: that of its lines, narrowed
     * to USEABLE_START_TIME and USEABLE_STOP_TIME where given. False for a segment without lines
     * or a kind without time tags.
     */
    bool getSegmentSpan(int s, double* start, double* stop) const;
    /*!
     * \brief The segment that serves the instant \a seconds (from 1950 UTC): the last one in file
     * order whose span holds it; outside every span, the one whose span end is nearest (the
     * earlier one on a tie). \a clamped gets the instant brought into that span, where its
     * value is read. -1 when no segment has lines.
     */
    int findSegment(double seconds, double* clamped) const;
    /*!
     * \brief The two lines of the serving segment around \a seconds and the fraction between
     * them (lo == hi and 0 when the value holds at a line). False when no segment has lines.
     */
    bool locate(double seconds, unsigned* lo, unsigned* hi, double* fraction) const;
    /*!
     * \brief The last line of segment \a s at or before \a seconds, which must lie from its
     * first line's time to before its last line's. Tried first: the line found last, the one
     * after it, the line the time's fraction of the segment points at; a bisection otherwise.
     */
    unsigned lineBefore(int s, double seconds) const;
    //! \brief Seconds from 1950-01-01T00:00:00 UTC of line \a line's time.
    double getLineSeconds(unsigned line) const { return lines_[line].seconds; }
    MyTime getLineTime(unsigned line) const { return lines_[line].time; }
    //! \brief The values of line \a line (getLineValueCount of them).
    const double* getLineValues(unsigned line) const { return values_.data() + lines_[line].first; }
    int getLineValueCount(unsigned line) const { return lines_[line].count; }
    //! \brief Loads the file unless it is loaded.
    void ensureLoaded();

private:
    //! A line's instant as MyTime keeps it (its day and the seconds in it), in less room.
    struct LineTime
    {
        LineTime() = default;
        //! \a time's day must lie within 32 bits, as it does for any four-digit year.
        explicit LineTime(const MyTime& time)
            : sec(time.getDaySec().sec)
            , day(static_cast<qint32>(time.getDaySec().day))
            , valid(time.isValid())
        {
        }
        bool isValid() const { return valid; }
        operator MyTime() const { return valid ? MyTime(DaySec{day, sec}) : MyTime(); }

        double sec = 0.0;
        qint32 day = 0;
        bool valid = false;
    };
    // A file holds a line a minute of a day for each of thousands of satellites: 40 bytes.
    struct Line
    {
        LineTime time;
        double seconds = 0.0; //!< the time in seconds from 1950 UTC, what the look-ups compare
        quint32 first = 0;    //!< index of its first value in values_ (and text in texts_)
        quint32 segment = 0;
        quint16 count = 0;
    };
    struct Segment
    {
        QHash<QString, QString> metadata;
        QStringList comments;
        QStringList dataComments;
        double usableStart = 0.0; //!< seconds from 1950 UTC, when hasUsableStart
        double usableStop = 0.0;
        bool hasUsableStart = false;
        bool hasUsableStop = false;
        double spanStart = 0.0; //!< the span served, set once the lines are known
        double spanStop = 0.0;
        unsigned firstLine = 0;
        unsigned endLine = 0;
        Interpolation_t interpolation = eDefaultInterpolation;
        int degree = 0;
    };
    //! What the look-ups of a segment read, kept together apart from the segments' texts.
    struct SegmentSpan
    {
        double start = 0.0; //!< the span served, seconds from 1950 UTC
        double stop = 0.0;
        unsigned firstLine = 0;
        unsigned endLine = 0;
        Interpolation_t interpolation = eDefaultInterpolation;
        int degree = 0;
        bool timed = false;        //!< has lines, with time tags
        bool coveredLater = false; //!< a later segment's span meets this one's
    };
    struct Parsed;

    //! Reads \a bytes, the content of the file at \a path (named in the messages); any thread.
    static void parse(const QByteArray& bytes, const QString& path, Parsed& out);
    //! Takes in what parse made, as loaded in \a mode.
    void takeIn(Parsed&& parsed, CcsdsOpenMode_t mode);
    //! The spans of the segments just loaded, and no segment or line found yet.
    void indexSegments();
    const SegmentSpan& spanOf(int s) const;

    //! A generation no file had yet, which becomes the latest.
    static quint64 newGeneration();

    quint64 generation_ = newGeneration();
    Kind_t kind_ = UNKNOWN_KIND;
    CcsdsOpenMode_t mode_ = READ_MODE;
    bool loaded_ = false;
    bool changed_ = false;
    bool datesKnown_ = false;
    MyTime startDate_;
    MyTime endDate_;
    QHash<QString, QString> header_;
    std::vector<Segment> segments_;
    std::vector<SegmentSpan> spans_;
    // The segment found last, while no later segment covers any of its span: an instant inside
    // it is served by it again, found without reading the segments. With the line found last,
    // the state of the const look-ups, which like the rest of the file are for one thread.
    mutable SegmentSpan servingHint_;
    mutable int servingHintSegment_ = -1;
    mutable unsigned lineHint_ = 0;
    std::vector<Line> lines_;
    std::vector<double> values_;
    QStringList texts_;
};

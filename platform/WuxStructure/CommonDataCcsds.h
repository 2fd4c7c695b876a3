#pragma once

#include <MyTime.h>

#include <QColor>
#include <QStringList>

#include <vector>

class CommonFileCcsds;

//! The time of a data line: a UTC instant (invalid for lines without a time tag).
typedef MyTime CcsdsTime_t;

/*!
 * \brief One data line of a CCSDS file: its time, one number per column (NaN for a text
 * column) and, for kinds with text columns, the column texts.
 *
 * Built empty, then filled by readData; reading another line replaces the content. Columns
 * are numbered from 0 after the time tag.
 */
class CommonDataCcsds
{
public:
    CommonDataCcsds();
    virtual ~CommonDataCcsds();

    //! \brief True when every value is exactly 0 (NaN is not zero); true without values.
    virtual bool isZero() const;
    //! \brief The text of \a column: the file's text, or the number written in full; empty outside the line.
    virtual QString toString(int column) const;
    //! \brief The value of \a column; 0 outside the line.
    virtual double toDouble(int column) const;
    //! \brief The value of \a column truncated towards zero; 0 outside the line.
    virtual int toInt(int column) const;
    /*!
     * \brief The colour of columns 0 to 2 (red, green, blue, 0 to 255), with the alpha of
     * column 3 when \a withAlpha and the line has it; invalid with fewer than three values.
     */
    virtual QColor toColor(bool withAlpha) const;
    /*!
     * \brief Makes line \a line of \a file this line's content.
     * \return the line's time
     * \throws MyException for a null file, a missing line or a file that cannot be loaded
     */
    virtual CcsdsTime_t readData(CommonFileCcsds* file, unsigned long line);
    /*!
     * \brief Writes this line's values to line \a line of \a file's loaded data (in memory).
     * \return false unless the file is in its change mode and the line matches
     */
    virtual bool writeData(CommonFileCcsds* file, unsigned long line);

    //! \brief The time of the line read last.
    CcsdsTime_t getTime() const { return time_; }
    //! \brief The number of values.
    int getDimension() const { return static_cast<int>(values_.size()); }
    //! \brief The values, or null for a line that holds none.
    const double* getConstData() const { return values_.empty() ? nullptr : values_.data(); }
    /*!
     * \brief Checks that the line's storage is consistent (its texts match its values).
     * A line without values is not an error here: its accessors answer 0.
     * \throws MyException "Invalid data in %1" with "throwOnNull"
     */
    void throwOnNull() const;

protected:
    double* getData() { return values_.empty() ? nullptr : values_.data(); }

private:
    CcsdsTime_t time_;
    std::vector<double> values_;
    QStringList texts_;
};

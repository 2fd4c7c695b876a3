#pragma once

class MyTime;
class QString;

namespace Orbiscan {
namespace Carto {

/*!
 * A value fed by the broker's "DATA" lines: the one operation the updater needs of the
 * project-model library's streamed values.
 */
class StreamValue
{
public:
    virtual ~StreamValue();

    /*!
     * Stores the datum so that later reads of the value at a time see it.
     * \throws MyException when the data text is malformed
     */
    virtual void addStreamData(const MyTime& currentTime, const MyTime& dataTime, const QString& dataString) = 0;
};

} // namespace Carto
} // namespace Orbiscan

#pragma once

#include "Layer.h"
#include <MyTime.h>

#include <QList>
#include <QString>

namespace Structure {
namespace Layers {

/*!
 * \brief Textures that follow the time (type 2): each texture file is shown over its own
 * interval [from, to). Look-ups answer an index, or getTextureCount() for none.
 */
class TimedTextureLayer : public Layer
{
public:
    TimedTextureLayer(CommonProject* project, const QString& name);

    int getLayerType() const override;

    /*!
     * \brief Adds the texture \a path for [\a from, \a to); the textures stay sorted by start.
     * An empty or reversed interval is ignored.
     */
    void addTexture(const MyTime& from, const MyTime& to, const QString& path);
    uint getTextureCount() const { return uint(entries_.size()); }
    //! \brief The texture file at \a index as written in the project; empty out of range.
    QString getTexturePath(uint index) const;
    MyTime getTextureStart(uint index) const;
    MyTime getTextureEnd(uint index) const;

    //! \brief The texture whose interval holds \a time (the first one when they overlap).
    virtual uint getTextureIndex(const MyTime& time) const;
    //! \brief The texture before the one for \a time; when none holds it, the last one ended.
    virtual uint getPreviousTextureIndex(const MyTime& time) const;
    //! \brief The texture after the one for \a time; when none holds it, the next one to start.
    virtual uint getNextTextureIndex(const MyTime& time) const;

protected:
    //! The time the look-ups are made at (the cyclic kind folds it into its cycle).
    virtual MyTime lookupTime(const MyTime& time) const { return time; }

private:
    struct Entry
    {
        MyTime from;
        MyTime to;
        QString path;
    };
    QList<Entry> entries_;
};

} // namespace Layers
} // namespace Structure

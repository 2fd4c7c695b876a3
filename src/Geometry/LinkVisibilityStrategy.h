#pragma once

#include <QString>

class MyTime;

namespace Orbiscan {
namespace Geometry {

/*!
 * Decides whether the two ends of a link see each other and writes the link's label. A
 * strategy reads the tree as it stands, so the link asks after the geometry pass for the
 * time; the time argument does not change the answer.
 */
class LinkVisibilityStrategy
{
public:
    LinkVisibilityStrategy() = default;
    LinkVisibilityStrategy(const LinkVisibilityStrategy&) = delete;
    LinkVisibilityStrategy& operator=(const LinkVisibilityStrategy&) = delete;
    virtual ~LinkVisibilityStrategy();

    virtual bool isVisible(const MyTime& time) const = 0;
    //! A copy of \a labelTemplate with the placeholders the strategy knows filled in.
    virtual QString getLabel(const MyTime& time, const QString& labelTemplate) const = 0;
};

} // namespace Geometry
} // namespace Orbiscan

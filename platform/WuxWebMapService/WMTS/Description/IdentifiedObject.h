#pragma once

#include <QString>

namespace WMTS {
namespace Description {

//! \brief Something a WMTS capabilities document names with an ows:Identifier.
class IdentifiedObject
{
public:
    virtual ~IdentifiedObject() = default;
    //! \brief The identifier, as requests must repeat it.
    const QString& identifier() const { return identifier_; }
    void setIdentifier(const QString& identifier) { identifier_ = identifier; }

private:
    QString identifier_;
};

} // namespace Description
} // namespace WMTS

#pragma once

#include <QMetaType>
#include <QString>

/*!
 * \brief A choice made in a state: what kind of thing was chosen (getType) and which one
 * (toString: a full name, "Default", a projection name...). A value type, stored in QVariant
 * under the meta-type name "ChoiceHandler_t".
 */
class ChoiceHandler_t
{
public:
    ChoiceHandler_t() = default;
    //! \param type the kind code of the choice \param value the chosen item
    ChoiceHandler_t(int type, const QString& value);

    int getType() const { return type_; }
    void setType(int type) { type_ = type; }
    QString toString() const { return value_; }
    void setValue(const QString& value) { value_ = value; }

    bool operator==(const ChoiceHandler_t& other) const { return type_ == other.type_ && value_ == other.value_; }

    //! \brief The meta-type id (registered on first use and when the library is loaded).
    static int metaTypeId();

private:
    int type_ = 0;
    QString value_;
};

Q_DECLARE_METATYPE(ChoiceHandler_t)

#pragma once

#include "CommonProjectPart.h"
#include <MyTime.h>

#include <QString>

class CommonEventType;
class CommonFileCcsds;
class IconProvider;

/*!
 * \brief A dated occurrence on an entity's timeline, read from an event file. Its event
 * manager owns it; unloading its file deletes it.
 */
class CommonEvent : public CommonProjectPart
{
public:
    CommonEvent(const MyTime& date, const QString& name, CommonEventType* type, CommonFileCcsds* file,
                const IconProvider* entity);
    ~CommonEvent() override;

    const MyTime& getDate() const { return date_; }
    //! \brief The name (may be empty); also the name the event reports messages under.
    QString getName() const override { return name_; }
    //! \brief The entity's full name, "|" and the event's name.
    QString getFullName() const;
    const QString& getDesc() const { return desc_; }
    void setDesc(const QString& desc) { desc_ = desc; }
    CommonEventType* getType() const { return type_; }
    //! \brief The file the event was read from (the handle of the loaded file).
    CommonFileCcsds* getFile() const { return file_; }
    const IconProvider* getEntity() const { return entity_; }

private:
    MyTime date_;
    QString name_;
    QString desc_;
    CommonEventType* type_;
    CommonFileCcsds* file_;
    const IconProvider* entity_;
};

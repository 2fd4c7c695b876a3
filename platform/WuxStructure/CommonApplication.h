#pragma once

#include "CommonProjectPart.h"

#include <QString>
#include <QStringList>

/*!
 * \brief An application of the suite taking part in the project: its identifier (the client
 * identifier given on its command line), type number, name and window titles.
 */
class CommonApplication : public CommonProjectPart
{
public:
    explicit CommonApplication(CommonProject* project);

    int getId() const { return id_; }
    void setId(int id) { id_ = id; }
    //! \brief The application's type number (which program of the suite it is).
    int getApplicationType() const { return type_; }
    void setApplicationType(int type) { type_ = type; }
    QString getAppName() const { return name_; }
    void setAppName(const QString& name) { name_ = name; }
    //! \brief The index of the chosen title in getTitles(), -1 for none.
    int getTitleIndex() const { return titleIndex_; }
    void setTitleIndex(int index) { titleIndex_ = index; }
    const QStringList& getTitles() const { return titles_; }
    void setTitles(const QStringList& titles) { titles_ = titles; }
    //! \brief The chosen title; empty when the index is -1 or out of the list.
    QString getTitle() const;

private:
    int id_ = -1;
    int type_ = 0;
    int titleIndex_ = -1;
    QString name_;
    QStringList titles_;
};

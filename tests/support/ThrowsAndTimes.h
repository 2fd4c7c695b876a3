#pragma once

#include <MyException.h>
#include <MyTime.h>

#include <QString>

//! The text of the exception \a f throws, or an empty text when it throws none.
template <typename F>
QString thrownText(F f)
{
    try {
        f();
    } catch (const MyException& e) {
        return e.getText();
    }
    return QString();
}

//! The instant of a CCSDS time text.
inline MyTime at(const char* text)
{
    return MyTime::fromCcsdsString(QString::fromLatin1(text));
}

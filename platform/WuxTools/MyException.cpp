/*
 * Keeps the message as UTF-8 bytes too, so the pointer from what() lasts as long as the exception.
 */
#include "MyException.h"

MyException::MyException(const QString& text)
    : text_(text)
    , utf8_(text.toUtf8())
{
}

MyException::~MyException() = default;

const char* MyException::what() const noexcept
{
    return utf8_.constData();
}

void MyException::raise() const
{
    throw *this;
}

MyException* MyException::clone() const
{
    return new MyException(text_);
}

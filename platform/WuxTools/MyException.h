#pragma once

#include <QException>
#include <QString>

/*!
 * \brief The suite's exception: a message text that callers log or show.
 *
 * It derives from QException so that it crosses QtConcurrent futures (clone and raise).
 * The text is kept apart from what(): subclasses override what() to name their class,
 * while callers report getText(). Cloning a subclass through this class yields a plain
 * MyException with the same text.
 */
class MyException : public QException
{
public:
    //! \param text the message, already translated where the caller translates
    explicit MyException(const QString& text);
    ~MyException() override;

    //! \brief The message text.
    const QString& getText() const { return text_; }

    //! \brief The text, UTF-8 encoded; subclasses return their class name instead.
    const char* what() const noexcept override;

    void raise() const override;
    MyException* clone() const override;

private:
    QString text_;
    QByteArray utf8_;
};

#pragma once

#include <QMetaMethod>
#include <QObject>

/*!
 * How many connections a signal of an object has. QObject::receivers is protected; this class
 * only borrows it, as a member pointer taken through a derived class (a cast of the object to
 * this class would be undefined), and adds nothing to the object it looks at.
 */
class ReceiverCount : public QObject
{
public:
    static int of(const QObject* object, const QMetaMethod& signal)
    {
        return (object->*receiversOf)(("2" + signal.methodSignature()).constData());
    }
    //! \a signature as SIGNAL() writes it, without the leading code: "sigTick(MyTime)".
    static int of(const QObject* object, const char* signature)
    {
        return (object->*receiversOf)((QByteArray("2") + signature).constData());
    }

private:
    static constexpr int (QObject::*receiversOf)(const char*) const = &ReceiverCount::receivers;
};

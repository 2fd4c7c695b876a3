#pragma once

#include <QMetaMethod>
#include <QObject>

/*!
 * How many connections a signal of an object has. QObject::receivers is protected; this class
 * only borrows it and adds nothing to the object it looks at.
 */
class ReceiverCount : public QObject
{
public:
    static int of(const QObject* object, const QMetaMethod& signal)
    {
        return static_cast<const ReceiverCount*>(object)->receivers(("2" + signal.methodSignature()).constData());
    }
    //! \a signature as SIGNAL() writes it, without the leading code: "sigTick(MyTime)".
    static int of(const QObject* object, const char* signature)
    {
        return static_cast<const ReceiverCount*>(object)->receivers((QByteArray("2") + signature).constData());
    }
};

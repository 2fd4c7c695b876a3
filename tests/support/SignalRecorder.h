#pragma once

#include <MyDuration.h>
#include <MyTime.h>

#include <QColor>
#include <QFont>
#include <QMetaMethod>
#include <QQuaternion>
#include <QRect>
#include <QSignalSpy>
#include <QStringList>

#include <cmath>
#include <memory>
#include <vector>

/*!
 * Writes down every signal an object raises as a text such as "sigEnableTrack('X', true)", so
 * that a test table can name the one signal and the exact arguments a line must give. Texts
 * are in single quotes, lists in brackets, durations in seconds, colours as #aarrggbb.
 * Signals are listed in the order of their declaration, not of their emission. A signal is
 * written down in the thread that emits it: read the recorder only once no other thread can
 * emit (a time loop's clock thread stopped).
 */
class SignalRecorder
{
public:
    explicit SignalRecorder(QObject* object)
    {
        const QMetaObject* meta = object->metaObject();
        // The signals of the object's own class, not of its bases (a thread's started()).
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            if (method.methodType() != QMetaMethod::Signal)
                continue;
            names_ << QString::fromLatin1(method.name());
            spies_.push_back(std::make_unique<QSignalSpy>(object, ("2" + method.methodSignature()).constData()));
        }
    }

    //! The signals raised since the last call, and forgets them.
    QStringList take()
    {
        QStringList seen;
        for (size_t i = 0; i < spies_.size(); ++i) {
            for (const QList<QVariant>& arguments : qAsConst(*spies_[i])) {
                QStringList texts;
                for (const QVariant& argument : arguments)
                    texts << describe(argument);
                seen << QStringLiteral("%1(%2)").arg(names_.at(int(i)), texts.join(QStringLiteral(", ")));
            }
            spies_[i]->clear();
        }
        return seen;
    }

    //! The arguments of every signal raised since the last take(), and forgets them.
    QList<QList<QVariant>> takeArguments()
    {
        QList<QList<QVariant>> all;
        for (auto& spy : spies_) {
            all << *spy;
            spy->clear();
        }
        return all;
    }

    static QString describe(const QVariant& value)
    {
        const int type = value.userType();
        if (type == QMetaType::Bool)
            return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        if (type == QMetaType::QString)
            return QStringLiteral("'%1'").arg(value.toString());
        if (type == QMetaType::Double || type == QMetaType::Float)
            return QString::number(value.toDouble(), 'g', 17);
        if (type == QMetaType::QStringList) {
            QStringList quoted;
            for (const QString& text : value.toStringList())
                quoted << QStringLiteral("'%1'").arg(text);
            return QStringLiteral("[%1]").arg(quoted.join(QStringLiteral(", ")));
        }
        if (type == QMetaType::QColor) {
            const QColor colour = value.value<QColor>();
            return colour.isValid() ? colour.name(QColor::HexArgb) : QStringLiteral("invalid colour");
        }
        if (type == QMetaType::QRect) {
            const QRect r = value.toRect();
            return QStringLiteral("QRect(%1, %2, %3 x %4)").arg(r.left()).arg(r.top()).arg(r.width()).arg(r.height());
        }
        if (type == QMetaType::QQuaternion) {
            const QQuaternion q = value.value<QQuaternion>();
            return QStringLiteral("QQuaternion(%1, %2, %3, %4)")
                .arg(double(q.scalar()))
                .arg(double(q.x()))
                .arg(double(q.y()))
                .arg(double(q.z()));
        }
        if (type == QMetaType::QFont)
            return QStringLiteral("QFont(%1)").arg(value.value<QFont>().toString());
        if (type == qMetaTypeId<MyDuration>())
            return QStringLiteral("%1 s").arg(value.value<MyDuration>().toSeconds());
        if (type == qMetaTypeId<MyTime>())
            return value.value<MyTime>().toString();
        return value.toString();
    }

    //! False for a value no receiver can use: a non-finite number, part or span, an invalid colour.
    static bool isUsable(const QVariant& value)
    {
        const int type = value.userType();
        if (type == QMetaType::Double || type == QMetaType::Float)
            return std::isfinite(value.toDouble());
        if (type == QMetaType::QQuaternion) {
            const QQuaternion q = value.value<QQuaternion>();
            return std::isfinite(q.scalar()) && std::isfinite(q.x()) && std::isfinite(q.y()) && std::isfinite(q.z()) &&
                   !q.isNull();
        }
        if (type == qMetaTypeId<MyDuration>()) {
            const MyDuration d = value.value<MyDuration>();
            return !d.isInfinite() && std::isfinite(d.toSeconds());
        }
        if (type == qMetaTypeId<MyTime>())
            return value.value<MyTime>().isValid();
        if (type == QMetaType::QColor)
            return value.value<QColor>().isValid();
        if (type == QMetaType::QRect)
            return value.toRect().isValid();
        return true;
    }

private:
    QStringList names_;
    std::vector<std::unique_ptr<QSignalSpy>> spies_;
};

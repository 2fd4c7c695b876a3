#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>
#include <QtGlobal>

/*!
 * Collects the messages logged while it exists, so that a test can compare the exact warnings
 * (and see that none were logged). Only one may exist at a time.
 *
 * Messages may come from any thread (texture decodes in the worker pool log from there, also
 * while the log goes): the log is reached only under one lock, which its end takes too, so a
 * message lands in it or is dropped, never written into a log being destroyed.
 */
class MessageLog
{
public:
    MessageLog()
    {
        QMutexLocker lock(&mutex());
        instance() = this;
        previous_ = qInstallMessageHandler(&MessageLog::handle);
    }
    ~MessageLog()
    {
        QMutexLocker lock(&mutex());
        qInstallMessageHandler(previous_);
        instance() = nullptr;
    }
    MessageLog(const MessageLog&) = delete;
    MessageLog& operator=(const MessageLog&) = delete;

    QStringList messages(QtMsgType type) const
    {
        QMutexLocker lock(&mutex());
        QStringList result;
        for (const auto& entry : entries_)
            if (entry.first == type)
                result << entry.second;
        return result;
    }
    QStringList warnings() const { return messages(QtWarningMsg); }
    QStringList criticals() const { return messages(QtCriticalMsg); }
    void clear()
    {
        QMutexLocker lock(&mutex());
        entries_.clear();
    }

    //! The program logs its texts unquoted: what a test expects is the text itself.
    static QString plain(const QString& text) { return text; }
    static QStringList plain(const QStringList& texts) { return texts; }

private:
    static MessageLog*& instance()
    {
        static MessageLog* log = nullptr;
        return log;
    }
    // Guards instance() and the entries of the log it points to.
    static QMutex& mutex()
    {
        static QMutex lock;
        return lock;
    }
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        Q_UNUSED(context)
        QMutexLocker lock(&mutex());
        // Null for a message that reached this handler as the log went.
        if (MessageLog* log = instance())
            log->entries_.append({type, text});
    }

    QtMessageHandler previous_ = nullptr;
    QList<QPair<QtMsgType, QString>> entries_;
};

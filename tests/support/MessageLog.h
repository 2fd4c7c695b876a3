#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>
#include <QtGlobal>

/*!
 * Collects the messages logged while it exists, so that a test can compare the exact warnings
 * (and see that none were logged). Only one may exist at a time.
 */
class MessageLog
{
public:
    MessageLog()
    {
        instance() = this;
        previous_ = qInstallMessageHandler(&MessageLog::handle);
    }
    ~MessageLog()
    {
        qInstallMessageHandler(previous_);
        instance() = nullptr;
    }
    MessageLog(const MessageLog&) = delete;
    MessageLog& operator=(const MessageLog&) = delete;

    QStringList messages(QtMsgType type) const
    {
        QMutexLocker lock(&mutex_);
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
        QMutexLocker lock(&mutex_);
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
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        Q_UNUSED(context)
        MessageLog* log = instance();
        if (!log)
            return;
        QMutexLocker lock(&log->mutex_);
        log->entries_.append({type, text});
    }

    QtMessageHandler previous_ = nullptr;
    mutable QMutex mutex_;
    QList<QPair<QtMsgType, QString>> entries_;
};

#pragma once

#include <QString>

/*!
 * \brief Reports data problems of an object to the user.
 *
 * Used as a virtual base by the project-model parts and the entities built on them. By
 * default a message is logged as a warning, prefixed by the sender (or the handler's name).
 * A handler may relay its messages to another handler, for instance a part to its project.
 */
class MessageHandler
{
public:
    //! \param name the handler's name, used when a message has no sender
    explicit MessageHandler(const QString& name = QString());
    virtual ~MessageHandler();

    //! \brief A copy of the name given at construction.
    virtual QString getName() const;
    //! \brief Shows or logs \a text on behalf of \a sender; the default logs a warning.
    virtual void handleMessage(const QString& text, const QString& sender = QString());
    //! \brief Passes the message to the relay target when one is set, else handles it here.
    virtual void relayMessage(const QString& text, const QString& sender = QString());
    //! \brief Entry point of a message: relays it (a hook for subclasses that filter).
    virtual void processMessage(const QString& text, const QString& sender = QString());

    //! \brief Sets the handler messages are relayed to; null handles them here.
    void setRelayTarget(MessageHandler* target) { relayTarget_ = target; }
    MessageHandler* getRelayTarget() const { return relayTarget_; }

private:
    QString name_;
    MessageHandler* relayTarget_ = nullptr;
};

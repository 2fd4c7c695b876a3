/*
 * Sends a message along a chain: processMessage calls relayMessage, which hands it to the target's
 * processMessage until a handler without a target logs it.
 */
#include "MessageHandler.h"

#include <QDebug>

MessageHandler::MessageHandler(const QString& name)
    : name_(name)
{
}

MessageHandler::~MessageHandler() = default;

QString MessageHandler::getName() const
{
    return name_;
}

void MessageHandler::handleMessage(const QString& text, const QString& sender)
{
    const QString who = sender.isEmpty() ? name_ : sender;
    // The two-argument arg fills both places at once, so a %1 inside the sender is not replaced.
    if (who.isEmpty())
        qWarning().noquote() << text;
    else
        qWarning().noquote() << QStringLiteral("%1: %2").arg(who, text);
}

void MessageHandler::relayMessage(const QString& text, const QString& sender)
{
    if (relayTarget_ && relayTarget_ != this)
        relayTarget_->processMessage(text, sender);
    else
        handleMessage(text, sender);
}

void MessageHandler::processMessage(const QString& text, const QString& sender)
{
    relayMessage(text, sender);
}

#pragma once

#include "App/BrokerProtocol.h"
#include "App/TimeLoop.h"

#include <QSet>
#include <QStringList>

//! The whitelist without the keys it is given.
class RefusingProtocol : public Orbiscan::App::BrokerProtocol
{
public:
    explicit RefusingProtocol(QSet<QString> refused = {})
        : BrokerProtocol(Orbiscan::Carto::SurfaceMode)
        , refused_(std::move(refused))
    {
    }
    bool accepts(const QString& key) const override { return !refused_.contains(key) && BrokerProtocol::accepts(key); }

private:
    QSet<QString> refused_;
};

//! A time loop fed with broker lines by hand, through the parser's own entry, without a socket.
class ParsingTimeLoop : public Orbiscan::App::TimeLoop
{
public:
    explicit ParsingTimeLoop(const QSet<QString>& refused = {})
        : protocol_(refused)
    {
        setBrokerProtocol(&protocol_);
    }
    void line(const QString& text) { handleLine(text.toLatin1() + '\n'); }
    void bytes(const QByteArray& bytes) { handleLine(bytes + '\n'); }

    using TimeLoop::handleLine;

private:
    RefusingProtocol protocol_;
};

//! \a tokens as a broker line: a token that is empty or holds a blank is quoted.
inline QString brokerLine(const QStringList& tokens)
{
    QStringList written;
    for (const QString& token : tokens)
        written << (token.isEmpty() || token.contains(QLatin1Char(' ')) ? QStringLiteral("\"%1\"").arg(token) : token);
    return written.join(QLatin1Char(' '));
}

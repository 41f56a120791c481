/*
 * Reaches the network library through functions looked up by symbol in a module.
 * NetworkOnDemand::send looks up both functions it needs before it makes its manager, and the
 * reply it returns is what the free functions below work on.
 */
#include "core/network_on_demand.h"

#include "core/module_loader.h"

namespace kelvora {

namespace {

// The symbol is plain text, so type and name must be given as a matching pair, such as net::Send
// with net::kSend.
template <class Function>
Function networkFunction(const char* symbol)
{
    return moduleFunction<Function>(net::kModule, symbol);
}

} // namespace

QIODevice* NetworkOnDemand::send(const net::Request& request)
{
    // Looked up once per process and kept, even when null: after a failed lookup, later sends
    // return null without another try.
    static const auto makeManager = networkFunction<net::MakeManager>(net::kMakeManager);
    static const auto sendRequest = networkFunction<net::Send>(net::kSend);
    if (!makeManager || !sendRequest)
        return nullptr;
    if (!m_manager)
        m_manager.reset(makeManager(m_sameOrigin));
    return sendRequest(m_manager.get(), request);
}

ReplyEvents* replyEvents(QIODevice* reply)
{
    // A second call finds the object made by the first, so each signal is connected, and passed
    // on, once.
    if (auto* events = reply->findChild<ReplyEvents*>(QString(), Qt::FindDirectChildrenOnly))
        return events;
    auto* events = new ReplyEvents(reply);
    // Connected by name: the reply's class is the network module's.
    QObject::connect(reply, SIGNAL(requestSent()), events, SIGNAL(requestSent()));
    // Signatures given as text are matched at run time, so a misspelt one still compiles but
    // passes nothing on.
    QObject::connect(reply, SIGNAL(metaDataChanged()), events, SIGNAL(metaDataChanged()));
    QObject::connect(reply, SIGNAL(uploadProgress(qint64, qint64)), events, SIGNAL(uploadProgress(qint64, qint64)));
    QObject::connect(reply, SIGNAL(downloadProgress(qint64, qint64)), events,
                     SIGNAL(downloadProgress(qint64, qint64)));
    QObject::connect(reply, SIGNAL(finished()), events, SIGNAL(finished()));
    return events;
}

net::ReplyState replyState(const QIODevice* reply)
{
    static const auto state = networkFunction<net::State>(net::kState);
    return state(reply);
}

void abortReply(QIODevice* reply)
{
    static const auto abort = networkFunction<net::Abort>(net::kAbort);
    abort(reply);
}

QString networkModuleMissingText()
{
    return QStringLiteral("The network module (libkelvora_network) could not be loaded.");
}

} // namespace kelvora

#pragma once

// The client's one way to the network library. Qt Network is a module (modules/network), loaded by the
// first request: linked into the program, it and the libraries it loads (Kerberos, the proxy resolver)
// were mapped and relocated at every start, about 1.4 MB of the memory at the first window and the time
// to load them, though the first screen sends nothing.
//
// A NetworkOnDemand is a network access manager made the first time a request is sent. Deleting it
// deletes the manager and with it every reply still open, as a member manager would. A reply is the
// QIODevice it is: its body is read with readAll and followed with readyRead; replyEvents gives its other
// signals, replyState what it says so far, abortReply stops it. Owning it is the caller's (deleteLater
// once read), as with QNetworkAccessManager.

#include "modules/network/network_module.h"

#include <QIODevice>
#include <QObject>

#include <memory>

namespace kelvora {

namespace net = networkmodule;

class NetworkOnDemand {
public:
    NetworkOnDemand() = default;
    // Redirects are followed only to the same host, scheme and port.
    struct SameOriginRedirects {};
    explicit NetworkOnDemand(SameOriginRedirects) : m_sameOrigin(true) {}
    NetworkOnDemand(const NetworkOnDemand&) = delete;
    NetworkOnDemand& operator=(const NetworkOnDemand&) = delete;

    // The reply, or null when the network module cannot be loaded (the reason is logged).
    QIODevice* send(const net::Request& request);

private:
    bool m_sameOrigin = false;
    std::unique_ptr<QObject> m_manager;
};

// A reply's signals besides QIODevice's, as QNetworkReply sends them. Made once per reply, a child of it.
class ReplyEvents : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    void requestSent();
    void metaDataChanged();
    void uploadProgress(qint64 sent, qint64 total);
    void downloadProgress(qint64 received, qint64 total);
    void finished();
};

ReplyEvents* replyEvents(QIODevice* reply);
net::ReplyState replyState(const QIODevice* reply);
void abortReply(QIODevice* reply);

// The sentence of a request that could not be sent because the network module is missing.
QString networkModuleMissingText();

} // namespace kelvora

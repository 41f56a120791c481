#pragma once

// A network access manager made the first time it is asked for. A manager made up front runs the
// network library's set-up (its back ends, proxy and plugin look-ups) and brings its code into memory
// while the first window is built, though the first screen sends nothing; this one waits for the first
// request. Deleting it deletes the manager and with it every reply still open, as a member manager
// would.

#include <QNetworkAccessManager>
#include <QNetworkRequest>

#include <memory>
#include <optional>

namespace kelvora {

class NetworkOnDemand {
public:
    NetworkOnDemand() = default;
    explicit NetworkOnDemand(QNetworkRequest::RedirectPolicy redirects) : m_redirects(redirects) {}
    NetworkOnDemand(const NetworkOnDemand&) = delete;
    NetworkOnDemand& operator=(const NetworkOnDemand&) = delete;

    // The manager, made now if this is the first ask.
    QNetworkAccessManager& get();

private:
    std::optional<QNetworkRequest::RedirectPolicy> m_redirects;
    std::unique_ptr<QNetworkAccessManager> m_manager;
};

} // namespace kelvora

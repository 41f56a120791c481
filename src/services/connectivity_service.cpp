#include "services/connectivity_service.h"

#include <QDebug>
#include <QNetworkInformation>

namespace kelvora {

ConnectivityNotifier::ConnectivityNotifier(Probe probe, std::function<void()> backOnline, Timings timings)
    : m_probe(std::move(probe)), m_backOnline(std::move(backOnline))
{
    m_periodic.setInterval(timings.period);
    connect(&m_periodic, &QTimer::timeout, this, [this] {
        if (!m_disposed)
            checkReachability();
    });
    m_settle.setSingleShot(true);
    m_settle.setInterval(timings.settle);
    connect(&m_settle, &QTimer::timeout, this, [this] {
        if (m_disposed)
            return;
        if (m_settleHasConnection)
            checkReachability();
        else
            setOffline();
    });

    checkReachability();
    watchNetworkChanges();
    m_periodic.start();
}

ConnectivityNotifier::~ConnectivityNotifier()
{
    dispose();
}

void ConnectivityNotifier::watchNetworkChanges()
{
    // Where the platform has no network-status back end (a headless machine) the periodic probe alone
    // keeps the state.
    if (!QNetworkInformation::instance() && !QNetworkInformation::loadDefaultBackend())
        return;
    auto* info = QNetworkInformation::instance();
    if (!info || !info->supports(QNetworkInformation::Feature::Reachability))
        return;
    connect(info, &QNetworkInformation::reachabilityChanged, this, [this](QNetworkInformation::Reachability r) {
        onConnectivityChanged(r != QNetworkInformation::Reachability::Disconnected);
    });
}

void ConnectivityNotifier::onConnectivityChanged(bool anyConnection)
{
    if (m_disposed)
        return;
    // A burst of changes leads to one decision, after the last of them.
    m_settleHasConnection = anyConnection;
    m_settle.start();
}

QCoro::Task<void> ConnectivityNotifier::recheckNow()
{
    co_await checkReachability();
}

QCoro::Task<void> ConnectivityNotifier::checkReachability()
{
    if (m_disposed || !m_probe)
        co_return;
    QPointer<ConnectivityNotifier> self(this);
    bool reachable = false;
    try {
        reachable = co_await m_probe();
    } catch (...) {
        reachable = false;
    }
    if (!self || self->m_disposed)
        co_return;
    if (reachable)
        self->setOnline();
    else
        self->setOffline();
}

void ConnectivityNotifier::setOnline()
{
    if (state().isOnline)
        return;
    setState(ConnectivityState{true});
    qDebug().noquote() << QStringLiteral("🟢 [Connectivity] Back online — triggering sync");
    if (m_backOnline) {
        try {
            m_backOnline();
        } catch (...) {
        }
    }
}

void ConnectivityNotifier::setOffline()
{
    if (!state().isOnline)
        return;
    qDebug().noquote() << QStringLiteral("🔴 [Connectivity] Offline");
    setState(ConnectivityState{false});
}

void ConnectivityNotifier::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    m_periodic.stop();
    m_settle.stop();
    if (auto* info = QNetworkInformation::instance())
        disconnect(info, nullptr, this, nullptr);
}

} // namespace kelvora

#include "services/connectivity_service.h"
#include "core/guarded.h"

#include "core/module_loader.h"
#include "modules/network/network_module.h"
#include "providers/api_config_provider.h"
#include "services/api_client.h"

#include <QDebug>

#include <memory>

namespace kelvora {

namespace {

// The probe's own client, one per server: HEAD /api/heartbeat with short send and receive time-outs,
// every status an answer, no bearer token, no token renewal, no sign-out. Probing goes on while
// signed out, and a probe must never end a session.
class ProbeClients {
public:
    ApiClient& forServer(const QString& baseUrl)
    {
        if (!m_client || m_baseUrl != baseUrl) {
            ApiClient::Options options;
            options.baseUrl = QUrl(baseUrl);
            options.connectTimeout = std::chrono::seconds(15);
            options.sendTimeout = std::chrono::seconds(5);
            options.receiveTimeout = std::chrono::seconds(5);
            options.acceptStatus = [](int) { return true; };
            // The client being replaced may still wait for a probe: it goes when that probe is over.
            if (m_client)
                m_client.release()->deleteLater();
            m_client = std::make_unique<ApiClient>(options, ApiClient::Session{});
            m_baseUrl = baseUrl;
        }
        return *m_client;
    }

private:
    std::unique_ptr<ApiClient> m_client;
    QString m_baseUrl;
};

QCoro::Task<bool> probeServer(std::shared_ptr<ProbeClients> clients, ProviderContainer* container)
{
    const QString baseUrl = container->read(apiConfigProvider).state().baseUrl;
    try {
        co_await clients->forServer(baseUrl).head(ApiPath("/api/heartbeat"));
        co_return true;
    } catch (const ApiError& error) {
        co_return error.kind() == ApiError::Kind::BadResponse;  // an answer, whatever its status
    }
}

} // namespace

// Empty until the application joins the synchroniser to it (app/app_wiring.cpp).
const Provider<OnlineSyncHook> onlineSyncHookProvider{"onlineSyncHook", [](Ref&) {
    return std::make_unique<OnlineSyncHook>();
}};

const Provider<ConnectivityNotifier> connectivityProvider{"connectivity", [](Ref& ref) {
    ProviderContainer* container = &ref.container();
    auto clients = std::make_shared<ProbeClients>();
    auto notifier = std::make_unique<ConnectivityNotifier>(
        [clients, container] { return probeServer(clients, container); },
        [container] {
            // Only a signed-in user's queue is synced.
            if (!container->read(apiConfigProvider).state().hasToken())
                return;
            const auto& hook = container->read(onlineSyncHookProvider);
            if (hook.syncNow)
                hook.syncNow();
        });
    ConnectivityNotifier* raw = notifier.get();
    ref.onDispose([raw] { raw->dispose(); });
    return notifier;
}};

const Provider<bool> isOnlineProvider{"isOnline", [](Ref& ref) {
    return std::make_unique<bool>(ref.watchState(connectivityProvider).state().isOnline);
}};

ConnectivityNotifier::ConnectivityNotifier(Probe probe, std::function<void()> backOnline, Timings timings)
    : m_probe(std::move(probe)), m_backOnline(std::move(backOnline))
{
    m_periodic.setInterval(timings.period);
    connect(&m_periodic, &Timer::timeout, this, [this] {
        if (!m_disposed)
            checkReachability();
    });
    m_settle.setSingleShot(true);
    m_settle.setInterval(timings.settle);
    connect(&m_settle, &Timer::timeout, this, [this] {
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
    const auto watch = moduleFunction<networkmodule::WatchReachability>(networkmodule::kModule,
                                                                         networkmodule::kWatchReachability);
    if (watch)
        watch(this, [this](bool reachable) { onConnectivityChanged(reachable); });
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
    Guarded<ConnectivityNotifier> self(this);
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
    const auto stop = moduleFunction<networkmodule::StopWatching>(networkmodule::kModule, networkmodule::kStopWatching);
    if (stop)
        stop(this);
}

} // namespace kelvora

#include "services/connectivity_service.h"
#include "core/guarded.h"

#include "core/module_loader.h"
#include "modules/network/network_module.h"
#include "services/api_client.h"

#include <QDebug>


namespace kelvora {

namespace {

// HEAD /api/heartbeat through the shared client, with its bearer token and its renewal of an expired
// one, short send and receive limits (the client's connect limit stays) and every status an answer.
// The client is looked up at each probe: a new server address makes a new one.
QCoro::Task<bool> probeServer(ProviderHandle<ApiClient> client)
{
    ApiRequest request;
    request.method = "HEAD";
    request.path = ApiPath("/api/heartbeat");
    request.sendTimeout = std::chrono::seconds(5);
    request.receiveTimeout = std::chrono::seconds(5);
    request.acceptStatus = [](int) { return true; };
    try {
        co_await client->send(std::move(request));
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
    ProviderHandle<ApiClient> client = ref.read(httpClientProvider);
    auto notifier = std::make_unique<ConnectivityNotifier>(
        [client] { return probeServer(client); },
        [container] {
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

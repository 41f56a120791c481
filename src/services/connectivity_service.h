#pragma once

// Whether the tenant's server can be reached. Decided by probing the server itself (at once, every 90
// seconds, 2 seconds after the last of a burst of network changes, and on request), not by trusting the
// operating system's network status. When the server comes back after an outage a sync run starts.

#include "core/clock.h"
#include "core/container/provider_container.h"
#include "core/container/state_notifier.h"

#include <QCoro/QCoroTask>

#include <QPointer>

#include <chrono>
#include <functional>

namespace kelvora {

struct ConnectivityState {
    bool isOnline = true;  // the client starts optimistic
    bool operator==(const ConnectivityState&) const = default;
};

class ConnectivityNotifier : public StateNotifier<ConnectivityState> {
    Q_OBJECT
public:
    // True when the server answered at all, whatever the status.
    using Probe = std::function<QCoro::Task<bool>()>;

    struct Timings {
        std::chrono::milliseconds period{90000};
        std::chrono::milliseconds settle{2000};  // after a network change
    };

    // `backOnline` runs when the state turns from offline to online (it starts the synchroniser).
    ConnectivityNotifier(Probe probe, std::function<void()> backOnline, Timings timings);
    ConnectivityNotifier(Probe probe, std::function<void()> backOnline)
        : ConnectivityNotifier(std::move(probe), std::move(backOnline), Timings{}) {}
    ~ConnectivityNotifier() override;

    // One probe now; completes when it has.
    QCoro::Task<void> recheckNow();

    // The machine's connections changed; `anyConnection` is false when none is left.
    void onConnectivityChanged(bool anyConnection);

    // Stops every timer; probes still in flight change nothing when they complete.
    void dispose();
    bool isDisposed() const { return m_disposed; }

private:
    QCoro::Task<void> checkReachability();
    void setOnline();
    void setOffline();
    void watchNetworkChanges();

    Probe m_probe;
    std::function<void()> m_backOnline;
    Timer m_periodic;
    Timer m_settle;
    bool m_settleHasConnection = true;
    bool m_disposed = false;
};

// What runs when the server is reachable again after an outage while a user is signed in: a sync run
// of the background synchroniser. Empty here; the application fills it (app/app_wiring.h).
struct OnlineSyncHook {
    std::function<void()> syncNow;
};
extern const Provider<OnlineSyncHook> onlineSyncHookProvider;

// Made by its first reader (the main shell or the offline banner); it then probes for the rest of the
// run, also after a sign-out. Probes go through the shared client: they carry the bearer token, and a
// 401 renews the session as any call's does. Every return to online starts a sync run.
extern const Provider<ConnectivityNotifier> connectivityProvider;

// Whether the server was reachable at the last probe; made anew on every change of it.
extern const Provider<bool> isOnlineProvider;

} // namespace kelvora

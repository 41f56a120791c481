#pragma once

// Tells the server once a minute, while a user is signed in, that this installation runs and which
// version it is. When the answer says a newer version exists, the update check starts at once.

#include "core/clock.h"
#include "core/container/provider_container.h"

#include <QCoro/QCoroTask>

#include <QObject>

#include <chrono>
#include <functional>

namespace kelvora {

class ApiClient;

class HeartbeatService : public QObject {
    Q_OBJECT
public:
    // The client to ping through, looked up at every ping: the shared client is made anew when the
    // server changes, and the heartbeat lives for the whole run.
    using ClientSource = std::function<ApiClient*()>;

    HeartbeatService(ClientSource client, QString deviceFingerprint,
                     std::chrono::milliseconds interval = std::chrono::seconds(60));

    // Called with true when the server reports an update.
    void setUpdateCallback(std::function<void(bool)> callback) { m_onUpdate = std::move(callback); }

    // Pings at once, then every interval; does nothing while running.
    void start();
    void stop();
    bool isRunning() const { return m_running; }

    // One ping; never throws.
    QCoro::Task<void> sendPing();

private:
    ClientSource m_client;
    QString m_deviceFingerprint;
    Timer m_timer;
    bool m_running = false;
    std::function<void(bool)> m_onUpdate;
};

// What runs when the server reports a newer version: the update check and download. Empty here; the
// application fills it (app/app_wiring.h).
struct UpdateCheckHook {
    std::function<void()> checkAndDownload;
};
extern const Provider<UpdateCheckHook> updateCheckHookProvider;

// One heartbeat for the whole run; sign-out only stops it.
extern const Provider<HeartbeatService> heartbeatServiceProvider;

} // namespace kelvora

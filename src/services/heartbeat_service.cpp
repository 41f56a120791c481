/*
 * Posts a ping to the server on start and then at each timer tick, and passes an update signal in
 * the reply to a callback. The provider joins the parts: the client is looked up for each ping,
 * losing the token stops the timer, and the callback runs the update hook if one is set. A failed
 * ping is only logged, and the next tick tries again.
 */
#include "services/heartbeat_service.h"
#include "core/guarded.h"

#include "core/app_info.h"
#include "providers/api_config_provider.h"
#include "providers/session_service_provider.h"
#include "services/api_client.h"

#include <QDebug>
#include <QPointer>

namespace kelvora {

// Empty until the application joins the self-update to it (app/app_wiring.cpp).
const Provider<UpdateCheckHook> updateCheckHookProvider{"updateCheckHook", [](Ref&) {
    return std::make_unique<UpdateCheckHook>();
}};

const Provider<HeartbeatService> heartbeatServiceProvider{"heartbeatService", [](Ref& ref) {
    ProviderContainer* container = &ref.container();
    auto service = std::make_unique<HeartbeatService>(
        [container] { return &container->read(httpClientProvider); },
        ref.read(sessionServiceProvider)->deviceFingerprint());
    // Signing out stops the heartbeat (the next signed-in shell starts it again).
    HeartbeatService* raw = service.get();
    // The listener holds a raw pointer because the unique_ptr is moved out on return, while the
    // object keeps its address.
    ref.listen(apiConfigProvider, [raw](const ApiConfig& config) {
        if (!config.hasToken() && raw->isRunning())
            raw->stop();
    });
    service->setUpdateCallback([container](bool available) {
        if (!available)
            return;
        // Read when the signal arrives, so a hook joined after this service was created is still
        // used.
        const auto& hook = container->read(updateCheckHookProvider);
        if (hook.checkAndDownload)
            hook.checkAndDownload();
    });
    return service;
}};

HeartbeatService::HeartbeatService(ClientSource client, QString deviceFingerprint, std::chrono::milliseconds interval)
    : m_client(std::move(client)), m_deviceFingerprint(std::move(deviceFingerprint))
{
    m_timer.setInterval(interval);
    connect(&m_timer, &Timer::timeout, this, [this] { sendPing(); });
}

void HeartbeatService::start()
{
    // A repeated start sends no extra ping and does not restart the interval.
    if (m_running)
        return;
    m_running = true;
    sendPing();
    m_timer.start();
    qDebug().noquote() << "[Heartbeat] Started (60s interval)";
}

void HeartbeatService::stop()
{
    // Stops later ticks only; a ping already waiting for its reply still finishes.
    m_timer.stop();
    m_running = false;
    qDebug().noquote() << "[Heartbeat] Stopped";
}

QCoro::Task<void> HeartbeatService::sendPing()
{
    Guarded<HeartbeatService> self(this);
    try {
        ApiClient* client = m_client ? m_client() : nullptr;
        if (!client)
            co_return;
        json body = json::object();
        body["appVersion"] = appVersion().toStdString();
        body["deviceFingerprint"] = m_deviceFingerprint.toStdString();
        const ApiResponse reply = co_await client->post(ApiPath("/api/heartbeat"), std::move(body));
        // The service can be destroyed while the post is awaited, so no member may be touched
        // before this check.
        if (!self)
            co_return;
        const json& data = reply.data;
        // Presence and type are checked first, because reading a value of another type as a
        // boolean throws.
        if (data.is_object() && data.contains("updateAvailable") && data["updateAvailable"].is_boolean()
            && data["updateAvailable"].get<bool>()) {
            qDebug().noquote() << QStringLiteral("[Heartbeat] Server signals update available — triggering update check");
            if (self->m_onUpdate)
                self->m_onUpdate(true);
        }
    } catch (const ApiError& error) {
        qDebug().noquote() << "[Heartbeat] Ping failed:" << error.message();
    } catch (const std::exception& error) {
        qDebug().noquote() << "[Heartbeat] Ping failed:" << error.what();
    }
}

} // namespace kelvora

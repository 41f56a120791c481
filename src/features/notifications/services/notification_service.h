#pragma once

// The client of the tenant's notifications: one page of the list (30 a page, optionally of one type),
// marking one or all read, and deleting one. Every call answers with a Result; an HTTP failure never
// escapes as an exception.

#include "core/container/provider_container.h"
#include "core/json_readers.h"
#include "core/result.h"

#include <QCoro/QCoroTask>

#include <QString>

#include <optional>

namespace kelvora {

class ApiClient;

class NotificationService {
public:
    static constexpr int kPageSize = 30;

    explicit NotificationService(ApiClient& api) : m_api(api) {}

    // The reply object of page `page` (from 1): `items`, `total`, `unreadCount`.
    QCoro::Task<Result<json>> getNotifications(int page, std::optional<QString> type);
    // These succeed on any reply of the server; only a failure to reach it is a Failure.
    QCoro::Task<Result<void>> markAsRead(QString id);
    QCoro::Task<Result<void>> markAllAsRead();
    QCoro::Task<Result<void>> deleteNotification(QString id);

private:
    ApiClient& m_api;
};

// Made over the shared client as it is when first read, and anew with it (never with a newer token alone).
extern const Provider<NotificationService> notificationServiceProvider;

} // namespace kelvora

// Notifications: alerts made from the tenant's stored medicines each time they are asked for, an expiry
// alert for a medicine expiring within 30 days and a low-stock alert for one whose stock is under its
// minimum, with the read and deleted marks the tenant has set on them.
//   GET    /api/notifications?page=&pageSize=&type=   {"items", "total" (of the type), "unreadCount" (all types)}
//   PUT    /api/notifications/{id}/read
//   PUT    /api/notifications/read-all
//   DELETE /api/notifications/{id}

#include "core/server_clock.h"
#include "core/document_store.h"
#include "core/route_family.h"
#include "core/router.h"
#include "core/server_context.h"

#include <QDate>
#include <QDateTime>

#include <algorithm>

namespace kelvora::server {

namespace {

// The collection the alerts are derived from; nothing in these routes writes to it, so reading or
// deleting an alert leaves the medicine as it was.
const QString kMedicines = QStringLiteral("medicines");
// One document per marked alert, put under the alert's own id and holding the flags "read" and
// "deleted". An alert without such a document is unread and shown.
const QString kMarks = QStringLiteral("notification_marks");
// Both ends count: when today is 1 March, expiry dates from 1 March to 31 March raise an alert.
constexpr int kExpiryDays = 30;

// At most 12 significant digits and no trailing zeros, so 5.0 reads "5" and 2.5 reads "2.5".
QString quantityText(double v)
{
    return QString::number(v, 'g', 12);
}

// Every alert of the tenant now, in the order of the medicines, without the deleted ones.
std::vector<json> alertsOf(ServerContext& ctx, const QString& tenant)
{
    // The marks are read once into a map, so that matching an alert to its mark costs no further
    // store read.
    std::map<QString, json> marks;
    for (json& mark : ctx.store.list(tenant, kMarks).items)
        marks.emplace(textField(mark, "id"), std::move(mark));
    const QDate today = serverToday();
    const QString now = serverNowUtc().toString(Qt::ISODateWithMs);
    std::vector<json> alerts;
    // Drops an alert whose mark says deleted and sets isRead on the others. Both alert kinds go
    // through here, so neither can skip its mark.
    const auto add = [&](json alert) {
        const QString id = textField(alert, "id");
        const auto mark = marks.find(id);
        if (mark != marks.end() && flagOf(mark->second, "deleted", false))
            return;
        alert["isRead"] = mark != marks.end() && flagOf(mark->second, "read", false);
        alerts.push_back(std::move(alert));
    };
    for (const json& medicine : ctx.store.list(tenant, kMedicines).items) {
        // Only an explicit false leaves a medicine out; a missing isActive counts as active.
        if (medicine.contains("isActive") && medicine["isActive"] == false)
            continue;
        const QString id = textField(medicine, "id");
        const QString name = textField(medicine, "name");
        // An alert is not stored and has no time of its own, so it takes the medicine's updatedAt,
        // else its createdAt, else the present moment.
        QString since = textField(medicine, "updatedAt");
        if (since.isEmpty())
            since = textField(medicine, "createdAt");
        if (since.isEmpty())
            since = now;
        // The first ten characters are the yyyy-MM-dd part of a date with or without a time. Empty
        // or unreadable text gives an invalid date, and so no expiry alert.
        const QDate expiry = QDate::fromString(textField(medicine, "expiryDate").left(10), Qt::ISODate);
        // A medicine already past its date gets no alert here, while one expiring today does, with
        // "in 0 days".
        if (expiry.isValid() && expiry >= today && expiry <= today.addDays(kExpiryDays)) {
            const qint64 days = today.daysTo(expiry);
            // The id is made of the alert's kind and the medicine's id, so it comes out the same
            // on every request; that is how a mark stored earlier finds its alert again. Changing
            // this form would detach the marks already stored. Seven days left is Critical, eight
            // is a Warning.
            add(json{{"id", toStd("expiry-" + id)},
                     {"title", toStd(QStringLiteral("%1 expiring soon").arg(name))},
                     {"message", toStd(QStringLiteral("%1 expires on %2 (in %3 days).")
                                           .arg(name, expiry.toString(QStringLiteral("dd MMM yyyy")))
                                           .arg(days))},
                     {"notificationType", "Expiry"},
                     {"severity", days <= 7 ? "Critical" : "Warning"},
                     {"entityType", "Medicine"},
                     {"entityId", toStd(id)},
                     {"createdAt", toStd(since)}});
        }
        // Without stored values the stock counts as 0 and the minimum as 10, which raises a
        // Critical alert. This check is independent of the expiry one, so a medicine can have both
        // alerts.
        const double stock = num(medicine, "stockQuantity", 0);
        const double minimum = num(medicine, "minStockLevel", 10);
        // A stock equal to the minimum is enough: 10 of 10 raises nothing, 9.5 of 10 does.
        if (stock < minimum)
            add(json{{"id", toStd("lowstock-" + id)},
                     {"title", toStd(QStringLiteral("%1 is low in stock").arg(name))},
                     {"message", toStd(QStringLiteral("%1 in stock, under the minimum of %2.")
                                           .arg(quantityText(stock), quantityText(minimum)))},
                     {"notificationType", "LowStock"},
                     {"severity", stock <= 0 ? "Critical" : "Warning"},
                     {"entityType", "Medicine"},
                     {"entityId", toStd(id)},
                     {"createdAt", toStd(since)}});
    }
    return alerts;
}

// Builds all the alerts, then filters and pages them in memory, because there is no stored
// collection of alerts to query.
Response listNotifications(ServerContext& ctx, Request& request)
{
    const int page = positive(request.queryValue(QStringLiteral("page")), 1);
    const int pageSize = std::min(positive(request.queryValue(QStringLiteral("pageSize")), 30), 200);
    const QString type = request.queryValue(QStringLiteral("type"));
    const std::vector<json> alerts = alertsOf(ctx, request.tenantId());
    qint64 unread = 0;
    std::vector<json> matching;
    for (const json& alert : alerts) {
        // Counted before the type filter, so the unread count stays the same whichever type is
        // being listed.
        if (!flagOf(alert, "isRead", false))
            ++unread;
        if (type.isEmpty() || textField(alert, "notificationType") == type)
            matching.push_back(alert);
    }
    json items = json::array();
    // Widened before multiplying, as a large page number times the page size could overflow an
    // int. Page 2 of 30 covers indexes 30 to 59; a page past the end gives no items but still the
    // full total.
    const qint64 from = qint64(page - 1) * pageSize;
    for (qint64 i = from; i < qint64(matching.size()) && i < from + pageSize; ++i)
        items.push_back(matching[size_t(i)]);
    return Response::ofJson(
        json{{"items", std::move(items)}, {"total", qint64(matching.size())}, {"unreadCount", unread}});
}

// Starts from the mark already stored, so that setting one flag keeps the other. Flags are only
// ever set to true here.
void mark(ServerContext& ctx, const QString& tenant, const QString& id, const char* flag)
{
    json doc = ctx.store.get(tenant, kMarks, id).value_or(json::object());
    doc[flag] = true;
    ctx.store.put(tenant, kMarks, id, doc);
}

// Makes the alerts anew to look for the id. An alert that is deleted, or whose condition has
// ended, is therefore not found, and deleting the same alert twice answers 404 the second time.
bool exists(ServerContext& ctx, const QString& tenant, const QString& id)
{
    const auto alerts = alertsOf(ctx, tenant);
    return std::any_of(alerts.begin(), alerts.end(), [&](const json& a) { return textField(a, "id") == id; });
}

void registerNotificationRoutes(ServerContext& ctx)
{
    ctx.router.get(QStringLiteral("/api/notifications"), Access::Tenant,
                   [&ctx](Request& request) { return listNotifications(ctx, request); });
    ctx.router.put(QStringLiteral("/api/notifications/read-all"), Access::Tenant, BodyRule::none(), [&ctx](Request& request) {
        const QString tenant = request.tenantId();
        // Covers alerts of every type. The marks are written in one transaction, and those already
        // read are skipped to spare a write.
        ctx.store.transaction([&] {
            for (const json& alert : alertsOf(ctx, tenant))
                if (!flagOf(alert, "isRead", false))
                    mark(ctx, tenant, textField(alert, "id"), "read");
        });
        return Response::message(QStringLiteral("All notifications marked as read"));
    });
    ctx.router.put(QStringLiteral("/api/notifications/{id}/read"), Access::Tenant, BodyRule::none(), [&ctx](Request& request) {
        const QString id = request.param(QStringLiteral("id"));
        // Without this check a mark would be stored for whatever id the path holds.
        if (!exists(ctx, request.tenantId(), id))
            return Response::error(404, QStringLiteral("Notification not found"));
        mark(ctx, request.tenantId(), id, "read");
        return Response::message(QStringLiteral("Notification marked as read"));
    });
    ctx.router.del(QStringLiteral("/api/notifications/{id}"), Access::Tenant, [&ctx](Request& request) {
        const QString id = request.param(QStringLiteral("id"));
        if (!exists(ctx, request.tenantId(), id))
            return Response::error(404, QStringLiteral("Notification not found"));
        mark(ctx, request.tenantId(), id, "deleted");
        return Response::message(QStringLiteral("Notification deleted"));
    });
}

}  // namespace

// The last argument is the demo seeding; none is needed, since the alerts follow from the
// medicines.
KELVORA_ROUTE_FAMILY(notifications, registerNotificationRoutes, nullptr)

}  // namespace kelvora::server

#include "routes/sales_figures.h"
#include "core/tenant_clock.h"

#include "core/document_store.h"
#include "core/server_context.h"

#include <algorithm>

namespace kelvora::server {

QDateTime parseStoredTime(const QString& text)
{
    QDateTime when = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!when.isValid())
        when = QDateTime::fromString(text, Qt::ISODate);
    if (!when.isValid())
        when = QDateTime(QDate::fromString(text.left(10), Qt::ISODate), QTime(0, 0));
    return when.isValid() ? onTenantClock(when) : QDateTime();
}

std::vector<Sale> storedSales(ServerContext& ctx, const QString& tenant)
{
    std::vector<Sale> sales;
    for (json& doc : ctx.store.list(tenant, QStringLiteral("invoices")).items) {
        if (const auto estimate = doc.find("isEstimate"); estimate != doc.end() && estimate->is_boolean() && estimate->get<bool>())
            continue;
        // A sale belongs to the day it was billed, as in the books and the party accounts: a backdated
        // bill, or one billed offline and synced after midnight, is not a sale of the day it reached us.
        QDateTime when = parseStoredTime(textField(doc, "invoiceDate"));
        if (!when.isValid())
            when = parseStoredTime(textField(doc, "createdAt"));
        if (!when.isValid())
            continue;
        sales.push_back({std::move(doc), when});
    }
    std::stable_sort(sales.begin(), sales.end(), [](const Sale& a, const Sale& b) { return a.when < b.when; });
    return sales;
}

}  // namespace kelvora::server

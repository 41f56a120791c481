// GET /api/dashboard: the home screen's figures of the day and the month, computed from the tenant's
// stored sales, medicines and customers at each request. Estimates are no sales and count nowhere; what
// came back by returns counts neither as revenue nor as units sold. The credit due is what the customers
// owe (routes/party_accounts.h): their opening balances and what their sales still owe, as the books'
// receivables have it; the credit invoices are the sales that still owe something.
// The inventory's counters (with its hideZeroAndExpiredBefore) come from routes/medicine.cpp.

#include "core/server_clock.h"
#include "auth/account_store.h"
#include "core/document_store.h"
#include "core/route_family.h"
#include "core/router.h"
#include "core/server_context.h"
#include "routes/accounting_postings.h"
#include "routes/medicine_counts.h"
#include "routes/party_accounts.h"
#include "routes/sales_figures.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <map>

namespace kelvora::server {

namespace {

Response dashboard(ServerContext& ctx, Request& request)
{
    const QString tenant = request.tenantId();
    json reply = medicineCounters(ctx, request);
    const QDate today = serverToday();
    const std::vector<Sale> sales = storedSales(ctx, tenant);

    double todayRevenue = 0, monthRevenue = 0;
    qint64 todayCount = 0, monthCount = 0, cash = 0, upi = 0, card = 0, creditCount = 0;
    std::map<QDate, std::pair<double, qint64>> days;
    struct Seller {
        double quantity = 0, revenue = 0;
    };
    std::map<QString, Seller> sellers;
    for (const Sale& sale : sales) {
        const json& doc = sale.doc;
        // What came back by returns is no revenue (as on the reports' profit and loss and in the books).
        const double total = std::max(0.0, num(doc, "totalAmount") - num(doc, "returnedAmount"));
        if (saleFigures(doc).owing > 0)
            ++creditCount;
        const QDate day = sale.when.date();
        if (day > today.addDays(-7) && day <= today) {
            days[day].first += total;
            days[day].second += 1;
        }
        if (day.year() != today.year() || day.month() != today.month())
            continue;
        monthRevenue += total;
        ++monthCount;
        for (const json& item : doc.value("items", json::array())) {
            Seller& seller = sellers[textField(item, "medicineName")];
            const double sold = num(item, "quantity");
            const double kept = std::max(0.0, sold - num(item, "returnedQuantity"));
            seller.quantity += kept;
            seller.revenue += sold > 0 ? num(item, "totalPrice") * kept / sold : num(item, "totalPrice");
        }
        if (day != today)
            continue;
        todayRevenue += total;
        ++todayCount;
        const QString mode = textField(doc, "paymentMode").toLower();
        cash += mode == QLatin1String("cash") ? 1 : 0;
        upi += mode == QLatin1String("upi") ? 1 : 0;
        card += mode == QLatin1String("card") ? 1 : 0;
    }

    json trend = json::array();
    for (int back = 6; back >= 0; --back) {
        const QDate day = today.addDays(-back);
        const auto it = days.find(day);
        trend.push_back({{"date", toStd(QLocale::c().toString(day, QStringLiteral("ddd")))},
                         {"fullDate", toStd(QLocale::c().toString(day, QStringLiteral("ddd, dd MMM")))},
                         {"revenue", money(it != days.end() ? it->second.first : 0.0)},
                         {"invoiceCount", it != days.end() ? it->second.second : 0}});
    }
    std::vector<std::pair<QString, Seller>> ranked(sellers.begin(), sellers.end());
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.second.revenue > b.second.revenue; });
    json top = json::array();
    for (size_t i = 0; i < ranked.size() && i < 10; ++i)
        top.push_back({{"name", toStd(ranked[i].first)},
                       {"quantitySold", ranked[i].second.quantity},
                       {"revenue", money(ranked[i].second.revenue)}});
    json recent = json::array();
    for (auto it = sales.rbegin(); it != sales.rend() && recent.size() < 10; ++it)
        recent.push_back({{"id", it->doc.value("id", json())},
                          {"invoiceNumber", it->doc.value("invoiceNumber", json())},
                          {"customerName", it->doc.value("customerName", json())},
                          {"totalAmount", num(it->doc, "totalAmount")},
                          {"paymentMode", it->doc.value("paymentMode", json())},
                          {"createdAt", it->doc.value("createdAt", json())}});

    qint64 customers = 0, newCustomers = 0;
    for (const json& customer : ctx.store.list(tenant, QStringLiteral("customers")).items) {
        ++customers;
        const QDate created = parseStoredTime(textField(customer, "createdAt")).date();
        newCustomers += created.year() == today.year() && created.month() == today.month() ? 1 : 0;
    }

    reply["todayRevenue"] = money(todayRevenue);
    reply["todayInvoiceCount"] = todayCount;
    reply["todayAverageOrderValue"] = todayCount ? money(todayRevenue / double(todayCount)) : 0.0;
    reply["monthRevenue"] = money(monthRevenue);
    reply["monthInvoiceCount"] = monthCount;
    reply["totalCustomers"] = customers;
    reply["newCustomersThisMonth"] = newCustomers;
    reply["salesTrend"] = std::move(trend);
    reply["topMedicines"] = std::move(top);
    reply["recentInvoices"] = std::move(recent);
    reply["cashCount"] = cash;
    reply["upiCount"] = upi;
    reply["cardCount"] = card;
    // What the customers owe, as their cards, their ledgers and the books' receivables have it.
    reply["totalCreditDue"] = bookRupees(receivables(ctx, tenant));
    reply["creditInvoiceCount"] = creditCount;
    const auto account = request.user ? ctx.accounts.account(request.user->email) : std::nullopt;
    reply["isEmailVerified"] = !account || AccountStore::emailVerified(*account);
    return Response::ofJson(reply);
}

void registerDashboardRoutes(ServerContext& ctx)
{
    ctx.router.get(QStringLiteral("/api/dashboard"), Access::Tenant,
                   [&ctx](Request& request) { return dashboard(ctx, request); });
}

}  // namespace

KELVORA_ROUTE_FAMILY(dashboard, registerDashboardRoutes, nullptr)

}  // namespace kelvora::server

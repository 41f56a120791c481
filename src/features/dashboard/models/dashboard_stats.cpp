/*
 * Turns the dashboard's JSON reply into plain structs. DashboardStats::fromJson reads each figure
 * through small helpers that fill in zero, empty text or an empty list when a value is absent, and
 * hands the three lists to listOf, which calls the item type's own fromJson for each element. A
 * body or list element that is not an object throws JsonKindError instead, so no partly filled
 * result is returned.
 */
#include "features/dashboard/models/dashboard_stats.h"

namespace kelvora::dashboard {

namespace {

// A null pointer from jsonField becomes 0.0, so the caller cannot tell an absent figure from a
// real zero.
double real(const json& body, std::string_view key)
{
    const json* value = jsonField(body, key);
    return value ? jsonDouble(*value) : 0.0;
}

qint64 whole(const json& body, std::string_view key)
{
    const json* value = jsonField(body, key);
    return value ? jsonInt(*value) : 0;
}

QString text(const json& body, std::string_view key) { return strictOptText(body, key).value_or(QString()); }

// Item needs a static fromJson(const json&). A null pointer from strictOptList gives an empty
// list, while one element that is not an object fails the whole reply rather than being skipped.
template <class Item>
std::vector<Item> listOf(const json& body, std::string_view key)
{
    std::vector<Item> items;
    const json* list = strictOptList(body, key);
    if (!list)
        return items;
    items.reserve(list->size());
    for (const json& element : *list) {
        if (!element.is_object())
            throw JsonKindError(key, "a list of objects");
        items.push_back(Item::fromJson(element));
    }
    return items;
}

} // namespace

DailySalePoint DailySalePoint::fromJson(const json& body) { return {text(body, "date"), real(body, "revenue")}; }

TopMedicineItem TopMedicineItem::fromJson(const json& body)
{
    return {text(body, "name"), real(body, "quantitySold"), real(body, "revenue")};
}

RecentInvoiceItem RecentInvoiceItem::fromJson(const json& body)
{
    return {text(body, "invoiceNumber"), text(body, "customerName"), real(body, "totalAmount"),
            text(body, "paymentMode")};
}

DashboardStats DashboardStats::fromJson(const json& body)
{
    if (!body.is_object())
        throw JsonKindError("dashboard", "an object");
    DashboardStats s;
    s.todayRevenue = real(body, "todayRevenue");
    s.todayInvoiceCount = whole(body, "todayInvoiceCount");
    s.todayAverageOrderValue = real(body, "todayAverageOrderValue");
    s.totalMedicines = whole(body, "totalMedicines");
    s.lowStockCount = whole(body, "lowStockCount");
    s.expiringSoonCount = whole(body, "expiringSoonCount");
    s.expiredCount = whole(body, "expiredCount");
    s.generalScheduleCount = whole(body, "generalScheduleCount");
    s.scheduleHCount = whole(body, "scheduleHCount");
    s.scheduleH1Count = whole(body, "scheduleH1Count");
    s.scheduleXCount = whole(body, "scheduleXCount");
    s.totalCustomers = whole(body, "totalCustomers");
    s.newCustomersThisMonth = whole(body, "newCustomersThisMonth");
    s.monthRevenue = real(body, "monthRevenue");
    s.salesTrend = listOf<DailySalePoint>(body, "salesTrend");
    s.topMedicines = listOf<TopMedicineItem>(body, "topMedicines");
    s.recentInvoices = listOf<RecentInvoiceItem>(body, "recentInvoices");
    s.cashCount = whole(body, "cashCount");
    s.upiCount = whole(body, "upiCount");
    s.cardCount = whole(body, "cardCount");
    s.totalCreditDue = real(body, "totalCreditDue");
    s.creditInvoiceCount = whole(body, "creditInvoiceCount");
    // An absent flag counts as not verified, which makes the screen show its e-mail note.
    s.isEmailVerified = strictOptFlag(body, "isEmailVerified").value_or(false);
    return s;
}

} // namespace kelvora::dashboard

/*
 * Turns the dashboard reply into plain records, mixing two ways of reading: figures go through
 * lenient readers, texts and the e-mail flag through strict ones. A strict reader's exception
 * passes straight through to the caller, so one wrongly typed text loses the whole record, not
 * just its field. DashboardStats::fromJson is the entry point and names the three row types when
 * it reads the lists.
 */
#include "models/dashboard_stats.h"

#include "core/json_records.h"

namespace kelvora {

namespace {

// Absent and null both become empty text, so the records need no optional fields.
QString text(const json& body, std::string_view key) { return strictOptText(body, key).value_or(QString()); }

} // namespace

DailySalePoint DailySalePoint::fromJson(const json& body)
{
    // The values are matched to the members by position, so this order must follow the declaration
    // in the header. Swapping the two texts would still compile.
    return {text(body, "date"), text(body, "fullDate"), readDouble(body, "revenue"), readInt(body, "invoiceCount")};
}

TopMedicineItem TopMedicineItem::fromJson(const json& body)
{
    return {text(body, "name"), readDouble(body, "quantitySold"), readDouble(body, "revenue")};
}

RecentInvoiceItem RecentInvoiceItem::fromJson(const json& body)
{
    return {text(body, "invoiceNumber"), text(body, "customerName"), readDouble(body, "totalAmount"),
            text(body, "paymentMode")};
}

DashboardStats DashboardStats::fromJson(const json& body)
{
    // Checked first because the lenient readers would otherwise turn a body of the wrong shape
    // into figures of 0, which look like a day without sales.
    if (!body.is_object())
        throw JsonKindError("dashboard", "an object");
    DashboardStats s;
    s.todayRevenue = readDouble(body, "todayRevenue");
    s.todayInvoiceCount = readInt(body, "todayInvoiceCount");
    s.todayAverageOrderValue = readDouble(body, "todayAverageOrderValue");
    s.totalMedicines = readInt(body, "totalMedicines");
    s.lowStockCount = readInt(body, "lowStockCount");
    s.expiringSoonCount = readInt(body, "expiringSoonCount");
    s.expiredCount = readInt(body, "expiredCount");
    s.generalScheduleCount = readInt(body, "generalScheduleCount");
    s.scheduleHCount = readInt(body, "scheduleHCount");
    s.scheduleH1Count = readInt(body, "scheduleH1Count");
    s.scheduleXCount = readInt(body, "scheduleXCount");
    s.totalCustomers = readInt(body, "totalCustomers");
    s.newCustomersThisMonth = readInt(body, "newCustomersThisMonth");
    s.monthRevenue = readDouble(body, "monthRevenue");
    s.monthInvoiceCount = readInt(body, "monthInvoiceCount");
    s.salesTrend = readRecords<DailySalePoint>(body, "salesTrend");
    s.topMedicines = readRecords<TopMedicineItem>(body, "topMedicines");
    s.recentInvoices = readRecords<RecentInvoiceItem>(body, "recentInvoices");
    s.cashCount = readInt(body, "cashCount");
    s.upiCount = readInt(body, "upiCount");
    s.cardCount = readInt(body, "cardCount");
    s.totalCreditDue = readDouble(body, "totalCreditDue");
    s.creditInvoiceCount = readInt(body, "creditInvoiceCount");
    // An absent or null flag counts as not verified.
    s.isEmailVerified = strictOptFlag(body, "isEmailVerified").value_or(false);
    return s;
}

} // namespace kelvora

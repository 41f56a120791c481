#pragma once

// The records of the reports screen: the profit and loss and the GSTR-3B summary of a period. The day
// and month figures of GET /api/dashboard are the shared DashboardStats (models/dashboard_stats.h).
//
// Numbers are lenient (a numeric text reads; an integer truncates a real and refuses a fraction written
// as text; anything else is 0); texts take any value's text form (12 reads "12"); a list must be a list
// of objects or null, and a body must be an object: otherwise JsonKindError.

#include "core/json_readers.h"
#include "models/dashboard_stats.h"

#include <QString>

#include <vector>

namespace kelvora::reports {

struct MonthlyPnlPoint {
    QString month;
    double revenue = 0;
    double cogs = 0;
    double profit = 0;

    static MonthlyPnlPoint fromJson(const json& body);
};

struct CategoryPnl {
    QString categoryName;
    double revenue = 0;
    double profit = 0;
    double margin = 0;

    static CategoryPnl fromJson(const json& body);
};

struct MedicinePnl {
    QString medicineName;
    double revenue = 0;
    double profit = 0;
    double margin = 0;

    static MedicinePnl fromJson(const json& body);
};

struct ProfitLossData {
    double totalRevenue = 0;
    double totalCogs = 0;
    double grossProfit = 0;
    double grossProfitMargin = 0;
    double netProfit = 0;
    double netProfitMargin = 0;
    double totalGstCollected = 0;
    double totalDiscount = 0;
    qint64 totalInvoices = 0;
    std::vector<MonthlyPnlPoint> monthlyBreakdown;
    std::vector<CategoryPnl> categoryBreakdown;
    std::vector<MedicinePnl> topProfitable;
    std::vector<MedicinePnl> leastProfitable;

    static ProfitLossData fromJson(const json& body);
};

struct GstRateRow {
    double gstRate = 0;
    double taxableValue = 0;
    double cgst = 0;
    double sgst = 0;

    static GstRateRow fromJson(const json& body);
};

struct Gstr3bSummary {
    double taxableOutwardSupplies = 0;
    double totalCgstLiability = 0;
    double totalSgstLiability = 0;
    double totalTaxLiability = 0;
    qint64 totalInvoices = 0;
    double taxableInwardSupplies = 0;
    double inputCgst = 0;
    double inputSgst = 0;
    double totalItcClaimable = 0;
    double netTaxPayable = 0;
    std::vector<GstRateRow> outputRateBreakdown;

    static Gstr3bSummary fromJson(const json& body);
};

} // namespace kelvora::reports

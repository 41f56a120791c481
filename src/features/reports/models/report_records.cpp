/*
 * Turns the JSON bodies of the reports into plain records, reading each member from the key of the
 * same name. The two outer records check that their body is an object before they read figures and
 * nested lists; the small row records go straight to their fields. Sums, margins and taxes are
 * taken as sent: nothing here recomputes them or checks that they agree.
 */
#include "features/reports/models/report_records.h"

#include "core/json_records.h"

namespace kelvora::reports {

namespace {

// Takes the value's text form whatever its kind, so a month or a name sent as a number does not
// make its row fail.
QString text(const json& body, std::string_view key) { return readAnyText(body, key); }

// Stops a null or a list before any field is read; `what` names the record in the error.
void requireObject(const json& body, std::string_view what)
{
    if (!body.is_object())
        throw JsonKindError(what, "an object");
}

} // namespace

MonthlyPnlPoint MonthlyPnlPoint::fromJson(const json& b)
{
    // The braces fill the members by position, so the order here must be that of the struct: the
    // three figures are all doubles, and a swap would compile unnoticed.
    return {text(b, "month"), readDouble(b, "revenue"), readDouble(b, "cogs"), readDouble(b, "profit")};
}

CategoryPnl CategoryPnl::fromJson(const json& b)
{
    return {text(b, "categoryName"), readDouble(b, "revenue"), readDouble(b, "profit"), readDouble(b, "margin")};
}

MedicinePnl MedicinePnl::fromJson(const json& b)
{
    return {text(b, "medicineName"), readDouble(b, "revenue"), readDouble(b, "profit"), readDouble(b, "margin")};
}

ProfitLossData ProfitLossData::fromJson(const json& b)
{
    requireObject(b, "profit and loss");
    // Figures start at 0 and lists empty through the member initialisers.
    ProfitLossData p;
    p.totalRevenue = readDouble(b, "totalRevenue");
    p.totalCogs = readDouble(b, "totalCogs");
    p.grossProfit = readDouble(b, "grossProfit");
    p.grossProfitMargin = readDouble(b, "grossProfitMargin");
    p.netProfit = readDouble(b, "netProfit");
    p.netProfitMargin = readDouble(b, "netProfitMargin");
    p.totalGstCollected = readDouble(b, "totalGstCollected");
    p.totalDiscount = readDouble(b, "totalDiscount");
    p.totalInvoices = readInt(b, "totalInvoices");
    p.monthlyBreakdown = readRecords<MonthlyPnlPoint>(b, "monthlyBreakdown");
    p.categoryBreakdown = readRecords<CategoryPnl>(b, "categoryBreakdown");
    p.topProfitable = readRecords<MedicinePnl>(b, "topProfitable");
    p.leastProfitable = readRecords<MedicinePnl>(b, "leastProfitable");
    return p;
}

GstRateRow GstRateRow::fromJson(const json& b)
{
    return {readDouble(b, "gstRate"), readDouble(b, "taxableValue"), readDouble(b, "cgst"), readDouble(b, "sgst")};
}

Gstr3bSummary Gstr3bSummary::fromJson(const json& b)
{
    requireObject(b, "GSTR-3B summary");
    Gstr3bSummary g;
    g.taxableOutwardSupplies = readDouble(b, "taxableOutwardSupplies");
    g.totalCgstLiability = readDouble(b, "totalCgstLiability");
    g.totalSgstLiability = readDouble(b, "totalSgstLiability");
    g.totalTaxLiability = readDouble(b, "totalTaxLiability");
    g.totalInvoices = readInt(b, "totalInvoices");
    g.taxableInwardSupplies = readDouble(b, "taxableInwardSupplies");
    g.inputCgst = readDouble(b, "inputCgst");
    g.inputSgst = readDouble(b, "inputSgst");
    g.totalItcClaimable = readDouble(b, "totalItcClaimable");
    g.netTaxPayable = readDouble(b, "netTaxPayable");
    g.outputRateBreakdown = readRecords<GstRateRow>(b, "outputRateBreakdown");
    return g;
}

} // namespace kelvora::reports

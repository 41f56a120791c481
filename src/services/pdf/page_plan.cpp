/*
 * Splits an invoice's items into pages from estimated row heights, without measuring or drawing
 * text. Both layouts follow the same path: the name column's width and the item's name give a line
 * count, the line count picks a row height, and planPages fills the height left after the header
 * with those rows. The layouts differ in their estimates and in the room they ask for the footer.
 * Nothing is kept between calls, so a plan depends only on the arguments.
 */
#include "services/pdf/page_plan.h"

#include "services/pdf/document_values.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace kelvora {

namespace {

bool anyTradeOrScheme(const std::vector<InvoiceLine>& items)
{
    return std::any_of(items.begin(), items.end(), [](const InvoiceLine& item) { return item.hasTradeOrScheme(); });
}

QString planName(const InvoiceLine& item)
{
    // A medicine name that is present wins even when it is empty; the item name counts only when
    // there is none.
    return item.medicineName ? *item.medicineName : item.itemName.value_or(QString());
}

int clampLines(double lines)
{
    // Clamping keeps the result within 1 to 4, so callers can index their four-entry height tables
    // with it minus one. An empty name gives 0 lines and still takes one.
    return int(std::clamp(std::ceil(lines), 1.0, 4.0));
}

} // namespace

PagePlan planPages(const std::vector<double>& rowHeights, double itemArea, double footerAllowance)
{
    // With an area of 100 and a footer of 30, rows of 40, 40 and 15 give {0, 1, 2} and an empty
    // footer page: the last row fits at 95 but not at 125 with the footer. Had the last row been
    // 25, it would reach 105 and open the second page itself.
    PagePlan plan;
    std::vector<std::size_t> current;
    double used = 0.0;
    bool openedForFooter = false;
    for (std::size_t i = 0; i < rowHeights.size(); ++i) {
        const double h = rowHeights[i];
        const bool last = i + 1 == rowHeights.size();
        const double need = h + (last ? footerAllowance : 0.0);
        if (used + need <= itemArea) {
            current.push_back(i);
            used += h;
        } else if (!last || used + h > itemArea) {
            // The full page is closed without this row, which becomes the first of the next one.
            // Assigning `current` anew also gives the moved-from vector a known content again.
            plan.push_back(std::move(current));
            current = {i};
            used = h;
        } else {
            // Reached only by the last row, when it fits but the footer does not.
            current.push_back(i);
            plan.push_back(std::move(current));
            current = {};
            used = 0.0;
            openedForFooter = true;
        }
    }
    // An invoice without rows still gets one page, and the empty page opened for the footer is
    // kept although it holds no items.
    if (!current.empty() || plan.empty() || openedForFooter)
        plan.push_back(std::move(current));
    return plan;
}

// ------------------------------------------------------------------------------------ invoice plan

namespace invoiceplan {

double estimateTextWidth(const QString& text)
{
    double w = 0.0;
    for (const QChar c : text) {
        // The order of the tests matters: narrow characters such as 'I' and '1' equal their own
        // upper case and would otherwise count 4.8. Other digits and caseless signs do fall into
        // that class, so "Mil 5" gives 5.5 + 2.2 + 2.2 + 2.2 + 4.8 = 16.9.
        if (c == QLatin1Char('W') || c == QLatin1Char('M'))
            w += 5.5;
        else if (QStringLiteral("Il1 .,-i").contains(c))
            w += 2.2;
        else if (c.toUpper() == c)
            w += 4.8;
        else
            w += 4.0;
    }
    return w;
}

int infoRows(const InvoiceDocument& invoice, bool estimate)
{
    int left = 3 + (invoice.customerPhone.isEmpty() ? 0 : 1);
    const int address = !invoice.customerAddress.isEmpty() || !invoice.customerState.isEmpty() ? 1 : 0;
    int right = 1;
    if (!estimate && !invoice.customerGstNumber.isEmpty())
        ++right;
    for (const QString& value : {invoice.customerPanNumber, invoice.customerDlNumber, invoice.customerAadharNumber,
                                 invoice.customerFoodLicenceNumber})
        if (!value.isEmpty())
            ++right;
    // Half the entries, rounded up. Entries move from left to right until the left side is no
    // longer than that; the address stays left but counts there. With phone and address and
    // nothing extra on the right, 4 + 1 against 1 becomes 2 + 1 against 3, so 3 rows.
    const int half = (left + address + right + 1) / 2;
    while (left + address > half && left > right) {
        --left;
        ++right;
    }
    return std::max(left + address, right);
}

double itemArea(const InvoiceDocument& invoice, bool estimate, bool hasLogo)
{
    const double header = hasLogo ? 60.0 : 48.0;
    const double info = infoRows(invoice, estimate) * 12.0 + 8.0;
    // With a logo and three info rows, 60 + 2 + 44 + 4 + 21 + 3 = 134 is taken off, which leaves
    // 273.53 for items.
    return 407.53 - (header + 2.0 + info + 4.0 + 21.0 + 3.0);
}

double nameColumnWidth(const InvoiceDocument& invoice)
{
    return invoice.isWholesale || anyTradeOrScheme(invoice.lines) ? 107.0 : 113.0;
}

double rowHeight(const InvoiceLine& item, double nameColumnWidth)
{
    static constexpr double heights[] = {13.0, 22.5, 32.0, 41.5};
    // The estimate is raised by a tenth before it is divided: a name of 200 in a column of 113
    // gives 220 / 113 = 1.95, so two lines and a height of 22.5.
    return heights[clampLines(estimateTextWidth(planName(item)) * 1.1 / nameColumnWidth) - 1];
}

PagePlan plan(const InvoiceDocument& invoice, bool hasLogo, bool hasSignature)
{
    const bool estimate = pdfdoc::InvoiceFlags::of(invoice).estimate;
    const double nameWidth = nameColumnWidth(invoice);
    std::vector<double> heights;
    heights.reserve(invoice.lines.size());
    for (const InvoiceLine& item : invoice.lines)
        heights.push_back(rowHeight(item, nameWidth));
    return planPages(heights, itemArea(invoice, estimate, hasLogo), hasSignature ? 0.9 * 130.0 : 0.9 * 110.0);
}

} // namespace invoiceplan

// -------------------------------------------------------------------------------- dot-matrix plan

namespace dotmatrixplan {

namespace {

constexpr double kPrintableWidth = 579.28;

int lines(const QString& text, double charWidth, double width)
{
    if (text.isEmpty())
        return 0;
    // Counts whole characters against the width without regard to word breaks. At 5.3 each, 36
    // characters fit the 192.52 of the customer column and a 37th starts a second line.
    return int(std::ceil(double(text.size()) * charWidth / width));
}

} // namespace

int headerLines(const InvoiceDocument& invoice, const StoreHeader& store, bool estimate)
{
    const double ws = kPrintableWidth * 2.2 / 5.2 - 8.0;
    const double wp = kPrintableWidth * 1.8 / 5.2 - 8.0;
    // The name is measured in upper case at a wider character than the details, so about 30
    // characters fill a line of the store column.
    int s = lines(store.name.toUpper(), 7.7, ws);
    for (const QString& detail : store.detailLines())
        s += lines(detail, 5.3, ws);

    int p = 0;
    if (!estimate) {
        const QString& name = invoice.customerName;
        if (!name.isEmpty())
            p += lines(QStringLiteral("M/S ") + name, 5.3, wp);
        QStringList parts;
        for (const QString& part : {invoice.customerAddress, invoice.customerState})
            if (!part.isEmpty())
                parts << part;
        if (!invoice.customerStateCode.isEmpty())
            parts << QStringLiteral("Code: ") + invoice.customerStateCode;
        // With no address, state or code the joined text is empty and adds no line.
        p += lines(parts.join(QStringLiteral(", ")), 5.3, wp);
        const QString& dl = invoice.customerDlNumber;
        if (!dl.isEmpty())
            p += lines(QStringLiteral("D.L.No. : ") + dl, 5.3, wp);
        const QString& gst = invoice.customerGstNumber;
        if (!gst.isEmpty())
            p += lines(QStringLiteral("GST No. : ") + gst, 5.3, wp);
        const QString& phone = invoice.customerPhone;
        if (!phone.isEmpty())
            p += lines(QStringLiteral("Ph : ") + phone, 5.3, wp);
    }
    // The two blocks stand side by side, so the taller one counts, with three lines as the least.
    return std::max({s, p, 3});
}

double itemArea(int headerLines)
{
    // Three header lines take 28.8 + 54 = 82.8 and leave 320.73.
    return 403.53 - (headerLines * 9.6 + 8.0 + 20.0 + 2.0 + 24.0);
}

double nameColumnWidth(bool schemeColumn, bool estimate)
{
    // The name column has 2.8 shares of the total. Scheme column and non-estimate each add 0.7, so
    // with both the total is 12.6 and the name gets 128.73 - 6 = 122.73; with neither it gets
    // 138.82.
    const double total = 9.3 + 0.7 + 1.2 + (schemeColumn ? 0.7 : 0.0) + (estimate ? 0.0 : 0.7);
    return kPrintableWidth * 2.8 / total - 6.0;
}

double rowHeight(const InvoiceLine& item, double nameColumnWidth)
{
    static constexpr double heights[] = {13.5, 23.0, 33.0, 42.0};
    const QString name = planName(item);
    return heights[clampLines(double(name.size()) * 5.3 / nameColumnWidth) - 1];
}

bool schemeColumn(const InvoiceDocument& invoice)
{
    return invoice.isWholesale || anyTradeOrScheme(invoice.lines);
}

PagePlan plan(const InvoiceDocument& invoice, const StoreHeader& store)
{
    const bool estimate = pdfdoc::InvoiceFlags::of(invoice).estimate;
    // The scheme column is decided once from all items, so each row is estimated at the same name
    // width.
    const double nameWidth = nameColumnWidth(schemeColumn(invoice), estimate);
    std::vector<double> heights;
    heights.reserve(invoice.lines.size());
    for (const InvoiceLine& item : invoice.lines)
        heights.push_back(rowHeight(item, nameWidth));
    return planPages(heights, itemArea(headerLines(invoice, store, estimate)), 85.0);
}

} // namespace dotmatrixplan

} // namespace kelvora

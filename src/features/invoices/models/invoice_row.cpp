/*
 * Turns the JSON map of an invoice into what the list shows, and picks the rows a chip lets
 * through. One row or a whole list is filtered by the same private passes(), and the list version
 * returns positions instead of copies of the rows. InvoiceRowView::of gathers the texts, badges
 * and sync chip in one go by calling the small readers above it. The functions on rows keep no
 * state; the selection is separate and knows rows by id only.
 */
#include "features/invoices/models/invoice_row.h"

#include "core/number_text.h"
#include "features/invoices/providers/invoice_list_state.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace kelvora {

namespace invoice_rows {

QString paymentStatus(const json& row)
{
    return jsonIsMissing(row, "paymentStatus") ? QStringLiteral("paid") : readAnyText(row, "paymentStatus").toLower();
}

namespace {

bool isAscii(std::string_view text)
{
    // The cast matters where char is signed: bytes from 0x80 up would be negative there and pass
    // as ASCII.
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Whether paymentStatus(row) is `lower` (ASCII, lower case). A status of ASCII text is compared as it is
// stored, without a text made for each row of a list of thousands; any other is read as paymentStatus
// reads it.
bool paymentStatusIs(const json& row, std::string_view lower)
{
    const json* status = jsonField(row, "paymentStatus");
    if (!status || status->is_null())
        return lower == "paid";
    if (status->is_string()) {
        const std::string& text = status->get_ref<const std::string&>();
        // Folding case byte by byte is right for ASCII letters only; other text goes through
        // QString below.
        if (isAscii(text))
            return text.size() == lower.size()
                   && std::equal(text.begin(), text.end(), lower.begin(), [](char a, char b) {
                          // Only the stored side is folded, as lower is in lower case already: 'P'
                          // is 80, and 80 - 65 + 97 is 112, 'p'. The equal sizes checked first
                          // keep the comparison within lower.
                          return (a >= 'A' && a <= 'Z' ? char(a - 'A' + 'a') : a) == b;
                      });
    }
    return paymentStatus(row) == QLatin1String(lower.data(), qsizetype(lower.size()));
}

// passesFilter with the chip's text read once for a whole list: `lower` is filter.toLower() as bytes
// when that is ASCII, else empty.
bool passes(const json& row, const QString& filter, const std::string& lower)
{
    // The chip names are matched exactly and come before any payment status. "Paid" has no branch
    // of its own and ends up in the status comparison as "paid".
    if (filter == QLatin1String("All"))
        return true;
    if (filter == QLatin1String("Online"))
        return jsonIsMissing(row, "syncStatus") || readAnyText(row, "syncStatus") == QLatin1String("synced");
    // Not the opposite of "Online": this takes only pending and failed, so a row with some other
    // sync status, say "syncing", passes neither chip.
    if (filter == QLatin1String("Offline"))
        return invoice_list::isUnsynced(row);
    if (filter == QLatin1String("Estimate"))
        return readBool(row, "isEstimate");
    if (filter == QLatin1String("Unpaid"))
        return !paymentStatusIs(row, "paid");
    // An empty lower means either an empty filter or one that is not ASCII, and isEmpty() tells
    // them apart. An empty filter matches only an empty status; one that is not ASCII is compared
    // as QString below.
    if (!lower.empty() || filter.isEmpty())
        return paymentStatusIs(row, lower);
    return paymentStatus(row) == filter.toLower();
}

std::string asciiLower(const QString& filter)
{
    const QString lower = filter.toLower();
    const std::string bytes = lower.toStdString();
    return isAscii(bytes) ? bytes : std::string();
}

} // namespace

bool passesFilter(const json& row, const QString& filter)
{
    return passes(row, filter, asciiLower(filter));
}

std::vector<int> visibleRows(const std::vector<json>& rows, const QString& filter)
{
    // Lowered once here instead of once per row.
    const std::string lower = asciiLower(filter);
    std::vector<int> out;
    out.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (passes(rows[i], filter, lower))
            out.push_back(int(i));
    return out;
}

QString label(const json& row)
{
    for (std::string_view key : {"invoiceNumber", "id", "localId"})
        if (!jsonIsMissing(row, key))
            return readAnyText(row, key);
    return QStringLiteral("N/A");
}

double amount(const json& row)
{
    const std::optional<double> total = readOptNumber(row, "totalAmount");
    // A total of 0 or below counts as not given. With totalAmount 0 and lines of 120 and 30.5 the
    // result is 150.5.
    if (total && *total > 0)
        return *total;
    // Once there are lines their sum stands, even when it is 0; amountReceived is read only
    // without lines. A line that is not a map adds 0.
    if (const json* items = readOptList(row, "items"); items && !items->empty()) {
        double sum = 0;
        for (const json& item : *items)
            sum += item.is_object() ? readDouble(item, "totalPrice") : 0.0;
        return sum;
    }
    return readDouble(row, "amountReceived");
}

QString amountText(const json& row) { return QStringLiteral("₹") + formatMoney2(amount(row)); }

int lineCount(const json& row)
{
    // An empty list gives 0 here and does not fall through to totalItemsCount, unlike amount(),
    // which passes over an empty list.
    if (const json* items = readOptList(row, "items"))
        return int(items->size());
    if (const std::optional<qint64> count = readOptInt(row, "totalItemsCount"))
        return int(*count);
    return 1;
}

SyncChip syncChip(const json& row)
{
    const QString status = readAnyText(row, "syncStatus");
    if (status == QLatin1String("failed"))
        return SyncChip::Failed;
    if (status == QLatin1String("pending"))
        return SyncChip::Pending;
    return SyncChip::None;
}

std::vector<Badge> badges(const json& row)
{
    std::vector<Badge> out;
    // Decides between two badges that exclude each other: a cancelled invoice shows the cancelled
    // one even without an irn, and never the plain e-invoice one.
    const bool cancelled = readAnyText(row, "eInvoiceStatus") == QLatin1String("Cancelled");
    if (readBool(row, "excludeFromGst"))
        out.push_back(Badge::GstExcluded);
    if (readBool(row, "isZeroGst"))
        out.push_back(Badge::ZeroGst);
    if (hasText(row, "irn") && !cancelled)
        out.push_back(Badge::EInvoice);
    if (cancelled)
        out.push_back(Badge::IrnCancelled);
    if (hasText(row, "ewbNo"))
        out.push_back(Badge::EWaybill);
    return out;
}

QString badgeText(Badge badge)
{
    switch (badge) {
    case Badge::GstExcluded: return QStringLiteral("GST Excluded");
    case Badge::ZeroGst: return QStringLiteral("Zero GST");
    case Badge::EInvoice: return QStringLiteral("E-Invoice");
    case Badge::IrnCancelled: return QStringLiteral("IRN Cancelled");
    case Badge::EWaybill: return QStringLiteral("E-Waybill");
    }
    // Reached only by a value outside the enumerators, which gets an empty text.
    return {};
}

} // namespace invoice_rows

InvoiceRowView InvoiceRowView::of(const json& row)
{
    using namespace invoice_rows;
    InvoiceRowView v;
    v.id = invoice_list::rowId(row);
    v.label = invoice_rows::label(row);
    v.wholesale = readBool(row, "isWholesale");
    const std::optional<double> returned = readOptNumber(row, "returnedAmount");
    // The returned amount decides whether there is a badge at all; isFullyReturned only chooses
    // its wording.
    if (returned && *returned > 0)
        v.returnBadge = readBool(row, "isFullyReturned") ? QStringLiteral("Full Return") : QStringLiteral("Partial Return");
    const QString customer = readAnyText(row, "customerName");
    v.customer = customer.isEmpty() ? QStringLiteral("Walk-in Customer") : customer;
    v.date = invoice_list::displayDate(row);
    v.itemsText = QString::number(lineCount(row)) + QStringLiteral(" items");
    v.badges = invoice_rows::badges(row);
    v.amount = amountText(row);
    v.chip = syncChip(row);
    // An error text still present on a row that is neither pending nor failed is not shown.
    if (v.chip != SyncChip::None && !jsonIsMissing(row, "syncError"))
        v.syncError = readAnyText(row, "syncError");
    const QString payment = jsonIsMissing(row, "paymentStatus") ? QStringLiteral("Paid") : readAnyText(row, "paymentStatus");
    // Compared in lower case but shown as stored: "PAID" gives no badge, while "Partial" appears
    // as "Partial".
    if (payment.toLower() != QLatin1String("paid"))
        v.paymentBadge = payment;
    v.paymentMode = jsonIsMissing(row, "paymentMode") ? QStringLiteral("Cash") : readAnyText(row, "paymentMode");
    return v;
}

void InvoiceSelection::toggle(const QString& id)
{
    // remove() tells whether the id was there, so one call both tests and takes it out.
    if (!ids.remove(id))
        ids.insert(id);
    // Removing the last id ends selection mode, but adding one does not start it: the caller sets
    // active.
    if (ids.isEmpty())
        active = false;
}

void InvoiceSelection::addAll(const QStringList& visibleIds)
{
    for (const QString& id : visibleIds)
        ids.insert(id);
}

void InvoiceSelection::clear()
{
    ids.clear();
    active = false;
}

} // namespace kelvora

/*
 * Prepares the data for exporting list rows as PDF: completes a row from the server where that
 * applies, takes out its lines, and builds the store header, images and file names. A failed
 * request falls back to the loaded row, while data of the wrong shape throws, so callers have to
 * handle both.
 */
#include "features/invoices/services/invoice_pdf_inputs.h"

#include "core/file_names.h"
#include "services/invoice_service.h"
#include "features/settings/models/settings_models.h"

#include <stdexcept>

namespace kelvora::invoice_pdf {

namespace {

// The same text is written out in invoice_detail::defaultStoreName; change both together to keep
// the two headers alike.
constexpr auto kDefaultStoreName = "Kelvora Pharmacy";

// The first non-empty text: the invoice's key, then the setting.
QString pick(const json* invoice, std::string_view key, const QString* setting, const QString& fallback = {})
{
    if (invoice && !key.empty())
        if (QString own = readString(*invoice, key); !own.isEmpty())
            return own;
    // An empty setting is passed over like an empty invoice key, so a blank store name in both
    // places still ends in the fallback.
    if (setting && !setting->isEmpty())
        return *setting;
    return fallback;
}

// Either pointer may be null. Without an invoice only the settings count, and without both the
// name is the default and the other texts are empty.
StoreHeader header(const json* invoice, const StoreSettingsResponse* s)
{
    StoreHeader h;
    h.name = pick(invoice, "storeName", s ? &s->name : nullptr, QString::fromLatin1(kDefaultStoreName));
    h.address = pick(invoice, "storeAddress", s ? &s->address : nullptr);
    h.phone = pick(invoice, "storePhone", s ? &s->phone : nullptr);
    h.gstNumber = pick(invoice, "storeGst", s ? &s->gstNumber : nullptr);
    h.drugLicence = pick(invoice, "storeLicense", s ? &s->licenseNumber : nullptr);
    h.foodLicenceNumber = pick(nullptr, {}, s ? &s->foodLicenceNumber : nullptr);
    h.state = pick(invoice, "storeState", s ? &s->state : nullptr);
    h.stateCode = pick(invoice, "storeStateCode", s ? &s->stateCode : nullptr);
    return h;
}

} // namespace

bool fetchesServerCopy(const json& row)
{
    // A row with the id "42" and the status "pending" is not fetched, because its local copy is
    // the one to export.
    return !readString(row, "id").isEmpty() && readString(row, "syncStatus") != QLatin1String("pending");
}

// The service is held by reference across the await, so it must outlive the task; the row is the
// coroutine's own copy and remains available as the fallback.
QCoro::Task<json> fullInvoice(InvoiceService& invoices, json row)
{
    if (!fetchesServerCopy(row))
        co_return row;
    Result<json> server = co_await invoices.getInvoiceById(readString(row, "id"));
    if (server.isFailure())
        co_return row; // not an error: the row as it was loaded
    // A successful answer of another type is not replaced by the row; the exception reaches
    // whoever awaits the task.
    if (!server.data().is_object())
        throw std::runtime_error("The server's invoice is not a record");
    co_return std::move(server.data());
}

std::vector<json> invoiceLines(const json& invoice)
{
    std::vector<json> lines;
    const json* items = jsonField(invoice, "items");
    // Missing lines are not an error here: the result is simply empty.
    if (!items || !items->is_array())
        return lines;
    for (const json& item : *items) {
        // One bad entry rejects the whole invoice, so no document is made with a line silently
        // left out.
        if (!item.is_object())
            throw std::runtime_error("An invoice line is not a record");
        lines.push_back(item);
    }
    return lines;
}

StoreHeader invoiceStoreHeader(const json& invoice, const StoreSettingsResponse* settings)
{
    return header(&invoice, settings);
}

StoreHeader settingsStoreHeader(const StoreSettingsResponse* settings)
{
    return header(nullptr, settings);
}

std::optional<QByteArray> settingsImage(const std::optional<QString>& base64)
{
    if (!base64 || base64->isEmpty())
        return std::nullopt;
    // Text that decodes to no bytes counts as no image, so a returned value is never empty.
    auto decoded = QByteArray::fromBase64Encoding(base64->toLatin1());
    if (!decoded || decoded.decoded.isEmpty())
        return std::nullopt;
    return decoded.decoded;
}

QString invoiceFileName(const json& invoice)
{
    QString label = readString(invoice, "invoiceNumber");
    if (label.isEmpty())
        label = readString(invoice, "localId");
    if (label.isEmpty())
        label = QStringLiteral("Unknown");
    // The number is free text, so the finished name, extension included, goes through
    // safeFileName.
    return safeFileName(QStringLiteral("Invoice_") + label + QStringLiteral(".pdf"));
}

QString bulkFileName(qint64 msecsSinceEpoch)
{
    // For 1700000000000 the name is "Invoices_Bulk_1700000000000.pdf"; two exports given the same
    // millisecond get the same name.
    return QStringLiteral("Invoices_Bulk_%1.pdf").arg(msecsSinceEpoch);
}

} // namespace kelvora::invoice_pdf

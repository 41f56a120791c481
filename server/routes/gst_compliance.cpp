// GST compliance: the store's e-invoice and e-way bill settings with the connection test, the month's
// GSTR-1 preview and JSON file, the month's use of the GST interfaces, and the e-invoice actions of one
// invoice (IRN, cancellation, PDF, e-way bill). The replies are plausible stand-ins: no real GST
// interface is called. The settings hold passwords: they are never logged nor sent back (a save without
// one keeps the stored one), and only an administrator changes them; anyone signed in may read the rest
// (the invoice screen asks whether e-invoicing is on).

#include "core/server_clock.h"
#include "core/document_store.h"
#include "core/tenant_clock.h"
#include "routes/sales_figures.h"
#include "core/route_family.h"
#include "core/router.h"
#include "core/server_context.h"
#include "records/store_records.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDateTime>
#include <QSet>

#include <algorithm>
#include <variant>

namespace kelvora::server {

namespace {

// Works on three kinds of tenant documents: the settings, the invoices and a count of calls per
// month. The settings handlers write whole documents, which settingsOf reads back or replaces with
// defaults. Each invoice action starts in actionInvoice, which returns either the invoice or a
// finished refusal; a handler that changes the invoice edits its copy, puts it back whole and then
// calls countCall. The order of the actions is carried by the invoice itself: generateIrn sets the
// status that cancellation, PDF and e-way bill depend on, and cancelIrn closes them again. The
// return handlers pick a month's invoices through invoicesOf and leave them unchanged.
const QString kSettings = QStringLiteral("settings");
const QString kEinvoiceId = QStringLiteral("einvoice");
const QString kEwaybillId = QStringLiteral("ewaybill");
// One document per month and tenant; its id is the month as "yyyy-MM", which is also the form the
// usage route takes.
const QString kUsage = QStringLiteral("gst_usage");
const QString kInvoices = QStringLiteral("invoices");

// Used until a tenant saves for the first time. With enabled false, actionInvoice refuses every
// invoice action. The fallback of true for sandbox is repeated in putEinvoice and testConnection,
// so the three have to change together.
json einvoiceDefaults()
{
    return json{{"enabled", false}, {"sandbox", true}, {"username", ""}, {"password", ""}};
}

// There is no defaultDistanceKm here: the member exists only after a save that gave a number, so
// readers must cope with its absence.
json ewaybillDefaults()
{
    return json{{"enabled", false}, {"username", ""}, {"password", ""}, {"defaultTransportMode", "Road"}};
}

// The settings as they are sent: without the password, saying only whether one is stored.
json shownSettings(json settings)
{
    // The flag has to be worked out before the password is erased. The settings come in by value,
    // so the caller's copy keeps its password.
    settings["passwordSet"] = !textField(settings, "password").isEmpty();
    settings.erase("password");
    return settings;
}

// The password a save stores: the one given, else the one stored before.
std::string passwordToStore(ServerContext& ctx, const QString& tenant, const QString& id, const json& body)
{
    // An empty text counts as not given, so a form that shows a blank password field can be saved
    // without losing the stored one.
    const QString given = textField(body, "password");
    if (!given.isEmpty())
        return toStd(given);
    // This read has to happen before the caller's put, which replaces the whole document. With
    // nothing stored yet the result is an empty text.
    const auto stored = ctx.store.get(tenant, kSettings, id);
    return toStd(stored ? textField(*stored, "password") : QString());
}

// The result still holds the password, which testConnection needs. Whatever is sent to a client
// has to go through shownSettings first.
json settingsOf(ServerContext& ctx, const QString& tenant, const QString& id)
{
    auto doc = ctx.store.get(tenant, kSettings, id);
    // A stored document is returned as it is and not merged with the defaults, so readers pass
    // their own fallback to flagOf for a member it may lack.
    json settings = doc ? *doc : (id == kEinvoiceId ? einvoiceDefaults() : ewaybillDefaults());
    settings.erase("id");
    return settings;
}

// Counts one call of a GST interface in the month's usage. The names begin with the group the usage
// screen counts them under ("einvoice", "ewaybill", "gstr1", "auth": a connection test signs in).
void countCall(ServerContext& ctx, const QString& tenant, const char* operation)
{
    // The month is that of the call, not of the return it concerns: exporting period 032025 on a
    // day in April 2025 counts under "2025-04".
    const QString period = serverToday().toString(QStringLiteral("yyyy-MM"));
    // The first call of a month finds no document and starts from an empty usage object, so the
    // reference taken next has something to point at.
    auto doc = ctx.store.get(tenant, kUsage, period).value_or(json{{"usage", json::object()}});
    // A reference into doc, not a copy: the raised count reaches the store only because doc itself
    // is put below.
    auto& usage = doc["usage"];
    // An operation not seen this month starts from 0, so its first call stores 1. A new operation
    // name needs no preparation elsewhere.
    usage[operation] = usage.value(operation, 0) + 1;
    ctx.store.put(tenant, kUsage, period, doc);
}

Response putEinvoice(ServerContext& ctx, Request& request)
{
    const auto body = request.jsonObject();
    if (!body)
        return Response::error(400, QStringLiteral("Invalid request body"));
    // The document is built anew, so a member left out of the request falls back to its default
    // here instead of keeping its stored value; a request without "enabled" switches e-invoicing
    // off. Only the password is carried over.
    json doc{{"enabled", flagOf(*body, "enabled", false)},
             {"sandbox", flagOf(*body, "sandbox", true)},
             {"username", toStd(textField(*body, "username"))},
             {"password", passwordToStore(ctx, request.tenantId(), kEinvoiceId, *body)}};
    ctx.store.put(request.tenantId(), kSettings, kEinvoiceId, doc);
    return Response::message(QStringLiteral("E-invoice settings saved"));
}

Response putEwaybill(ServerContext& ctx, Request& request)
{
    const auto body = request.jsonObject();
    if (!body)
        return Response::error(400, QStringLiteral("Invalid request body"));
    // Absent and null both mean no default distance and are accepted; any other value that is not
    // a number is refused before anything is stored.
    const auto distance = body->find("defaultDistanceKm");
    if (distance != body->end() && !distance->is_null() && !distance->is_number())
        return Response::error(400, QStringLiteral("defaultDistanceKm must be a number"));
    const QString mode = textField(*body, "defaultTransportMode");
    static const QStringList modes{"Road", "Rail", "Air", "Ship"};
    // An empty mode passes, because it becomes "Road" below. The comparison is exact, so "road" is
    // refused.
    if (!mode.isEmpty() && !modes.contains(mode))
        return Response::error(400, QStringLiteral("Unknown transport mode"));
    json doc{{"enabled", flagOf(*body, "enabled", false)},
             {"username", toStd(textField(*body, "username"))},
             {"password", passwordToStore(ctx, request.tenantId(), kEwaybillId, *body)}};
    // The new document replaces the old one, so a save without a number also removes a distance
    // stored earlier.
    if (distance != body->end() && distance->is_number())
        doc["defaultDistanceKm"] = *distance;
    doc["defaultTransportMode"] = toStd(mode.isEmpty() ? QStringLiteral("Road") : mode);
    ctx.store.put(request.tenantId(), kSettings, kEwaybillId, doc);
    return Response::message(QStringLiteral("E-waybill settings saved"));
}

Response testConnection(ServerContext& ctx, Request& request)
{
    const json settings = settingsOf(ctx, request.tenantId(), kEinvoiceId);
    // Counted before the checks, so an attempt that fails because e-invoicing is off or the
    // credentials are missing still appears in the month's usage.
    countCall(ctx, request.tenantId(), "auth_test_connection");
    // A failed test is a normal reply with success false, not an error response: the request
    // itself was handled, and the client reads the outcome from the members.
    if (!flagOf(settings, "enabled", false))
        return Response::ofJson(json{{"success", false}, {"error", "E-invoicing is not enabled"}});
    if (textField(settings, "username").isEmpty() || textField(settings, "password").isEmpty())
        return Response::ofJson(json{{"success", false}, {"error", "E-invoice credentials are not configured"}});
    return Response::ofJson(json{{"success", true}, {"sandbox", flagOf(settings, "sandbox", true)}});
}

// "MMyyyy" -> the month's first day; invalid when the text is not one.
QDate monthOf(const QString& period, const QString& format)
{
    // A day is put in front because a month alone does not make a full date: "042025" with
    // "MMyyyy" is read as "01042025" with "ddMMyyyy", giving 1 April 2025, while "132025" gives an
    // invalid date. With "yyyy-MM" the same step reads "012025-04".
    return QDate::fromString(QStringLiteral("01") + period, QStringLiteral("dd") + format);
}

// Reads all the tenant's invoices and keeps those of the month, so the cost grows with the whole
// history. Preview and export both use it and therefore agree on which invoices belong to a
// period.
std::vector<json> invoicesOf(ServerContext& ctx, const QString& tenant, QDate month)
{
    std::vector<json> out;
    for (auto& invoice : ctx.store.list(tenant, kInvoices).items) {
        if (flagOf(invoice, "isEstimate", false))
            continue; // an estimate is no supply
        // The month of the invoice's day in India, not of its text: a sale at 00:30 on the 1st is
        // stored as the evening before in UTC.
        QDateTime when = parseStoredTime(textField(invoice, "invoiceDate"));
        // Without a readable invoice date the moment of creation decides. An invoice with neither
        // belongs to no month and is left out.
        if (!when.isValid())
            when = parseStoredTime(textField(invoice, "createdAt"));
        if (when.isValid() && when.date().year() == month.year() && when.date().month() == month.month())
            out.push_back(invoice);
    }
    return out;
}

// The customer's GSTIN alone decides between the two groups, and one made of blanks counts as
// missing. Preview and export share this test, so their split is the same.
bool isB2b(const json& invoice)
{
    return !textField(invoice, "customerGstin").trimmed().isEmpty();
}

Response gstr1Preview(ServerContext& ctx, Request& request)
{
    const QString period = request.queryValue(QStringLiteral("period"));
    const QDate month = monthOf(period, QStringLiteral("MMyyyy"));
    if (!month.isValid())
        return Response::error(400, QStringLiteral("period must be MMYYYY"));
    qint64 b2b = 0, b2c = 0;
    // A set, because the summary has one line per code, not per item: items with the codes 3004,
    // 3004 and 9018, even on different invoices, give a count of 2.
    QSet<QString> hsn;
    for (const auto& invoice : invoicesOf(ctx, request.tenantId(), month)) {
        (isB2b(invoice) ? b2b : b2c) += 1;
        // An invoice without an items array still counts as an invoice; it just adds no codes.
        if (const auto items = invoice.find("items"); items != invoice.end() && items->is_array())
            for (const auto& item : *items)
                if (const QString code = textField(item, "hsnCode").trimmed(); !code.isEmpty())
                    hsn.insert(code); // a line without a code is no line of the HSN summary
    }
    return Response::ofJson(json{{"period", toStd(period)},
                                 {"b2bInvoiceCount", b2b},
                                 {"b2cInvoiceCount", b2c},
                                 {"hsnLineCount", static_cast<qint64>(hsn.size())}});
}

Response gstr1Export(ServerContext& ctx, Request& request)
{
    const QString period = request.queryValue(QStringLiteral("period"));
    const QDate month = monthOf(period, QStringLiteral("MMyyyy"));
    if (!month.isValid())
        return Response::error(400, QStringLiteral("period must be MMYYYY"));
    // Created as arrays, so that a month without invoices is written as [] and not as null.
    json b2b = json::array(), b2cs = json::array();
    for (const auto& invoice : invoicesOf(ctx, request.tenantId(), month)) {
        // The part both groups have in common; only an entry for a registered customer gets "ctin"
        // as well.
        json entry{{"inum", toStd(textField(invoice, "invoiceNumber"))},
                   {"val", invoice.value("totalAmount", 0.0)}};
        if (isB2b(invoice)) {
            entry["ctin"] = toStd(textField(invoice, "customerGstin"));
            b2b.push_back(entry);
        } else {
            b2cs.push_back(entry);
        }
    }
    // The store's own GSTIN comes from a third settings document, with the id "store". If there is
    // none, the file is still produced with an empty gstin.
    const auto settings = ctx.store.get(request.tenantId(), kSettings, QStringLiteral("store"));
    json file{{"gstin", toStd(settings ? textField(*settings, "gstNumber") : QString())},
              {"fp", toStd(period)},
              {"b2b", b2b},
              {"b2cs", b2cs}};
    // Reached only when a file was built, so a refused period is not counted. The preview does not
    // count at all.
    countCall(ctx, request.tenantId(), "gstr1_export");
    return Response::ofJson(file);
}

Response usage(ServerContext& ctx, Request& request)
{
    const QString period = request.queryValue(QStringLiteral("period"));
    // The accepted text serves directly as the document id, so it must have the same form as the
    // month countCall writes.
    if (!monthOf(period, QStringLiteral("yyyy-MM")).isValid())
        return Response::error(400, QStringLiteral("period must be YYYY-MM"));
    const auto doc = ctx.store.get(request.tenantId(), kUsage, period);
    // A month without calls is no error: it gives an empty object and a total of 0.
    json counts = doc ? doc->value("usage", json::object()) : json::object();
    qint64 total = 0;
    for (const auto& [name, calls] : counts.items())
        total += calls.get<qint64>();
    return Response::ofJson(json{{"period", toStd(period)}, {"usage", counts}, {"totalCalls", total}});
}

// The invoice of an e-invoice action, or the refusal.
std::variant<json, Response> actionInvoice(ServerContext& ctx, Request& request, bool needsIrn)
{
    // The checks run from the store to the invoice: the switch first, then whether the invoice
    // exists, then its IRN. With e-invoicing off, even an unknown id gets the 400.
    if (!flagOf(settingsOf(ctx, request.tenantId(), kEinvoiceId), "enabled", false))
        return Response::error(400, QStringLiteral("E-invoicing is not enabled for this store"));
    auto invoice = ctx.store.get(request.tenantId(), kInvoices, request.param("id"));
    if (!invoice)
        return Response::error(404, QStringLiteral("Invoice not found"));
    // A cancelled invoice keeps its irn text, so the text alone proves nothing; the status has to
    // be read with it.
    const bool hasIrn = !textField(*invoice, "irn").isEmpty() && textField(*invoice, "einvoiceStatus") != "Cancelled";
    if (needsIrn && !hasIrn)
        return Response::error(400, QStringLiteral("No IRN has been generated for this invoice"));
    return *invoice;
}

Response generateIrn(ServerContext& ctx, Request& request)
{
    // No IRN is asked for here, since this action creates it. The other actions pass true.
    auto found = actionInvoice(ctx, request, false);
    if (auto* refused = std::get_if<Response>(&found))
        return *refused;
    json invoice = std::get<json>(found);
    // Only "Generated" blocks. After a cancellation the status is "Cancelled", so a new generation
    // goes through.
    if (textField(invoice, "einvoiceStatus") == QLatin1String("Generated"))
        return Response::error(409, QStringLiteral("IRN already generated"));
    // The IRN is the SHA-256 of tenant and invoice id as 64 hex digits. It has no random part, so
    // the same invoice gets the same IRN again after a cancellation.
    const QByteArray seed = request.tenantId().toUtf8() + '/' + request.param("id").toUtf8();
    const QString irn = QString::fromLatin1(QCryptographicHash::hash(seed, QCryptographicHash::Sha256).toHex());
    const QString now = serverNowUtc().toString(Qt::ISODate);
    invoice["irn"] = toStd(irn);
    invoice["ackNo"] = toStd(QString::number(QDateTime::currentMSecsSinceEpoch()));
    invoice["ackDate"] = toStd(now);
    invoice["einvoiceStatus"] = "Generated";
    invoice["eInvoiceStatus"] = "Generated"; // the spelling the client reads
    ctx.store.put(request.tenantId(), kInvoices, request.param("id"), invoice);
    countCall(ctx, request.tenantId(), "einvoice_generate_irn");
    return Response::ofJson(json{{"success", true}, {"irn", invoice["irn"]}, {"ackNo", invoice["ackNo"]},
                                 {"ackDate", invoice["ackDate"]}});
}

Response cancelIrn(ServerContext& ctx, Request& request)
{
    auto found = actionInvoice(ctx, request, true);
    if (auto* refused = std::get_if<Response>(&found))
        return *refused;
    // The body is looked at only after the invoice passed, so a missing invoice is reported before
    // a missing reason. A reason made of blanks is refused.
    const auto body = request.jsonObject();
    if (!body || textField(*body, "reason").trimmed().isEmpty())
        return Response::error(400, QStringLiteral("A reason is required"));
    json invoice = std::get<json>(found);
    // This status is what makes actionInvoice treat the invoice as having no IRN: a second
    // cancellation, the PDF and the e-way bill are then refused. Both spellings have to be set
    // together, as in generateIrn.
    invoice["einvoiceStatus"] = "Cancelled";
    invoice["eInvoiceStatus"] = "Cancelled";
    invoice["irnCancelReason"] = toStd(textField(*body, "reason"));
    ctx.store.put(request.tenantId(), kInvoices, request.param("id"), invoice);
    countCall(ctx, request.tenantId(), "einvoice_cancel_irn");
    return Response::ofJson(json{{"success", true}});
}

Response einvoicePdf(ServerContext& ctx, Request& request)
{
    auto found = actionInvoice(ctx, request, true);
    if (auto* refused = std::get_if<Response>(&found))
        return *refused;
    // The link is derived from the IRN alone. Nothing is stored and no call is counted.
    const QString irn = textField(std::get<json>(found), "irn");
    return Response::ofJson(json{{"pdfUrl", toStd(QStringLiteral("https://einvoice.example.test/pdf/") + irn)}});
}

Response ewaybillByIrn(ServerContext& ctx, Request& request)
{
    auto found = actionInvoice(ctx, request, true);
    if (auto* refused = std::get_if<Response>(&found))
        return *refused;
    const auto body = request.jsonObject();
    if (!body)
        return Response::error(400, QStringLiteral("Invalid request body"));
    static const QStringList modes{"1", "2", "3", "4"};
    if (!modes.contains(textField(*body, "transMode")))
        return Response::error(400, QStringLiteral("transMode must be 1, 2, 3 or 4"));
    // Only mode "1" needs a vehicle number; for the other three it may be missing.
    if (textField(*body, "transMode") == QLatin1String("1") && textField(*body, "vehNo").isEmpty())
        return Response::error(400, QStringLiteral("Vehicle number is required for road transport"));
    json invoice = std::get<json>(found);
    // A missing distance counts as 0 and still gives one day. Further: 200 km gives (200 + 199) /
    // 200 = 1 day, 201 km gives 400 / 200 = 2 days.
    const qint64 distance = body->value("distance", 0);
    const QDateTime now = serverNowUtc();
    // One day of validity per 200 km begun, at least one.
    const qint64 days = std::max<qint64>(1, (std::max<qint64>(distance, 1) + 199) / 200);
    // The remainder lies between 0 and 899999999999, so adding 100000000000 always gives twelve
    // digits without a leading zero.
    const QString ewbNo = QString::number(100000000000LL + QDateTime::currentMSecsSinceEpoch() % 900000000000LL);
    invoice["ewbNo"] = toStd(ewbNo);
    // Only the number is kept on the invoice, replacing an earlier one; the dates exist only in
    // the reply.
    ctx.store.put(request.tenantId(), kInvoices, request.param("id"), invoice);
    countCall(ctx, request.tenantId(), "ewaybill_generate");
    return Response::ofJson(json{{"ewbNo", toStd(ewbNo)},
                                 {"ewbDate", toStd(now.toString(Qt::ISODate))},
                                 {"validUpto", toStd(now.addDays(days).toString(Qt::ISODate))}});
}

void registerGstComplianceRoutes(ServerContext& ctx)
{
    // Turns a handler that needs the context into one that takes only the request. The context is
    // captured by reference, so it must outlive the router's handlers; the function pointer is
    // copied.
    auto bind = [&ctx](Response (*handler)(ServerContext&, Request&)) {
        return [&ctx, handler](Request& request) { return handler(ctx, request); };
    };
    auto& router = ctx.router;
    router.get(QStringLiteral("/api/einvoice/settings"), Access::Tenant, [&ctx](Request& request) {
        // shownSettings is what keeps the password out of this reply, which any signed-in user of
        // the tenant may ask for.
        return Response::ofJson(shownSettings(settingsOf(ctx, request.tenantId(), kEinvoiceId)));
    });
    router.put(QStringLiteral("/api/einvoice/settings"), Access::Admin, BodyRule::record(kEinvoiceSettingsMembers),
               bind(putEinvoice));
    router.post(QStringLiteral("/api/einvoice/test-connection"), Access::Tenant, BodyRule::none(), bind(testConnection));
    router.get(QStringLiteral("/api/ewaybill/settings"), Access::Tenant, [&ctx](Request& request) {
        return Response::ofJson(shownSettings(settingsOf(ctx, request.tenantId(), kEwaybillId)));
    });
    router.put(QStringLiteral("/api/ewaybill/settings"), Access::Admin, BodyRule::record(kEwaybillSettingsMembers),
               bind(putEwaybill));
    router.get(QStringLiteral("/api/gst/gstr1/preview"), Access::Tenant, bind(gstr1Preview));
    router.get(QStringLiteral("/api/gst/gstr1/export"), Access::Tenant, bind(gstr1Export));
    router.get(QStringLiteral("/api/gst/usage"), Access::Tenant, bind(usage));
    router.post(QStringLiteral("/api/einvoice/{id}/generate"), Access::Tenant, BodyRule::none(), bind(generateIrn));
    router.post(QStringLiteral("/api/einvoice/{id}/cancel"), Access::Tenant, BodyRule::record(kIrnCancelMembers),
                bind(cancelIrn));
    router.post(QStringLiteral("/api/einvoice/{id}/pdf"), Access::Tenant, BodyRule::none(), bind(einvoicePdf));
    router.post(QStringLiteral("/api/einvoice/{id}/ewaybill"), Access::Tenant, BodyRule::record(kEwaybillTransportMembers),
                bind(ewaybillByIrn));
}

}  // namespace

KELVORA_ROUTE_FAMILY(gst_compliance, registerGstComplianceRoutes, nullptr)

}  // namespace kelvora::server

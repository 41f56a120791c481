// The hospital's invoices and payments: an invoice raised for a patient's bill, a payment collected
// against it (once: a paid invoice refuses another), each with its number.

#include "core/server_clock.h"
#include "records/hospital_desk_records.h"
#include "routes/hms_shared.h"

#include "core/router.h"
#include "core/server_context.h"

#include <QDateTime>
#include <QSet>

#include <cmath>

namespace kelvora::server::hms {

namespace {

// The patient joins the reply and not the stored invoice, so a reader sees the patient's details
// as they are now. When no patient is found the member is left out.
json presentInvoice(ServerContext& ctx, const QString& tenant, json doc)
{
    if (auto patient = ctx.store.get(tenant, kPatients, textField(doc, "patientId")))
        doc["patient"] = *patient;
    return doc;
}

// An absent member, a null, text such as "500" and a non-finite number all give nothing, and the
// caller decides what that means: a missing total is refused, a missing coverage becomes 0.
// Negative numbers pass through, so callers test or clamp them.
std::optional<double> amountField(const json& body, const char* key)
{
    const auto it = body.find(key);
    if (it == body.end() || !it->is_number())
        return std::nullopt;
    const double v = it->get<double>();
    return std::isfinite(v) ? std::optional(v) : std::nullopt;
}

} // namespace

CollectionOptions plainCollection(const QString& collection)
{
    CollectionOptions options;
    options.collection = collection;
    options.listReply = plainListReply;
    // Default and maximum are the same, so a list comes whole, up to 100000 documents, without the
    // client asking for pages.
    options.defaultPageSize = 100000;
    options.maxPageSize = 100000;
    options.createStatus = 201;
    return options;
}

QString nowText() { return serverNowUtc().toString(Qt::ISODateWithMs); }

std::vector<json> all(ServerContext& ctx, const QString& tenant, const QString& collection)
{
    return ctx.store.list(tenant, collection).items;
}

std::vector<json> matching(ServerContext& ctx, const QString& tenant, const QString& collection, const char* field,
                           const QString& value)
{
    ListQuery query;
    query.equals.emplace_back(QString::fromLatin1(field), value);
    return ctx.store.list(tenant, collection, query).items;
}

// Call this inside the transaction that inserts the numbered document, as both callers do.
// Otherwise two requests could read the same set of taken numbers and arrive at the same
// candidate.
QString nextNumber(ServerContext& ctx, const QString& tenant, const QString& collection, const char* field,
                   const QString& prefix, int digits)
{
    QSet<QString> taken;
    for (const json& doc : all(ctx, tenant, collection))
        taken.insert(textField(doc, field));
    // Starting at the count plus one usually hits a free number at once; the loop steps over those
    // in use. With 000001 and 000003 taken, n starts at 3, finds it taken and gives 000004; the
    // gap at 2 stays. `digits` is a minimum width, so 1000000 is not cut.
    for (qint64 n = qint64(taken.size()) + 1;; ++n) {
        const QString candidate = prefix + QStringLiteral("%1").arg(n, digits, 10, QLatin1Char('0'));
        if (!taken.contains(candidate))
            return candidate;
    }
}

void registerBillingRoutes(ServerContext& ctx)
{
    ctx.router.post(QStringLiteral("/api/hms/billing/generate-invoice"), Access::Tenant, BodyRule::record(kHospitalInvoiceMembers),
                    [&ctx](Request& request) {
        auto body = request.jsonObject();
        if (!body)
            return Response::error(400, QStringLiteral("Invalid request body"));
        const QString tenant = request.tenantId();
        // A walk-in's bill names no patient (the all-zero id, or none); a patient named must be one of
        // the hospital's.
        QString patientId = textField(*body, "patientId").trimmed();
        if (patientId == QLatin1String("00000000-0000-0000-0000-000000000000"))
            patientId.clear();
        if (!patientId.isEmpty() && !ctx.store.get(tenant, kPatients, patientId))
            return Response::error(404, QStringLiteral("Patient not found"));
        const std::optional<double> total = amountField(*body, "totalAmount");
        if (!total || *total < 0)
            return Response::error(400, QStringLiteral("A total amount of 0 or more is required"));
        // Without a coverage limit nothing is covered, and without a percentage the patient pays
        // all of the covered part; either default alone puts the whole bill on the patient. Values
        // out of range are clamped, not refused.
        const double coverage = std::max(0.0, amountField(*body, "coverageLimit").value_or(0));
        const double coPay = std::clamp(amountField(*body, "coPayPercentage").value_or(100), 0.0, 100.0);
        // Cover cannot exceed the bill. For a total of 1000, a limit of 600 and a co-pay of 20,
        // covered is 600; the patient pays 120 of that plus the uncovered 400, so 520, and the
        // insurer is left with 480.
        const double covered = std::min(*total, coverage);
        const double patientShare = covered * coPay / 100.0 + (*total - covered);
        return ctx.store.transaction([&] {
            // Number, status, shares and time are set here; values the client may send for them
            // are not read.
            json doc{{"patientId", toStd(patientId)},
                     {"encounterId", textOf(*body, "encounterId")},
                     {"invoiceNumber", toStd(nextNumber(ctx, tenant, kInvoices, "invoiceNumber", QStringLiteral("HINV-"), 6))},
                     {"totalAmount", *total},
                     {"patientCoPay", patientShare},
                     {"insuranceClaimAmount", *total - patientShare},
                     {"status", "Finalized"},
                     {"createdAt", toStd(nowText())},
                     {"lines", json::array()}};
            json stored = ctx.store.insert(tenant, kInvoices, std::move(doc));
            return Response::ofJson(presentInvoice(ctx, tenant, std::move(stored)), 201);
        });
    });

    ctx.router.get(QStringLiteral("/api/hms/billing/invoices"), Access::Tenant, [&ctx](Request& request) {
        const QString tenant = request.tenantId();
        const QString status = request.queryValue(QStringLiteral("status"));
        const QString patientId = request.queryValue(QStringLiteral("patientId"));
        json out = json::array();
        for (json& doc : all(ctx, tenant, kInvoices)) {
            // An empty filter lets every invoice through, and with both given both must match. The
            // comparison is exact, so "paid" does not find "Paid". It has to come before the
            // document is moved out below.
            if ((!status.isEmpty() && textField(doc, "status") != status)
                || (!patientId.isEmpty() && textField(doc, "patientId") != patientId))
                continue;
            out.push_back(presentInvoice(ctx, tenant, std::move(doc)));
        }
        return Response::ofJson(out);
    });

    ctx.router.post(QStringLiteral("/api/hms/payments"), Access::Tenant, BodyRule::record(kHospitalPaymentMembers),
                    [&ctx](Request& request) {
        static const QSet<QString> modes{"Cash", "Card", "UPI", "Insurance", "Bank Transfer"};
        auto body = request.jsonObject();
        if (!body)
            return Response::error(400, QStringLiteral("Invalid request body"));
        const QString tenant = request.tenantId();
        const QString invoiceId = textField(*body, "patientInvoiceId");
        const std::optional<double> amount = amountField(*body, "amount");
        if (!amount || *amount < 0)
            return Response::error(400, QStringLiteral("An amount of 0 or more is required"));
        if (!modes.contains(textField(*body, "paymentMode")))
            return Response::error(400, QStringLiteral("Unknown payment mode"));
        // Checking the status, marking the invoice paid and storing the payment belong in one
        // transaction. Apart, two simultaneous payments could both find the invoice unpaid, or an
        // invoice could be marked paid with no payment stored.
        return ctx.store.transaction([&] {
            auto invoice = ctx.store.get(tenant, kInvoices, invoiceId);
            if (!invoice)
                return Response::error(404, QStringLiteral("Invoice not found"));
            if (textField(*invoice, "status") == QLatin1String("Paid"))
                return Response::error(409, QStringLiteral("Invoice is already paid"));
            const auto reference = body->find("transactionReference");
            // The patient is taken from the invoice, not from the request, so a payment cannot
            // name a different patient than the bill it settles. A reference that is not a string
            // is stored as null.
            json doc{{"patientInvoiceId", toStd(invoiceId)},
                     {"patientId", textOf(*invoice, "patientId")},
                     {"amount", *amount},
                     {"paymentMode", textOf(*body, "paymentMode")},
                     {"transactionReference", reference != body->end() && reference->is_string() ? *reference : json()},
                     {"receiptNumber", toStd(nextNumber(ctx, tenant, kPayments, "receiptNumber", QStringLiteral("RCPT-"), 6))},
                     {"paidAt", toStd(nowText())}};
            (*invoice)["status"] = "Paid";
            ctx.store.put(tenant, kInvoices, invoiceId, *invoice);
            json stored = ctx.store.insert(tenant, kPayments, std::move(doc));
            return Response::ofJson(stored, 201);
        });
    });

    ctx.router.get(QStringLiteral("/api/hms/payments"), Access::Tenant, [&ctx](Request& request) {
        const QString tenant = request.tenantId();
        json out = json::array();
        for (json& doc : all(ctx, tenant, kPayments)) {
            // Invoice and patient are looked up for each reply and not stored with the payment. If
            // one is gone its member is left out, and the payment is still listed.
            if (auto invoice = ctx.store.get(tenant, kInvoices, textField(doc, "patientInvoiceId")))
                doc["patientInvoice"] = *invoice;
            if (auto patient = ctx.store.get(tenant, kPatients, textField(doc, "patientId")))
                doc["patient"] = *patient;
            out.push_back(std::move(doc));
        }
        return Response::ofJson(out);
    });
}

} // namespace kelvora::server::hms

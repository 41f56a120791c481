/*
 * Turns hospital records and typed text into what lists, payment totals and insurance dialogs work
 * with. Apart from the machine's time zone, the functions depend only on their arguments: the
 * present moment is passed in, and no state is kept between calls. A search first builds a
 * lower-cased key for a patient and then tests it against a query lower-cased by the caller. The
 * claim export builds its JSON text by hand, writing single values first, then the inner objects,
 * then the outer one, so key order and indentation are fixed here.
 */
#include "features/hms/models/hms_desk_rules.h"

#include "core/calc_engine/paise.h"
#include "core/json_readers.h"
#include "core/number_text.h"

#include <algorithm>
#include <cmath>

namespace kelvora::hms {

QString listRupees(double amount) { return QStringLiteral("₹") + formatMoney2(amount); }

QString localDay(const QDateTime& moment) { return moment.toLocalTime().toString(QStringLiteral("yyyy-MM-dd")); }

QString localSeconds(const QDateTime& moment)
{
    return moment.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// There is no step to local time here on purpose of the day itself: a birth moment held as
// 1985-03-02 00:00 UTC would show as 1 March on a clock west of Greenwich.
QString birthDay(const QDateTime& dateOfBirth) { return dateOfBirth.date().toString(QStringLiteral("yyyy-MM-dd")); }

bool sameStatus(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

bool registeredWithin(const QDateTime& createdAt, const QString& filter, const QDateTime& now)
{
    // Calendar dates are compared, not elapsed hours: a patient registered at 23:59 is no longer
    // "Today" two minutes later.
    if (filter == filterToday)
        return createdAt.toLocalTime().date() == now.toLocalTime().date();
    if (filter == filterThisWeek) {
        // Whole days, the part of a day cut off; a moment after now counts as no days.
        const qint64 ms = createdAt.msecsTo(now);
        // 7 days and 23 hours divide to 7 and are kept; exactly 8 days give 8 and are not. A later
        // moment gives zero or a negative count, which passes as well.
        return ms / (24LL * 3600 * 1000) <= 7;
    }
    return true;
}

PatientSearchKey PatientSearchKey::of(const HmsPatientDto& p)
{
    // The values are matched to the fields by position. The three names and numbers in front are
    // all strings, so a swapped pair would still compile. The phone starts as none and is filled
    // only when the patient has one.
    PatientSearchKey key{p.firstName.toLower(), p.lastName.toLower(), p.mrn.toLower(), std::nullopt, p.createdAt};
    if (p.phoneNumber)
        key.phone = p.phoneNumber->toLower();
    return key;
}

bool matchesQuery(const PatientSearchKey& key, const QString& lowerQuery)
{
    if (lowerQuery.isEmpty())
        return true;
    // The text must lie within a single field: "sha" finds "Asha", but first and last name are not
    // joined for the search. The comparison itself is case-sensitive, which is why both sides have
    // to be lower-cased beforehand.
    return key.firstName.contains(lowerQuery) || key.lastName.contains(lowerQuery) || key.mrn.contains(lowerQuery)
        || (key.phone && key.phone->contains(lowerQuery));
}

PaymentTotals paymentTotals(const std::vector<HmsPaymentDto>& payments)
{
    PaymentTotals t;
    for (const HmsPaymentDto& p : payments) {
        // Each payment goes to exactly one of the two parts, so cash and other add up to
        // collected, within floating-point rounding. The mode is compared with case, unlike
        // statuses: "cash" counts as other.
        t.collected += p.amount;
        (p.paymentMode == QLatin1String("Cash") ? t.cash : t.other) += p.amount;
    }
    return t;
}

std::optional<double> typedAmount(const QString& text)
{
    const std::optional<double> v = realFromText(text.trimmed().toStdString());
    // An infinite or NaN value is treated like text that does not read, so a caller that gets a
    // value can compare and calculate with it.
    if (!v || !std::isfinite(*v))
        return std::nullopt;
    return v;
}

// llround takes halves away from zero: 2.5 gives "3" and -2.5 gives "-3". Its integer result is
// printed in full, without an exponent.
QString wholeAmount(double amount) { return QString::number(std::llround(amount)); }

double approvedAmount(const QString& typed, double requested)
{
    const std::optional<double> amount = typedAmount(typed);
    // The prefilled whole-rupee amount stands for the request itself (15001 for 15000.6): left as it
    // was, it approves what was asked for, not the rounding. Any other amount goes as typed.
    if (!amount || QString::number(*amount) == wholeAmount(requested))
        return requested;
    return *amount;
}

// An id shorter than 8 characters is shown whole, so no length check is needed.
QString patientIdLabel(const QString& patientId) { return QStringLiteral("Patient ID: ") + patientId.left(8); }

double defaultClaimAmount(const PatientInvoiceDto& invoice)
{
    return invoice.insuranceClaimAmount > 0 ? invoice.insuranceClaimAmount : invoice.totalAmount;
}

QString wholeClaimAmount(const PatientInvoiceDto& invoice)
{
    // Whole paise first, so that an amount held as 1526.9999999 is the 1527 it stands for.
    const long long paise = std::max(0LL, toPaise(defaultClaimAmount(invoice)));
    // Integer division drops the paise: 152666 gives 1526, while 152700 gives 1527. Negative
    // amounts have already become 0 above.
    return QString::number(paise / 100);
}

QString companyChoice(const InsuranceCompanyDto& c)
{
    // An empty TPA name counts as none, so the brackets then hold the code.
    const QString tpa = c.tpaName && !c.tpaName->isEmpty() ? *c.tpaName : c.code;
    return c.name + QStringLiteral(" (") + tpa + QLatin1Char(')');
}

// The count does not depend on the zone in which now is held; the same moment in UTC or local time
// gives the same number.
QString referenceNumber(const QString& prefix, const QDateTime& now) { return prefix + QString::number(now.toMSecsSinceEpoch()); }

namespace {

// A JSON string: quotes, backslashes and control characters escaped; everything else as it is.
QString quoted(const QString& text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    // The loop goes by UTF-16 units. Both halves of a surrogate pair lie far above the control
    // range, so characters outside the basic plane are copied intact.
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"': out += QStringLiteral("\\\""); break;
        case '\\': out += QStringLiteral("\\\\"); break;
        case '\b': out += QStringLiteral("\\b"); break;
        case '\f': out += QStringLiteral("\\f"); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        case '\t': out += QStringLiteral("\\t"); break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

// One object of the export: its members, each a written value.
using Members = std::vector<std::pair<QString, QString>>;

// The member values must already be JSON text, from text, amount or a nested call; only the keys
// are quoted here. The depth is that of the closing brace, and members stand one level further in:
// at depth 1 the members get 4 spaces and the brace 2. The opening brace gets none because it
// follows its key on the same line.
QString object(const Members& members, int depth)
{
    const QString inner(2 * (depth + 1), QLatin1Char(' '));
    QString out = QStringLiteral("{\n");
    for (size_t i = 0; i < members.size(); ++i) {
        out += inner + quoted(members[i].first) + QStringLiteral(": ") + members[i].second;
        // JSON permits no comma after the last member.
        out += i + 1 < members.size() ? QStringLiteral(",\n") : QStringLiteral("\n");
    }
    return out + QString(2 * depth, QLatin1Char(' ')) + QLatin1Char('}');
}

QString text(const QString& s) { return quoted(s); }
QString amount(double x) { return formatReal(x); }
// An empty text counts as missing too, so a claim number or TPA field that is set but blank still
// gets its fallback.
QString orElse(const std::optional<QString>& s, const QString& fallback) { return s && !s->isEmpty() ? *s : fallback; }

} // namespace

QString tpaExport(const InsuranceClaimDto& claim, const std::vector<InsuranceCompanyDto>& companies, const TpaExportSource& source)
{
    InsuranceCompanyDto payer;
    payer.name = QStringLiteral("TPA");
    payer.code = QStringLiteral("TPA");
    for (const InsuranceCompanyDto& c : companies)
        if (c.id == claim.insuranceCompanyId) {
            // The whole company replaces the default payer, so name and code come from the same
            // record. The first match wins.
            payer = c;
            break;
        }
    const std::optional<PatientInvoiceDto>& invoice = claim.patientInvoice;
    // Points into the claim, so it is valid for the whole call. It is null both without an invoice
    // and with an invoice that has no patient, and each use below has to test it.
    const HmsPatientDto* patient = invoice && invoice->patient ? &*invoice->patient : nullptr;

    const Members header{
        {QStringLiteral("portalIntegration"), text(QStringLiteral("ClaimBook / IRDAI Standard TPA Exchange"))},
        {QStringLiteral("exportDate"), text(source.now.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")))},
        {QStringLiteral("hospital"), text(source.hospitalName)},
        {QStringLiteral("hospitalId"), text(source.hospitalId)},
    };
    const Members claimPart{
        {QStringLiteral("claimNumber"), text(orElse(claim.claimNumber, QStringLiteral("CLM-PENDING")))},
        {QStringLiteral("claimAmount"), amount(claim.claimAmount)},
        {QStringLiteral("currency"), text(QStringLiteral("INR"))},
        {QStringLiteral("status"), text(claim.status)},
    };
    const Members payerPart{
        {QStringLiteral("payerName"), text(payer.name)},
        {QStringLiteral("payerCode"), text(payer.code)},
        {QStringLiteral("tpaPartner"), text(orElse(payer.tpaName, QStringLiteral("Direct In-House")))},
        {QStringLiteral("tpaCode"), text(orElse(payer.tpaCode, QStringLiteral("DIRECT")))},
    };
    // The date of birth as the day and time it was read as, without a zone.
    const QString dob = patient ? QStringLiteral("%1T%2").arg(patient->dateOfBirth.date().toString(Qt::ISODate),
                                                              patient->dateOfBirth.time().toString(QStringLiteral("HH:mm:ss.zzz")))
                                : QString();
    // The four keys are written even without a patient. Name and record number then get a
    // fallback, as they do when empty, while date of birth and gender become empty strings.
    const Members patientPart{
        {QStringLiteral("fullName"), text(patient && !patient->fullName.isEmpty() ? patient->fullName : QStringLiteral("Patient"))},
        {QStringLiteral("mrn"), text(patient && !patient->mrn.isEmpty() ? patient->mrn : QStringLiteral("MRN-PENDING"))},
        {QStringLiteral("dob"), text(dob)},
        {QStringLiteral("gender"), text(patient ? patient->gender : QString())},
    };
    // Without an invoice the total repeats the claimed amount and the co-pay is 0, so both stay
    // numbers.
    const Members invoicePart{
        {QStringLiteral("invoiceNumber"), text(invoice ? invoice->invoiceNumber : QString())},
        {QStringLiteral("totalAmount"), amount(invoice ? invoice->totalAmount : claim.claimAmount)},
        {QStringLiteral("patientCoPay"), amount(invoice ? invoice->patientCoPay : 0.0)},
    };
    // Members is a vector, so the parts appear in the order given here. They are written at depth
    // 1 because they sit inside the outer object at depth 0.
    return object({{QStringLiteral("header"), object(header, 1)},
                   {QStringLiteral("claim"), object(claimPart, 1)},
                   {QStringLiteral("insurancePayer"), object(payerPart, 1)},
                   {QStringLiteral("patient"), object(patientPart, 1)},
                   {QStringLiteral("invoice"), object(invoicePart, 1)}},
                  0);
}

} // namespace kelvora::hms

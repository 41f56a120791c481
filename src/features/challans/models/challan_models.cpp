/*
 * Converts challans, their lines, the list entries and the reconcile reply from JSON into models,
 * and challans and lines back again. The fromJson functions read key by key and give a default or
 * an empty optional for what is absent; ChallanDetail passes its items through ChallanItem in both
 * directions. Challan dates and timestamps share the zone rule of challan_dates, while a line's
 * expiry stays the text it came as. Stored lines and form lines are both written by lineJson.
 * Status words are compared without regard to letter case.
 */
#include "features/challans/models/challan_models.h"

#include "core/clock.h"
#include "core/date_text.h"
#include "core/theme/app_colors.h"

namespace kelvora {

namespace challan_dates {

std::optional<QDateTime> read(const json& object, std::string_view key)
{
    auto moment = readDateTime(object, key);
    // A moment that names a zone is brought to UTC, while one without stays local as written:
    // 10:00+05:30 becomes 04:30 UTC, a bare 10:00 stays 10:00 local. The time spec is what write
    // later uses to tell the two apart.
    if (moment && moment->timeSpec() != Qt::LocalTime)
        return moment->toUTC();
    return moment;
}

json write(const QDateTime& moment)
{
    // An invalid moment has no text to send, so null goes out in its place.
    if (!moment.isValid())
        return nullptr;
    // The counterpart of read: a local moment is written as local and any other as UTC, so a value
    // that is read and written back keeps its kind.
    return ss(moment.timeSpec() == Qt::LocalTime ? isoLocal(moment) : isoUtcText(moment));
}

json write(const std::optional<QDateTime>& moment)
{
    // Lets optional dates such as updatedAt follow the same rules as plain ones, with none written
    // as null.
    return moment ? write(*moment) : json(nullptr);
}

} // namespace challan_dates

namespace {

json optText(const std::optional<QString>& text)
{
    // Only an absent text becomes null; a text that is present but empty is still written as text.
    return text ? json(ss(*text)) : json(nullptr);
}

json optReal(const std::optional<double>& value)
{
    return value ? json(*value) : json(nullptr);
}

QDateTime dateOrNow(const json& o, std::string_view key)
{
    // Only for dates that the model holds as plain values. Optional ones such as reconciledAt are
    // read directly, so that absence stays visible instead of turning into the present time.
    if (std::optional<QDateTime> read = challan_dates::read(o, key))
        return *std::move(read);
    return Clock::now(); // read only when needed: each reading of the clock looks up the time zone
}

bool sameWord(const QString& text, QLatin1String word)
{
    // Compares the whole text: "ACTIVE" equals "active", but " active" with a leading space does
    // not.
    return text.compare(word, Qt::CaseInsensitive) == 0;
}

// A challan line written with the keys given, in their order: the stored line and the form's line share
// their members' names and kinds, and differ only in which they carry and in what order they go out.
template <class Line>
json lineJson(const Line& line, std::initializer_list<std::string_view> keys)
{
    // Starts as an object, so that an empty key list would give {} and not null.
    json out = json::object();
    // A key without a branch adds nothing to the object, so a new member needs both a branch here
    // and its key in the lists of the toJson functions.
    for (const std::string_view key : keys) {
        const std::string k(key);
        if (key == "medicineId")
            out[k] = optText(line.medicineId);
        else if (key == "medicineName")
            out[k] = ss(line.medicineName);
        else if (key == "hsnCode")
            out[k] = optText(line.hsnCode);
        else if (key == "batchNumber")
            out[k] = optText(line.batchNumber);
        else if (key == "expiryDate")
            out[k] = optText(line.expiryDate);
        else if (key == "unit")
            out[k] = ss(line.unit);
        else if (key == "quantity")
            out[k] = line.quantity;
        else if (key == "freeQuantity")
            out[k] = line.freeQuantity;
        else if (key == "unitPrice")
            out[k] = line.unitPrice;
        else if (key == "gstPercent")
            out[k] = line.gstPercent;
        else if (key == "mrpPrice")
            out[k] = line.mrpPrice;
        else if (key == "tradeDiscountPct")
            out[k] = line.tradeDiscountPct;
        else if constexpr (requires { line.packSize, line.cgstAmount, line.sgstAmount, line.totalPrice; }) {
            // Compiled only for a line type that has all four of these members, so the template
            // also accepts one that lacks them.
            if (key == "packSize")
                out[k] = optText(line.packSize);
            else if (key == "cgstAmount")
                out[k] = line.cgstAmount;
            else if (key == "sgstAmount")
                out[k] = line.sgstAmount;
            else if (key == "totalPrice")
                out[k] = line.totalPrice;
        }
    }
    return out;
}

} // namespace

ReconciliationStatus reconciliationStatusFromString(const std::optional<QString>& text)
{
    // Absent text and words other than these two end as pending, so an unknown status leaves the
    // challan open instead of marking it as reconciled.
    if (text && sameWord(*text, QLatin1String("matched")))
        return ReconciliationStatus::matched;
    if (text && sameWord(*text, QLatin1String("discrepancy")))
        return ReconciliationStatus::discrepancy;
    return ReconciliationStatus::pending;
}

QString reconciliationLabel(ReconciliationStatus status)
{
    switch (status) {
    case ReconciliationStatus::matched:
        return QStringLiteral("Matched");
    case ReconciliationStatus::discrepancy:
        return QStringLiteral("Discrepancy");
    case ReconciliationStatus::pending:
        // Leaves the switch for the return below, which also answers for a value outside the
        // enumerators.
        break;
    }
    return QStringLiteral("Pending");
}

ChallanItem ChallanItem::fromJson(const json& o)
{
    // Nothing here catches the error, so a single entry that is not an object stops the reading of
    // the whole challan. The error names "items" because ChallanDetail::fromJson calls this for
    // the entries of that list.
    if (!o.is_object())
        throw JsonKindError("items", "a list of objects");
    ChallanItem i;
    i.medicineId = readOptAnyText(o, "medicineId");
    i.medicineName = readString(o, "medicineName");
    i.hsnCode = readOptString(o, "hsnCode");
    i.packSize = readOptString(o, "packSize");
    i.batchNumber = readOptString(o, "batchNumber");
    // Kept as text and not parsed, which lets IncomingChallanLine send an unedited expiry back
    // exactly as it was stored.
    i.expiryDate = readOptString(o, "expiryDate");
    i.quantity = readDouble(o, "quantity");
    i.freeQuantity = readDouble(o, "freeQuantity");
    // The same default that a blank form line starts with.
    i.unit = readOptString(o, "unit").value_or(QStringLiteral("Strip"));
    i.unitPrice = readDouble(o, "unitPrice");
    i.gstPercent = readDouble(o, "gstPercent");
    i.cgstAmount = readDouble(o, "cgstAmount");
    i.sgstAmount = readDouble(o, "sgstAmount");
    i.totalPrice = readDouble(o, "totalPrice");
    i.tradeDiscountPct = readDouble(o, "tradeDiscountPct");
    i.mrpPrice = readDouble(o, "mrpPrice");
    return i;
}

json ChallanItem::toJson() const
{
    // Lists the same sixteen keys that fromJson reads; a key missing from either place would be
    // lost when a line is read and written back.
    return lineJson(*this, {"medicineId", "medicineName", "hsnCode", "packSize", "batchNumber", "expiryDate", "quantity",
                            "freeQuantity", "unit", "unitPrice", "gstPercent", "cgstAmount", "sgstAmount", "totalPrice",
                            "tradeDiscountPct", "mrpPrice"});
}

bool ChallanDetail::isActive() const { return sameWord(status, QLatin1String("active")); }

bool ChallanDetail::isIncoming() const { return sameWord(challanType, QLatin1String("incoming")); }

bool ChallanDetail::isReconciled() const
{
    // A discrepancy counts as reconciled too: it is an outcome of the comparison, not an open
    // state. An unknown word counts as not reconciled.
    return reconciliationStatusFromString(reconciliationStatus) != ReconciliationStatus::pending;
}

ChallanDetail ChallanDetail::fromJson(const json& o)
{
    ChallanDetail d;
    d.id = readAnyText(o, "id");
    d.challanNumber = readString(o, "challanNumber");
    // A challan without a date takes the current time, so the member always holds a value.
    d.challanDate = dateOrNow(o, "challanDate");
    d.recipientName = readString(o, "recipientName");
    d.recipientGstin = readOptString(o, "recipientGstin");
    d.recipientAddress = readOptString(o, "recipientAddress");
    d.recipientState = readOptString(o, "recipientState");
    d.recipientStateCode = readOptString(o, "recipientStateCode");
    d.recipientPhone = readOptString(o, "recipientPhone");
    d.transportMode = readOptString(o, "transportMode");
    d.vehicleNumber = readOptString(o, "vehicleNumber");
    d.transporterId = readOptString(o, "transporterId");
    d.transporterName = readOptString(o, "transporterName");
    d.reasonForTransport = readOptString(o, "reasonForTransport").value_or(QStringLiteral("Supply"));
    d.otherReason = readOptString(o, "otherReason");
    d.notes = readOptString(o, "notes");
    d.subTotal = readDouble(o, "subTotal");
    d.gstAmount = readDouble(o, "gstAmount");
    d.totalValue = readDouble(o, "totalValue");
    // The defaults here and for the challan type below make a bare object an active, outgoing
    // challan, so isActive is true and isIncoming is false for it.
    d.status = readOptString(o, "status").value_or(QStringLiteral("Active"));
    // A challan without the list is read as one with no lines; once the key holds something,
    // requiredList decides whether it is acceptable.
    if (!jsonIsMissing(o, "items"))
        for (const json& line : requiredList(o, "items"))
            d.items.push_back(ChallanItem::fromJson(line));
    d.createdAt = dateOrNow(o, "createdAt");
    // Stays empty when absent, unlike createdAt above, so a challan that was never updated can be
    // told from one that was.
    d.updatedAt = challan_dates::read(o, "updatedAt");
    d.challanType = readOptString(o, "challanType").value_or(QStringLiteral("Outgoing"));
    d.supplierId = readOptAnyText(o, "supplierId");
    d.supplierName = readOptString(o, "supplierName");
    // The recipient's name stands in only when no supplier name was read. toJson then writes it
    // under "supplierName", so the key is filled after one reading and writing even if it was
    // absent before.
    if (!d.supplierName)
        d.supplierName = readOptString(o, "recipientName");
    d.reconciliationStatus = readOptString(o, "reconciliationStatus").value_or(QStringLiteral("Pending"));
    d.billNumber = readOptString(o, "billNumber");
    d.billTotal = readOptNumber(o, "billTotal");
    d.reconciledAt = challan_dates::read(o, "reconciledAt");
    d.linkedPurchaseId = readOptAnyText(o, "linkedPurchaseId");
    return d;
}

json ChallanDetail::toJson() const
{
    // Created as an array, so a challan without lines sends [] and not null.
    json lines = json::array();
    for (const ChallanItem& item : items)
        lines.push_back(item.toJson());
    // Writes every key that fromJson reads, with defaults filled in: a status that was absent goes
    // out as "Active". Absent optional values go out as null, so their keys are still present.
    return json{{"id", ss(id)},
                {"challanNumber", ss(challanNumber)},
                {"challanDate", challan_dates::write(challanDate)},
                {"recipientName", ss(recipientName)},
                {"recipientGstin", optText(recipientGstin)},
                {"recipientAddress", optText(recipientAddress)},
                {"recipientState", optText(recipientState)},
                {"recipientStateCode", optText(recipientStateCode)},
                {"recipientPhone", optText(recipientPhone)},
                {"transportMode", optText(transportMode)},
                {"vehicleNumber", optText(vehicleNumber)},
                {"transporterId", optText(transporterId)},
                {"transporterName", optText(transporterName)},
                {"reasonForTransport", ss(reasonForTransport)},
                {"otherReason", optText(otherReason)},
                {"notes", optText(notes)},
                {"subTotal", subTotal},
                {"gstAmount", gstAmount},
                {"totalValue", totalValue},
                {"status", ss(status)},
                {"items", std::move(lines)},
                {"createdAt", challan_dates::write(createdAt)},
                {"updatedAt", challan_dates::write(updatedAt)},
                {"challanType", ss(challanType)},
                {"supplierId", optText(supplierId)},
                {"supplierName", optText(supplierName)},
                {"reconciliationStatus", ss(reconciliationStatus)},
                {"billNumber", optText(billNumber)},
                {"billTotal", optReal(billTotal)},
                {"reconciledAt", challan_dates::write(reconciledAt)},
                {"linkedPurchaseId", optText(linkedPurchaseId)}};
}

QColor ChallanListItem::statusColor() const
{
    // Any status other than active, including an unknown one, takes the error colour.
    // statusBgColor makes the same test, and the two must change together so that text and
    // background fit each other.
    return sameWord(status, QLatin1String("active")) ? AppColors::primary : AppColors::error;
}

QColor ChallanListItem::statusBgColor() const
{
    return sameWord(status, QLatin1String("active")) ? AppColors::highlight : AppColors::red50;
}

ChallanListItem ChallanListItem::fromJson(const json& o)
{
    ChallanListItem r;
    r.id = readAnyText(o, "id");
    r.challanNumber = readString(o, "challanNumber");
    r.challanDate = dateOrNow(o, "challanDate");
    r.recipientName = readString(o, "recipientName");
    // The same defaults as in ChallanDetail::fromJson, so a challan reads the same in the list and
    // when opened.
    r.reasonForTransport = readOptString(o, "reasonForTransport").value_or(QStringLiteral("Supply"));
    r.totalValue = readDouble(o, "totalValue");
    r.status = readOptString(o, "status").value_or(QStringLiteral("Active"));
    return r;
}

IncomingChallanListItem IncomingChallanListItem::fromJson(const json& o)
{
    IncomingChallanListItem r;
    r.id = readAnyText(o, "id");
    r.challanNumber = readString(o, "challanNumber");
    r.challanDate = dateOrNow(o, "challanDate");
    r.supplierName = readString(o, "supplierName");
    r.totalValue = readDouble(o, "totalValue");
    r.itemsCount = int(readInt(o, "itemsCount"));
    // The list entry keeps the parsed status, whereas ChallanDetail keeps the word itself and
    // parses it in isReconciled.
    r.reconciliationStatus = reconciliationStatusFromString(readOptString(o, "reconciliationStatus"));
    r.billNumber = readOptString(o, "billNumber");
    r.billTotal = readOptNumber(o, "billTotal");
    r.reconciledAt = challan_dates::read(o, "reconciledAt");
    return r;
}

ReconcileResponse ReconcileResponse::fromJson(const json& o)
{
    // A reply without a purchase number is accepted and leaves the member empty.
    return ReconcileResponse{readOptString(o, "purchaseNumber")};
}

TaxResult ChallanFormItem::figures() const
{
    // The same engine call, with the arguments in the same order, as IncomingChallanLine::figures,
    // so equal inputs give equal figures in both forms.
    return TaxEngine::computeLine(TaxSpec{gstPercent}, quantity, unitPrice, tradeDiscountPct);
}

json ChallanFormItem::toJson() const
{
    // The pack size, both GST halves and the line total of the stored line are left out; of the
    // money values, only the inputs of the calculation and the MRP are sent.
    return lineJson(*this, {"medicineId", "medicineName", "hsnCode", "batchNumber", "expiryDate", "quantity", "freeQuantity",
                            "unit", "unitPrice", "gstPercent", "mrpPrice", "tradeDiscountPct"});
}

} // namespace kelvora

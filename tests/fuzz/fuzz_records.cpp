// Any JSON as a record from the server or the local queue: fromJson reads it or refuses it with an
// exception, and a record that is read and written back reads back to the same JSON.

#include "fuzz_check.h"

#include "core/json_parse.h"
#include "core/json_readers.h"
#include "models/invoice_request_dto.h"
#include "features/hms/models/hms_billing_models.h"
#include "features/hms/models/hms_care_models.h"
#include "models/medicine_list_item_dto.h"
#include "services/inventory_service.h"
#include "features/settings/models/settings_models.h"
#include "models/auth.h"
#include "models/medicine.h"
#include "models/ocr_invoice.h"
#include "models/purchase.h"
#include "models/purchase_summary.h"
#include "models/supplier.h"
#include "services/local_db/inventory_store.h"

#include <cmath>
#include <exception>
#include <string>

using namespace kelvora;

namespace {

template <class Read>
void tolerated(Read read)
{
    try {
        read();
    } catch (const std::exception&) {
        // a refusal is an answer
    }
}

// Written, read back and written again, a record gives the same JSON.
template <class Record>
void roundTrips(const json& input)
{
    std::optional<Record> first;
    try {
        first = Record::fromJson(input);
    } catch (const std::exception&) {
        return;
    }
    const json written = first->toJson();
    const std::string text = written.dump(); // never throws: every text written is valid UTF-8
    const Record second = Record::fromJson(json::parse(text));
    const json again = second.toJson();
    if (again != written) {
        std::fprintf(stderr, "first:  %s\nsecond: %s\n", text.c_str(), again.dump().c_str());
        FUZZ_CHECK(again == written);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const JsonParseResult parsed = parseJson(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!parsed.ok())
        return 0;
    const json& input = parsed.value;
    roundTrips<InvoiceRequestDto>(input);
    roundTrips<BillingItemDto>(input);
    roundTrips<UnitOption>(input);
    tolerated([&] {
        const UnitOption unit = UnitOption::fromJson(input);
        FUZZ_CHECK(std::isfinite(unit.price) && std::isfinite(unit.conversionToBase) && unit.conversionToBase > 0);
    });
    tolerated([&] {
        const Medicine m = Medicine::fromJson(input);
        FUZZ_CHECK(std::isfinite(m.gstPercent) && std::isfinite(m.minStockLevel));
    });
    tolerated([&] { (void)MedicineListItemDto::fromJson(input); });
    tolerated([&] { (void)PaginatedMedicinesDto::fromJson(input); });
    tolerated([&] { (void)DashboardStatsDto::fromJson(input); });
    tolerated([&] { (void)StoreSettingsResponse::fromJson(input); });
    tolerated([&] { (void)StaffResponse::fromJson(input); });
    tolerated([&] { (void)LoginResponseDto::fromJson(input); });
    tolerated([&] { (void)localdb::InventoryItem::fromJson(input); });
    tolerated([&] { (void)localdb::MasterDrug::fromJson(input); });
    roundTrips<Supplier>(input);
    tolerated([&] { (void)PurchaseSummary::fromJson(input); });
    tolerated([&] { (void)OcrExtractResponse::fromJson(input); });
    tolerated([&] { (void)readUnitOptions(input); });
    // Hospital records: patients and wards are read leniently and never refused (a ward drops the beds it
    // cannot read); a doctor refuses a fee or an active flag of the wrong kind, and only so (JsonKindError);
    // the others read or refuse.
    if (input.is_object()) {
        (void)HmsPatientDto::fromJson(input);
        (void)WardDto::fromJson(input);
        try {
            (void)HmsDoctorDto::fromJson(input);
        } catch (const JsonKindError&) {
            // the reader's refusal of a member of the wrong kind
        }
    }
    tolerated([&] { (void)HmsAppointmentDto::fromJson(input); });
    tolerated([&] { (void)HmsEncounterDto::fromJson(input); });
    tolerated([&] { (void)HmsDepartmentDto::fromJson(input); });
    tolerated([&] { (void)AdmissionDto::fromJson(input); });
    tolerated([&] { (void)LabOrderDto::fromJson(input); });
    tolerated([&] { (void)LabPanelDto::fromJson(input); });
    tolerated([&] { (void)SurgeryDto::fromJson(input); });
    tolerated([&] { (void)HmsPaymentDto::fromJson(input); });
    tolerated([&] { (void)InsurancePreAuthDto::fromJson(input); });
    tolerated([&] { (void)InsuranceClaimDto::fromJson(input); });
    tolerated([&] { (void)ServiceChargeMasterDto::fromJson(input); });
    // A stored purchase is read leniently, never refused; each line sent again reads back the same.
    const PurchaseDetailResponse stored = PurchaseDetailResponse::fromJson(input);
    for (const PurchaseFormItemPtr& line : stored.items) {
        (void)line->totalCost();
        const json sent = line->toRequestJson();
        const json again = PurchaseFormItem::fromStoredJson(json::parse(sent.dump())).toRequestJson();
        FUZZ_CHECK(again == sent);
    }
    return 0;
}

#pragma once

// The hospital checkout's receipt as a page for the printer, and as a PDF.

#include "features/hms/models/hms_billing_models.h"
#include "features/hms/providers/hms_bill.h"
#include "services/pdf/paged_document.h"

#include <QByteArray>
#include <QDateTime>

namespace kelvora {

struct HmsReceipt {
    QString hospitalName;
    std::optional<HmsPatientDto> patient;
    PatientInvoiceDto invoice;
    HmsPaymentDto payment;
    HmsBill bill;
    QDateTime printedAt;
};

PagedDocument hmsReceiptDocument(HmsReceipt receipt);
QByteArray hmsReceiptPdf(const HmsReceipt& receipt);

} // namespace kelvora

#pragma once

// The hospital checkout's receipt as a PDF page, for the printer.

#include "features/hms/models/hms_billing_models.h"
#include "features/hms/providers/hms_bill.h"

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

QByteArray hmsReceiptPdf(const HmsReceipt& receipt);

} // namespace kelvora

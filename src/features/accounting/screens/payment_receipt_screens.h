#pragma once

// "Payment Voucher" and "Receipt Voucher": the journal screen with the voucher type fixed and the
// payment mode in its header; the mode's details go into the narration (paymentModeSuffix). A posted
// voucher shows "<Type> Voucher saved: <number>" and resets the header; the grid keeps its lines.

#include "features/accounting/screens/journal_entry_screen.h"

namespace kelvora {

class PaymentVoucherScreen : public JournalEntryScreen {
    Q_OBJECT
public:
    explicit PaymentVoucherScreen(ProviderContainer& container, QWidget* parent = nullptr);
};

class ReceiptVoucherScreen : public JournalEntryScreen {
    Q_OBJECT
public:
    explicit ReceiptVoucherScreen(ProviderContainer& container, QWidget* parent = nullptr);
};

} // namespace kelvora

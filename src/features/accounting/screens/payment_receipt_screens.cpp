/*
 * Each constructor only passes its own texts to the protected JournalEntryScreen constructor,
 * which does the rest. VoucherScreenKind is filled by position and its four members are all
 * QString, so swapped texts would still compile; keep the struct's order.
 */
#include "features/accounting/screens/payment_receipt_screens.h"

namespace kelvora {

PaymentVoucherScreen::PaymentVoucherScreen(ProviderContainer& container, QWidget* parent)
    : JournalEntryScreen(container,
                         {QStringLiteral("paymentVoucherScreen"), QStringLiteral("Payment Voucher"),
                          QStringLiteral("Payment"), QStringLiteral("Payment Voucher saved: ")},
                         parent)
{
}

ReceiptVoucherScreen::ReceiptVoucherScreen(ProviderContainer& container, QWidget* parent)
    : JournalEntryScreen(container,
                         {QStringLiteral("receiptVoucherScreen"), QStringLiteral("Receipt Voucher"),
                          QStringLiteral("Receipt"), QStringLiteral("Receipt Voucher saved: ")},
                         parent)
{
}

} // namespace kelvora

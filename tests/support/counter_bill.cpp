/*
 * Builds a bill by passing a BillingState through the cart functions, each result replacing the
 * one before. The bill-wide settings come first, then every medicine is checked, added, and given
 * its unit and quantity. The amount received is filled in last.
 */
#include "support/counter_bill.h"

#include "features/billing/logic/cart_operations.h"

#include <QtGlobal>

namespace kelvora::testing {

BillingState counterBill(const std::vector<CounterLine>& lines, const QString& mode, std::optional<Customer> customer,
                         bool wholesale, double received, const QDateTime& dated)
{
    BillingState bill;
    bill.invoiceDate = dated;
    bill.invoiceDateChosen = true;
    bill.paymentMode = mode;
    bill.selectedCustomer = std::move(customer);
    // Set before any line is added, because makeLine reads isWholesale from the bill.
    bill = cart::setWholesaleMode(bill, wholesale);
    for (const CounterLine& l : lines) {
        const MedicineRow row = MedicineRow::fromJson(l.medicine);
        const cart::AddCheck check = cart::checkAdd(bill, row);
        if (check.error)
            qFatal("cannot add %s: %s", qPrintable(row.name), qPrintable(*check.error));
        const BillingItemDto line = cart::makeLine(row, check, row.unitOptions, bill.isWholesale);
        bill = cart::addLine(bill, line);
        // The unit comes before the quantity, so the quantity is applied to the line in its final
        // unit.
        if (!l.unit.isEmpty())
            bill = cart::updateItemUnit(bill, line.id, l.unit).state;
        const auto changed = cart::updateItemQuantity(bill, line.id, l.quantity);
        if (!changed.applied)
            qFatal("quantity %g of %s refused", l.quantity, qPrintable(row.name));
        bill = changed.state;
    }
    bill.amountReceived = received;
    return bill;
}

} // namespace kelvora::testing

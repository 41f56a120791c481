#pragma once

// The checkout of the compact counter: a sheet over the foot of the page, at most 85 % of its height,
// holding the bill summary panel. It closes with Accepted once an edited sale is saved; closed any other
// way (Escape) it changes nothing.

#include "features/billing/widgets/billing_summary_widget.h"

#include <QDialog>

namespace kelvora {

class CheckoutSheet : public QDialog {
    Q_OBJECT
public:
    // hooks.editSaved runs before the sheet closes with Accepted.
    CheckoutSheet(BillingNotifier& billing, BillingSummaryWidget::Hooks hooks, QWidget* page);

    // Opens a sheet that deletes itself when closed.
    static CheckoutSheet* launch(BillingNotifier& billing, BillingSummaryWidget::Hooks hooks, QWidget* page);

    BillingSummaryWidget* summary() const { return m_summary; }

private:
    BillingSummaryWidget* m_summary = nullptr;
};

} // namespace kelvora

#pragma once

// The totals card under the purchase grid: sub total (after both discounts), the two discounts shown
// for information, GST, grand total, amount paid and what remains, beside a tax summary of the lines
// grouped by GST rate. Shows one form state; changes nothing.

#include "features/purchase/providers/purchase_form_state.h"

#include <QWidget>

#include <vector>

class QBoxLayout;
class QGridLayout;
class QLabel;

namespace kelvora {

// The lines of one GST rate in the tax summary (sums of the lines' rounded figures).
struct GstSlabTotal {
    double rate = 0;
    double taxable = 0;
    double cgst = 0;
    double sgst = 0;
    double gst = 0;
};

// Lines with a name and a quantity above 0, grouped by exact rate, ascending.
std::vector<GstSlabTotal> gstSlabTotals(const PurchaseLines& lines);
// What the panel shows as paid: what the save records (for a cash purchase the total of the lines sent,
// else the amount entered).
double shownAmountPaid(const PurchaseFormState& state);
// "Rs." and two decimals, the minus after the sign: Rs.-12.50.
QString entryMoney(double amount);

class PurchaseTotalsPanel : public QWidget {
    Q_OBJECT
public:
    explicit PurchaseTotalsPanel(QWidget* parent = nullptr);

    void show(const PurchaseFormState& state);
    // Side by side from 600 px of window width, stacked below.
    void setCompact(bool compact);

private:
    QLabel* addRow(QGridLayout* grid, int row, const QString& name, const QString& label, const QString& style);

    QBoxLayout* m_blocks = nullptr;
    QWidget* m_taxBlock = nullptr;
    QWidget* m_totalsBlock = nullptr;
    QGridLayout* m_slabGrid = nullptr;
    QLabel* m_noSlabs = nullptr;
    QLabel* m_subTotal = nullptr;
    QLabel* m_trade = nullptr;
    QLabel* m_sale = nullptr;
    QLabel* m_gst = nullptr;
    QLabel* m_grand = nullptr;
    QLabel* m_paid = nullptr;
    QLabel* m_remaining = nullptr;
    std::vector<QLabel*> m_slabRows; // five cells a rate
    bool m_compact = false;
};

} // namespace kelvora

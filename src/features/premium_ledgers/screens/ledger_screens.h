#pragma once

// The ledger pages, each on the ledger frame: a customer's sales history, a supplier's purchased items
// (the purchases ledger by period, or the stock entered by hand), and a category's or manufacturer's
// stock movements. The customer and supplier pages download their ledger as a spreadsheet.

#include "features/premium_ledgers/widgets/ledger_screen_frame.h"

class QPushButton;

namespace kelvora {

class CustomerLedgerScreen : public LedgerScreenFrame {
    Q_OBJECT
public:
    CustomerLedgerScreen(ProviderContainer& container, QString customerId, QString customerName,
                         QWidget* parent = nullptr);

protected:
    void load() override;
    bool holdsLedger(const LedgerState& state) const override { return state.customerLedger.has_value(); }
    Shaper shaper() const override;

private:
    QString m_id;
};

class SupplierLedgerScreen : public LedgerScreenFrame {
    Q_OBJECT
public:
    enum class View { Purchases, ManualInventory };

    SupplierLedgerScreen(ProviderContainer& container, QString supplierId, QString supplierName,
                         QWidget* parent = nullptr);

    View view() const { return m_view; }
    void setView(View view);
    QPushButton* viewButton(View view) const { return view == View::Purchases ? m_purchases : m_manual; }

protected:
    void load() override;
    bool holdsLedger(const LedgerState& state) const override { return state.supplierLedger.has_value(); }
    Shaper shaper() const override;

private:
    QString m_id;
    View m_view = View::Purchases;
    QPushButton* m_purchases = nullptr;
    QPushButton* m_manual = nullptr;
};

class MasterDataLedgerScreen : public LedgerScreenFrame {
    Q_OBJECT
public:
    // kind: exactly "manufacturer" for a manufacturer's ledger; anything else is a category's.
    MasterDataLedgerScreen(ProviderContainer& container, QString id, QString kind, QString name,
                           QWidget* parent = nullptr);

protected:
    void load() override;
    bool holdsLedger(const LedgerState& state) const override { return state.masterDataLedger.has_value(); }
    Shaper shaper() const override;

private:
    QString m_id;
    bool m_manufacturer = false;
};

} // namespace kelvora

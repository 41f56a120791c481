#pragma once

// The invoice detail's e-invoice line: a chip with the IRN's state at the left and the actions that
// state allows at the right. Cancelled: "E-Invoice Cancelled" (struck through) and "Re-generate IRN".
// With an IRN: "IRN: " and the IRN (cut after 30 characters), "Cancel IRN", "E-Invoice PDF", then
// "E-Waybill" or, once there is one, the chip "EWB: " and its number. Without: "E-Invoice not
// generated" and "Generate IRN". While a request runs its buttons are off, so one press sends one.

#include <QWidget>

class QHBoxLayout;
class QLabel;
class QPushButton;

namespace kelvora {

struct EInvoiceState {
    QString irn;
    QString ewbNo;
    QString status; // "Cancelled" once the IRN was cancelled

    bool hasIrn() const { return !irn.isEmpty(); }
    bool hasEwaybill() const { return !ewbNo.isEmpty(); }
    bool cancelled() const { return status == QLatin1String("Cancelled"); }
};

class EInvoiceBar : public QWidget {
    Q_OBJECT
public:
    explicit EInvoiceBar(QWidget* parent = nullptr);

    void showState(const EInvoiceState& state);
    // A request runs: the buttons are off until it ends.
    void setBusy(bool busy);
    const EInvoiceState& state() const { return m_state; }
    QLabel* chip() const { return m_chip; }

    // "IRN: " and the IRN, its first 30 characters and "..." when longer.
    static QString irnChipText(const QString& irn);

Q_SIGNALS:
    void generateClicked(); // Generate or Re-generate
    void cancelClicked();
    void pdfClicked();
    void ewaybillClicked();

private:
    QPushButton* button(const char* name, const QString& label, const QColor& colour);

    EInvoiceState m_state;
    bool m_busy = false;
    QLabel* m_chip = nullptr;
    QWidget* m_actions = nullptr;
    QHBoxLayout* m_actionRow = nullptr;
};

} // namespace kelvora

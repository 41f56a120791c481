#pragma once

// The two questions the purchase overview asks. "Record Payment": the amount (the remaining amount to
// begin with), the mode ("Cash", "Online" or "UPI") and optional notes; "Save Payment" takes only an
// amount above zero and then records it, the dialog staying open (Escape and closing ignored) until the
// server has answered, so a second payment cannot be started while the first is on its way. "Delete
// Purchase": the question, with whether the purchase's stock goes too.

#include "core/result.h"
#include "models/purchase.h"

#include <QCoro/QCoroTask>
#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kelvora {

class BusyMark;

class PurchasePaymentDialog : public QDialog {
    Q_OBJECT
public:
    // Records the payment: mode, notes, amount.
    using Record = std::function<QCoro::Task<Result<PurchaseDetailResponse>>(QString, QString, double)>;

    // Starts at `remaining`. `saved` runs once the server has recorded the payment, as the dialog closes;
    // a reply that comes after the dialog was closed (Esc or its window, saving or not) is dropped.
    PurchasePaymentDialog(double remaining, Record record, std::function<void()> saved, QWidget* parent);
    ~PurchasePaymentDialog() override;

    bool isSaving() const { return m_saving; }
    QLineEdit* amountField() const { return m_amount; }
    QComboBox* modeChoice() const { return m_mode; }
    QPlainTextEdit* notesField() const { return m_notes; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    QCoro::Task<void> save();
    void setSaving(bool saving);

    Record m_record;
    std::function<void()> m_saved;
    bool m_saving = false;
    QLineEdit* m_amount = nullptr;
    QComboBox* m_mode = nullptr;
    QPlainTextEdit* m_notes = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_save = nullptr;
    BusyMark* m_busy = nullptr;
};

class PurchaseDeleteDialog : public QDialog {
    Q_OBJECT
public:
    PurchaseDeleteDialog(const QString& purchaseNumber, QWidget* parent);

    // "Also delete inventory items added by this purchase".
    bool deleteInventory() const;
    QCheckBox* inventoryBox() const { return m_inventory; }
    QLabel* warning() const { return m_warning; }
    QPushButton* deleteButton() const { return m_delete; }

private:
    QCheckBox* m_inventory = nullptr;
    QLabel* m_warning = nullptr;
    QPushButton* m_delete = nullptr;
};

} // namespace kelvora

#pragma once

// How the money of a payment or receipt voucher moved: "Cash", "Bank", "Cheque" or "UPI", with the
// details of that mode. The details are not fields of the voucher; they go into its narration as a
// suffix. The mode's drop-down sits in the screen's header row; this widget is the row of detail fields
// below it (cheque number, date and bank for "Cheque"; the transaction id for "UPI" and "Bank"). Texts
// of a hidden mode stay until clear(), but only the chosen mode's go into the suffix.

#include <QWidget>

class QComboBox;
class QLineEdit;

namespace kelvora {

struct PaymentDetails {
    QString chequeNumber;
    QString chequeDate; // free text, as typed
    QString bankName;
    QString reference;
};

// The narration suffix of a mode, appended to the narration exactly as typed: none for "Cash";
// " [Cheque No: n, Date: d, Bank: b]" for "Cheque"; " [Txn ID: r]" for "UPI" and "Bank".
QString paymentModeSuffix(const QString& mode, const PaymentDetails& details);

class VoucherModeFields : public QWidget {
    Q_OBJECT
public:
    explicit VoucherModeFields(QWidget* parent = nullptr);

    QComboBox* modeBox() const { return m_mode; }
    QLineEdit* chequeNumberField() const { return m_chequeNumber; }
    QLineEdit* chequeDateField() const { return m_chequeDate; }
    QLineEdit* bankNameField() const { return m_bankName; }
    QLineEdit* referenceField() const { return m_reference; }

    QString mode() const;
    QString suffix() const;
    // Back to "Cash" with every detail emptied.
    void clear();

private:
    void showMode();

    QComboBox* m_mode = nullptr;
    QWidget* m_chequeRow = nullptr;
    QWidget* m_referenceRow = nullptr;
    QLineEdit* m_chequeNumber = nullptr;
    QLineEdit* m_chequeDate = nullptr;
    QLineEdit* m_bankName = nullptr;
    QLineEdit* m_reference = nullptr;
};

} // namespace kelvora

#pragma once

// The question before a debit note is made: the purchase, how many lines and the estimated total, the
// reason picked from the list (the first one to begin with), and the warning that stock and the
// supplier's outstanding change.

#include <QDialog>

class QComboBox;

namespace kelvora {

class DebitConfirmDialog : public QDialog {
    Q_OBJECT
public:
    DebitConfirmDialog(const QString& purchaseNumber, int itemCount, double total, QWidget* parent);
    QString reason() const;
    QComboBox* reasonList() const { return m_reasons; }

private:
    QComboBox* m_reasons;
};

} // namespace kelvora

#pragma once

// The question before a sales return is sent: the invoice, how many lines and the refund, an optional
// reason typed over two lines, and the warning that stock goes back and a credit note is made.

#include <QDialog>

class QPlainTextEdit;

namespace kelvora {

class ReturnConfirmDialog : public QDialog {
    Q_OBJECT
public:
    ReturnConfirmDialog(const QString& invoiceNumber, int itemCount, double refund, QWidget* parent);

    // The reason exactly as typed.
    QString reason() const;
    QPlainTextEdit* reasonField() const { return m_reason; }

private:
    QPlainTextEdit* m_reason;
};

} // namespace kelvora

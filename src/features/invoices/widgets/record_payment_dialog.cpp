/*
 * Asks for the amount and mode of a payment and hands both back to the caller; nothing is sent
 * from here. The constructor fills the amount field from the balance, and "Save Payment" runs
 * save(), which accepts the dialog only if amount() yields a number. The caller then reads
 * amount() and mode(), which look at the live fields each time, so they must be read while the
 * dialog still exists.
 */
#include "features/invoices/widgets/record_payment_dialog.h"

#include "core/number_text.h"
#include "core/widgets/app_notification.h"
#include "core/typed_number.h"
#include "core/theme/css_colors.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace kelvora {

RecordPaymentDialog::RecordPaymentDialog(double balance, QWidget* parent) : QDialog(parent), m_balanceValue(balance)
{
    setObjectName(QStringLiteral("recordPayment"));
    setWindowTitle(QStringLiteral("Record Payment"));
    setMinimumWidth(340);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 16);
    column->setSpacing(12);
    auto* title = new QLabel(windowTitle(), this);
    title->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 600; color: " CSS_TEXT ";"));
    column->addWidget(title);
    // The label shows the balance as money text, while the unformatted value stays in
    // m_balanceValue for amount().
    m_balance = new QLabel(QStringLiteral("Remaining Balance: ₹") + formatMoney2(balance), this);
    m_balance->setObjectName(QStringLiteral("recordPaymentBalance"));
    m_balance->setStyleSheet(QStringLiteral("font-weight: 700; color: " CSS_TEXT ";"));
    column->addWidget(m_balance);

    auto* form = new QFormLayout;
    m_amount = new QLineEdit(amountText(balance), this);
    m_amount->setObjectName(QStringLiteral("recordPaymentAmount"));
    m_amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    form->addRow(QStringLiteral("Payment Amount"), m_amount);
    m_mode = new QComboBox(this);
    m_mode->setObjectName(QStringLiteral("recordPaymentMode"));
    // These texts are also the values mode() returns, so rewording one changes what callers
    // receive. The first, "Cash", is selected at the start.
    m_mode->addItems({QStringLiteral("Cash"), QStringLiteral("UPI"), QStringLiteral("Card")});
    form->addRow(QStringLiteral("Payment Mode"), m_mode);
    column->addLayout(form);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("recordPaymentCancel"));
    m_save = new QPushButton(QStringLiteral("Save Payment"), this);
    m_save->setObjectName(QStringLiteral("recordPaymentSave"));
    m_save->setDefault(true);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_save);
    column->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &RecordPaymentDialog::save);
}

// Fifteen significant digits hide binary noise, so 0.1 + 0.2 reads "0.3". 150 gives "150" and
// gains ".0"; 99.5 already has a point, 1e+20 has an exponent, and infinity or NaN is no finite
// number, so these stay as they are.
QString RecordPaymentDialog::amountText(double value)
{
    QString text = QString::number(value, 'g', 15);
    if (std::isfinite(value) && !text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

// Spaces around the number are ignored, and a field of spaces alone counts as empty. An empty
// field returns the stored balance itself, not a value read back from the label.
std::optional<double> RecordPaymentDialog::amount() const
{
    const QString text = m_amount->text().trimmed();
    if (text.isEmpty())
        return m_balanceValue;
    return typedNumber(text);
}

QString RecordPaymentDialog::mode() const { return m_mode->currentText(); }

void RecordPaymentDialog::save()
{
    // Any number goes to the server as typed (0, negative, above the balance: the server decides); text
    // that is no number would otherwise pay the whole balance without a word.
    if (!amount()) {
        AppNotification::snackBar(this, QStringLiteral("Please enter a valid amount"), {.background = SnackColors::red});
        return;
    }
    // Reached with a valid or an empty field, since amount() gives a value for both.
    accept();
}

} // namespace kelvora

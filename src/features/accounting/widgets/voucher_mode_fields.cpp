/*
 * Builds the mode drop-down and the two rows of detail fields, and writes the chosen mode's
 * details as a narration suffix. A change of the drop-down runs showMode(), which shows the row
 * that fits the mode and hides the whole widget when neither does. suffix() passes the texts of
 * all the fields to paymentModeSuffix(), and the mode alone decides which of them are used.
 */
#include "features/accounting/widgets/voucher_mode_fields.h"

#include "features/accounting/widgets/screen_parts.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace kelvora {

QString paymentModeSuffix(const QString& mode, const PaymentDetails& details)
{
    // The arg() with three texts fills the markers in one pass, so a cheque number typed as "%2"
    // stays as it is; chained calls would put the date there.
    if (mode == QLatin1String("Cheque"))
        return QStringLiteral(" [Cheque No: %1, Date: %2, Bank: %3]")
            .arg(details.chequeNumber, details.chequeDate, details.bankName);
    if (mode == QLatin1String("UPI") || mode == QLatin1String("Bank"))
        return QStringLiteral(" [Txn ID: %1]").arg(details.reference);
    // "Cash" ends here, and so does a text that matches no mode; the comparisons are
    // case-sensitive.
    return {};
}

namespace {

QLineEdit* textField(const QString& name, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    return field;
}

} // namespace

VoucherModeFields::VoucherModeFields(QWidget* parent) : QWidget(parent)
{
    // Left out of the column below: placed in the screen's own layout, the box gets another parent
    // and stays visible when showMode() hides this widget.
    m_mode = new QComboBox(this);
    m_mode->setObjectName(QStringLiteral("paymentMode"));
    m_mode->addItems({"Cash", "Bank", "Cheque", "UPI"});
    m_mode->hide(); // shown where the screen places it

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_chequeRow = new QWidget(this);
    auto* cheque = new QHBoxLayout(m_chequeRow);
    cheque->setContentsMargins(0, 0, 0, 0);
    cheque->setSpacing(12);
    m_chequeNumber = textField(QStringLiteral("chequeNumber"), m_chequeRow);
    m_chequeDate = textField(QStringLiteral("chequeDate"), m_chequeRow);
    m_bankName = textField(QStringLiteral("bankName"), m_chequeRow);
    cheque->addWidget(labelledField(QStringLiteral("Cheque Number"), m_chequeNumber, m_chequeRow));
    cheque->addWidget(labelledField(QStringLiteral("Cheque Date"), m_chequeDate, m_chequeRow));
    cheque->addWidget(labelledField(QStringLiteral("Bank Name"), m_bankName, m_chequeRow));
    column->addWidget(m_chequeRow);
    m_referenceRow = new QWidget(this);
    auto* reference = new QHBoxLayout(m_referenceRow);
    reference->setContentsMargins(0, 0, 0, 0);
    m_reference = textField(QStringLiteral("transactionReference"), m_referenceRow);
    reference->addWidget(labelledField(QStringLiteral("Transaction ID / Ref"), m_reference, m_referenceRow));
    column->addWidget(m_referenceRow);

    // Connected after the items are added, since adding the first one already changes the index,
    // when the rows do not exist yet. That is why the first showMode() is called by hand.
    connect(m_mode, &QComboBox::currentIndexChanged, this, [this] { showMode(); });
    showMode();
}

QString VoucherModeFields::mode() const
{
    return m_mode->currentText();
}

QString VoucherModeFields::suffix() const
{
    return paymentModeSuffix(mode(), {m_chequeNumber->text(), m_chequeDate->text(), m_bankName->text(),
                                      m_reference->text()});
}

void VoucherModeFields::clear()
{
    // Leaving another mode emits the index change, so showMode() hides the rows; at index 0
    // already, nothing needs to change.
    m_mode->setCurrentIndex(0);
    for (QLineEdit* field : {m_chequeNumber, m_chequeDate, m_bankName, m_reference})
        field->clear();
}

void VoucherModeFields::showMode()
{
    const QString chosen = mode();
    m_chequeRow->setVisible(chosen == QLatin1String("Cheque"));
    m_referenceRow->setVisible(chosen == QLatin1String("UPI") || chosen == QLatin1String("Bank"));
    // isVisibleTo(this) tells whether a row would show if this widget were shown. isVisible()
    // would be false while the widget is hidden, and it could then never come back.
    setVisible(m_chequeRow->isVisibleTo(this) || m_referenceRow->isVisibleTo(this));
}

} // namespace kelvora

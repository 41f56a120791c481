/*
 * Shows an invoice's e-invoice status as a coloured chip with the actions that fit it. Each
 * showState call restyles the one lasting chip and rebuilds the action row, wiring the new buttons
 * to the bar's signals; the bar itself carries out no action, but leaves that to whoever listens.
 * The busy flag outlives these rebuilds, so setBusy and showState may be called in either order.
 */
#include "features/invoices/widgets/einvoice_bar.h"

#include "core/theme/app_colors.h"
#include "core/widgets/plain_text_labels.h"
#include "widgets/rebuild_later.h"
#include "core/theme/css_colors.h"
#include "core/theme/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace kelvora {

namespace {

const QColor kIndigo = AppColors::indigo600;
const QColor kRed = AppColors::red600;
const QColor kOrange = AppColors::orange600;
const QColor kTeal = AppColors::primary;
const QColor kGreen = AppColors::green600;
const QColor kGrey = AppColors::textGrey;

// Red 255,0,0 at 0.1 gives "rgba(255,0,0,0.1)". The plain %4 marker keeps the decimal point in
// every locale, which the style sheet needs.
QString rgba(const QColor& c, double alpha)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(alpha);
}

QString chipSheet(const QColor& c, bool struck = false)
{
    return QStringLiteral("QLabel { background: %1; color: %2; border-radius: 10px; padding: 3px 10px; font-size: 12px;"
                          " font-weight: 600; %3 }")
        .arg(rgba(c, 0.1), c.name(), struck ? QStringLiteral("text-decoration: line-through;") : QString());
}

} // namespace

EInvoiceBar::EInvoiceBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("einvoiceBar"));
    // A QWidget subclass does not paint a style sheet background without this attribute. The sheet
    // below selects by object name, so its border and background stay off the child widgets.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#einvoiceBar { background: " CSS_NEUTRAL_50 "; border-top: 1px solid " CSS_BORDER "; }"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(8);
    m_chip = new QLabel(this);
    m_chip->setObjectName(QStringLiteral("einvoiceChip"));
    // As wide as its text, and the first to give way when the row is short.
    m_chip->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    // An explicit minimum overrides the label's own size hint, which would otherwise keep it from
    // shrinking below its text.
    m_chip->setMinimumWidth(40);
    row->addWidget(m_chip);
    row->addStretch(1);
    m_actions = new QWidget(this);
    m_actionRow = new QHBoxLayout(m_actions);
    m_actionRow->setContentsMargins(0, 0, 0, 0);
    m_actionRow->setSpacing(8);
    row->addWidget(m_actions);
    // Must come last, since it fills the chip and the action row created above.
    showState({});
}

QString EInvoiceBar::irnChipText(const QString& irn)
{
    // A text of 30 characters is shown whole; one of 64 is cut to its first 30 and "...".
    return QStringLiteral("IRN: ") + (irn.size() > 30 ? irn.left(30) + QStringLiteral("...") : irn);
}

// Appends the button to the action row, so the order of the calls is the order on screen. The
// caller connects the returned button; m_actions owns it.
QPushButton* EInvoiceBar::button(const char* name, const QString& label, const QColor& colour)
{
    auto* b = new QPushButton(literalText(label), m_actions);
    b->setObjectName(QString::fromLatin1(name));
    b->setCursor(Qt::PointingHandCursor);
    // A button built while an action runs starts out disabled, as setBusy reaches only the buttons
    // that exist when it is called.
    b->setEnabled(!m_busy);
    b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 6px;"
                                    " padding: 4px 10px; font-size: 12px; font-weight: 600; }"
                                    "QPushButton:hover { background: %3; }")
                         .arg(rgba(colour, 0.1), colour.name(), rgba(colour, 0.2))
                     + AppTheme::disabledButtonRules());
    m_actionRow->addWidget(b);
    return b;
}

void EInvoiceBar::showState(const EInvoiceState& state)
{
    m_state = state;
    clearLater(m_actionRow); // an action's own button may have asked for this
    // Tested before the IRN, so a cancelled invoice offers only a new generation whether or not it
    // still carries its old number.
    if (state.cancelled()) {
        m_chip->setText(QStringLiteral("E-Invoice Cancelled"));
        m_chip->setStyleSheet(chipSheet(kRed, true));
        QFont struck = m_chip->font();
        struck.setStrikeOut(true);
        m_chip->setFont(struck);
        connect(button("einvoiceRegenerate", QStringLiteral("Re-generate IRN"), kIndigo), &QPushButton::clicked, this,
                &EInvoiceBar::generateClicked);
        return;
    }
    // The chip is reused, so the strike-out set on its font for a cancelled invoice has to be
    // taken off again.
    QFont plain = m_chip->font();
    plain.setStrikeOut(false);
    m_chip->setFont(plain);
    if (!state.hasIrn()) {
        m_chip->setText(QStringLiteral("E-Invoice not generated"));
        m_chip->setStyleSheet(chipSheet(kGrey));
        connect(button("einvoiceGenerate", QStringLiteral("Generate IRN"), kIndigo), &QPushButton::clicked, this,
                &EInvoiceBar::generateClicked);
        return;
    }
    m_chip->setText(irnChipText(state.irn));
    // The chip may show a shortened number; the tooltip holds the full one.
    m_chip->setToolTip(state.irn);
    m_chip->setStyleSheet(chipSheet(kGreen));
    connect(button("einvoiceCancel", QStringLiteral("Cancel IRN"), kRed), &QPushButton::clicked, this,
            &EInvoiceBar::cancelClicked);
    connect(button("einvoicePdf", QStringLiteral("E-Invoice PDF"), kOrange), &QPushButton::clicked, this,
            &EInvoiceBar::pdfClicked);
    // The e-waybill's number takes the place of the button that requests it, so that action is not
    // offered once a number exists.
    if (state.hasEwaybill()) {
        auto* ewb = new QLabel(QStringLiteral("EWB: ") + state.ewbNo, m_actions);
        ewb->setObjectName(QStringLiteral("einvoiceEwbChip"));
        ewb->setStyleSheet(chipSheet(kGreen));
        m_actionRow->addWidget(ewb);
    } else {
        connect(button("einvoiceEwaybill", QStringLiteral("E-Waybill"), kTeal), &QPushButton::clicked, this,
                &EInvoiceBar::ewaybillClicked);
    }
}

void EInvoiceBar::setBusy(bool busy)
{
    // Remembered for the buttons of the next showState; the loop handles those already there. The
    // e-waybill chip is a label and is left as it is.
    m_busy = busy;
    for (QPushButton* b : m_actions->findChildren<QPushButton*>())
        b->setEnabled(!busy);
}

} // namespace kelvora

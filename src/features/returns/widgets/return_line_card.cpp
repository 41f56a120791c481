/*
 * Shows one sold line and passes on what its controls ask for, without changing the line itself.
 * The constructor makes the widgets, place() puts them into the grid for the wide or narrow form,
 * and show() fills in the figures. Requests and clicks of the two steppers leave as signals of the
 * card, and new figures appear when the owner calls show() with the updated item. The free
 * controls are made or left out once, by the first item, so a line that gains free units later
 * needs a new card.
 */
#include "features/returns/widgets/return_line_card.h"

#include "core/number_text.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "features/returns/models/sales_return.h"
#include "features/returns/widgets/quantity_stepper.h"
#include "features/returns/widgets/returns_ui.h"
#include "core/theme/css_colors.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kelvora {

namespace {

// Shared by the refund label and the empty spacer below it, so that both rows of the wide form end
// in a column of the same width.
constexpr int kRefundColumn = 80;

} // namespace

ReturnLineCard::ReturnLineCard(const ReturnableItem& item, QWidget* parent)
    : QFrame(parent), m_hasFree(item.maxFreeQuantity > 0)
{
    setObjectName(QStringLiteral("returnLineCard"));
    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(14, 12, 14, 12);
    m_grid->setHorizontalSpacing(12);
    m_grid->setVerticalSpacing(8);

    m_nameBlock = new QWidget(this);
    auto* names = new QVBoxLayout(m_nameBlock);
    names->setContentsMargins(0, 0, 0, 0);
    names->setSpacing(2);
    m_name = new QLabel(m_nameBlock);
    m_name->setFont(interFont(14, QFont::DemiBold));
    // Ignored keeps the length of the name out of the width the card asks for, so a long name
    // cannot push the stepper and the refund outwards.
    m_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred); // one line, cut at the edge
    m_unit = new QLabel(m_nameBlock);
    setTextColour(m_unit, AppColors::textGrey);
    m_sold = new QLabel(m_nameBlock);
    m_sold->setObjectName(QStringLiteral("returnLineSold"));
    setTextColour(m_sold, AppColors::textGrey);
    names->addWidget(m_name);
    names->addWidget(m_unit);
    names->addWidget(m_sold);

    m_refund = new QLabel(this);
    m_refund->setObjectName(QStringLiteral("returnLineRefund"));
    m_refund->setFixedWidth(kRefundColumn);
    m_refund->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_refund->setFont(interFont(14, QFont::Bold));

    m_paid = new QuantityStepper(QuantityStepper::Entry::dialog, QuantityStepper::Tint::paid, true, this);
    m_paid->setObjectName(QStringLiteral("paidControls"));
    connect(m_paid, &QuantityStepper::requested, this, &ReturnLineCard::quantityRequested);
    // Both figures share one signal: false stands for the paid quantity, true for the free one.
    connect(m_paid, &QuantityStepper::figureClicked, this, [this] { Q_EMIT quantityDialogAsked(false); });
    if (m_hasFree) {
        m_divider = new QFrame(this);
        m_divider->setFrameShape(QFrame::HLine);
        m_divider->setStyleSheet(QStringLiteral("color: " CSS_BORDER ";"));
        m_freeLabel = new QLabel(QStringLiteral("Free qty to return:"), this);
        m_freeLabel->setFont(interFont(12, QFont::Medium));
        setTextColour(m_freeLabel, returns_ui::kOrange);
        m_free = new QuantityStepper(QuantityStepper::Entry::dialog, QuantityStepper::Tint::free, true, this);
        m_free->setObjectName(QStringLiteral("freeControls"));
        connect(m_free, &QuantityStepper::requested, this, &ReturnLineCard::freeQuantityRequested);
        connect(m_free, &QuantityStepper::figureClicked, this, [this] { Q_EMIT quantityDialogAsked(true); });
        m_spacer = new QWidget(this);
        m_spacer->setFixedWidth(kRefundColumn);
    }
    // m_wide starts true, so a new card is laid out wide until setWide(false).
    place();
    show(item);
}

// Nothing is measured here; the caller decides. An unchanged form returns early, so calling this
// on every resize does not rebuild the grid.
void ReturnLineCard::setWide(bool wide)
{
    if (wide == m_wide)
        return;
    m_wide = wide;
    place();
}

void ReturnLineCard::place()
{
    // Each widget leaves its old cell before it gets a new one. removeWidget() neither hides nor
    // deletes it, and does nothing on the first call, when the grid is still empty. The free
    // widgets are null on a card without free units.
    for (QWidget* w : {m_nameBlock, static_cast<QWidget*>(m_refund), static_cast<QWidget*>(m_paid),
                       static_cast<QWidget*>(m_divider), static_cast<QWidget*>(m_freeLabel),
                       static_cast<QWidget*>(m_free), m_spacer})
        if (w)
            m_grid->removeWidget(w);
    // Stretch belongs to the grid's columns and outlives the widgets taken out, so it is cleared
    // before the new form sets its own.
    for (int c = 0; c < 3; ++c)
        m_grid->setColumnStretch(c, 0);
    // Wide: both steppers share column 1 and so stand exactly under each other; the divider spans
    // all three columns of row 1.
    if (m_wide) {
        m_grid->addWidget(m_nameBlock, 0, 0);
        m_grid->addWidget(m_paid, 0, 1);
        m_grid->addWidget(m_refund, 0, 2);
        if (m_hasFree) {
            m_grid->addWidget(m_divider, 1, 0, 1, 3);
            m_grid->addWidget(m_freeLabel, 2, 0);
            m_grid->addWidget(m_free, 2, 1);
            m_grid->addWidget(m_spacer, 2, 2);
        }
        m_grid->setColumnStretch(0, 1);
    } else {
        // Narrow: two columns, with the refund beside the name and each stepper in a row of its
        // own, held to the left.
        m_grid->addWidget(m_nameBlock, 0, 0);
        m_grid->addWidget(m_refund, 0, 1);
        m_grid->addWidget(m_paid, 1, 0, 1, 2, Qt::AlignLeft);
        if (m_hasFree) {
            m_grid->addWidget(m_divider, 2, 0, 1, 2);
            m_grid->addWidget(m_freeLabel, 3, 0, 1, 2);
            m_grid->addWidget(m_free, 4, 0, 1, 2, Qt::AlignLeft);
        }
        m_grid->setColumnStretch(0, 1);
    }
    // The narrow form leaves the spacer out of the grid, where it would keep its old place over
    // the other controls, so it is hidden.
    if (m_spacer)
        m_spacer->setVisible(m_wide);
}

// Hides QWidget::show(), so a card is made visible with setVisible(true). It may be called any
// number of times and does not touch the layout.
void ReturnLineCard::show(const ReturnableItem& item)
{
    const bool selected = item.isSelected();
    // The card's sheet first: setting it polishes the labels again, which puts back the palette their
    // colours are set in (the refund of a chosen line stayed grey).
    setStyleSheet(selected ? QStringLiteral("QFrame#returnLineCard { background: " CSS_RED_50 "; border: 1px solid " CSS_RED_300 "; border-radius: 10px; }")
                           : QStringLiteral("QFrame#returnLineCard { background: white; border: 1px solid " CSS_BORDER "; border-radius: 10px; }"));
    m_name->setText(item.medicineName);
    // The label cuts a long name, so the tooltip carries it whole.
    m_name->setToolTip(item.medicineName);
    m_unit->setText(formatRupees(item.unitPrice) + QStringLiteral(" per unit"));
    QString sold = QStringLiteral("Sold: ") + formatReal(item.maxQuantity) + QStringLiteral(" units");
    if (item.maxFreeQuantity > 0)
        sold += QStringLiteral(" + ") + formatReal(item.maxFreeQuantity) + QStringLiteral(" free");
    m_sold->setText(sold);
    m_refund->setText(selected ? formatRupees(item.refund()) : QStringLiteral("—"));
    setTextColour(m_refund, selected ? AppColors::error : AppColors::hint);
    m_paid->show(item.quantityToReturn, item.maxQuantity, selected);
    // The free stepper takes the flag as well but colours its figure by its own amount.
    if (m_free)
        m_free->show(item.freeQuantityToReturn, item.maxFreeQuantity, selected);
}

} // namespace kelvora

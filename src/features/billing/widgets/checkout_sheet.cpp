/*
 * Wraps the bill summary panel in a frameless modal dialog placed along the foot of the page. The
 * constructor replaces the editSaved hook with one that also closes the sheet, then hands the
 * hooks to the panel, so the wrapping must come before the move.
 */
#include "features/billing/widgets/checkout_sheet.h"
#include "core/guarded.h"
#include "widgets/plain_parts.h"
#include "core/theme/css_colors.h"

#include <QFrame>
#include <QPointer>
#include <QVBoxLayout>

namespace kelvora {

CheckoutSheet::CheckoutSheet(BillingNotifier& billing, BillingSummaryWidget::Hooks hooks, QWidget* page)
    : QDialog(page, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("checkoutSheet"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QDialog#checkoutSheet { background: white; border-top-left-radius: 16px; "
                                 "border-top-right-radius: 16px; border: 1px solid " CSS_BORDER "; }"));
    setModal(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 0);
    column->addWidget(sheetGrip(this), 0, Qt::AlignHCenter);

    Guarded<CheckoutSheet> self(this);
    auto saved = std::move(hooks.editSaved);
    // The caller's hook may destroy the sheet, hence the guard before done().
    hooks.editSaved = [self, saved] {
        if (saved)
            saved();
        if (self)
            self->done(QDialog::Accepted);
    };
    m_summary = new BillingSummaryWidget(billing, std::move(hooks), this);
    m_summary->setMinimumWidth(0); // the panel fills the sheet
    m_summary->setMaximumWidth(QWIDGETSIZE_MAX);
    column->addWidget(m_summary, 1);

    // With a page 1000 px high and a hint of 576, h is 600, between the floor of 420 and the cap
    // of 850. The cap wins on low pages: 400 px gives 340. QRect::bottom() is the last pixel
    // inside, so 1 is added.
    const QRect area(page->mapToGlobal(QPoint(0, 0)), page->size());
    const int h = std::min(int(area.height() * 0.85), std::max(m_summary->sizeHint().height() + 24, 420));
    setGeometry(area.left(), area.bottom() + 1 - h, area.width(), h);
}

CheckoutSheet* CheckoutSheet::launch(BillingNotifier& billing, BillingSummaryWidget::Hooks hooks, QWidget* page)
{
    auto* sheet = new CheckoutSheet(billing, std::move(hooks), page);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
    return sheet;
}

} // namespace kelvora

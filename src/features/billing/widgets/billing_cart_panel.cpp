/*
 * Puts an empty-cart message and a scroll area in one column and shows one of the two, depending
 * on whether the billing state's cart is empty. The rows are left to CartLineViews, which is
 * handed the scroll body's layout and the stock callback. Nothing here listens to the billing
 * state, so the owner has to call showState() once after construction and again after each change.
 */
#include "features/billing/widgets/billing_cart_panel.h"

#include "core/theme/app_colors.h"
#include "features/billing/providers/billing_provider.h"
#include "features/billing/widgets/cart_line_views.h"
#include "widgets/pos_icons.h"
#include "core/theme/css_colors.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kelvora {

BillingCartPanel::BillingCartPanel(BillingNotifier& billing, Layout layout,
                                   std::function<void(const QString& lineId)> stockUpdate, QWidget* parent)
    : QWidget(parent), m_billing(billing)
{
    const bool wide = layout == Layout::Wide;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_empty = new QWidget(this);
    m_empty->setObjectName(QStringLiteral("emptyCart"));
    auto* empty = new QVBoxLayout(m_empty);
    const int markSize = wide ? 64 : 72;
    auto* mark = new QLabel(m_empty);
    mark->setPixmap(posIcon(PosIcon::Cart, AppColors::hint, markSize).pixmap(markSize, markSize));
    auto* title = new QLabel(QStringLiteral("Cart is empty"), m_empty);
    title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold; color: " CSS_TEXT_GREY ";"));
    QList<QLabel*> texts{mark, title};
    if (wide) {
        auto* hint = new QLabel(QStringLiteral("Search for a medicine above to start billing."), m_empty);
        hint->setStyleSheet(QStringLiteral("color: " CSS_HINT ";"));
        texts.push_back(hint);
    }
    empty->addStretch(1);
    for (QLabel* l : texts) {
        l->setAlignment(Qt::AlignCenter);
        empty->addWidget(l);
    }
    empty->addStretch(1);
    column->addWidget(m_empty, 1);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("cartList"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(m_scroll);
    auto* lines = new QVBoxLayout(body);
    if (wide) {
        lines->setContentsMargins(16, 8, 16, 8);
    } else {
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
        body->setObjectName(QStringLiteral("cartBody"));
        // The selector names the body itself, so the grey does not spread to the widgets of the
        // cart lines inside it.
        body->setStyleSheet(QStringLiteral("QWidget#cartBody { background: " CSS_GREY_BAR "; }"));
        lines->setContentsMargins(12, 4, 12, 8);
    }
    // The scroll area grows the body to fill the viewport; this stretch takes up the height that a
    // short cart leaves over.
    lines->addStretch(1);
    m_scroll->setWidget(body);
    m_lines = std::make_unique<CartLineViews>(billing, lines, this, std::move(stockUpdate));
    column->addWidget(m_scroll, 1);
}

// Defined here because the header only forward-declares CartLineViews, and unique_ptr needs the
// full type to delete it. The member goes before QWidget deletes the children, so the layout still
// exists at that moment.
BillingCartPanel::~BillingCartPanel() = default;

void BillingCartPanel::showState()
{
    const bool empty = m_billing.state().cart.empty();
    m_empty->setVisible(empty);
    m_scroll->setVisible(!empty);
    m_lines->show();
}

} // namespace kelvora

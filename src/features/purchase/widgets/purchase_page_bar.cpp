/*
 * Lays the frame of a purchase page: a column without margins over the page, and a 56 px bar whose
 * arrow runs the caller's callback. The bar comes back unplaced, so the page adds it to the column
 * itself.
 */
#include "features/purchase/widgets/purchase_page_bar.h"

#include "core/theme/app_colors.h"
#include "widgets/icons/shell_icons.h"
#include "core/theme/css_colors.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvora {

QVBoxLayout* purchasePageColumn(QWidget* page)
{
    // The selector takes the object name as it is now, so the page must be named before this call.
    page->setStyleSheet(QStringLiteral("#%1 { background: " CSS_PAGE_BACKGROUND "; }").arg(page->objectName()));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return column;
}

PurchasePageBar purchasePageBar(QWidget* page, const QString& name, std::function<void()> back)
{
    auto* bar = new QWidget(page);
    bar->setObjectName(name);
    bar->setFixedHeight(56);
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("#%1 { background: white; border-bottom: 1px solid " CSS_BORDER "; }").arg(name));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 0, 16, 0);
    auto* arrow = new QPushButton(bar);
    arrow->setObjectName(QStringLiteral("back"));
    arrow->setToolTip(QStringLiteral("Back"));
    arrow->setIcon(shellIcon(QStringLiteral("back"), AppColors::text, 20));
    arrow->setFlat(true);
    arrow->setFixedSize(40, 40);
    // With the page as context the connection ends when the page is destroyed. An empty callback
    // would throw on the click.
    QObject::connect(arrow, &QPushButton::clicked, page, [back = std::move(back)] { back(); });
    row->addWidget(arrow);
    return {bar, row};
}

} // namespace kelvora

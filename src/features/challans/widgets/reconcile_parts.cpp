/*
 * Supplies the building blocks from which a reconcile page is put together: status looks, small
 * captioned widgets, money and unit texts, the page frame and the confirming dialog. The functions
 * keep no state. Those that make a widget the caller will fill later return the outer widget and
 * hand the inner label or layout back through a pointer argument, which must not be null. The
 * inner parts belong to the outer widget, so the handed-back pointers are good only as long as it
 * lives.
 */
#include "features/challans/widgets/reconcile_parts.h"

#include "core/number_text.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/plain_text_labels.h"
#include "features/challans/widgets/challan_form_parts.h"
#include "widgets/icons/shell_icons.h"
#include "widgets/page_window.h"
#include "core/theme/css_colors.h"
#include "core/theme/app_theme.h"

#include <QBoxLayout>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kelvora::reconcile_view {

// The switch has no default, so a compiler can warn when a new status is not handled. A value
// outside the enumerators gets invalid colours and an empty symbol.
StatusLook statusLook(ComparisonStatus status)
{
    switch (status) {
    case ComparisonStatus::match:
        return {AppColors::green600, AppColors::green100, QStringLiteral("✅")};
    case ComparisonStatus::mismatch:
        // The second code point is a variation selector that asks for the emoji form of the
        // warning sign, to go with the other symbols.
        return {AppColors::amber600, AppColors::amber100, QStringLiteral("\u26A0\uFE0F")};
    case ComparisonStatus::missing:
        return {AppColors::error, AppColors::red50, QStringLiteral("❌")};
    case ComparisonStatus::newItem:
        return {AppColors::blue600, AppColors::blue50, QStringLiteral("🆕")};
    }
    return {};
}

QWidget* heading(const QString& icon, const QString& title, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // Without an icon no label is made at all, so the title starts at the left edge with no gap
    // before it.
    if (!icon.isEmpty()) {
        auto* mark = new QLabel(row);
        mark->setPixmap(shellIconPixmap(icon, kTeal, 18));
        layout->addWidget(mark);
    }
    auto* text = new QLabel(title, row);
    text->setFont(interFont(14, QFont::DemiBold));
    layout->addWidget(text);
    layout->addStretch(1);
    return row;
}

QFrame* countTile(ComparisonStatus status, const QString& name, QLabel** count, QWidget* parent)
{
    const StatusLook look = statusLook(status);
    auto* tile = new QFrame(parent);
    tile->setObjectName(name);
    tile->setAttribute(Qt::WA_StyledBackground);
    // The `#name` selector keeps the background and radius off the labels inside the tile. `name`
    // therefore has to be usable as a style sheet identifier, without spaces for instance.
    tile->setStyleSheet(QStringLiteral("#%1 { background: %2; border-radius: 8px; }").arg(name, look.tint.name()));
    auto* column = new QVBoxLayout(tile);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(2);
    *count = new QLabel(QStringLiteral("0"), tile);
    (*count)->setObjectName(name + QStringLiteral("Count"));
    (*count)->setFont(interFont(20, QFont::Bold));
    (*count)->setAlignment(Qt::AlignCenter);
    setTextColour(*count, look.colour);
    auto* label = new QLabel(comparisonLabel(status), tile);
    label->setFont(interFont(11, QFont::Normal));
    label->setAlignment(Qt::AlignCenter);
    setTextColour(label, look.colour);
    column->addWidget(*count);
    column->addWidget(label);
    return tile;
}

QWidget* captionedValue(const QString& caption, QLabel** value, const QString& name, const QFont& font, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* label = new QLabel(caption, box);
    label->setFont(interFont(11, QFont::Normal));
    setTextColour(label, kGrey);
    *value = new QLabel(box);
    (*value)->setObjectName(name);
    (*value)->setFont(font);
    column->addWidget(label);
    column->addWidget(*value);
    return box;
}

QString signedUnits(int units)
{
    // Only the plus has to be added, as QString::number() writes the minus itself.
    return (units >= 0 ? QStringLiteral("+") : QString()) + QString::number(units);
}

QString rupees(double amount)
{
    return QStringLiteral("₹") + formatMoney2(amount);
}

QString signedRupees(double amount)
{
    // The plus goes before the rupee sign, while a minus comes from the formatted number and so
    // stands after it.
    return (amount >= 0 ? QStringLiteral("+") : QString()) + rupees(amount);
}

QWidget* titleBar(const QString& title, const QString& subtitleName, QWidget* screen, QLabel** subtitle)
{
    QBoxLayout* actions = nullptr;
    // The title bar hands back its row of actions through `actions`, and the subtitle is added to
    // that row; the call must come first.
    QWidget* bar = challan_form::pageTitleBar(title, [screen] { screen->close(); }, screen, nullptr, &actions);
    *subtitle = new QLabel(bar);
    (*subtitle)->setObjectName(subtitleName);
    setTextColour(*subtitle, AppColors::textGrey);
    actions->addWidget(*subtitle);
    return bar;
}

ScrollingPage scrollingPage(QWidget* parent)
{
    ScrollingPage p;
    p.page = new QWidget(parent);
    p.column = new QVBoxLayout(p.page);
    p.column->setContentsMargins(0, 0, 0, 0);
    p.column->setSpacing(0);
    auto* scroll = new QScrollArea(p.page);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Made without a parent because setWidget() below takes ownership of it.
    p.content = new QWidget;
    p.sections = new QVBoxLayout(p.content);
    p.sections->setContentsMargins(16, 12, 16, 16);
    p.sections->setSpacing(12);
    // The content already has its layout at this point; a layout set after setWidget() could leave
    // the content invisible.
    scroll->setWidget(p.content);
    // The stretch gives the scroll area the spare height, so a bar added to `column` later stays
    // at the foot.
    p.column->addWidget(scroll, 1);
    return p;
}

// The heading is the first item of `cards`, so cards start at index 1, and code that empties the
// list must leave item 0 if the heading is to stay.
QWidget* comparisonList(const QString& title, QWidget* parent, QVBoxLayout** cards)
{
    auto* list = new QWidget(parent);
    *cards = new QVBoxLayout(list);
    (*cards)->setContentsMargins(0, 0, 0, 0);
    (*cards)->setSpacing(8);
    (*cards)->addWidget(heading({}, title, list));
    return list;
}

QFrame* footBar(const QString& name, QWidget* parent, QHBoxLayout** row)
{
    auto* bar = new QFrame(parent);
    bar->setObjectName(name);
    bar->setAttribute(Qt::WA_StyledBackground);
    // The border is limited to the bar by its name; an unqualified rule would be inherited by the
    // widgets placed in it.
    bar->setStyleSheet(QStringLiteral("#%1 { background: white; border-top: 1px solid " CSS_BORDER "; }").arg(name));
    *row = new QHBoxLayout(bar);
    (*row)->setContentsMargins(16, 10, 16, 10);
    return bar;
}

// A message parented to the page would be destroyed along with it, hence the page's parent. The
// screen itself serves when it is not inside a PageWindow or when that window has no parent.
QWidget* underThePage(QWidget* screen)
{
    if (auto* page = qobject_cast<PageWindow*>(screen->window()); page && page->parentWidget())
        return page->parentWidget();
    return screen;
}

PageWindow* openPage(QWidget* screen, const QString& title, QWidget* opener, std::function<void()> closed)
{
    PageWindow* page = PageWindow::open(screen, title, opener);
    // The page is also the connection's context, so the callback cannot run after the page is
    // destroyed. An empty `closed` is allowed and skipped, as calling an empty std::function
    // throws.
    QObject::connect(page, &PageWindow::closed, page, [closed = std::move(closed)] {
        if (closed)
            closed();
    });
    return page;
}

// First half of the dialog: the caller adds its own content to the returned column and then calls
// questionButtons(), which appends the buttons below whatever is there.
QVBoxLayout* questionColumn(QDialog* dialog, const QString& name, const QString& title, int spacing)
{
    dialog->setObjectName(name);
    dialog->setWindowTitle(title);
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(20, 18, 20, 14);
    column->setSpacing(spacing);
    auto* heading = new QLabel(title, dialog);
    heading->setFont(interFont(16, QFont::DemiBold));
    column->addWidget(heading);
    return column;
}

void questionButtons(QDialog* dialog, QVBoxLayout* column, const QString& confirmText, const QString& prefix)
{
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    cancel->setObjectName(prefix + QStringLiteral("Cancel"));
    auto* confirm = new QPushButton(literalText(confirmText), dialog);
    confirm->setObjectName(prefix + QStringLiteral("Ok"));
    // The first rule names no state and would colour a disabled button like an enabled one, so the
    // disabled rules are joined to it.
    confirm->setStyleSheet(QStringLiteral("QPushButton { background: " CSS_PRIMARY "; color: white; padding: 6px 16px; border-radius: 6px; }")
                           + AppTheme::disabledButtonRules());
    // As the default button it is pressed by Enter, so Enter accepts the dialog.
    confirm->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    column->addLayout(buttons);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(confirm, &QPushButton::clicked, dialog, &QDialog::accept);
}

} // namespace kelvora::reconcile_view

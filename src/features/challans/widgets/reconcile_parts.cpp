#include "features/challans/widgets/reconcile_parts.h"

#include "core/number_text.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "widgets/icons/shell_icons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kelvora::reconcile_view {

StatusLook statusLook(ComparisonStatus status)
{
    switch (status) {
    case ComparisonStatus::match:
        return {QColor(0x16, 0xA3, 0x4A), QColor(0xDC, 0xFC, 0xE7), QStringLiteral("✅")};
    case ComparisonStatus::mismatch:
        return {QColor(0xD9, 0x77, 0x06), QColor(0xFE, 0xF3, 0xC7), QStringLiteral("\u26A0\uFE0F")};
    case ComparisonStatus::missing:
        return {QColor(0xEF, 0x44, 0x44), QColor(0xFE, 0xF2, 0xF2), QStringLiteral("❌")};
    case ComparisonStatus::newItem:
        return {QColor(0x25, 0x63, 0xEB), QColor(0xEF, 0xF6, 0xFF), QStringLiteral("🆕")};
    }
    return {};
}

QWidget* heading(const QString& icon, const QString& title, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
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
    return (units >= 0 ? QStringLiteral("+") : QString()) + QString::number(units);
}

QString signedRupees(double amount)
{
    return (amount >= 0 ? QStringLiteral("+") : QString()) + QStringLiteral("₹") + formatMoney2(amount);
}

} // namespace kelvora::reconcile_view

/*
 * Builds the small pieces that challan screens share, from widgets, direct painting and plain
 * values, and keeps nothing between calls. The labels of a card are its children and are deleted
 * with it, while a chip's text goes straight to a painter that the caller has already opened.
 */
#include "features/challans/widgets/challan_list_parts.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/css_colors.h"

#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace kelvora::challan_list {

// The figure's label starts empty and is handed back through `value`, which must not be null; the
// card owns it, so that pointer is good only while the card lives.
QFrame* summaryCard(const QString& label, const QString& caption, QLabel** value, const QColor& colour, QWidget* parent)
{
    auto* card = new QFrame(parent);
    card->setFrameShape(QFrame::StyledPanel);
    setBackgroundColour(card, AppColors::white);
    auto* column = new QVBoxLayout(card);
    auto* title = new QLabel(label, card);
    setTextColour(title, AppColors::textGrey);
    column->addWidget(title);
    *value = new QLabel(card);
    (*value)->setFont(interFont(20, QFont::Bold));
    setTextColour(*value, colour);
    column->addWidget(*value);
    auto* sub = new QLabel(caption, card);
    setTextColour(sub, AppColors::hint);
    column->addWidget(sub);
    return card;
}

// Only the left, top and width of `box` count: with a top of 100 the label takes 100 to 114 and
// the value 116 to 134. The painter keeps the value's font and pen afterwards.
void paintChip(QPainter* p, const QRect& box, const QString& label, const QString& value)
{
    p->setFont(interFont(11, QFont::Normal));
    p->setPen(AppColors::textGrey);
    p->drawText(QRect(box.left(), box.top(), box.width(), 14), Qt::AlignLeft | Qt::AlignVCenter, label);
    p->setFont(interFont(13, QFont::Medium));
    p->setPen(AppColors::text);
    p->drawText(QRect(box.left(), box.top() + 16, box.width(), 18), Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(p->font()).elidedText(value, Qt::ElideRight, box.width()));
}

StatusColours reconciliationColours(ReconciliationStatus status)
{
    switch (status) {
    case ReconciliationStatus::matched:
        return {AppColors::green600, AppColors::green100};
    case ReconciliationStatus::discrepancy:
        return {AppColors::error, AppColors::red50};
    case ReconciliationStatus::pending:
        // Pending shares the amber return below with a value that matches no enumerator.
        break;
    }
    return {AppColors::amber600, AppColors::amber100};
}

QString chipStyle(bool on, const QColor& colour)
{
    // `colour` matters only for the chip that is on, as `arg` belongs to the first literal alone.
    return on ? QStringLiteral("QPushButton { background: %1; color: white; border-radius: 14px; padding: 4px 14px; }").arg(colour.name())
              : QStringLiteral("QPushButton { background: white; color: " CSS_TEXT_GREY "; border: 1px solid " CSS_BORDER "; border-radius: 14px; padding: 4px 14px; }");
}

} // namespace kelvora::challan_list

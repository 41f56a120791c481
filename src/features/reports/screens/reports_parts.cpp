/*
 * Builds the small pieces that the report sections are put together from. Each helper creates its
 * widgets under the parent it is given, so Qt's ownership deletes them and callers keep plain
 * pointers. textLabel makes the headings and the empty-area message alike, so a change to it
 * reaches every text made here.
 */
#include "features/reports/screens/reports_parts.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "widgets/icons/shell_icons.h"
#include "widgets/plain_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace kelvora::reports {

void WhiteCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::white);
    p.setPen(QPen(AppColors::border, 1));
    // A 1 px pen is centred on its path, so the half-pixel inset keeps the whole stroke inside the
    // widget: at 100 px wide the path runs from 0.5 to 99.5 and the line covers 0 to 100.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

QLabel* textLabel(const QString& text, int px, QFont::Weight weight, const QColor& colour, QWidget* parent)
{
    QLabel* label = plainLabel(text, {}, parent);
    label->setFont(interFont(px, weight));
    setTextColour(label, colour);
    return label;
}

WhiteCard* cardFrame(const QString& title, QWidget* content, QWidget* parent)
{
    auto* card = new WhiteCard(parent);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 14, 16, 16);
    column->setSpacing(12);
    QLabel* heading = textLabel(title, 15, QFont::Bold, AppColors::text, card);
    heading->setObjectName(QStringLiteral("cardTitle"));
    column->addWidget(heading);
    // Callers may pass content that has no parent yet; from here on the card owns it.
    content->setParent(card);
    column->addWidget(content);
    return card;
}

QWidget* sectionTitle(const QString& icon, const QString& title, QWidget* parent)
{
    auto* holder = new QWidget(parent);
    auto* line = new QHBoxLayout(holder);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    auto* mark = new QLabel(holder);
    mark->setPixmap(shellIconPixmap(icon, AppColors::primary, 22));
    line->addWidget(mark);
    QLabel* heading = textLabel(title, 18, QFont::Bold, AppColors::text, holder);
    heading->setObjectName(QStringLiteral("sectionTitle"));
    line->addWidget(heading, 1);
    return holder;
}

QWidget* emptyArea(const QString& icon, const QString& message, QWidget* parent)
{
    auto* area = new QWidget(parent);
    area->setFixedHeight(180);
    auto* column = new QVBoxLayout(area);
    // This stretch and the equal one at the end centre the icon and message within the fixed
    // height.
    column->addStretch(1);
    auto* mark = new QLabel(area);
    mark->setPixmap(shellIconPixmap(icon, AppColors::hint, 36));
    mark->setAlignment(Qt::AlignCenter);
    column->addWidget(mark);
    QLabel* note = textLabel(message, 13, QFont::Normal, AppColors::textGrey, area);
    note->setAlignment(Qt::AlignCenter);
    column->addWidget(note);
    column->addStretch(1);
    return area;
}

} // namespace kelvora::reports

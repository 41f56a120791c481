#include "features/hms/widgets/hms_status_pill.h"

#include "core/theme/app_typography.h"
#include "widgets/card_painting.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace kelvora {

StatusPill::StatusPill(const QString& text, const QColor& colour, QWidget* parent)
    : QWidget(parent), m_text(text), m_colour(colour)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void StatusPill::set(const QString& text, const QColor& colour)
{
    m_text = text;
    m_colour = colour;
    updateGeometry();
    update();
}

QSize StatusPill::sizeHint() const
{
    // paintCardBadge's tag: the bold 10 px text with 6 px either side, 18 px high.
    return {QFontMetrics(interFont(10, QFont::Bold)).horizontalAdvance(m_text) + 14, 20};
}

void StatusPill::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Given less than its width (a layout that lets it shrink), the text ends in "…".
    const QString shown = width() >= sizeHint().width()
                              ? m_text
                              : QFontMetrics(interFont(10, QFont::Bold)).elidedText(m_text, Qt::ElideRight, std::max(0, width() - 14));
    paintCardBadge(&p, 0, rect(), shown, m_colour);
}

void StatusPill::resizeEvent(QResizeEvent*)
{
    setToolTip(width() < sizeHint().width() ? m_text : QString());
}

} // namespace kelvora

#include "features/hms/widgets/figure_row.h"

#include <QGridLayout>
#include <QResizeEvent>

#include <algorithm>

namespace kelvora {

FigureRow::FigureRow(int breakpoint, int spacing, QWidget* parent) : QWidget(parent), m_breakpoint(breakpoint)
{
    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(spacing);
    m_grid->setSizeConstraint(QLayout::SetNoConstraint);
}

QSize FigureRow::minimumSizeHint() const
{
    int card = 0;
    for (QWidget* c : m_cards)
        card = std::max(card, c->minimumSizeHint().width());
    return QSize(2 * card + m_grid->spacing(), m_grid->minimumSize().height());
}

void FigureRow::add(QWidget* card)
{
    m_cards.push_back(card);
    m_arranged = false;
    arrange(m_wide);
}

void FigureRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange(event->size().width() >= m_breakpoint);
}

void FigureRow::arrange(bool wide)
{
    if (m_arranged && wide == m_wide)
        return;
    const bool turned = m_arranged && wide != m_wide;
    m_arranged = true;
    m_wide = wide;
    for (QWidget* card : m_cards)
        m_grid->removeWidget(card);
    for (int c = 0; c < 4; ++c)
        m_grid->setColumnStretch(c, 0);
    const int columns = wide ? 4 : 2;
    for (size_t i = 0; i < m_cards.size(); ++i)
        m_grid->addWidget(m_cards[i], int(i) / columns, int(i) % columns);
    for (int c = 0; c < columns; ++c)
        m_grid->setColumnStretch(c, 1);
    // Turned inside a resize, while the layout above is placing its widgets: that layout counts as done
    // and would keep the old height (a row's worth of gap under four cards in one row) until something
    // else asked it again. Ask it once this resize is over.
    if (turned)
        QMetaObject::invokeMethod(this, [this] { updateGeometry(); }, Qt::QueuedConnection);
    if (turned || wide)
        Q_EMIT wideChanged(wide);
}

} // namespace kelvora

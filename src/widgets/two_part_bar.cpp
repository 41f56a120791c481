/*
 * Holds two row layouts in one box layout and turns that box between a row and a column as the
 * width changes. The box's direction is the only record of the arrangement: arrange sets it on a
 * resize and isOneRow reads it.
 */
#include "widgets/two_part_bar.h"

#include <QBoxLayout>
#include <QResizeEvent>

namespace kelvora {

TwoPartBar::TwoPartBar(QWidget* parent) : QWidget(parent)
{
    m_box = new QBoxLayout(QBoxLayout::LeftToRight, this);
    m_first = new QHBoxLayout;
    m_second = new QHBoxLayout;
    m_box->addLayout(m_first, 1);
    m_box->addLayout(m_second);
    // Under the first part, the second keeps to the right as it does beside it.
    m_second->addStretch(1);
}

void TwoPartBar::setMargins(int left, int top, int right, int bottom)
{
    m_box->setContentsMargins(left, top, right, bottom);
}

bool TwoPartBar::isOneRow() const
{
    return m_box->direction() == QBoxLayout::LeftToRight;
}

// In one row the box's own minimum would add both parts together and could keep the bar from ever
// getting narrow enough to turn. Parts of 200 and 120 with side margins of 10 give 220 here.
QSize TwoPartBar::minimumSizeHint() const
{
    const QMargins margins = m_box->contentsMargins();
    const int width = std::max(m_first->minimumSize().width(), m_second->minimumSize().width());
    return QSize(width + margins.left() + margins.right(), QWidget::minimumSizeHint().height());
}

void TwoPartBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange(event->size().width());
}

void TwoPartBar::arrange(int width)
{
    const QMargins margins = m_box->contentsMargins();
    // Preferred widths of 300 and 150, spacing 6 and side margins of 10 make 476: one row at 476,
    // two at 475.
    const int both = m_first->sizeHint().width() + m_box->spacing() + m_second->sizeHint().width() + margins.left() +
                     margins.right();
    const auto direction = width >= both ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (m_box->direction() != direction) {
        m_box->setDirection(direction);
        updateGeometry(); // the height changes with the arrangement
    }
}

} // namespace kelvora

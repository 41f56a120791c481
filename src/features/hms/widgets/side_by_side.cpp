/*
 * Lays the panels out in one box layout whose direction turns with the widget's width. Each resize
 * hands the new width to follow(), which acts only when the breakpoint is crossed; the panel list
 * keeps every wide stretch so that it can be put back after stacking.
 */
#include "features/hms/widgets/side_by_side.h"

#include <QBoxLayout>
#include <QResizeEvent>

#include <algorithm>

namespace kelvora {

SideBySide::SideBySide(int breakpoint, int spacing, QWidget* parent) : QWidget(parent), m_breakpoint(breakpoint)
{
    m_layout = new QBoxLayout(QBoxLayout::TopToBottom, this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(spacing);
    // Keeps the layout from imposing its own minimum on the widget, which in a row could stop it
    // from shrinking below the breakpoint.
    m_layout->setSizeConstraint(QLayout::SetNoConstraint);
}

QSize SideBySide::minimumSizeHint() const
{
    int width = 0;
    for (const auto& [panel, stretch] : m_panels)
        width = std::max(width, panel->minimumSizeHint().width());
    return QSize(width, m_layout->minimumSize().height());
}

void SideBySide::add(QWidget* panel, int wideStretch)
{
    m_panels.emplace_back(panel, wideStretch);
    m_layout->addWidget(panel, m_wide ? wideStretch : 0);
}

void SideBySide::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    follow(event->size().width());
}

void SideBySide::follow(int width)
{
    const bool wide = width >= m_breakpoint;
    if (wide == m_wide && m_layout->direction() == (wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom))
        return;
    m_wide = wide;
    m_layout->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // Stacked panels get stretch 0, since the stretches are shares of the width.
    for (const auto& [panel, stretch] : m_panels)
        m_layout->setStretchFactor(panel, wide ? stretch : 0);
    Q_EMIT wideChanged(wide);
}

} // namespace kelvora

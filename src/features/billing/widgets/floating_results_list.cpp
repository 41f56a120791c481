/*
 * Lays a list of results, or a single message, over the page below an input field. setRows() and
 * setMessage() replace the whole content and reset the highlight; place() then sizes the list from
 * that content, so it belongs after them. Scrolling works by arithmetic on kRowHeight, which holds
 * because setRows() gives each row that same height. The list starts hidden, and showing it is
 * left to the caller.
 */
#include "features/billing/widgets/floating_results_list.h"

#include "features/billing/widgets/elided_label.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QVBoxLayout>

namespace kelvora {

FloatingResultsList::FloatingResultsList(const QString& objectName, QWidget* page) : QListWidget(page)
{
    setObjectName(objectName);
    // Clicking or scrolling the list leaves the keyboard in the field the user is typing in.
    setFocusPolicy(Qt::NoFocus);
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setStyleSheet(QStringLiteral("QListWidget#%1 { background: white; border: 1px solid #D1D5DB; border-radius: 8px; }"
                                 "QListWidget#%1::item { border-bottom: 1px solid #F3F4F6; }")
                      .arg(objectName));
    connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        // An empty m_rows means the list shows a message, and a click on that is no choice.
        if (!m_rows.isEmpty())
            Q_EMIT rowClicked(row(item));
    });
    hide();
}

void FloatingResultsList::setRows(const QList<Row>& rows)
{
    clear();
    m_rows = rows;
    // Without this reset, highlighting the same index again would return early in
    // setHighlightedRow() and leave the new cell unpainted.
    m_highlighted = -1;
    for (const Row& r : rows) {
        auto* item = new QListWidgetItem(this);
        item->setSizeHint(QSize(0, kRowHeight));
        auto* cell = new QWidget(this);
        cell->setObjectName(QStringLiteral("resultRow"));
        cell->setAttribute(Qt::WA_StyledBackground);
        auto* column = new QVBoxLayout(cell);
        column->setContentsMargins(12, 6, 12, 6);
        column->setSpacing(2);
        auto* top = new QHBoxLayout;
        auto* title = new ElidedLabel(r.title, cell);
        title->setStyleSheet(QStringLiteral("font-weight: bold; color: #111827;"));
        title->setMaxLines(1);
        top->addWidget(title, 1);
        if (!r.tag.isEmpty()) {
            auto* tag = new QLabel(r.tag, cell);
            tag->setStyleSheet(r.tagStyle);
            top->addWidget(tag);
        }
        column->addLayout(top);
        auto* details = new QLabel(r.details, cell);
        details->setStyleSheet(QStringLiteral("color: #6B7280; font-size: 11px;"));
        column->addWidget(details);
        column->addStretch(1);
        setItemWidget(item, cell);
    }
}

void FloatingResultsList::setMessage(const QString& text)
{
    clear();
    // Emptying m_rows is what marks the content as a message for the click handler and rowText().
    m_rows.clear();
    m_highlighted = -1;
    auto* item = new QListWidgetItem(text, this);
    item->setForeground(QColor(0x6B, 0x72, 0x80));
    item->setTextAlignment(Qt::AlignCenter);
    item->setSizeHint(QSize(0, 48));
    item->setFlags(Qt::ItemIsEnabled);
}

// The page must be an ancestor of the field, as mapTo() requires. The list starts 4 px below the
// field, and its width is kept from going negative on a narrow page.
void FloatingResultsList::place(QWidget* field, int maxHeight)
{
    QWidget* page = parentWidget();
    const QPoint corner = field->mapTo(page, QPoint(0, field->height() + 4));
    setGeometry(corner.x(), corner.y(), std::max(0, page->width() - 76), contentHeight(maxHeight));
    raise();
}

void FloatingResultsList::scrollToRow(int index)
{
    if (!isVisible() || index < 0)
        return;
    auto* animation = new QPropertyAnimation(verticalScrollBar(), "value", this);
    animation->setDuration(100);
    animation->setEasingCurve(QEasingCurve::InOutCubic);
    animation->setEndValue(index * kRowHeight);
    // The animation deletes itself when done, so none pile up on the list.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// Moves the bar by the least amount needed. If rows were 50 high and visibleHeight 200, row 5
// would have its top at 250; from value 0 that is past 150, so the bar goes to 100 and row 5 sits
// at the lower edge.
void FloatingResultsList::keepRowInView(int index, int visibleHeight)
{
    if (index < 0 || !isVisible())
        return;
    const int top = index * kRowHeight;
    QScrollBar* bar = verticalScrollBar();
    if (top < bar->value())
        bar->setValue(top);
    else if (top > bar->value() + visibleHeight - kRowHeight)
        bar->setValue(top - visibleHeight + kRowHeight);
}

void FloatingResultsList::setHighlightedRow(int index)
{
    if (index == m_highlighted)
        return;
    // Clears the old row and paints the new one in one pass. An index of -1 just removes the
    // highlight, and a message item is skipped because it has no cell widget.
    for (int row : {m_highlighted, index}) {
        if (row < 0 || row >= count())
            continue;
        if (QWidget* cell = itemWidget(item(row)))
            cell->setStyleSheet(row == index ? QStringLiteral("#resultRow { background: #CCFBF1; }") : QString());
    }
    m_highlighted = index;
}

// Adds the frame on both edges to the heights of the items, so a short list shrinks to fit and a
// long one stops at maxHeight and scrolls.
int FloatingResultsList::contentHeight(int maxHeight) const
{
    int content = 2 * frameWidth();
    for (int i = 0; i < count(); ++i)
        content += item(i)->sizeHint().height();
    return std::min(content, maxHeight);
}

// For a message, index 0 gives its text. Otherwise the result is title and tag on one line and the
// details on the next; an index out of range gives an empty string.
QString FloatingResultsList::rowText(int index) const
{
    if (index < 0 || index >= m_rows.size())
        return index == 0 && count() == 1 ? item(0)->text() : QString();
    const Row& r = m_rows[index];
    return r.title + (r.tag.isEmpty() ? QString() : QStringLiteral(" ") + r.tag) + QLatin1Char('\n') + r.details;
}

} // namespace kelvora

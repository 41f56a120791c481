/*
 * Shows lab tests as a grid of painted cards, each with an edit and a delete icon. The view keeps
 * the tests themselves and a model with one item per test in the same order, so a row number is
 * the link between them. The delegate asks the view for the test of a row, draws it, and turns a
 * mouse release on an icon into a signal. The view passes that signal on and sends the same one
 * for Enter, so outside code listens to the view alone.
 */
#include "features/hms/widgets/lab_test_cards.h"

#include "core/number_text.h"
#include "core/theme/app_colors.h"
#include "widgets/card_painting.h"
#include "widgets/icons/shell_icons.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace kelvora::hms {

namespace {

QFont sized(const QFont& base, int pixels, bool bold = false)
{
    QFont f = base;
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

} // namespace

// Follows the view's grid so that a card fills its cell; the fixed size serves only where the
// widget isn't a list view.
QSize LabTestCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    const auto* view = qobject_cast<const QListView*>(option.widget);
    return view ? view->gridSize() : QSize(300, 150);
}

// Both painting and hit testing use these rectangles, so an icon is clicked where it is drawn.
// QRect's right() and bottom() are the last pixel inside: a 280 by 150 card at 0, 0 has them at
// 279 and 149, which puts delete at 239, 111 and edit at 205, 111.
std::pair<QRect, QRect> LabTestCardDelegate::buttonRects(const QRect& card)
{
    const QRect remove(card.right() - 12 - 28, card.bottom() - 10 - 28, 28, 28);
    const QRect edit(remove.left() - 6 - 28, remove.top(), 28, 28);
    return {edit, remove};
}

void LabTestCardDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The test's data comes from the view and not from the index, so the delegate draws nothing in
    // any other kind of view.
    const auto* view = qobject_cast<const LabTestCardView*>(option.widget);
    if (!view)
        return;
    const LabTestMasterDto& t = view->test(index.row());
    // Each cell gives up half the gap on every side, which leaves a whole gap between neighbouring
    // cards. editorEvent() must shrink the cell in the same way.
    const QRect r = option.rect.adjusted(LabTestCardView::gap / 2, LabTestCardView::gap / 2, -LabTestCardView::gap / 2,
                                         -LabTestCardView::gap / 2);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const bool focused = (option.state & QStyle::State_HasFocus) && (option.state & QStyle::State_Selected);
    p->setPen(QPen(focused ? AppColors::primary : AppColors::border, focused ? 2 : 1));
    p->setBrush(AppColors::white);
    // The half pixel puts a 1 px antialiased outline on pixel centres, so it isn't smeared over
    // two.
    p->drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);

    const int left = r.left() + 14;
    const int width = r.width() - 28;
    paintCardBadge(p, left, QRect(left, r.top() + 12, 10, 22), t.testCode, AppColors::primary);
    p->setFont(sized(option.font, 14, true));
    p->setPen(AppColors::text);
    p->drawText(QRect(left, r.top() + 12, width, 22), Qt::AlignRight | Qt::AlignVCenter, formatRupeesWhole(t.price));
    p->setFont(sized(option.font, 14, true));
    p->drawText(QRect(left, r.top() + 40, width, 22), Qt::AlignLeft | Qt::AlignVCenter,
                p->fontMetrics().elidedText(t.testName, Qt::ElideRight, width));
    // A missing range and an empty one read the same.
    const QString range = t.normalRange && !t.normalRange->isEmpty() ? *t.normalRange : QStringLiteral("N/A");
    p->setFont(sized(option.font, 12));
    p->setPen(AppColors::textGrey);
    p->drawText(QRect(left, r.top() + 64, width, 20), Qt::AlignLeft | Qt::AlignVCenter,
                p->fontMetrics().elidedText(QStringLiteral("Range: ") + range + QLatin1Char(' ') + t.unit.value_or(QString()),
                                            Qt::ElideRight, width));
    const auto [edit, remove] = buttonRects(r);
    paintCardBadge(p, left, QRect(left, edit.top(), 10, edit.height()), t.category, AppColors::violet600);
    // Taking 5 px off each side of the 28 px button leaves 18 px, the size the icon is asked for.
    p->drawPixmap(edit.adjusted(5, 5, -5, -5), shellIconPixmap(QStringLiteral("edit"), AppColors::primary, 18));
    p->drawPixmap(remove.adjusted(5, 5, -5, -5), shellIconPixmap(QStringLiteral("delete"), AppColors::error, 18));
    p->restore();
}

// Called by the view for mouse events on a card. Everything but a release goes to the base class;
// a release counts only when it falls on one of the icons.
bool LabTestCardDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                      const QModelIndex& index)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const QRect r = option.rect.adjusted(LabTestCardView::gap / 2, LabTestCardView::gap / 2, -LabTestCardView::gap / 2,
                                         -LabTestCardView::gap / 2);
    // Must start from the shrunken card, as paint() does: using the whole cell would move the
    // click areas off the icons by half a gap.
    const auto [edit, remove] = buttonRects(r);
    if (edit.contains(mouse->position().toPoint())) {
        Q_EMIT actionChosen(index.row(), LabCardAction::Edit);
        // Returning true tells the view that the event has been dealt with.
        return true;
    }
    if (remove.contains(mouse->position().toPoint())) {
        Q_EMIT actionChosen(index.row(), LabCardAction::Delete);
        return true;
    }
    return false;
}

LabTestCardView::LabTestCardView(QWidget* parent) : QListView(parent), m_model(new QStandardItemModel(this))
{
    setObjectName(QStringLiteral("labTestCards"));
    setModel(m_model);
    auto* delegate = new LabTestCardDelegate(this);
    setItemDelegate(delegate);
    setViewMode(QListView::IconMode);
    // Icon mode would otherwise let the user drag cards out of their places.
    setMovement(QListView::Static);
    // Lays the cards out again whenever the view is resized, not just the first time.
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(true);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    connect(delegate, &LabTestCardDelegate::actionChosen, this, &LabTestCardView::actionChosen);
}

// Replaces all the cards. The items are appended in the order of m_tests, and that order must
// hold, because rows are used as test numbers.
void LabTestCardView::setTests(const std::vector<LabTestMasterDto>& tests)
{
    m_tests = tests;
    m_model->clear();
    for (const LabTestMasterDto& t : m_tests) {
        // The delegate doesn't draw this text; the view uses it for finding a card by typing.
        auto* item = new QStandardItem(t.testCode + QStringLiteral(", ") + t.testName);
        // Items are editable by default, and a double click would open a text editor over the
        // card.
        item->setEditable(false);
        m_model->appendRow(item);
    }
    updateGrid();
}

void LabTestCardView::updateGrid()
{
    // Whole-number division keeps a full row of cells within the viewport's width less 2 px. Below
    // the 120 px minimum they no longer fit side by side, and the view wraps them into fewer
    // columns.
    const int cell = std::max(120, (viewport()->width() - 2) / columns);
    // The ratio applies to the visible card, so the gap is taken off before dividing and added
    // back after. With a gap of 12 and a ratio of 2, say, a 312 px cell holds a 300 by 150 card
    // and is 162 px high.
    setGridSize(QSize(cell, int((cell - gap) / ratio) + gap));
}

void LabTestCardView::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    // Also runs when the vertical scroll bar appears or goes, since that changes the viewport's
    // width and so the cell's.
    updateGrid();
}

void LabTestCardView::keyPressEvent(QKeyEvent* event)
{
    // Enter edits the current card, and returning here keeps the base class from handling the key
    // as well. Without a current card the key goes to the base class, as the arrow keys do.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentIndex().isValid()) {
        Q_EMIT actionChosen(currentIndex().row(), LabCardAction::Edit);
        return;
    }
    QListView::keyPressEvent(event);
}

} // namespace kelvora::hms

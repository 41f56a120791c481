/*
 * Finds the area a scroll key should move and animates its vertical scroll bar there. The search
 * first walks down from the start widget and falls back to the areas around the focused widget.
 * The move is worked out in pixels, converted to the bar's own units and clamped to its range. The
 * only thing kept between calls is the animation object, which lives as a child of the scroll bar.
 */
#include "features/keyboard_module/services/keyboard_scroll_handler.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QScrollBar>

namespace kelvora {

namespace {

bool isScrollingElement(const QWidget* widget)
{
    return qobject_cast<const QAbstractScrollArea*>(widget) || qobject_cast<const QLineEdit*>(widget);
}

// The nearest scrolling area above `widget` (not `widget` itself), no higher than `top`.
QAbstractScrollArea* enclosingArea(QWidget* widget, const QWidget* top)
{
    // An area is tested before the stop at `top`, so `top` itself can be the result.
    for (QWidget* up = widget->parentWidget(); up; up = up->parentWidget()) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(up))
            return area;
        if (up == top)
            break;
    }
    return nullptr;
}

// Depth first: a scrolling element yields the area around it, not itself. If nothing up to `top`
// encloses it, the search goes on inside it. A hidden widget is skipped with all its children, and
// so are child windows such as dialogs.
QAbstractScrollArea* firstAreaWithScrollingInside(QWidget* node, const QWidget* top)
{
    const auto children = node->children();
    for (QObject* child : children) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (!widget || widget->isWindow() || !widget->isVisible())
            continue;
        if (isScrollingElement(widget)) {
            if (QAbstractScrollArea* area = enclosingArea(widget, top))
                return area;
        }
        if (QAbstractScrollArea* found = firstAreaWithScrollingInside(widget, top))
            return found;
    }
    return nullptr;
}

// Scroll bar units per pixel: item views that scroll by whole rows count rows, everything else pixels.
double unitsPerPixel(QAbstractScrollArea* area)
{
    auto* view = qobject_cast<QAbstractItemView*>(area);
    if (!view || view->verticalScrollMode() == QAbstractItemView::ScrollPerPixel)
        return 1.0;
    // With a page step of 10 rows in a viewport 500 pixels high this gives 0.02, so 100 pixels
    // become 2 rows. A zero height or page step falls back to 1 and avoids dividing by zero.
    const int viewportHeight = area->viewport()->height();
    const int pageStep = area->verticalScrollBar()->pageStep();
    return viewportHeight > 0 && pageStep > 0 ? double(pageStep) / viewportHeight : 1.0;
}

} // namespace

bool KeyboardScrollHandler::isScrollKey(int key, bool ctrlHeld)
{
    switch (key) {
    case Qt::Key_PageDown:
    case Qt::Key_PageUp:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        return ctrlHeld;
    default:
        return false;
    }
}

QAbstractScrollArea* KeyboardScrollHandler::findNearestScrollController(QWidget* start)
{
    if (!start)
        return nullptr;
    if (QAbstractScrollArea* area = firstAreaWithScrollingInside(start, start))
        return area;

    QWidget* focused = QApplication::focusWidget();
    // Focus outside `start` does not count, or a key could scroll an area elsewhere in the
    // application.
    if (!focused || !(focused == start || start->isAncestorOf(focused)))
        return nullptr;
    for (QWidget* up = focused; up; up = up->parentWidget()) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(up))
            return area;
        if (up == start)
            break;
    }
    return nullptr;
}

bool KeyboardScrollHandler::handleScrollKey(int key, QAbstractScrollArea* area, bool ctrlHeld, int pageHeight)
{
    if (!area || !area->isVisible())
        return false;
    QScrollBar* bar = area->verticalScrollBar();
    if (!bar)
        return false;

    const int least = bar->minimum();
    const int greatest = bar->maximum();
    // Mid-animation this is the position reached so far, and the target is counted from it: a
    // second Ctrl+Down at 40, on the way from 0 to 100, goes to 140 and not to 200.
    const int current = bar->value();
    const double scale = unitsPerPixel(area);
    // At least one unit, because a short distance in a view that counts rows could round to 0 and
    // the key would do nothing.
    const int page = qMax(1, qRound(pageHeight * scale));
    const int small = qMax(1, qRound(smallStep * scale));

    int target = current;
    switch (key) {
    case Qt::Key_PageDown: target = qMin(current + page, greatest); break;
    case Qt::Key_PageUp: target = qMax(current - page, least); break;
    case Qt::Key_Home: target = least; break;
    case Qt::Key_End: target = greatest; break;
    case Qt::Key_Down:
        if (!ctrlHeld)
            return false;
        target = qMin(current + small, greatest);
        break;
    case Qt::Key_Up:
        if (!ctrlHeld)
            return false;
        target = qMax(current - small, least);
        break;
    default:
        return false;
    }
    // Covers a bar already at its end as well as content that fits, where minimum and maximum are
    // equal.
    if (target == current)
        return false;

    // One animation per scroll bar: a key pressed mid-way starts from where the list is now.
    auto* animation = bar->findChild<QPropertyAnimation*>(QStringLiteral("keyboardScrollAnimation"),
                                                          Qt::FindDirectChildrenOnly);
    if (!animation) {
        // The bar is the parent, so the animation is deleted with it, and the name set below lets
        // the next key press find it again.
        animation = new QPropertyAnimation(bar, "value", bar);
        animation->setObjectName(QStringLiteral("keyboardScrollAnimation"));
        animation->setDuration(animationMs);
        animation->setEasingCurve(QEasingCurve::OutCubic);
    }
    animation->stop();
    animation->setStartValue(current);
    animation->setEndValue(target);
    animation->start();
    return true;
}

} // namespace kelvora

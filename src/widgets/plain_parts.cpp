/*
 * Builds small widgets, each a child of the parent passed in, and places popup menus. sheetHandle
 * wraps the grip made by sheetGrip; the other functions stand alone.
 */
#include "widgets/plain_parts.h"
#include "core/theme/css_colors.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

#include <algorithm>

namespace kelvora {

QLabel* plainLabel(const QString& text, const QString& name, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    if (!name.isEmpty())
        label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QWidget* centredColumn(QWidget* parent, std::initializer_list<QWidget*> parts, const QString& name)
{
    auto* page = new QWidget(parent);
    if (!name.isEmpty())
        page->setObjectName(name);
    auto* column = new QVBoxLayout(page);
    column->addStretch(1);
    for (QWidget* part : parts) {
        part->setParent(page);
        // The alignment keeps a part at its own width instead of stretching it across the page;
        // the equal stretches above and below centre the column vertically.
        column->addWidget(part, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);
    return page;
}

QWidget* sheetGrip(QWidget* parent)
{
    auto* grip = new QFrame(parent);
    grip->setObjectName(QStringLiteral("sheetGrip"));
    grip->setFixedSize(40, 4);
    grip->setStyleSheet(QStringLiteral("background: " CSS_GREY_300 "; border-radius: 2px;"));
    return grip;
}

QWidget* sheetHandle(QWidget* parent)
{
    auto* band = new QWidget(parent);
    band->setObjectName(QStringLiteral("sheetHandle"));
    band->setFixedHeight(20);
    band->setCursor(Qt::SizeVerCursor);
    auto* row = new QHBoxLayout(band);
    row->addWidget(sheetGrip(band), 0, Qt::AlignCenter);
    return band;
}

// All positions are compared in global coordinates. Example: the window ends at 800, the anchor
// covers x 740 to 779 and the menu is 160 wide. 740 + 160 passes 800, so the menu starts at 779 +
// 1 - 160 = 620 and ends flush with the anchor. The + 1 is there because QRect's right edge is its
// last pixel.
void popupUnder(QMenu* menu, QWidget* over, const QRect& anchor)
{
    // The size hint is used because a menu not yet shown has no final width.
    const int width = menu->sizeHint().width();
    QPoint at = over->mapToGlobal(anchor.bottomLeft());
    const QWidget* window = over->window();
    const int windowRight = window->mapToGlobal(QPoint(window->width(), 0)).x();
    // The max keeps a menu wider than the space to its left from starting before the window's left
    // edge.
    if (at.x() + width > windowRight)
        at.setX(std::max(window->mapToGlobal(QPoint(0, 0)).x(), over->mapToGlobal(anchor.bottomRight()).x() + 1 - width));
    menu->popup(at);
}

} // namespace kelvora

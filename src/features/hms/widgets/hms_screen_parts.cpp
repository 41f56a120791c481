/*
 * Builds the plain Qt widgets that the screens share and styles them on the spot. Every builder
 * takes a parent, so Qt's object tree owns the result and the caller deletes nothing. Some lean on
 * each other: a titled page puts the title bar first in its column, and the sideways scroller
 * borrows the transparent background. Where a look must stop at one frame, the style sheet selects
 * it by object name. The chip row is the one piece with state: its current text decides which
 * button is checked, and each change is written back to all the buttons.
 */
#include "features/hms/widgets/hms_screen_parts.h"

#include "widgets/elided_label.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/plain_text_labels.h"
#include "widgets/flow_layout.h"
#include "widgets/icons/shell_icons.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QScrollArea>

namespace kelvora {

QFrame* hmsTitleBar(const QString& title, QWidget* parent, QHBoxLayout** row)
{
    auto* bar = new QFrame(parent);
    bar->setObjectName(QStringLiteral("hmsTitleBar"));
    // The id selector keeps the border and background on the bar itself; a bare rule would pass
    // down to the title and to whatever is added to the row.
    bar->setStyleSheet(QStringLiteral("#hmsTitleBar { background: white; border-bottom: 1px solid %1; }").arg(AppColors::border.name()));
    auto* line = new QHBoxLayout(bar);
    line->setContentsMargins(20, 10, 16, 10);
    auto* label = new QLabel(title, bar);
    label->setObjectName(QStringLiteral("hmsTitle"));
    label->setStyleSheet(QStringLiteral("color: %1; font-size: 18px; font-weight: 700;").arg(AppColors::text.name()));
    label->setMinimumHeight(28);
    line->addWidget(label);
    // The stretch comes before the caller's widgets, which is what pushes them to the right edge.
    line->addStretch(1);
    if (row)
        *row = line;
    return bar;
}

// Installs the page's layout, so `page` must not have one yet: Qt refuses a second layout on the
// same widget.
QVBoxLayout* hmsTitledPage(QWidget* page, const QString& title, QHBoxLayout** row)
{
    setBackgroundColour(page, AppColors::pageBackground);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(hmsTitleBar(title, page, row));
    return column;
}

QToolButton* viewSwitchButton(const QString& icon, const QString& tip, const QString& name, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setToolTip(tip);
    b->setAccessibleName(tip);
    // Checkable but not exclusive: pressing one button of a switch leaves its neighbour checked
    // unless the caller groups them or unchecks it.
    b->setCheckable(true);
    b->setIcon(shellIcon(icon, AppColors::textSecondary, 18));
    b->setFixedSize(36, 32);
    b->setStyleSheet(QStringLiteral("QToolButton { border: 1px solid %1; border-radius: 6px; background: white; }"
                                    "QToolButton:checked { background: %2; border-color: %3; }")
                         .arg(AppColors::border.name(), AppColors::primaryTint.name(), AppColors::primary.name()));
    return b;
}

QLabel* hmsText(const QString& text, const QString& style, QWidget* parent, const QString& name)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(style);
    if (!name.isEmpty())
        label->setObjectName(name);
    return label;
}

QLabel* hmsName(const QString& text, const QString& style, QWidget* parent, const QString& name, int lines)
{
    ElidedLabel* label = nameLabel(text, parent, lines);
    label->setStyleSheet(style);
    if (!name.isEmpty())
        label->setObjectName(name);
    return label;
}

// The content widget is a grandchild of the area (the viewport lies between), hence the two-step
// selector. This replaces any style sheet set on the area before, and one set later replaces this.
void clearScrollBackground(QScrollArea* area)
{
    area->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
}

QFrame* hmsCard(QWidget* parent, const QString& name)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(name);
    // The name becomes the selector, so widgets inside the card don't get its border. A card given
    // another object name later no longer matches its own rule.
    frame->setStyleSheet(QStringLiteral("#%1 { background: white; border: 1px solid %2; border-radius: 12px; }")
                             .arg(name, AppColors::border.name()));
    return frame;
}

namespace {

// Watches one widget and raises or lowers its minimum height to what its layout needs at the
// present width. It casts the watched object to QWidget unchecked, so install it on widgets only.
class HeightFollower : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A resize can change how lines wrap; a layout request means that the content changed.
        // Both can alter the height needed.
        if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest) {
            auto* widget = static_cast<QWidget*>(watched);
            QLayout* layout = widget->layout();
            // Before the layout has been placed its geometry is invalid, and the insets below
            // would come out as nearly the whole widget.
            if (!layout || !layout->hasHeightForWidth() || !layout->geometry().isValid())
                return false;
            // The style may give the layout less than the widget's inside (a button's border drawn by the
            // style sheet): that part is added to what the layout asks for.
            const QMargins margins = widget->contentsMargins();
            // The contents margins are left out of the insets because totalHeightForWidth adds
            // them itself. Without margins, a 200 px wide button whose layout got 196 px has an
            // inset of 4: the layout is asked for its height at 196, and if it answers 60 with 4
            // px lost vertically, the minimum becomes 64.
            const int insetWidth = widget->width() - margins.left() - margins.right() - layout->geometry().width();
            const int insetHeight = widget->height() - margins.top() - margins.bottom() - layout->geometry().height();
            widget->setMinimumHeight(layout->totalHeightForWidth(widget->width() - insetWidth) + insetHeight);
        }
        // The event goes on to the widget in every case. Setting an unchanged minimum does
        // nothing, so the events that a new height causes die out.
        return false;
    }
};

} // namespace

void heightFollowsLayout(QWidget* button)
{
    // The button is the filter's parent, so the two are deleted together.
    button->installEventFilter(new HeightFollower(button));
}

QWidget* sidewaysScroll(QWidget* row, QWidget* parent)
{
    auto* area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    clearScrollBackground(area);
    area->setWidget(row);
    // Measured once: fill the row before calling, since the area doesn't follow a row that grows
    // taller later. A 34 px row gives a 48 px area.
    area->setFixedHeight(row->sizeHint().height() + 14);
    return area;
}

FilterChips::FilterChips(const QStringList& choices, const QString& current, const QString& name, QWidget* parent, Lines lines)
    : QWidget(parent), m_current(current)
{
    setObjectName(name);
    QLayout* row = nullptr;
    if (lines == Lines::wrap) {
        row = new FlowLayout(this, 8);
    } else {
        auto* one = new QHBoxLayout(this);
        one->setContentsMargins(0, 0, 0, 0);
        one->setSpacing(8);
        row = one;
    }
    for (const QString& choice : choices) {
        auto* chip = new QPushButton(literalText(choice), this);
        // Works on a copy because remove() edits in place, and the untouched text is still needed
        // as the chip's key. Choices that differ only in blanks would share an object name.
        chip->setObjectName(name + QString(choice).remove(QLatin1Char(' ')));
        chip->setCheckable(true);
        chip->setCursor(Qt::PointingHandCursor);
        // In a dialog, Enter would otherwise press an auto-default chip instead of the dialog's
        // own button.
        chip->setAutoDefault(false);
        row->addWidget(chip);
        m_chips.emplace_back(choice, chip);
        connect(chip, &QPushButton::clicked, this, [this, choice] {
            // The chosen chip stays chosen when pressed again.
            if (choice == m_current) {
                // The click has already unchecked the button by now, so the checked state must be
                // put back.
                restyle();
                Q_EMIT chosenAgain(choice);
                return;
            }
            // Updated before the signal, so a slot that reads current() gets the new choice.
            setCurrent(choice);
            Q_EMIT chosen(choice);
        });
    }
    // Keeps the chips of a single line at their own width on the left. The cast gives null for the
    // wrapping layout, which needs no stretch.
    if (auto* one = qobject_cast<QHBoxLayout*>(row))
        one->addStretch(1);
    restyle();
}

// Emits nothing, so callers can set the choice from code without setting off their own handlers. A
// text that matches no chip leaves them all unchecked.
void FilterChips::setCurrent(const QString& choice)
{
    m_current = choice;
    restyle();
}

// Looks up by the original choice text, not by the button's label; null when there is no such
// choice.
QPushButton* FilterChips::chip(const QString& choice) const
{
    for (const auto& [text, chip] : m_chips)
        if (text == choice)
            return chip;
    return nullptr;
}

void FilterChips::restyle()
{
    for (const auto& [text, chip] : m_chips) {
        const bool on = text == m_current;
        // setChecked doesn't emit clicked, the signal the chips are connected to, so restyling
        // can't report a choice.
        chip->setChecked(on);
        chip->setStyleSheet(QStringLiteral("QPushButton { border-radius: 12px; padding: 5px 14px; font-weight: 600;"
                                           " border: 1px solid %1; background: %2; color: %3; }"
                                           "QPushButton:focus { border: 2px solid %4; }")
                                .arg(on ? AppColors::primary.name() : AppColors::border.name(),
                                     on ? AppColors::highlight.name() : QStringLiteral("white"),
                                     on ? AppColors::primaryDark.name() : AppColors::textSecondary.name(),
                                     AppColors::primary.name()));
    }
}

} // namespace kelvora

/*
 * Builds and styles the widgets that two step-by-step pages have in common, and hands them back
 * for the caller to connect. The widgets belong to the parent passed in, so the returned pointers
 * need no delete. Nothing is remembered between calls, and calling a function twice makes two
 * separate sets of widgets.
 */
#include "features/returns/widgets/return_flow_parts.h"

#include "core/theme/app_colors.h"
#include "core/widgets/busy_mark.h"
#include "features/returns/widgets/returns_icons.h"
#include "core/theme/css_colors.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>

namespace kelvora::returns_ui {

// The scroll area stretches the holder to its viewport, and the holder's row centres the one
// widget in it. With a maxWidth of 800 and a viewport of 1000, the content is at most 800 wide
// with 100 free on either side.
CentredScroll centredScroll(QWidget* parent, QVBoxLayout* into, int maxWidth, int stretch)
{
    CentredScroll made;
    made.scroll = new QScrollArea(parent);
    made.scroll->setWidgetResizable(true);
    made.scroll->setFrameShape(QFrame::NoFrame);
    // The second rule reaches the holder through the viewport; setWidget() makes the holder fill
    // its background, which would cover the page behind.
    made.scroll->setStyleSheet(
        QStringLiteral("QScrollArea { background: transparent; } QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto* holder = new QWidget(made.scroll);
    auto* centre = new QHBoxLayout(holder);
    centre->setContentsMargins(0, 0, 0, 0);
    made.content = new QWidget(holder);
    made.content->setMaximumWidth(maxWidth);
    made.column = new QVBoxLayout(made.content);
    made.column->setContentsMargins(16, 16, 16, 16);
    made.column->setSpacing(8);
    centre->addWidget(made.content);
    // Comes after the holder has its layout, as QScrollArea requires.
    made.scroll->setWidget(holder);
    into->addWidget(made.scroll, stretch);
    return made;
}

QLineEdit* makeSearchField(const QString& name, const QString& placeholder, const QString& icon, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setPlaceholderText(placeholder);
    field->addAction(QIcon(returnsIcon(icon, AppColors::textGrey, 18)), QLineEdit::LeadingPosition);
    field->setMinimumHeight(40);
    field->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid " CSS_BORDER "; border-radius: 8px; padding: 0 8px;"
                                        " background: white; } QLineEdit:focus { border-color: " CSS_PRIMARY "; }"));
    return field;
}

QPushButton* backButton(const QString& name, QWidget* parent)
{
    auto* back = new QPushButton(parent);
    back->setObjectName(name);
    back->setToolTip(QStringLiteral("Back to search"));
    back->setIcon(QIcon(returnsIcon(QStringLiteral("back"), AppColors::text, 20)));
    back->setFlat(true);
    back->setFixedSize(36, 36);
    return back;
}

// `line` is written without a null test, so it must point to a real variable. The row already
// holds the icon when it is handed back, so what the caller adds stands to its right.
ClickableCard* hitCard(const QString& name, const QString& icon, QWidget* parent, QHBoxLayout** line)
{
    auto* row = new ClickableCard(parent);
    row->setObjectName(name);
    *line = new QHBoxLayout(row);
    (*line)->setContentsMargins(14, 10, 14, 10);
    (*line)->setSpacing(12);
    (*line)->addWidget(iconLabel(icon, AppColors::primary, 22, row));
    return row;
}

void addProcessingMark(QVBoxLayout* column, const QString& text, QWidget* parent)
{
    column->addWidget(new BusyMark(parent, 36), 0, Qt::AlignCenter);
    auto* label = textLabel(text, 14, QFont::Medium, AppColors::textSecondary, parent);
    label->setAlignment(Qt::AlignCenter);
    column->addWidget(label);
}

QLabel* successMark(int iconSize, int diameter, QWidget* parent)
{
    auto* check = iconLabel(QStringLiteral("check"), kGreen, iconSize, parent);
    check->setFixedSize(diameter, diameter);
    // Half the width as radius makes the square a disc: 64 gives 32. An odd 65 also gives 32,
    // which keeps the radius within half the side.
    check->setStyleSheet(QStringLiteral("background: " CSS_GREEN_100 "; border-radius: %1px;").arg(diameter / 2));
    return check;
}

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: " CSS_BORDER ";"));
    return line;
}

} // namespace kelvora::returns_ui

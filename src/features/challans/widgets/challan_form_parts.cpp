/*
 * Builds small form widgets and lays rows of them out again on demand. The free functions return a
 * new widget owned by the parent they are given, with an object name set in most cases so it can
 * be styled or found. FieldRows works on a column it does not own and moves existing widgets
 * between rows instead of making new ones.
 */
#include "features/challans/widgets/challan_form_parts.h"

#include "core/json_readers.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "widgets/icons/shell_icons.h"
#include "core/theme/css_colors.h"

#include <QHBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvora::challan_form {

QFrame* whiteCard(const QString& name, QWidget* parent)
{
    auto* card = new QFrame(parent);
    card->setObjectName(name);
    card->setAttribute(Qt::WA_StyledBackground);
    // The selector is made from the card's name, so the border and background do not spread to the
    // widgets placed inside it.
    card->setStyleSheet(QStringLiteral("#%1 { background: white; border: 1px solid " CSS_BORDER "; border-radius: 8px; }").arg(name));
    return card;
}

QWidget* captioned(const QString& caption, QWidget* editor, QWidget* parent)
{
    auto* holder = new QWidget(parent);
    // Reads the editor's name now, so it has to be set before this call: "billQty" gives
    // "billQtyField".
    holder->setObjectName(editor->objectName() + QStringLiteral("Field"));
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    auto* label = new QLabel(caption, holder);
    label->setFont(interFont(11, QFont::Medium));
    setTextColour(label, AppColors::textGrey);
    column->addWidget(label);
    editor->setParent(holder);
    column->addWidget(editor);
    return holder;
}

QWidget* sectionHeading(const QString& icon, const QString& title, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 8, 0, 2);
    layout->setSpacing(6);
    auto* mark = new QLabel(row);
    mark->setPixmap(shellIconPixmap(icon, AppColors::primary, 18));
    layout->addWidget(mark);
    auto* text = new QLabel(title, row);
    text->setFont(interFont(14, QFont::DemiBold));
    setTextColour(text, AppColors::primary);
    layout->addWidget(text, 1);
    return row;
}

QWidget* pageTitleBar(const QString& title, std::function<void()> back, QWidget* parent, QLabel** titleLabel,
                      QBoxLayout** actions)
{
    auto* bar = new QWidget(parent);
    bar->setObjectName(QStringLiteral("pageTitleBar"));
    setBackgroundColour(bar, AppColors::white);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 6, 12, 6);
    auto* arrow = new QToolButton(bar);
    arrow->setObjectName(QStringLiteral("pageBack"));
    arrow->setIcon(shellIcon(QStringLiteral("back"), AppColors::text, 20));
    arrow->setToolTip(QStringLiteral("Back"));
    arrow->setAutoRaise(true);
    // An empty back function is allowed and makes the arrow do nothing. With bar as context, the
    // connection ends when the bar is destroyed.
    QObject::connect(arrow, &QToolButton::clicked, bar, [back = std::move(back)] {
        if (back)
            back();
    });
    row->addWidget(arrow);
    auto* label = new QLabel(title, bar);
    label->setObjectName(QStringLiteral("pageTitle"));
    label->setFont(interFont(17, QFont::Bold));
    row->addWidget(label, 1);
    auto* right = new QHBoxLayout;
    right->setSpacing(4);
    row->addLayout(right);
    // Both out pointers may be null. What they receive still belongs to the bar and must not be
    // used after it is gone.
    if (titleLabel)
        *titleLabel = label;
    if (actions)
        *actions = right;
    return bar;
}

void FieldRows::arrange(const std::vector<std::vector<Cell>>& rows)
{
    // Empties the whole column, so it should hold nothing but these rows. Deleting a layout item
    // does not delete its widget; a widget left out of the new rows stays alive under its parent
    // and is not hidden here.
    while (QLayoutItem* item = m_column->takeAt(0)) {
        if (QLayout* inner = item->layout()) {
            while (QLayoutItem* cell = inner->takeAt(0))
                delete cell;
        }
        delete item;
    }
    for (const std::vector<Cell>& cells : rows) {
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        bool stretches = false;
        for (const Cell& cell : cells) {
            stretches = stretches || cell.width == 0;
            if (cell.width > 0) {
                cell.widget->setFixedWidth(cell.width);
                row->addWidget(cell.widget);
            } else {
                // Undoes an earlier setFixedWidth, which sets the minimum and the maximum alike;
                // without this a widget once fixed at 120 could not stretch in its new row.
                cell.widget->setMinimumWidth(0);
                cell.widget->setMaximumWidth(QWIDGETSIZE_MAX);
                row->addWidget(cell.widget, 1);
            }
        }
        // Widths {120, 80} get an empty stretch after them, while {120, 0} needs none because its
        // second widget takes up the rest.
        if (!stretches)
            row->addStretch(1); // fixed widths keep to the left
        m_column->addLayout(row);
    }
}

} // namespace kelvora::challan_form

/*
 * Edits and paints the cells of a line grid, asking a LineGridCells for what depends on the column
 * or row: the kind of cell, its choices, its search and its problem. An editor is a line edit that
 * commits while the user types, not just when it closes: textEdited emits commitData, the view
 * answers with setModelData, and a change in the model can bring the view back to setEditorData
 * for the open editor. The "filled" property on the field tells that later call from the first.
 * Cells without an editor are drawn entirely by paint from the model's roles.
 */
#include "widgets/line_grid_delegate.h"

#include "core/theme/app_colors.h"
#include "core/widgets/plain_text_labels.h"
#include "widgets/icons/shell_icons.h"
#include "core/theme/css_colors.h"

#include <QAbstractItemView>
#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPersistentModelIndex>
#include <QRegularExpressionValidator>

namespace kelvora {

namespace {

// The two styles differ only in the colour of the bottom border, so switching between them while
// the user types does not shift the text.
const QString kCellStyle = QStringLiteral(
    "QLineEdit { border: none; border-bottom: 2px solid " CSS_PRIMARY "; background: white; padding: 0 4px; }");
const QString kProblemStyle = QStringLiteral(
    "QLineEdit { border: none; border-bottom: 2px solid " CSS_RED_600 "; background: white; padding: 0 4px; }");

void markProblem(QLineEdit* field, const std::optional<QString>& problem)
{
    field->setStyleSheet(problem ? kProblemStyle : kCellStyle);
    field->setToolTip(problem.value_or(QString()));
}

} // namespace

LineGridDelegate::LineGridDelegate(LineGridCells& cells, QObject* parent) : QStyledItemDelegate(parent), m_cells(cells) {}

QWidget* LineGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const int column = index.column();
    auto* field = new QLineEdit(parent);
    field->setObjectName(QStringLiteral("cell_%1").arg(column));
    field->setStyleSheet(kCellStyle);
    field->setFrame(false);
    if (m_cells.cellKind(column) == LineGridCells::Kind::Number) {
        field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The pattern must match the whole text, so digits, dots and an empty field pass, while a
        // minus sign or a comma cannot be typed.
        field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), field));
        field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    }
    field->setPlaceholderText(m_cells.cellPlaceholder(column));
    // A pick cell cannot be typed into, so its text changes through the menu below.
    if (m_cells.cellKind(column) == LineGridCells::Kind::Pick)
        field->setReadOnly(true);
    if (!m_cells.cellChoices(index).empty()) {
        QAction* pick = field->addAction(shellIcon(QStringLiteral("arrowDropDown"), AppColors::textGrey, 16),
                                         QLineEdit::TrailingPosition);
        pick->setToolTip(QStringLiteral("Select"));
        pick->setObjectName(QStringLiteral("cellPick"));
        // A persistent index follows its row when others are inserted or removed above it, and
        // turns invalid when its own row goes. A plain QModelIndex kept in the lambda could point
        // at another line by the time of the click.
        const QPersistentModelIndex at(index);
        connect(pick, &QAction::triggered, field, [this, field, at] {
            if (!at.isValid())
                return;
            // A popup that goes with the editor (the grid may close it meanwhile), never a loop of its own.
            auto* menu = new QMenu(field);
            menu->setObjectName(QStringLiteral("cellMenu"));
            menu->setAttribute(Qt::WA_DeleteOnClose);
            // The choices are asked for again at each opening, so the menu shows those of the
            // moment, not those the editor was made with.
            for (const auto& [label, value] : m_cells.cellChoices(at)) {
                QAction* entry = menu->addAction(literalText(label));
                entry->setData(value);
            }
            connect(menu, &QMenu::triggered, field, [this, field, at](QAction* chosen) {
                // Checked again because the row may have gone while the menu was open. setText
                // does not emit textEdited, so a pick does not pass through the commit connected
                // below.
                if (at.isValid())
                    field->setText(m_cells.cellPicked(at, chosen->data()));
            });
            menu->popup(field->mapToGlobal(QPoint(0, field->height())));
        });
    }
    if (m_cells.cellHasSearch(column)) {
        QAction* search = field->addAction(shellIcon(QStringLiteral("search"), AppColors::primary, 16),
                                           QLineEdit::TrailingPosition);
        search->setToolTip(QStringLiteral("Search & map details"));
        search->setObjectName(QStringLiteral("cellSearch"));
        const QPersistentModelIndex at(index);
        connect(search, &QAction::triggered, field, [this, at] {
            if (at.isValid())
                m_cells.cellSearch(at);
        });
    }
    // Every keystroke goes into the line.
    connect(field, &QLineEdit::textEdited, this, [this, field] {
        // createEditor is const but the signal is not, hence the cast.
        Q_EMIT const_cast<LineGridDelegate*>(this)->commitData(field);
    });
    return field;
}

void LineGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* field = static_cast<QLineEdit*>(editor);
    // Done before the early return, so the mark is renewed on each call, even when the text is
    // left alone.
    markProblem(field, m_cells.cellProblem(index));
    // A field already filled holds what the user is typing. Reloading it from the model at each
    // commit would move the cursor and could rewrite a half-typed number, so its text changes only
    // when editorText returns one.
    if (field->property("filled").toBool()) {
        if (auto text = m_cells.editorText(index, field->text()))
            field->setText(*text);
        return;
    }
    field->setProperty("filled", true);
    field->setText(index.data(Qt::EditRole).toString());
    field->selectAll();
}

void LineGridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* field = static_cast<QLineEdit*>(editor);
    model->setData(index, field->text(), Qt::EditRole);
    // Asked after setData, so that the mark judges the new value.
    markProblem(field, m_cells.cellProblem(index));
}

void LineGridDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // A cell of 100 by 40 gets an editor of 92 by 32, ending 8 short of the right edge as the
    // painted text does.
    editor->setGeometry(option.rect.adjusted(0, 4, -8, -4));
}

void LineGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    painter->fillRect(option.rect, index.data(Qt::BackgroundRole).value<QBrush>());
    const int column = index.column();
    if (m_cells.cellKind(column) == LineGridCells::Kind::Button) {
        const auto [name, colour] = m_cells.cellButton(index);
        if (!name.isEmpty()) {
            const QRect box(0, 0, 28, 28);
            // Centres a 28 pixel box in the cell; taking 6 off each side leaves 16 by 16, the size
            // the icon is drawn at.
            const QRect at = QRect(box).translated(option.rect.center() - box.center());
            painter->drawPixmap(at.adjusted(6, 6, -6, -6), shellIconPixmap(name, colour, 16));
        }
    } else {
        QFont font = option.font;
        // Only the weight is taken from the model's font; family and size stay the view's.
        if (const QVariant given = index.data(Qt::FontRole); given.canConvert<QFont>())
            font.setWeight(given.value<QFont>().weight());
        painter->setFont(font);
        const QBrush fg = index.data(Qt::ForegroundRole).value<QBrush>();
        painter->setPen(fg.style() == Qt::NoBrush ? AppColors::text : fg.color());
        QRect text = option.rect.adjusted(4, 0, -8, 0);
        // An icon the cell carries (a row's status) stands before its text, or centred alone.
        if (const QVariant icon = index.data(Qt::DecorationRole); icon.canConvert<QPixmap>()) {
            const QPixmap pixmap = icon.value<QPixmap>();
            // The size in layout units, so a pixmap made for a high-density screen is not laid out
            // too large.
            const QSize size = pixmap.deviceIndependentSize().toSize();
            const QRect square(QPoint(0, 0), size);
            const bool alone = index.data().toString().isEmpty();
            const QRect at = alone ? square.translated(text.center() - square.center())
                                   : square.translated(text.left(), text.center().y() - square.center().y());
            painter->drawPixmap(at, pixmap);
            // right() is the last pixel inside the icon: one 16 wide starting at 4 ends at 19, and
            // the text starts at 24, after a gap of 4.
            text.setLeft(at.right() + 5);
        }
        const auto align = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt());
        painter->drawText(text, int(align), painter->fontMetrics().elidedText(index.data().toString(), Qt::ElideRight, text.width()));
        if (m_cells.cellProblem(index)) {
            painter->setPen(QPen(AppColors::red600, 2));
            painter->drawLine(text.bottomLeft() + QPoint(0, -4), text.bottomRight() + QPoint(0, -4));
        }
    }
    painter->setPen(AppColors::border);
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
}

bool LineGridDelegate::eventFilter(QObject* object, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        auto* field = qobject_cast<QLineEdit*>(object);
        // An item view's editor is a child of the viewport, whose parent is the view.
        auto* view = field ? qobject_cast<QAbstractItemView*>(field->parentWidget()->parentWidget()) : nullptr;
        if (view) {
            const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            const bool opens = enter || key->key() == Qt::Key_Space || key->key() == Qt::Key_F4
                               || (key->key() == Qt::Key_Down && (key->modifiers() & Qt::AltModifier));
            if (opens && m_cells.cellKind(view->currentIndex().column()) == LineGridCells::Kind::Pick) {
                if (QAction* pick = field->findChild<QAction*>(QStringLiteral("cellPick")))
                    pick->trigger();
                // Taken even when there is no menu to open. Enter must not reach the base class,
                // which would close the editor that owns the menu.
                return true;
            }
            // Holding Enter down reports the cell once. The key then goes on to the base class,
            // which handles committing and closing.
            if (enter && !key->isAutoRepeat())
                m_cells.cellEntered(view->currentIndex());
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

} // namespace kelvora

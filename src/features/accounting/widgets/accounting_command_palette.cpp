/*
 * Shows a modal, searchable command list over a dimmed snapshot of the window. Typed text goes to
 * the model, which keeps the positions of the matching items in a fixed vector; the view and its
 * delegate read the items through those positions. A row number therefore means a place in the
 * filtered list, and the selection goes back to row 0 on each text change. The list takes no
 * focus: keys are caught by an event filter on the search field, and hovering moves the same
 * selection the arrow keys move.
 */
#include "features/accounting/widgets/accounting_command_palette.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "widgets/icons/shell_icons.h"

#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

namespace kelvora::accounting {
namespace {

// Used both for the size the delegate reports and for the box height in placeBox(); if the two
// differed, the list would be cut off or leave a gap.
constexpr int kRowHeight = 44;

// Paints a row straight from the CommandPaletteItem, so the view it serves must hold a
// CommandPaletteModel directly; behind a proxy model the cast in paint() would be invalid.
class PaletteRowDelegate : public QStyledItemDelegate {
public:
    PaletteRowDelegate(const int* selected, QObject* parent) : QStyledItemDelegate(parent), m_selected(selected) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return {option.rect.width(), kRowHeight};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const auto* model = static_cast<const CommandPaletteModel*>(index.model());
        const CommandPaletteItem& item = model->shown(index.row());
        const bool selected = index.row() == *m_selected;
        // A 44 px row leaves a 40 px highlight, so neighbouring rows stay 4 px apart.
        const QRect r = option.rect.adjusted(6, 2, -6, -2);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        if (selected) {
            QPainterPath path;
            path.addRoundedRect(r, 6, 6);
            p->fillPath(path, AppColors::highlight);
        }
        const QColor tone = selected ? AppColors::primary : AppColors::textSecondary;
        const QRect iconRect(r.left() + 10, r.center().y() - 9, 18, 18);
        QPixmap icon = item.icon.pixmap(iconRect.size(), p->device()->devicePixelRatioF());
        if (selected && !icon.isNull()) { // the icon in the accent colour
            // SourceIn keeps the icon's alpha and replaces its colour. The inner painter must end
            // with this block, before the pixmap is drawn. Unselected icons keep their own
            // colours.
            QPainter tint(&icon);
            tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
            tint.fillRect(icon.rect(), tone);
        }
        p->drawPixmap(iconRect, icon);
        QFont font = option.font;
        QRect text = r.adjusted(40, 0, -10, 0);
        if (!item.shortcut.isEmpty()) {
            const QFont small = scaledFont(font, 0.85);
            const QFontMetrics fm(small);
            // The text width plus 6 px on either side. The title's rectangle is then cut back to 8
            // px before the badge, so a long title is elided instead of running under the hint.
            const int w = fm.horizontalAdvance(item.shortcut) + 12;
            const QRect badge(text.right() - w, r.center().y() - 11, w, 22);
            QPainterPath path;
            path.addRoundedRect(badge, 4, 4);
            p->fillPath(path, AppColors::greyBar);
            p->setPen(AppColors::border);
            p->drawPath(path);
            p->setFont(small);
            p->setPen(AppColors::textGrey);
            p->drawText(badge, Qt::AlignCenter, item.shortcut);
            text.setRight(badge.left() - 8);
        }
        // Set before the title is measured: the selected row's heavier weight is usually wider,
        // and the elision must fit the font that is drawn.
        font.setWeight(selected ? QFont::Medium : QFont::Normal);
        p->setFont(font);
        p->setPen(selected ? AppColors::primary : AppColors::text);
        p->drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                    QFontMetrics(font).elidedText(item.title, Qt::ElideRight, text.width()));
        p->restore();
    }

private:
    // Points at the dialog's current row and is read at each paint, so a change of selection needs
    // a repaint but no model signal.
    const int* m_selected;
};

} // namespace

CommandPaletteModel::CommandPaletteModel(std::vector<CommandPaletteItem> items, QObject* parent)
    : QAbstractListModel(parent), m_items(std::move(items))
{
    // Every title contains the empty text, so the palette starts with all commands.
    filter(QString());
}

void CommandPaletteModel::filter(const QString& text)
{
    const QString needle = text.toLower();
    // The reset brackets the rebuild because every row may change its item. Positions are stored
    // in the items' own order: with "Ledger", "Day Book" and "Ledger Report", the text "ledg"
    // gives {0, 2}, and shown(1) is "Ledger Report".
    beginResetModel();
    m_shown.clear();
    for (int i = 0; i < int(m_items.size()); ++i)
        if (m_items[i].title.toLower().contains(needle))
            m_shown.push_back(i);
    endResetModel();
}

int CommandPaletteModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_shown.size());
}

QVariant CommandPaletteModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    return shown(index.row()).title;
}

CommandPalette::CommandPalette(std::vector<CommandPaletteItem> items, QWidget* window)
    : QDialog(window, Qt::FramelessWindowHint), m_model(std::move(items))
{
    setObjectName(QStringLiteral("accountingPalette"));
    // The window as it stands, dimmed, is the backdrop: a see-through window of its own would need a
    // compositing desktop, and shows black without one.
    if (window)
        m_backdrop = window->grab();
    setModal(true);
    m_box = new QFrame(this);
    m_box->setObjectName(QStringLiteral("paletteBox"));
    m_box->setStyleSheet(QStringLiteral("#paletteBox { background: white; border: 1px solid %1; border-radius: 12px; }")
                             .arg(AppColors::border.name()));
    auto* shadow = new QGraphicsDropShadowEffect(m_box);
    shadow->setBlurRadius(30);
    shadow->setOffset(0, 8);
    shadow->setColor(QColor(0, 0, 0, 70));
    m_box->setGraphicsEffect(shadow);
    auto* column = new QVBoxLayout(m_box);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(6);
    m_search = new QLineEdit(m_box);
    m_search->setObjectName(QStringLiteral("paletteSearch"));
    m_search->setPlaceholderText(QStringLiteral("Type a command or search..."));
    m_search->addAction(shellIcon(QStringLiteral("search"), AppColors::textGrey), QLineEdit::LeadingPosition);
    m_search->setStyleSheet(QStringLiteral("QLineEdit { background: %1; border: none; border-radius: 8px; padding: 10px; }")
                                .arg(AppColors::greyBar.name()));
    column->addWidget(m_search);
    auto* rule = new QFrame(m_box);
    rule->setFrameShape(QFrame::HLine);
    rule->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::border.name()));
    column->addWidget(rule);
    m_list = new QListView(m_box);
    m_list->setObjectName(QStringLiteral("paletteList"));
    m_list->setFrameShape(QFrame::NoFrame);
    // The focus stays in the search field, so typing goes on after a click in the list and the
    // event filter keeps getting the keys.
    m_list->setFocusPolicy(Qt::NoFocus);
    // Without tracking, the view reports entered() only while a mouse button is down, and hovering
    // would not select.
    m_list->setMouseTracking(true);
    m_list->setUniformItemSizes(true);
    // The view's own selection is unused; the highlight comes from m_selected, whose address the
    // delegate gets below.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setModel(&m_model);
    m_list->setItemDelegate(new PaletteRowDelegate(&m_selected, m_list));
    m_list->setVisible(m_model.shownCount() > 0);
    column->addWidget(m_list, 1);
    m_search->installEventFilter(this);
    // The filter runs first, since the other steps depend on the new match count. With no match
    // the list is hidden and select(0) merely resets the row.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_model.filter(text);
        m_list->setVisible(m_model.shownCount() > 0);
        select(0);
        placeBox();
    });
    connect(m_list, &QListView::entered, this, [this](const QModelIndex& index) { select(index.row()); });
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) { run(index.row()); });
    // The palette is a window of its own, so it is laid over the other one in screen coordinates.
    if (window)
        setGeometry(QRect(window->mapToGlobal(QPoint(0, 0)), window->size()));
    placeBox();
}

CommandPalette* CommandPalette::show(QWidget* context, std::vector<CommandPaletteItem> items)
{
    auto* palette = new CommandPalette(std::move(items), context ? context->window() : nullptr);
    // The palette is deleted after it closes, so the returned pointer is good only until then.
    palette->setAttribute(Qt::WA_DeleteOnClose);
    palette->open();
    return palette;
}

void CommandPalette::placeBox()
{
    // Three matches need 3 * 44 + 4 = 136 px for the list. Past boxMaxHeight the box stops growing
    // and the list scrolls.
    const int listHeight = m_model.shownCount() * kRowHeight + 4;
    const int wanted = m_search->sizeHint().height() + 30 + (m_model.shownCount() > 0 ? listHeight : 0);
    const int h = std::min(boxMaxHeight, wanted);
    const int w = std::min(boxWidth, std::max(200, width() - 32));
    // The top is worked out from the greatest height, not the present one, so the box does not
    // jump while matches come and go: in an 800 px high window it stays at 200. In width, a 500 px
    // window gives 468 and a 1200 px one the full 600.
    m_box->setGeometry((width() - w) / 2, std::max(16, (height() - boxMaxHeight) / 2), w, h);
}

void CommandPalette::select(int row)
{
    m_selected = row;
    if (row >= 0 && row < m_model.shownCount())
        m_list->scrollTo(m_model.index(row));
    // The whole viewport is repainted, as the row that lost the highlight must change too and the
    // view knows nothing of m_selected.
    m_list->viewport()->update();
}

void CommandPalette::run(int row)
{
    if (row < 0 || row >= m_model.shownCount())
        return;
    // A copy, because the item belongs to the palette, which may be deleted once accept() has
    // closed it. Nothing after accept() may touch a member.
    const std::function<void()> action = m_model.shown(row).onSelect;
    accept(); // closed before the command runs, so what it opens is not covered
    if (action)
        action();
}

bool CommandPalette::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_search && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The handled keys are swallowed even when they do nothing, as Down on the last row or
        // Enter with no match, so neither the field nor the dialog acts on them.
        switch (key->key()) {
        case Qt::Key_Down:
            if (m_selected + 1 < m_model.shownCount())
                select(m_selected + 1);
            return true;
        case Qt::Key_Up:
            if (m_selected > 0)
                select(m_selected - 1);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (m_model.shownCount() > 0)
                run(m_selected);
            return true;
        case Qt::Key_Escape:
            reject();
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CommandPalette::mousePressEvent(QMouseEvent* event)
{
    // The box is a direct child, so its geometry and the event position are both in the dialog's
    // coordinates.
    if (!m_box->geometry().contains(event->position().toPoint()))
        reject();
    else
        QDialog::mousePressEvent(event);
}

void CommandPalette::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Without a window there is no snapshot, and the dimming goes over plain white.
    if (!m_backdrop.isNull())
        p.drawPixmap(rect(), m_backdrop);
    else
        p.fillRect(rect(), AppColors::white);
    p.fillRect(rect(), QColor(0, 0, 0, 138)); // 54 % black
}

void CommandPalette::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Placed again because the size may have changed since the constructor ran.
    placeBox();
    // The focus is asked for on the next turn of the event loop, after the show is handled. With
    // the field as context, the timer is dropped if the palette is gone by then.
    QTimer::singleShot(0, m_search, [search = m_search] { search->setFocus(Qt::PopupFocusReason); });
}

} // namespace kelvora::accounting

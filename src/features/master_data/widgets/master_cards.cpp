/*
 * Holds the rows of a master list, paints each as a card and turns clicks and keys into one
 * signal, partClicked. The model is filled as a whole by show; the delegate reads its rows
 * directly, not through data roles. Painting and hit testing share the static card and button
 * rectangles, so a change to the geometry there moves both the drawn button and its clickable
 * area. The view itself changes no row: it only reports the row and the part, and the receiver
 * acts on them.
 */
#include "features/master_data/widgets/master_cards.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "widgets/card_painting.h"
#include "widgets/icons/party_icons.h"

#include <QKeyEvent>
#include <QPainter>

namespace kelvora {

namespace {

const QColor kTeal = AppColors::primary;
constexpr int kButton = 30;

// The toggle's icon shows the present state, not the one a click leads to. The default branch also
// takes None and Card, which the painting loop does not pass.
const char* iconOf(MasterCardPart part, bool active)
{
    switch (part) {
    case MasterCardPart::Ledger:
        return "ledger";
    case MasterCardPart::Edit:
        return "edit";
    case MasterCardPart::Toggle:
        return active ? "verified" : "close";
    default:
        return "delete";
    }
}

} // namespace

// Replaces all rows within a model reset, which invalidates the view's indexes, the current one
// included. References obtained from row() do not survive this call.
void MasterListModel::show(std::vector<MasterCardRow> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

// A valid parent has no children, which keeps the list flat.
int MasterListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant MasterListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    return row(index.row()).name;
}

// The height comes from rowHeight, not from the item, so it must agree with sizeHint. An item at
// 0,0 that is 400 wide gives a card at 12,5 of 376 by 74.
QRect MasterCardDelegate::card(const QRect& item)
{
    return QRect(item.left() + 12, item.top() + 5, item.width() - 24, rowHeight - 10);
}

QRect MasterCardDelegate::button(const QRect& item, MasterCardPart part)
{
    // Counting from the right relies on Ledger, Edit, Toggle and Delete being consecutive in the
    // enum. In an item 400 wide at 0,0 the card's right edge is 387, so Delete covers x 348 to
    // 377, Toggle 314 to 343, Edit 280 to 309 and Ledger 246 to 275.
    const QRect c = card(item);
    const int fromRight = int(MasterCardPart::Delete) - int(part); // Delete 0, Toggle 1, Edit 2, Ledger 3
    const int right = c.right() - 10 - fromRight * (kButton + 4);
    return QRect(right - kButton + 1, c.center().y() - kButton / 2, kButton, kButton);
}

QSize MasterCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return {option.rect.width(), rowHeight};
}

// The layout runs from right to left: the buttons have fixed places, the chip ends before Ledger,
// and the name and details get what remains.
void MasterCardDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const MasterCardRow& r = m_model->row(index.row());
    const QRect c = card(option.rect);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const bool current = (option.state & QStyle::State_HasFocus) != 0;
    QColor border = r.isActive ? AppColors::border : AppColors::withAlpha(AppColors::error, 110);
    // The focus colour replaces the inactive tint, so a focused inactive card is told by its badge
    // and icon.
    if (current)
        border = AppColors::primary;
    p->setPen(QPen(border, current ? 2 : 1));
    p->setBrush(AppColors::white);
    // The half pixel inset puts a one pixel pen on pixel centres, which keeps the antialiased
    // border sharp.
    p->drawRoundedRect(QRectF(c).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);

    const QRect ledger = button(option.rect, MasterCardPart::Ledger);
    // The meds chip before the buttons.
    const QString meds = QStringLiteral("%1 meds").arg(r.medicineCount);
    // The font is set before measuring, because the chip's width, 8 pixels of padding on each
    // side, is derived from it.
    p->setFont(interFont(11, QFont::DemiBold));
    const int chipWidth = QFontMetrics(p->font()).horizontalAdvance(meds) + 16;
    const QRect chip(ledger.left() - 10 - chipWidth, c.center().y() - 11, chipWidth, 22);
    QColor tint = kTeal;
    tint.setAlpha(28);
    p->setPen(Qt::NoPen);
    p->setBrush(tint);
    p->drawRoundedRect(chip, 11, 11);
    p->setPen(kTeal);
    p->drawText(chip, Qt::AlignCenter, meds);

    // The name, its badge, the line under it.
    const int left = c.left() + 16;
    const int maxRight = chip.left() - 12;
    p->setFont(interFont(14, QFont::DemiBold));
    p->setPen(AppColors::text);
    const QFontMetrics nameMetrics(p->font());
    // An inactive entry gives up 70 pixels for its badge. With the chip starting at 176 and the
    // text at 28, maxRight is 164, so the name gets 136 pixels when active and 66 when inactive.
    // The lower bound of 0 covers a very narrow card.
    const QRect nameLine(left, c.top() + 12, std::max(0, maxRight - left - (r.isActive ? 0 : 70)), 22);
    const QString name = nameMetrics.elidedText(r.name, Qt::ElideRight, nameLine.width());
    p->drawText(nameLine, Qt::AlignLeft | Qt::AlignVCenter, name);
    // The badge follows the elided name, so its place is measured from the shortened text and not
    // from r.name.
    if (!r.isActive)
        paintCardBadge(p, left + nameMetrics.horizontalAdvance(name) + 8, nameLine, QStringLiteral("Inactive"),
                       AppColors::error);
    const int y = nameLine.bottom() + 8;
    if (!r.line.isEmpty()) {
        p->setFont(interFont(12, QFont::Normal));
        p->setPen(AppColors::textSecondary);
        p->drawText(QRect(left, y, maxRight - left, 16), Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(p->font()).elidedText(r.line, Qt::ElideRight, maxRight - left));
    }
    // The details start at the same point as the line above, so a row should fill only one of the
    // two.
    int x = left;
    for (const auto& [icon, text] : r.details) {
        // With less than 60 pixels left, this detail and those after it are dropped.
        if (x + 60 > maxRight)
            break;
        x = paintCardIconText(p, x, y, maxRight, icon, text) + 16;
    }

    for (MasterCardPart part : {MasterCardPart::Ledger, MasterCardPart::Edit, MasterCardPart::Toggle, MasterCardPart::Delete}) {
        const QRect b = button(option.rect, part);
        const QColor colour = part == MasterCardPart::Delete ? AppColors::error
                              : part == MasterCardPart::Toggle && r.isActive ? kTeal
                                                                              : AppColors::textGrey;
        p->drawPixmap(b.center() - QPoint(9, 9), partyIcon(QString::fromLatin1(iconOf(part, r.isActive)), colour, 18));
    }
    p->restore();
}

MasterListView::MasterListView(MasterListModel* model, QWidget* parent) : CardListView(parent), m_model(model)
{
    setModel(model);
    // The view takes ownership of neither the model nor the delegate; the delegate is deleted with
    // the view because it is its child.
    setItemDelegate(new MasterCardDelegate(model, this));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    connect(this, &CardListView::cardClicked, this,
            [this](int row, int part) { Q_EMIT partClicked(row, MasterCardPart(part)); });
}

// Widens the item to the viewport's right edge, with -1 because QRect::right() is inclusive. The
// buttons are placed from the right, so this width decides where they are hit.
QRect MasterListView::itemRect(int row) const
{
    QRect item = visualRect(m_model->index(row));
    item.setRight(viewport()->width() - 1);
    return item;
}

QRect MasterListView::buttonRect(int row, MasterCardPart part) const
{
    return MasterCardDelegate::button(itemRect(row), part);
}

int MasterListView::partAt(int row, const QPoint& pos) const
{
    const QRect item = itemRect(row);
    if (!MasterCardDelegate::card(item).contains(pos))
        return int(MasterCardPart::None);
    // The buttons lie inside the card, so they are tested before the body is assumed.
    for (MasterCardPart part : {MasterCardPart::Ledger, MasterCardPart::Edit, MasterCardPart::Toggle, MasterCardPart::Delete})
        if (MasterCardDelegate::button(item, part).contains(pos))
            return int(part);
    return int(MasterCardPart::Card);
}

static bool masterKeyPart(int key, MasterCardPart& part)
{
    switch (key) {
    case Qt::Key_E:
        part = MasterCardPart::Edit;
        return true;
    case Qt::Key_Delete:
        part = MasterCardPart::Delete;
        return true;
    default:
        return false;
    }
}

void MasterListView::keyPressEvent(QKeyEvent* event)
{
    const int row = currentIndex().isValid() ? currentIndex().row() : -1;
    MasterCardPart part;
    // `part` is uninitialised until masterKeyPart returns true, so that call must stay last in the
    // condition. With a modifier held, as in Ctrl+E, the key goes on to cardKey and then to the
    // base class.
    if (row >= 0 && event->modifiers() == Qt::NoModifier && masterKeyPart(event->key(), part)) {
        Q_EMIT partClicked(row, part);
        return;
    }
    if (!cardKey(event, m_model->count(), int(MasterCardPart::Toggle), int(MasterCardPart::Edit)))
        CardListView::keyPressEvent(event);
}

} // namespace kelvora

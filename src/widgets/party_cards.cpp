/*
 * Computes where the parts of a party card stand, paints the card's frame and maps clicks and keys
 * to those parts. The delegate's cardGeometry serves both painting and hit testing, so what is
 * drawn and what reacts stay aligned. The model supplies selection state and an optional spinner
 * row after the last party, which has no card and is handled apart throughout.
 */
#include "widgets/party_cards.h"

#include "core/theme/app_colors.h"
#include "widgets/card_painting.h"

#include <QKeyEvent>
#include <QPainter>

namespace kelvora {

namespace {

const QColor kTeal = AppColors::primary;

} // namespace

PartyCardPart PartyCardGeometry::partAt(const QPoint& pos) const
{
    if (!card.contains(pos))
        return PartyCardPart::None;
    // The 20 px box takes clicks in a 32 px square. The empty test has to come first: a default
    // QRect grown by 6 on each side would be a real 12 px square around the origin.
    if (!checkbox.isEmpty() && checkbox.adjusted(-6, -6, 6, 6).contains(pos))
        return PartyCardPart::Checkbox;
    if (menu.contains(pos))
        return PartyCardPart::Menu;
    return PartyCardPart::Card;
}

QRect partyCardRect(const QRect& item, int rowHeight)
{
    // A 400 px wide item with a row height of 100 gives a card 368 by 88, with 6 px free above and
    // below it.
    return QRect(item.left() + 16, item.top() + 6, item.width() - 32, rowHeight - 12);
}

PartyCardGeometry partyCardControls(const QRect& card, int controlsY, bool selectionMode)
{
    PartyCardGeometry g;
    g.card = card;
    int x = card.left() + 14;
    if (selectionMode) {
        g.checkbox = QRect(x, controlsY - 10, 20, 20);
        // QRect::right() is the last pixel inside. With x at 30 the box covers 30 to 49 and the
        // avatar starts at 61.
        x = g.checkbox.right() + 12;
    }
    g.avatar = QRect(x, controlsY - 22, 44, 44);
    g.menu = QRect(card.right() - 40, controlsY - 16, 32, 32);
    return g;
}

// --- model

int PartyCardModel::rowCount(const QModelIndex& parent) const
{
    // A list has no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : partyCount() + (m_spinner ? 1 : 0);
}

bool PartyCardModel::isSelected(int row) const
{
    // The range is checked before partyId is called, because the spinner row has no party behind
    // it.
    return row >= 0 && row < partyCount() && m_selected.contains(partyId(row));
}

// --- delegate

QSize PartyCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    return {option.rect.width(), m_model->isSpinner(index.row()) ? spinnerRowHeight : m_rowHeight};
}

void PartyCardDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const int row = index.row();
    if (m_model->isSpinner(row)) {
        paintCardSpinner(p, option.rect, m_spinnerAngle, kTeal);
    } else {
        const bool selected = m_model->isSelected(row);
        const bool current = (option.state & QStyle::State_HasFocus) != 0;
        const PartyCardGeometry g = cardGeometry(option.rect, m_model->selectionMode());
        p->setPen(selected ? QPen(kTeal, 2) : QPen(current ? AppColors::primary : AppColors::border, 1));
        p->setBrush(selected ? AppColors::primaryTint : AppColors::white);
        // The half pixel inset puts a 1 px pen on whole pixels and keeps the outline inside the
        // card.
        p->drawRoundedRect(QRectF(g.card).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        if (!g.checkbox.isEmpty())
            paintCardCheckbox(p, g.checkbox, selected, kTeal);
        paintContent(p, g, row);
    }
    p->restore();
}

// --- view

PartyListView::PartyListView(PartyCardModel* model, PartyCardDelegate* delegate, const QString& objectName,
                             bool bodyAlwaysClickable, QWidget* parent)
    : CardListView(parent), m_model(model), m_delegate(delegate), m_bodyAlwaysClickable(bodyAlwaysClickable)
{
    // setItemDelegate does not take ownership, so the view is made the parent explicitly.
    m_delegate->setParent(this);
    setObjectName(objectName);
    setModel(model);
    setItemDelegate(m_delegate);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &CardListView::cardClicked, this,
            [this](int row, int part) { Q_EMIT partClicked(row, PartyCardPart(part)); });
}

PartyCardGeometry PartyListView::cardGeometry(int row) const
{
    // The spinner row and rows out of range get an empty geometry, for which partAt answers None.
    if (row < 0 || row >= m_model->partyCount())
        return {};
    QRect item = visualRect(m_model->index(row));
    item.setRight(viewport()->width() - 1);
    return m_delegate->cardGeometry(item, m_model->selectionMode());
}

int PartyListView::partAt(int row, const QPoint& pos) const
{
    return int(cardGeometry(row).partAt(pos));
}

void PartyListView::keyPressEvent(QKeyEvent* event)
{
    if (!cardKey(event, m_model->partyCount(), int(PartyCardPart::Checkbox), int(PartyCardPart::Menu)))
        CardListView::keyPressEvent(event);
}

} // namespace kelvora

#include "features/customers/widgets/customer_cards.h"

#include "core/name_initials.h"
#include "core/number_text.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "widgets/card_painting.h"
#include "widgets/icons/party_icons.h"

#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>

namespace kelvora {

namespace {

const QColor kWholesale(0x7C, 0x3A, 0xED);
const QColor kTeal(0x0D, 0x94, 0x88);

} // namespace

CustomerCardPart CustomerCardGeometry::partAt(const QPoint& pos) const
{
    if (!card.contains(pos))
        return CustomerCardPart::None;
    if (!checkbox.isEmpty() && checkbox.adjusted(-6, -6, 6, 6).contains(pos))
        return CustomerCardPart::Checkbox;
    if (menu.contains(pos))
        return CustomerCardPart::Menu;
    return CustomerCardPart::Card;
}

// --- model

void CustomerListModel::show(std::vector<Customer> customers, bool spinner, QSet<QString> selected, bool selectionMode)
{
    beginResetModel();
    m_customers = std::move(customers);
    m_spinner = spinner;
    m_selected = std::move(selected);
    m_selectionMode = selectionMode;
    endResetModel();
}

int CustomerListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_customers.size()) + (m_spinner ? 1 : 0);
}

QVariant CustomerListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || isSpinner(index.row()) || role != Qt::DisplayRole)
        return {};
    return customer(index.row()).name.value_or(QString());
}

bool CustomerListModel::isSelected(int row) const
{
    return row >= 0 && row < customerCount() && m_selected.contains(customer(row).id.value_or(QString()));
}

// --- delegate

CustomerCardGeometry CustomerCardDelegate::geometry(const QRect& item, bool selectionMode)
{
    CustomerCardGeometry g;
    g.card = QRect(item.left() + 16, item.top() + 6, item.width() - 32, rowHeight - 12);
    int x = g.card.left() + 14;
    if (selectionMode) {
        g.checkbox = QRect(x, g.card.center().y() - 10, 20, 20);
        x = g.checkbox.right() + 12;
    }
    g.avatar = QRect(x, g.card.center().y() - 22, 44, 44);
    g.menu = QRect(g.card.right() - 40, g.card.center().y() - 16, 32, 32);
    return g;
}

QSize CustomerCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    return {option.rect.width(), m_model->isSpinner(index.row()) ? spinnerRowHeight : rowHeight};
}

void CustomerCardDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    if (m_model->isSpinner(index.row())) {
        paintCardSpinner(p, option.rect, m_spinnerAngle, kTeal);
    } else {
        const bool current = (option.state & QStyle::State_HasFocus) != 0;
        paintCard(p, option.rect, m_model->customer(index.row()), m_model->isSelected(index.row()), current);
    }
    p->restore();
}

void CustomerCardDelegate::paintCard(QPainter* p, const QRect& item, const Customer& c, bool selected,
                                     bool current) const
{
    const CustomerCardGeometry g = geometry(item, m_model->selectionMode());
    p->setPen(selected ? QPen(kTeal, 2) : QPen(current ? AppColors::primary : AppColors::border, 1));
    p->setBrush(selected ? AppColors::primaryTint : AppColors::white);
    p->drawRoundedRect(QRectF(g.card).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);

    if (!g.checkbox.isEmpty())
        paintCardCheckbox(p, g.checkbox, selected, kTeal);

    p->setPen(Qt::NoPen);
    p->setBrush(c.isWholesale ? kWholesale : kTeal);
    p->drawEllipse(g.avatar);
    p->setPen(AppColors::white);
    p->setFont(interFont(15, QFont::Bold));
    p->drawText(g.avatar, Qt::AlignCenter, nameInitials(c.name.value_or(QString()), QStringLiteral("?")));

    // The right column: what the customer has bought.
    const int rightWidth = 150;
    const QRect right(g.menu.left() - 8 - rightWidth, g.card.top() + 14, rightWidth, g.card.height() - 28);
    p->setPen(AppColors::text);
    p->setFont(interFont(15, QFont::Bold));
    p->drawText(QRect(right.left(), right.top(), right.width(), 20), Qt::AlignRight | Qt::AlignVCenter,
                formatRupees(c.totalPurchasesAmount));
    p->setFont(interFont(12, QFont::Normal));
    p->setPen(AppColors::textGrey);
    const QString invoices = c.totalInvoices == 1 ? QStringLiteral("1 invoice")
                                                  : QStringLiteral("%1 invoices").arg(c.totalInvoices);
    p->drawText(QRect(right.left(), right.top() + 22, right.width(), 16), Qt::AlignRight | Qt::AlignVCenter, invoices);
    p->drawText(QRect(right.left(), right.top() + 40, right.width(), 16), Qt::AlignRight | Qt::AlignVCenter,
                QStringLiteral("Since ") +
                    QLocale::c().toString(c.createdAt.toLocalTime().date(), QStringLiteral("dd MMM yyyy")));

    // The left column: who the customer is.
    const int left = g.avatar.right() + 14;
    const int maxRight = right.left() - 12;
    p->setFont(interFont(15, QFont::DemiBold));
    p->setPen(AppColors::text);
    const QFontMetrics nameMetrics(p->font());
    const int badges = (c.isWholesale ? 44 : 0) + (!c.isActive ? 64 : 0);
    const QRect nameLine(left, g.card.top() + 12, std::max(0, maxRight - left - badges), 22);
    const QString name = nameMetrics.elidedText(c.name.value_or(QString()), Qt::ElideRight, nameLine.width());
    p->drawText(nameLine, Qt::AlignLeft | Qt::AlignVCenter, name);
    int x = left + nameMetrics.horizontalAdvance(name) + 8;
    if (c.isWholesale)
        x = paintCardBadge(p, x, nameLine, QStringLiteral("B2B"), kWholesale) + 6;
    if (!c.isActive)
        paintCardBadge(p, x, nameLine, QStringLiteral("Inactive"), AppColors::error);

    int y = nameLine.bottom() + 6;
    int after = paintCardIconText(p, left, y, maxRight, "phone", c.phoneNumber.value_or(QString()));
    if (!c.email.isEmpty() && after + 40 < maxRight)
        paintCardIconText(p, after + 16, y, maxRight, "email", c.email);
    y += 20;
    if (!c.businessName.value_or(QString()).isEmpty())
        paintCardIconText(p, left, y, maxRight, "business", *c.businessName);

    const QPoint dots = g.menu.center() - QPoint(9, 9);
    p->drawPixmap(dots, partyIcon(QStringLiteral("more"), AppColors::textGrey, 18));
}

// --- view

CustomerListView::CustomerListView(CustomerListModel* model, QWidget* parent)
    : CardListView(parent), m_model(model), m_delegate(new CustomerCardDelegate(model, this))
{
    setObjectName(QStringLiteral("customerList"));
    setModel(model);
    setItemDelegate(m_delegate);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &CardListView::cardClicked, this,
            [this](int row, int part) { Q_EMIT partClicked(row, CustomerCardPart(part)); });
}

CustomerCardGeometry CustomerListView::cardGeometry(int row) const
{
    if (row < 0 || row >= m_model->customerCount())
        return {};
    QRect item = visualRect(m_model->index(row));
    item.setRight(viewport()->width() - 1);
    return CustomerCardDelegate::geometry(item, m_model->selectionMode());
}

int CustomerListView::partAt(int row, const QPoint& pos) const
{
    return int(cardGeometry(row).partAt(pos));
}

void CustomerListView::keyPressEvent(QKeyEvent* event)
{
    if (!cardKey(event, m_model->customerCount(), int(CustomerCardPart::Checkbox), int(CustomerCardPart::Menu)))
        CardListView::keyPressEvent(event);
}

} // namespace kelvora

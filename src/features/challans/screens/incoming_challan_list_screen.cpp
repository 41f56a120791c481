/*
 * Shows incoming challans as painted cards and starts every action on them: reconcile, edit,
 * delete and unreconcile. The screen follows the challan holder; each new state goes through
 * showState into the card model, which flattens it into rows of headings, supplier groups and
 * single challans. The delegate paints those rows, and the list finds what lies under a click from
 * the same rectangles, so painting and hit testing must change together. A click reaches openRow,
 * which opens a page or a dialog or starts a confirming coroutine. Changes to the data go through
 * the holder, and the screen redraws from the state that comes back.
 */
#include "features/challans/screens/incoming_challan_list_screen.h"

#include "core/container/holder_follower.h"
#include "core/date_text.h"
#include "core/guarded.h"
#include "core/number_text.h"
#include "core/settled_result.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_notification.h"
#include "core/widgets/busy_mark.h"
#include "core/widgets/plain_text_labels.h"
#include "features/challans/providers/challan_list_provider.h"
#include "features/challans/widgets/challan_list_parts.h"
#include "features/challans/screens/incoming_challan_form_screen.h"
#include "providers/navigation_provider.h"
#include "widgets/card_painting.h"
#include "widgets/confirm_dialog.h"
#include "widgets/icons/shell_icons.h"
#include "core/theme/css_colors.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace kelvora {

using challan_list::chipStyle;
using challan_list::paintChip;
using challan_list::summaryCard;

namespace {

using Delegate = IncomingChallanCardDelegate;

const QColor kAmber = AppColors::amber600;
const QColor kValueGreen = AppColors::success;
const QColor kCyan = AppColors::secondary;

QColor statusText(ReconciliationStatus s)
{
    return challan_list::reconciliationColours(s).text;
}

QColor statusBackground(ReconciliationStatus s)
{
    return challan_list::reconciliationColours(s).background;
}

// The dialog's money: two decimals, no grouping, the sign after the rupee mark (₹-12.50).
QString plainRupees(double value)
{
    return QStringLiteral("₹") + QString::number(value, 'f', 2);
}

// Whole rupees with thousands grouped, as the group cards show them.
QString groupRupees(double value)
{
    // std::round settles halves away from zero before the text is made, and the US locale groups
    // by threes: 1234567.5 becomes ₹1,234,568.
    return QStringLiteral("₹") + QLocale(QLocale::English, QLocale::UnitedStates).toString(std::round(value), 'f', 0);
}

void paintPill(QPainter* p, const QRect& inner, const QString& text, const QColor& colour, const QColor& background)
{
    // The font has to be on the painter before the text is measured, because the pill's width
    // comes from the painter's current font. The 16 added leaves 8 pixels on each side of the
    // centred text. The pill hangs from the right end of inner and grows leftwards with longer
    // labels.
    p->setFont(interFont(10, QFont::Bold));
    const int width = QFontMetrics(p->font()).horizontalAdvance(text) + 16;
    const QRect pill(inner.right() - width, inner.top(), width, 20);
    p->setPen(Qt::NoPen);
    p->setBrush(background);
    p->drawRoundedRect(pill, 10, 10);
    p->setPen(colour);
    p->drawText(pill, Qt::AlignCenter, text);
}

QRect cardRect(const QRect& item)
{
    // The one place that turns a list row into its visible card: 16 pixels off each side and half
    // the gap off top and bottom, so two neighbouring cards stand a whole gap apart. Painting, the
    // button boxes and the click test all start here; paintChallan undoes these same numbers.
    return item.adjusted(16, Delegate::kGap / 2, -16, -Delegate::kGap / 2);
}

} // namespace

// --- model

void IncomingChallanCardModel::show(std::vector<IncomingChallanListItem> challans, bool grouped)
{
    // Rows hold positions, not copies: a Challan row points into m_challans and a Group row into
    // m_groups.pending, whose groups in turn hold positions in m_challans. All three are therefore
    // replaced together inside one reset; changing one alone would leave rows pointing at the
    // wrong challan or past the end.
    beginResetModel();
    m_challans = std::move(challans);
    m_rows.clear();
    m_groups = {};
    if (!grouped) {
        for (int i = 0; i < int(m_challans.size()); ++i)
            m_rows.push_back({Kind::Challan, {}, i});
    } else {
        // A section without entries gets no heading either. With two pending suppliers and one
        // reconciled challan the rows are heading, group 0, group 1, heading, challan, so five
        // rows whatever the number of pending challans inside the groups.
        m_groups = groupIncomingChallans(m_challans);
        if (!m_groups.pending.empty()) {
            m_rows.push_back({Kind::Heading, QStringLiteral("Pending by Supplier")});
            for (int g = 0; g < int(m_groups.pending.size()); ++g)
                m_rows.push_back({Kind::Group, {}, g});
        }
        if (!m_groups.reconciled.empty()) {
            m_rows.push_back({Kind::Heading, QStringLiteral("Already Reconciled")});
            for (int i : m_groups.reconciled)
                m_rows.push_back({Kind::Challan, {}, i});
        }
    }
    endResetModel();
}

int IncomingChallanCardModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: only the invisible root has rows, so a valid parent answers zero as Qt
    // expects.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant IncomingChallanCardModel::data(const QModelIndex& index, int role) const
{
    // The delegate does not draw this text; it reads the row itself. The text is one plain line
    // per row for whatever asks the model for its display role.
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    const Row& r = row(index.row());
    switch (r.kind) {
    case Kind::Heading:
        return r.heading;
    case Kind::Group: {
        const SupplierChallanGroup& g = m_groups.pending[size_t(r.index)];
        return g.supplierName + QLatin1Char(' ') + supplierGroupLine(g, m_challans);
    }
    case Kind::Challan: {
        const IncomingChallanListItem& c = m_challans[size_t(r.index)];
        return QStringList{c.supplierName, c.challanNumber, reconciliationLabel(c.reconciliationStatus)}.join(QLatin1Char(' '));
    }
    }
    return {};
}

// --- delegate

QSize Delegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // A card row is taller than its card by the gap, which cardRect takes off again. Headings have
    // their own height and no gap.
    const bool heading = m_model->row(index.row()).kind == IncomingChallanCardModel::Kind::Heading;
    return {option.rect.width(), heading ? kHeadingHeight : kCardHeight + kGap};
}

QRect Delegate::deleteRect(const QRect& item)
{
    // A box of 70 by 24 at the bottom right of the card's inner area. It expects the whole row's
    // rectangle, not the card's, because cardRect is applied here; passing a card would inset it
    // twice.
    const QRect inner = cardRect(item).adjusted(16, 12, -16, -12);
    return QRect(inner.right() - 70, inner.bottom() - 22, 70, 24);
}

QRect Delegate::editRect(const QRect& item)
{
    // The shift of 76 is the box's width of 70 plus a gap of 6. For a row 400 wide starting at x
    // 0, the inner area ends at 367, Delete covers 297 to 366 and Edit 221 to 290.
    return deleteRect(item).translated(-76, 0);
}

void Delegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const IncomingChallanCardModel::Row& r = m_model->row(index.row());
    // The helpers below change font, pen and brush freely; the restore at the end keeps this from
    // leaking into the next row, which is drawn with the same painter.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const bool current = (option.state & QStyle::State_HasFocus) != 0;
    if (r.kind == IncomingChallanCardModel::Kind::Heading) {
        p->setFont(interFont(14, QFont::DemiBold));
        p->setPen(AppColors::textSecondary);
        p->drawText(option.rect.adjusted(18, 8, -16, 0), Qt::AlignLeft | Qt::AlignVCenter, r.heading);
    } else if (r.kind == IncomingChallanCardModel::Kind::Group) {
        paintGroup(p, cardRect(option.rect), m_model->groups()[size_t(r.index)], current);
    } else {
        paintChallan(p, cardRect(option.rect), m_model->challans()[size_t(r.index)], current);
    }
    p->restore();
}

void Delegate::paintChallan(QPainter* p, const QRect& card, const IncomingChallanListItem& c, bool current) const
{
    // The row with the keyboard focus is marked by its border colour alone. The half pixel inset
    // puts the one pixel line on pixel centres, which keeps it sharp and inside the card.
    p->setPen(QPen(current ? AppColors::primary : AppColors::border, 1));
    p->setBrush(AppColors::white);
    p->drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    const QRect inner = card.adjusted(16, 12, -16, -12);
    const QString label = reconciliationLabel(c.reconciliationStatus);
    paintPill(p, inner, label, statusText(c.reconciliationStatus), statusBackground(c.reconciliationStatus));

    p->setFont(interFont(15, QFont::DemiBold));
    p->setPen(AppColors::text);
    // The 110 pixels left out keep a long supplier name from running under the status pill; the
    // name is cut with an ellipsis, measured in the font set just above.
    const QRect name(inner.left(), inner.top(), inner.width() - 110, 20);
    p->drawText(name, Qt::AlignLeft | Qt::AlignVCenter, QFontMetrics(p->font()).elidedText(c.supplierName, Qt::ElideRight, name.width()));
    p->setFont(interFont(12, QFont::Normal));
    p->setPen(AppColors::textGrey);
    p->drawText(QRect(inner.left(), inner.top() + 22, inner.width(), 16), Qt::AlignLeft | Qt::AlignVCenter, c.challanNumber);

    // The first two chips stop 8 pixels short of their third to make the gaps, and the last one
    // fills its own. An inner width of 302 gives thirds of 100 and chips of 92, 92 and 100, the
    // two spare pixels staying empty at the right.
    const int third = inner.width() / 3;
    const int chipsTop = inner.top() + 42;
    paintChip(p, QRect(inner.left(), chipsTop, third - 8, 36), QStringLiteral("Value"), formatRupeesThousands(c.totalValue));
    paintChip(p, QRect(inner.left() + third, chipsTop, third - 8, 36), QStringLiteral("Items"), QString::number(c.itemsCount));
    // The moment is moved to local time before its day is taken, or a challan near midnight would
    // show the neighbouring day: 20:30 UTC is already 02:00 the next day at UTC+5:30.
    paintChip(p, QRect(inner.left() + 2 * third, chipsTop, third, 36), QStringLiteral("Date"), displayDate(c.challanDate.toLocalTime().date()));

    // This line shares its height with the Edit and Delete boxes, which together take 146 pixels
    // at the right; the 160 left out keeps the text clear of them. A reconciled challan without a
    // bill number leaves it blank.
    const QRect bottom(inner.left(), inner.bottom() - 22, inner.width() - 160, 24);
    if (c.reconciliationStatus == ReconciliationStatus::pending) {
        QFont hint = interFont(12, QFont::Medium);
        hint.setUnderline(true);
        p->setFont(hint);
        p->setPen(AppColors::primary);
        p->drawText(bottom, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Tap to reconcile"));
    } else if (c.billNumber && !c.billNumber->isEmpty()) {
        p->setFont(interFont(12, QFont::Normal));
        p->setPen(AppColors::textSecondary);
        p->drawText(bottom, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Bill: ") + *c.billNumber);
    }
    const auto action = [&](const QRect& box, const QString& icon, const QString& text, const QColor& colour) {
        p->drawPixmap(box.left() + 4, box.center().y() - 8, shellIconPixmap(icon, colour, 16));
        p->setFont(interFont(12, QFont::Medium));
        p->setPen(colour);
        p->drawText(box.adjusted(24, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
    };
    // Rebuilds the whole row from the card by reversing cardRect, since editRect and deleteRect
    // expect the row. If the insets change in only one of the two places, the buttons are drawn
    // away from where clicks on them are noticed.
    const QRect item = card.adjusted(-16, -Delegate::kGap / 2, 16, Delegate::kGap / 2);
    action(editRect(item), QStringLiteral("edit"), QStringLiteral("Edit"), AppColors::primary);
    action(deleteRect(item), QStringLiteral("delete"), QStringLiteral("Delete"), AppColors::error);
}

void Delegate::paintGroup(QPainter* p, const QRect& card, const SupplierChallanGroup& g, bool current) const
{
    // Being a bulk group decides the accent, the border, the icon, the badge and the wording of
    // the hint. Focus still wins for the border's colour, while a bulk card keeps its thicker
    // line.
    const bool bulk = g.isBulk();
    const QColor accent = bulk ? kCyan : AppColors::primary;
    p->setPen(QPen(current ? AppColors::primary : bulk ? kCyan : AppColors::border, bulk ? 1.5 : 1));
    p->setBrush(AppColors::white);
    // The inset is half of the bulk border's 1.5 pixels, so that the thicker stroke also stays
    // within the card.
    p->drawRoundedRect(QRectF(card).adjusted(0.75, 0.75, -0.75, -0.75), 12, 12);
    const QRect inner = card.adjusted(16, 12, -16, -12);
    const QRect tile(inner.left(), inner.top(), 38, 38);
    p->setPen(Qt::NoPen);
    QColor tint = accent;
    tint.setAlphaF(0.12);
    p->setBrush(tint);
    p->drawRoundedRect(tile, 8, 8);
    p->drawPixmap(tile.left() + 9, tile.top() + 9, shellIconPixmap(bulk ? QStringLiteral("inventory") : QStringLiteral("receipt"), accent, 20));
    if (bulk) {
        p->setFont(interFont(10, QFont::Bold));
        const QString badge = QStringLiteral("Bulk");
        // The 34 added to the text's width is 24 on the left, holding an 8 pixel margin and the 14
        // pixel icon, and 10 on the right.
        const int width = QFontMetrics(p->font()).horizontalAdvance(badge) + 34;
        const QRect pill(inner.right() - width, inner.top(), width, 22);
        p->setPen(Qt::NoPen);
        p->setBrush(tint);
        p->drawRoundedRect(pill, 11, 11);
        p->drawPixmap(pill.left() + 8, pill.top() + 4, shellIconPixmap(QStringLiteral("layers"), kCyan, 14));
        p->setPen(kCyan);
        p->drawText(pill.adjusted(24, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, badge);
    }
    // The name starts 49 pixels in, after the tile, and is 140 narrower than the inner area, which
    // leaves about 91 pixels at the right for the badge. The line under it uses the same width.
    const QRect name(tile.right() + 12, inner.top(), inner.width() - 140, 20);
    p->setFont(interFont(15, QFont::DemiBold));
    p->setPen(AppColors::text);
    p->drawText(name, Qt::AlignLeft | Qt::AlignVCenter, QFontMetrics(p->font()).elidedText(g.supplierName, Qt::ElideRight, name.width()));
    p->setFont(interFont(12, QFont::Normal));
    p->setPen(AppColors::textGrey);
    p->drawText(QRect(name.left(), name.bottom() + 2, name.width(), 16), Qt::AlignLeft | Qt::AlignVCenter,
                supplierGroupLine(g, m_model->challans()));

    const int third = inner.width() / 3;
    const int chipsTop = inner.top() + 46;
    paintChip(p, QRect(inner.left(), chipsTop, third - 8, 36), QStringLiteral("Total Value"), groupRupees(g.totalValue));
    paintChip(p, QRect(inner.left() + third, chipsTop, third - 8, 36), QStringLiteral("Items"), QString::number(g.itemsCount));
    paintChip(p, QRect(inner.left() + 2 * third, chipsTop, third, 36), QStringLiteral("Challans"), QString::number(g.challans.size()));
    QFont hint = interFont(12, QFont::Medium);
    hint.setUnderline(true);
    p->setFont(hint);
    p->setPen(accent);
    p->drawText(QRect(inner.left(), inner.bottom() - 18, inner.width(), 18), Qt::AlignLeft | Qt::AlignVCenter,
                bulk ? QStringLiteral("Tap to bulk reconcile") : QStringLiteral("Tap to reconcile"));
}

// --- list

IncomingChallanCardList::IncomingChallanCardList(IncomingChallanCardModel* model, QWidget* parent) : PlainCardListView(parent)
{
    setModel(model);
    setItemDelegate(new IncomingChallanCardDelegate(model, this));
}

int IncomingChallanCardList::partAt(int row, const QPoint& pos) const
{
    // The cast relies on the constructor having set an IncomingChallanCardModel; setting another
    // kind of model on this list later would break it.
    const auto* m = static_cast<const IncomingChallanCardModel*>(model());
    const IncomingChallanCardModel::Row& r = m->row(row);
    if (r.kind == IncomingChallanCardModel::Kind::Heading)
        return noPart;
    // Edit and Delete lie inside the card, so they are tested before it; the other way round they
    // would always answer as the card. Group cards have no buttons, and a click in the margin or
    // the gap between cards hits nothing.
    const QRect item = visualRect(m->index(row, 0));
    if (r.kind == IncomingChallanCardModel::Kind::Challan) {
        if (Delegate::editRect(item).contains(pos))
            return editPart;
        if (Delegate::deleteRect(item).contains(pos))
            return deletePart;
    }
    return cardRect(item).contains(pos) ? cardPart : noPart;
}

// --- the reconciled challan's dialog

QStringList ReconciledChallanDialog::detailLines(const IncomingChallanListItem& c)
{
    // Without a bill total both the total and the difference are left out, and an empty bill
    // number counts as none. The difference is bill minus challan: a challan of 1000 with a bill
    // of 987.5 shows ₹-12.50, so a minus means the bill is the lower one. The last line is always
    // there, with N/A when no time is known.
    QStringList lines{QStringLiteral("Challan Total: ") + plainRupees(c.totalValue)};
    if (c.billTotal) {
        lines << QStringLiteral("Bill Total: ") + plainRupees(*c.billTotal);
        lines << QStringLiteral("Difference: ") + plainRupees(*c.billTotal - c.totalValue);
    }
    if (c.billNumber && !c.billNumber->isEmpty())
        lines << QStringLiteral("Bill #: ") + *c.billNumber;
    lines << QStringLiteral("Reconciled: ") + (c.reconciledAt ? dateTime12h(c.reconciledAt->toLocalTime()) : QStringLiteral("N/A"));
    return lines;
}

ReconciledChallanDialog::ReconciledChallanDialog(const IncomingChallanListItem& c, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("reconciledChallanDialog"));
    setWindowTitle(QStringLiteral("Reconciled Challan"));
    // The dialog frees itself after closing, so nobody may keep a pointer to it. Qt defers that
    // deletion, which is why the accepted handler can still ask for next().
    setAttribute(Qt::WA_DeleteOnClose);
    auto* column = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Reconciled Challan"), this);
    title->setFont(interFont(17, QFont::Bold));
    column->addWidget(title);
    // Only the matched status gets the tick; each other one shows the warning sign.
    const bool matched = c.reconciliationStatus == ReconciliationStatus::matched;
    auto* status = new QLabel((matched ? QStringLiteral("\u2705") : QStringLiteral("\u26A0\uFE0F")) + QStringLiteral("  Status: ") +
                                  reconciliationLabel(c.reconciliationStatus),
                              this);
    status->setObjectName(QStringLiteral("reconciledStatus"));
    status->setFont(interFont(14, QFont::DemiBold));
    setTextColour(status, statusText(c.reconciliationStatus));
    column->addWidget(status);
    column->addSpacing(8);
    auto* details = new QLabel(detailLines(c).join(QLatin1Char('\n')), this);
    details->setObjectName(QStringLiteral("reconciledDetails"));
    column->addWidget(details);
    auto* buttons = new QHBoxLayout;
    const auto button = [&](const QString& text, const QString& name, Next next, const QString& style) {
        auto* b = new QPushButton(literalText(text), this);
        b->setObjectName(name);
        b->setStyleSheet(style);
        // The choice is stored before accept(), because accept() emits accepted at once and the
        // handler in showReconciled reads next() there. Dismissing the dialog with Escape rejects
        // it, so no action follows.
        connect(b, &QPushButton::clicked, this, [this, next] {
            m_next = next;
            accept();
        });
        buttons->addWidget(b);
        return b;
    };
    button(QStringLiteral("Delete"), QStringLiteral("reconciledDelete"), Next::Delete, QStringLiteral("QPushButton { color: " CSS_ERROR "; }"));
    buttons->addStretch(1);
    button(QStringLiteral("Unreconcile"), QStringLiteral("reconciledUnreconcile"), Next::Unreconcile, {});
    QPushButton* edit = button(QStringLiteral("Edit Challan"), QStringLiteral("reconciledEdit"), Next::Edit, {});
    edit->setIcon(shellIcon(QStringLiteral("edit"), AppColors::primary, 16));
    column->addLayout(buttons);
}

// --- screen

IncomingChallanListScreen::IncomingChallanListScreen(ProviderContainer& scope, QWidget* parent, ReconcileOpener reconcile)
    : QWidget(parent), m_scope(scope), m_reconcile(std::move(reconcile))
{
    setObjectName(QStringLiteral("incomingChallanList"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 0);
    column->setSpacing(10);

    auto* header = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Incoming Challans"), this);
    title->setFont(interFont(20, QFont::Bold));
    header->addWidget(title, 1);
    m_refresh = new QToolButton(this);
    m_refresh->setObjectName(QStringLiteral("incomingHardRefresh"));
    m_refresh->setToolTip(QStringLiteral("Hard Refresh"));
    m_refresh->setAutoRaise(true);
    m_refresh->setFixedSize(32, 32);
    m_refresh->setIcon(shellIcon(QStringLiteral("refresh"), AppColors::textSecondary, 20));
    m_refreshBusy = new BusyMark(m_refresh, 18);
    // Centres the busy mark in the button: (32 - 18) / 2 = 7.
    m_refreshBusy->move(7, 7);
    m_refreshBusy->hide();
    connect(m_refresh, &QToolButton::clicked, this, &IncomingChallanListScreen::hardRefresh);
    header->addWidget(m_refresh);
    column->addLayout(header);

    auto* summary = new QHBoxLayout;
    summary->addWidget(summaryCard(QStringLiteral("Total Value"), QStringLiteral("goods received"), &m_value, kValueGreen, this), 1);
    summary->addWidget(summaryCard(QStringLiteral("Pending"), QStringLiteral("to be reconciled"), &m_pending, kAmber, this), 1);
    // summaryCard fills in both label pointers, so the names can be set only after the two calls
    // above.
    m_value->setObjectName(QStringLiteral("incomingValue"));
    m_pending->setObjectName(QStringLiteral("incomingPending"));
    column->addLayout(summary);

    auto* chips = new QHBoxLayout;
    // Each word is at once the chip's label, the filter handed to the holder and the text
    // showState compares with the selected filter. Translating or rewording a label alone would
    // therefore change the filtering.
    for (const QString& filter : {QStringLiteral("All"), QStringLiteral("Pending"), QStringLiteral("Matched")}) {
        auto* chip = new QPushButton(filter, this);
        chip->setObjectName(QStringLiteral("incomingFilter") + filter);
        chip->setCheckable(true);
        chip->setCursor(Qt::PointingHandCursor);
        connect(chip, &QPushButton::clicked, this, [this, filter] { holder().setFilter(filter); });
        chips->addWidget(chip);
        m_chips.push_back(chip);
    }
    chips->addStretch(1);
    m_groupChip = new QPushButton(shellIcon(QStringLiteral("business"), AppColors::textGrey, 16), QStringLiteral("Supplier"), this);
    m_groupChip->setObjectName(QStringLiteral("incomingGroupBySupplier"));
    m_groupChip->setCheckable(true);
    // Grouping belongs to this screen and not to the holder, so no new state arrives when it
    // flips; the present state is shown again by hand to rebuild the rows.
    connect(m_groupChip, &QPushButton::clicked, this, [this] {
        m_grouped = !m_grouped;
        showState(holder().state());
    });
    chips->addWidget(m_groupChip);
    column->addLayout(chips);

    m_body = new QStackedWidget(this);
    auto* loading = new QWidget(m_body);
    auto* loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(new BusyMark(loading), 0, Qt::AlignCenter);
    m_empty = new QLabel(QStringLiteral("No incoming challans"), m_body);
    m_empty->setObjectName(QStringLiteral("incomingEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    setTextColour(m_empty, AppColors::textGrey);
    m_model = new IncomingChallanCardModel(this);
    m_list = new IncomingChallanCardList(m_model, m_body);
    m_list->setObjectName(QStringLiteral("incomingCards"));
    // The loading page has to be added first: showState picks it by index 0, and the other two by
    // pointer.
    m_body->addWidget(loading);
    m_body->addWidget(m_empty);
    m_body->addWidget(m_list);
    column->addWidget(m_body, 1);
    connect(m_list, &CardListView::cardClicked, this, &IncomingChallanListScreen::openRow);

    // Follows only now because showState writes to the labels, chips, model and pages built above.
    HolderFollower::follow(m_scope, incomingChallanProvider, [this](const IncomingChallanState& s) { showState(s); }, this);
    // Opened, the screen shows the rows held and reads them again (see the outgoing list).
    if (!holder().state().isLoading)
        holder().refresh();
    // Reads the list again when the user comes back to the challans page from another one. While
    // m_lastIndex is -1 no page has been seen yet, so the first index is only remembered; the
    // opening load above already covers it. A repeated index does nothing.
    HolderFollower::follow(m_scope, navigationIndexProvider, [this](const int& index) {
        if (m_lastIndex != -1 && index == NavigationIndex::challans && m_lastIndex != index)
            holder().refresh();
        m_lastIndex = index;
    }, this);
}

IncomingChallanNotifier& IncomingChallanListScreen::holder()
{
    // Read anew on each call instead of being kept in a member, because hardRefresh replaces the
    // holder and a kept reference would still mean the old one.
    return m_scope.read(incomingChallanProvider);
}

void IncomingChallanListScreen::showState(const IncomingChallanState& s)
{
    // Redraws everything from the state, so it can be called at any time with the same state. The
    // checked chip comes from the state's filter, not from the click, and the model is reset each
    // time.
    m_value->setText(formatRupeesThousands(s.totalValue));
    m_pending->setText(QString::number(s.pendingCount));
    for (QPushButton* chip : m_chips) {
        const bool on = chip->text() == s.selectedFilter;
        chip->setChecked(on);
        chip->setStyleSheet(chipStyle(on, AppColors::primary));
    }
    m_groupChip->setChecked(m_grouped);
    m_groupChip->setStyleSheet(chipStyle(m_grouped, kCyan));
    m_groupChip->setIcon(shellIcon(QStringLiteral("business"), m_grouped ? AppColors::white : AppColors::textGrey, 16));
    m_refreshBusy->setVisible(s.isLoading);
    // The icon is taken away while loading so that it does not show behind the busy mark. Rows
    // already held stay on view during a reload; the loading page appears only when there are
    // none.
    m_refresh->setIcon(s.isLoading ? QIcon() : shellIcon(QStringLiteral("refresh"), AppColors::textSecondary, 20));
    m_model->show(s.challans, m_grouped);
    if (s.isLoading && s.challans.empty())
        m_body->setCurrentIndex(0);
    else
        m_body->setCurrentWidget(s.challans.empty() ? static_cast<QWidget*>(m_empty) : m_list);
}

void IncomingChallanListScreen::openRow(int row, int part)
{
    // The part matters only for single challans. A heading does nothing, and a group goes to
    // reconciling as a whole wherever its card was clicked.
    const IncomingChallanCardModel::Row& r = m_model->row(row);
    if (r.kind == IncomingChallanCardModel::Kind::Heading)
        return;
    if (r.kind == IncomingChallanCardModel::Kind::Group) {
        // The group's positions are turned into copies here, because they mean nothing once a
        // refresh has reset the model, and the page that gets them may stay open longer than that.
        std::vector<IncomingChallanListItem> challans;
        for (int i : m_model->groups()[size_t(r.index)].challans)
            challans.push_back(m_model->challans()[size_t(i)]);
        openReconcile(std::move(challans));
        return;
    }
    // A copy for the same reason: the dialogs opened from here outlast the rows. Outside the two
    // buttons, a pending challan in the ungrouped list goes to reconciling, and any other single
    // card opens the reconciled dialog.
    const IncomingChallanListItem challan = m_model->challans()[size_t(r.index)];
    if (part == IncomingChallanCardList::editPart)
        openEdit(challan);
    else if (part == IncomingChallanCardList::deletePart)
        confirmDelete(challan);
    else if (challan.reconciliationStatus == ReconciliationStatus::pending && !m_grouped)
        openReconcile({challan});
    else
        showReconciled(challan);
}

void IncomingChallanListScreen::openReconcile(std::vector<IncomingChallanListItem> challans)
{
    // Without an opener given to the constructor, clicking a pending card or a group does nothing.
    if (!m_reconcile)
        return;
    // The list is read again whatever the page answers.
    m_reconcile(challans, this, [guard = Guarded<IncomingChallanListScreen>(this)] {
        // The page may finish after this screen has gone, so the guard is asked before the screen
        // is touched.
        if (guard)
            guard->holder().refresh();
    });
}

void IncomingChallanListScreen::showReconciled(const IncomingChallanListItem& challan)
{
    auto* dialog = new ReconciledChallanDialog(challan, this);
    // open() returns at once, so the handler runs later and holds its own copy of the challan.
    // Delete and Unreconcile still ask for confirmation; Edit goes straight to the form.
    connect(dialog, &QDialog::accepted, this, [this, dialog, challan] {
        switch (dialog->next()) {
        case ReconciledChallanDialog::Next::Delete:
            confirmDelete(challan);
            break;
        case ReconciledChallanDialog::Next::Unreconcile:
            confirmUnreconcile(challan);
            break;
        case ReconciledChallanDialog::Next::Edit:
            openEdit(challan);
            break;
        case ReconciledChallanDialog::Next::None:
            break;
        }
    });
    dialog->open();
}

void IncomingChallanListScreen::openEdit(const IncomingChallanListItem& challan)
{
    // Unlike reconciling, this reads the list again only on a yes, so a cancelled form costs no
    // reload.
    IncomingChallanFormScreen::open(m_scope, challan.id, this, [guard = Guarded<IncomingChallanListScreen>(this)](bool yes) {
        if (guard && yes)
            guard->holder().refresh();
    });
}

QCoro::Task<void> IncomingChallanListScreen::confirmDelete(IncomingChallanListItem challan)
{
    // The challan is taken by value because the coroutine outlives the caller's variable at its
    // first wait. The screen can be destroyed during either wait, so the guard is checked after
    // each one before any member is used.
    const Guarded<IncomingChallanListScreen> guard(this);
    const bool pending = challan.reconciliationStatus == ReconciliationStatus::pending;
    // The warning depends on what deleting undoes: only stock for a pending challan, also the
    // linked bill for a reconciled one. With bill number B-12 it starts "This challan is
    // reconciled with Bill #B-12."; without a number that part is dropped and the sentence still
    // closes properly.
    const QString text =
        pending ? QStringLiteral("This will reverse stock added by %1 and permanently delete this incoming challan.\n\nContinue?").arg(challan.challanNumber)
                : QStringLiteral("This challan is reconciled") +
                      (challan.billNumber && !challan.billNumber->isEmpty() ? QStringLiteral(" with Bill #") + *challan.billNumber : QString()) +
                      QStringLiteral(". Deleting it will reverse the inventory stock, remove the linked purchase bill, and delete this challan permanently.\n\nContinue?");
    const ConfirmText question{QStringLiteral("Delete Incoming Challan"), text, QStringLiteral("Delete"), QStringLiteral("Cancel"),
                               QStringLiteral("background: " CSS_ERROR "; color: white;"), QStringLiteral("deleteIncomingDialog")};
    const bool yes = co_await ConfirmDialog::ask(question, this);
    if (!guard || !yes)
        co_return;
    // A failure arrives as a value in the Result and becomes an error toast. After a success
    // nothing is refreshed here; the cards change only when the holder's next state reaches
    // showState.
    const Result<bool> done = co_await settled(holder().deleteIncomingChallan(challan.id));
    if (!guard)
        co_return;
    if (done.isFailure())
        AppNotification::show(this, done.failure().message, AppNotificationType::Error);
    else
        AppNotification::show(this, QStringLiteral("Challan %1 deleted and stock reversed.").arg(challan.challanNumber), AppNotificationType::Success);
}

QCoro::Task<void> IncomingChallanListScreen::confirmUnreconcile(IncomingChallanListItem challan)
{
    // Same pattern as confirmDelete: own copy of the challan, and the guard checked after each
    // wait. Here the challan stays in the list and the question says that the stock is kept.
    const Guarded<IncomingChallanListScreen> guard(this);
    const ConfirmText question{
        QStringLiteral("Unreconcile Challan"),
        QStringLiteral("Unreconciling will delete the linked purchase bill and revert %1 to Pending. Stock will remain in inventory.\n\nContinue?")
            .arg(challan.challanNumber),
        QStringLiteral("Unreconcile"), QStringLiteral("Cancel"), QStringLiteral("background: " CSS_AMBER_600 "; color: white;"),
        QStringLiteral("unreconcileIncomingDialog")};
    const bool yes = co_await ConfirmDialog::ask(question, this);
    if (!guard || !yes)
        co_return;
    const Result<bool> done = co_await settled(holder().unreconcileIncomingChallan(challan.id));
    if (!guard)
        co_return;
    if (done.isFailure())
        AppNotification::show(this, done.failure().message, AppNotificationType::Error);
    else
        AppNotification::show(this, QStringLiteral("Challan %1 unreconciled to Pending.").arg(challan.challanNumber), AppNotificationType::Success);
}

void IncomingChallanListScreen::hardRefresh()
{
    // A fresh holder: the filter back to "All", the figures to zero, and a new load.
    m_scope.invalidate(incomingChallanProvider);
    // Called for its effect alone: reading the provider makes sure the new holder exists now.
    // Grouping by supplier stays as it was, since the screen keeps that itself.
    holder();
}

} // namespace kelvora

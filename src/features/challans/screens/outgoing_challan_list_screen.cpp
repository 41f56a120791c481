/*
 * Shows the outgoing challans as painted cards under totals, a search box and filter chips. The
 * state lives in a holder read from the scope: the search box, the chips and scrolling call into
 * the holder, and each state it reports comes back through showState, which refills the labels,
 * chips, model and body together. The model holds a copy of the rows, and the delegate paints
 * straight from it by row number. The rows are read again when the screen opens, when the
 * workspace turns back to challans, and from the callbacks handed to the detail page and the form.
 */
#include "features/challans/screens/outgoing_challan_list_screen.h"

#include "core/container/holder_follower.h"
#include "core/date_text.h"
#include "core/guarded.h"
#include "core/number_text.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/busy_mark.h"
#include "features/challans/providers/challan_list_provider.h"
#include "features/challans/widgets/challan_list_parts.h"
#include "features/challans/screens/challan_detail_screen.h"
#include "features/challans/screens/challan_form_screen.h"
#include "features/challans/screens/incoming_challan_form_screen.h"
#include "providers/navigation_provider.h"
#include "widgets/card_painting.h"
#include "widgets/icons/shell_icons.h"
#include "core/theme/css_colors.h"
#include "core/theme/app_theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>

namespace kelvora {

using challan_list::chipStyle;
using challan_list::paintChip;
using challan_list::summaryCard;

namespace {

constexpr int kCardHeight = 112;
// Half of the gap goes above a card and half below, so an item is 112 + 10 = 122 high while its
// card stays 112. The sizing, painting and hit test all rely on this split.
constexpr int kGap = 10;
const QColor kGreen = AppColors::green600;

} // namespace

// --- model, delegate, list

void ChallanCardModel::show(std::vector<ChallanListItem> rows)
{
    // The whole list is replaced as a reset, so views drop their current item and any reference
    // got from row() before this dangles.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int ChallanCardModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a card, and cards have no children in a flat list.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ChallanCardModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    const ChallanListItem& r = row(index.row());
    // The delegate paints from the row itself, so this text is for other readers of the display
    // role, such as the view's type-to-find.
    return QStringList{r.recipientName, r.challanNumber, r.status}.join(QLatin1Char(' '));
}

QSize ChallanCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return {option.rect.width(), kCardHeight + kGap};
}

void ChallanCardDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const ChallanListItem& r = m_model->row(index.row());
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // partAt repeats these insets; change both together, or clicks will no longer match the
    // painted card.
    const QRect card = option.rect.adjusted(16, kGap / 2, -16, -kGap / 2);
    const bool current = (option.state & QStyle::State_HasFocus) != 0;
    p->setPen(QPen(current ? AppColors::primary : AppColors::border, 1));
    p->setBrush(AppColors::white);
    // A 1-wide pen is centred on its path, so the half-pixel inset puts the border on whole pixels
    // and keeps it inside the card.
    p->drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);

    const QRect inner = card.adjusted(16, 12, -16, -12);
    p->setFont(interFont(10, QFont::Bold));
    // Measured with the font set just above, so the order matters: a status 40 wide gives a pill
    // of 56, with 8 on either side.
    const int pillWidth = QFontMetrics(p->font()).horizontalAdvance(r.status) + 16;
    const QRect pill(inner.right() - pillWidth, inner.top(), pillWidth, 20);
    p->setPen(Qt::NoPen);
    p->setBrush(r.statusBgColor());
    p->drawRoundedRect(pill, 10, 10);
    p->setPen(r.statusColor());
    p->drawText(pill, Qt::AlignCenter, r.status);

    p->setFont(interFont(15, QFont::DemiBold));
    p->setPen(AppColors::text);
    // The name stops 8 short of the pill, so a longer status leaves it less room and a long name
    // is elided rather than painted underneath.
    const QRect name(inner.left(), inner.top(), pill.left() - 8 - inner.left(), 20);
    p->drawText(name, Qt::AlignLeft | Qt::AlignVCenter, QFontMetrics(p->font()).elidedText(r.recipientName, Qt::ElideRight, name.width()));
    p->setFont(interFont(12, QFont::Normal));
    p->setPen(AppColors::textGrey);
    p->drawText(QRect(inner.left(), inner.top() + 22, inner.width(), 16), Qt::AlignLeft | Qt::AlignVCenter, r.challanNumber);

    // With an inner width of 328 a third is 109: the chips start at 0, 109 and 218, the first two
    // are 101 wide to leave a gap of 8, and the last takes its full 109.
    const int third = inner.width() / 3;
    const int chipsTop = inner.top() + 46;
    paintChip(p, QRect(inner.left(), chipsTop, third - 8, 36), QStringLiteral("Value"), formatRupeesThousands(r.totalValue));
    paintChip(p, QRect(inner.left() + third, chipsTop, third - 8, 36), QStringLiteral("Reason"), r.reasonForTransport);
    // The day is taken after converting to local time; an instant late in the UTC evening already
    // belongs to the next day further east.
    paintChip(p, QRect(inner.left() + 2 * third, chipsTop, third, 36), QStringLiteral("Date"),
              displayDate(r.challanDate.toLocalTime().date()));
    p->restore();
}

ChallanCardList::ChallanCardList(ChallanCardModel* model, QWidget* parent) : PlainCardListView(parent)
{
    setModel(model);
    // The view does not take ownership of a delegate, so the parent is what frees it. It must get
    // the same model as the view, since it looks rows up there by index.
    setItemDelegate(new ChallanCardDelegate(model, this));
}

int ChallanCardList::partAt(int row, const QPoint& pos) const
{
    // A click in the margin or the gap between cards falls outside this rectangle and counts as no
    // part.
    const QRect rect = visualRect(model()->index(row, 0)).adjusted(16, kGap / 2, -16, -kGap / 2);
    return rect.contains(pos) ? cardPart : noPart;
}

// --- screen

OutgoingChallanListScreen::OutgoingChallanListScreen(ProviderContainer& scope, QWidget* parent)
    : QWidget(parent), m_scope(scope), m_holder(scope.read(challanListProvider))
{
    setObjectName(QStringLiteral("outgoingChallanList"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 0);
    column->setSpacing(10);

    auto* header = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Delivery Challans"), this);
    title->setFont(interFont(20, QFont::Bold));
    header->addWidget(title, 1);
    auto* add = new QPushButton(shellIcon(QStringLiteral("add"), AppColors::white, 16), QStringLiteral("New"), this);
    add->setObjectName(QStringLiteral("newChallan"));
    add->setStyleSheet(QStringLiteral("QPushButton { background: " CSS_PRIMARY "; color: white; border-radius: 8px; padding: 7px 16px; font-weight: 600; }")
                       + AppTheme::disabledButtonRules());
    connect(add, &QPushButton::clicked, this, &OutgoingChallanListScreen::openNew);
    header->addWidget(add);
    column->addLayout(header);

    auto* summary = new QHBoxLayout;
    summary->addWidget(summaryCard(QStringLiteral("Total Challans"), QStringLiteral("delivery challans"), &m_count, AppColors::text, this), 1);
    summary->addWidget(summaryCard(QStringLiteral("Total Value"), QStringLiteral("goods dispatched"), &m_value, kGreen, this), 1);
    m_count->setObjectName(QStringLiteral("challanCount"));
    m_value->setObjectName(QStringLiteral("challanValue"));
    column->addLayout(summary);

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("challanSearch"));
    m_search->setPlaceholderText(QStringLiteral("Search by number, recipient..."));
    m_search->setClearButtonEnabled(true);
    // Set before the signals are connected, so bringing back the held query does not send it to
    // the holder again.
    m_search->setText(m_holder.state().searchQuery);
    column->addWidget(m_search);
    connect(m_search, &QLineEdit::textEdited, this, [this](const QString& text) { m_holder.setSearchQuery(text); });
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        // The query test skips the call when the holder has nothing left to clear.
        if (text.isEmpty() && !m_holder.state().searchQuery.isEmpty())
            m_holder.setSearchQuery(QString()); // the clear button
    });

    auto* chips = new QHBoxLayout;
    // Each text is at once the label, the value given to setFilter and what showState compares
    // with selectedFilter, so a label cannot be reworded alone.
    for (const QString& filter : {QStringLiteral("All"), QStringLiteral("Active"), QStringLiteral("Cancelled")}) {
        auto* chip = new QPushButton(filter, this);
        chip->setObjectName(QStringLiteral("challanFilter") + filter);
        chip->setCheckable(true);
        chip->setCursor(Qt::PointingHandCursor);
        connect(chip, &QPushButton::clicked, this, [this, filter] { m_holder.setFilter(filter); });
        chips->addWidget(chip);
        m_chips.push_back(chip);
    }
    chips->addStretch(1);
    column->addLayout(chips);

    m_body = new QStackedWidget(this);
    auto* loading = new QWidget(m_body);
    auto* loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(new BusyMark(loading), 0, Qt::AlignCenter);
    m_empty = new QLabel(QStringLiteral("No challans found"), m_body);
    m_empty->setObjectName(QStringLiteral("challanEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    setTextColour(m_empty, AppColors::textGrey);
    m_model = new ChallanCardModel(this);
    m_list = new ChallanCardList(m_model, m_body);
    m_list->setObjectName(QStringLiteral("challanCards"));
    // The loading page must be added first, because showState picks it by index 0.
    m_body->addWidget(loading);
    m_body->addWidget(m_empty);
    m_body->addWidget(m_list);
    column->addWidget(m_body, 1);

    connect(m_list, &CardListView::cardClicked, this, [this](int row, int) { openDetail(row); });
    connect(m_list, &CardListView::scrolled, this, [this](int pixelsToEnd) {
        // Every scroll report within 200 pixels of the end asks for the next page, so one approach
        // to the end can call this several times.
        if (pixelsToEnd <= 200)
            m_holder.loadNextPage();
    });

    // Comes after the widgets are built, since showState writes to the labels, chips, model and
    // body.
    HolderFollower::follow(m_scope, challanListProvider, [this](const ChallanListState& s) { showState(s); }, this);
    // The holder lives for the session while this screen is made at every visit: opened, it shows the
    // rows held and reads them again (a challan made elsewhere since, by purchase entry, shows). A holder
    // made just now is loading already.
    if (!m_holder.state().isLoading)
        m_holder.loadFirstPage();
    // The list is read again whenever the workspace turns to the challans screen.
    HolderFollower::follow(m_scope, navigationIndexProvider, [this](const int& index) {
        // -1 means no index has been seen yet, so the first report is only recorded and does not
        // add a second read to the one above. After that, going from another screen to challans
        // reads again, while a repeated challans index does not.
        if (m_lastIndex != -1 && index == NavigationIndex::challans && m_lastIndex != index)
            m_holder.loadFirstPage();
        m_lastIndex = index;
    }, this);
}

void OutgoingChallanListScreen::showState(const ChallanListState& s)
{
    m_count->setText(QString::number(s.totalChallans()));
    m_value->setText(formatRupeesThousands(s.totalValue()));
    for (QPushButton* chip : m_chips) {
        const bool on = chip->text() == s.selectedFilter;
        chip->setChecked(on);
        chip->setStyleSheet(chipStyle(on, AppColors::primary));
    }
    m_model->show(s.items);
    // The loading mark shows only while there are no rows; a reload with rows held keeps the list
    // in place. No rows and no loading gives the empty text. The cast is needed because the two
    // pointer types have no common type of their own.
    if (s.isLoading && s.items.empty())
        m_body->setCurrentIndex(0);
    else
        m_body->setCurrentWidget(s.items.empty() ? static_cast<QWidget*>(m_empty) : m_list);
}

void OutgoingChallanListScreen::openDetail(int row)
{
    // Copied out of the row, as a later reset of the model would leave a reference dangling.
    const QString id = m_model->row(row).id;
    // The edit handler captures the scope rather than this screen, so it does not depend on the
    // screen still existing, only on the scope.
    ProviderContainer* scope = &m_scope;
    const auto edit = [scope](const ChallanDetail& challan, QWidget* over, std::function<void()> closed) {
        // Adapts the forms' callback, which carries a bool, to one without arguments: closed runs
        // whatever the outcome.
        const auto done = [closed = std::move(closed)](bool) { closed(); };
        if (challan.isIncoming())
            IncomingChallanFormScreen::open(*scope, challan.id, over, done);
        else
            ChallanFormScreen::open(*scope, challan.id, std::nullopt, over, done);
    };
    // The callback may come after this screen is destroyed, so the guard is tested before the
    // holder is reached through it.
    ChallanDetailScreen::open(m_scope, id, this, [guard = Guarded<OutgoingChallanListScreen>(this)] {
        if (guard)
            guard->m_holder.loadFirstPage();
    }, edit);
}

void OutgoingChallanListScreen::openNew()
{
    // The list is read again whatever the form's outcome.
    ChallanFormScreen::open(m_scope, std::nullopt, std::nullopt, this, [guard = Guarded<OutgoingChallanListScreen>(this)](bool) {
        if (guard)
            guard->m_holder.loadFirstPage();
    });
}

} // namespace kelvora

/*
 * Runs a search field with a drop-down list of drug hits. Typed text goes to the feed; the feed
 * signals a change, the card compares the new hits with those it last showed, and the model is
 * reset when they differ. The model keeps no hits of its own: it reads the feed's list live and
 * adds the highlighted row, which the key handling moves and the delegate paints. A click or Enter
 * copies the hit and hands it to the feed in a coroutine, which then shows the feed's answer as a
 * notification.
 */
#include "features/inventory/widgets/master_search_card.h"

#include "core/guarded.h"
#include "core/theme/app_colors.h"
#include "core/widgets/app_notification.h"
#include "core/widgets/busy_mark.h"
#include "features/inventory/providers/medicine_form_provider.h"
#include "core/container/state_notifier.h"
#include "core/theme/css_colors.h"
#include "widgets/icons/shell_icons.h"

#include <QCoro/QCoroTask>

#include <algorithm>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvora {

namespace {

// Rounds to no decimals for display, so 49.6 reads "50"; not meant for sums.
QString whole(double v)
{
    return QString::number(v, 'f', 0);
}

// Builds the grey second line in one of two layouts. A catalogue hit without a maker, with MRP
// 49.6 and pack "10 tabs", gives "N/A · MRP ₹50 · 10 tabs"; a stock hit without maker or stock
// figure, with MRP 20, gives "Mfg: - | MRP: ₹20 | Stock: 0". Pack, batch and rack are left out
// when absent or empty.
QString detailOf(const MasterDrugSearchResult& hit, bool withGeneric)
{
    // The dereferences of genericName below rely on this test for a value that is present and not
    // empty.
    const bool generic = withGeneric && hit.genericName && !hit.genericName->isEmpty();
    if (hit.isFromMaster) {
        QString line = (generic ? *hit.genericName + QStringLiteral(" · ") : QString()) + hit.manufacturer.value_or(QStringLiteral("N/A")) + QStringLiteral(" · MRP ₹") + whole(hit.mrp);
        if (hit.packSize && !hit.packSize->isEmpty())
            line += QStringLiteral(" · ") + *hit.packSize;
        return line;
    }
    QString line = (generic ? *hit.genericName + QStringLiteral(" | ") : QString()) + QStringLiteral("Mfg: ") + hit.manufacturer.value_or(QStringLiteral("-")) + QStringLiteral(" | MRP: ₹")
                   + whole(hit.mrp) + QStringLiteral(" | Stock: ")
                   + (hit.stockQuantity ? whole(*hit.stockQuantity) : QStringLiteral("0"));
    if (hit.batchNumber && !hit.batchNumber->isEmpty())
        line += QStringLiteral(" | Batch: ") + *hit.batchNumber;
    if (hit.rackNumber && !hit.rackNumber->isEmpty())
        line += QStringLiteral(" | Rack: ") + *hit.rackNumber;
    return line;
}

// One hit: its source's mark, the name with its badge, the detail line, an arrow; tinted when highlighted.
class HitDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The height must stay the constant the card uses: its scroll sums and list height multiply
    // row numbers by kRowHeight.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return {option.rect.width(), MasterSearchCard::kRowHeight};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRect r = option.rect;
        const bool lit = index.data(MasterHitsModel::HighlightRole).toBool();
        const bool master = index.data(MasterHitsModel::FromMasterRole).toBool();
        if (lit) {
            p->setPen(QPen(AppColors::primary, 1));
            p->setBrush(AppColors::primaryTint);
            // Inset so that the outline stays inside the row; the neighbouring rows would
            // otherwise paint over its edge.
            p->drawRoundedRect(QRectF(r).adjusted(1.5, 1.5, -1.5, -1.5), 6, 6);
        }
        const QColor mark = master ? AppColors::masterMark : AppColors::success;
        p->setPen(Qt::NoPen);
        p->setBrush(QColor(mark.red(), mark.green(), mark.blue(), 32));
        const QRect markBox(r.left() + 12, r.center().y() - 18, 36, 36);
        p->drawEllipse(markBox);
        p->setPen(QPen(mark, 2));
        p->setBrush(Qt::NoBrush);
        if (master) { // a cross: the catalogue
            p->drawLine(markBox.center() + QPoint(-7, 0), markBox.center() + QPoint(7, 0));
            p->drawLine(markBox.center() + QPoint(0, -7), markBox.center() + QPoint(0, 7));
        } else { // a box: the stock
            p->drawRect(markBox.adjusted(10, 11, -10, -9));
            p->drawLine(markBox.left() + 10, markBox.top() + 16, markBox.right() - 10, markBox.top() + 16);
        }

        QFont nameFont = option.font;
        nameFont.setBold(true);
        nameFont.setPixelSize(14);
        p->setFont(nameFont);
        p->setPen(AppColors::text);
        const int textLeft = markBox.right() + 12;
        const QString name = index.data(Qt::DisplayRole).toString();
        const QFontMetrics nm(nameFont);
        // Keeps 150 px at the right for the badge and the arrow. In a row 400 px wide starting at
        // 0, the text starts at 59, so a name gets at most 399 - 150 - 59 = 190 px: one of 120 px
        // takes 124, one of 300 px is shortened to 190. The 4 px of slack keep a name that fits
        // from being elided.
        const int nameWidth = std::min(nm.horizontalAdvance(name) + 4, r.right() - 150 - textLeft);
        p->drawText(QRect(textLeft, r.top() + 14, nameWidth, nm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                    nm.elidedText(name, Qt::ElideRight, nameWidth));

        QFont small = option.font;
        small.setPixelSize(11);
        const QFontMetrics sm(small);
        const QString badge = index.data(MasterHitsModel::BadgeRole).toString();
        // The badge follows the name's own width, so it sits right behind a short name instead of
        // in a fixed column.
        const QRect badgeBox(textLeft + nameWidth + 8, r.top() + 14, sm.horizontalAdvance(badge) + 12, nm.height());
        p->setPen(Qt::NoPen);
        p->setBrush(QColor(mark.red(), mark.green(), mark.blue(), 28));
        p->drawRoundedRect(badgeBox, 4, 4);
        p->setFont(small);
        p->setPen(mark);
        p->drawText(badgeBox, Qt::AlignCenter, badge);

        QFont detailFont = option.font;
        detailFont.setPixelSize(12);
        p->setFont(detailFont);
        p->setPen(AppColors::textGrey);
        // Stops 40 px before the right edge, clear of the arrow whose tip is at 20 px.
        const QRect detail(textLeft, r.top() + 40, r.right() - 40 - textLeft, 18);
        p->drawText(detail, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(detailFont).elidedText(index.data(MasterHitsModel::DetailRole).toString(), Qt::ElideRight,
                                                        detail.width()));

        p->setPen(QPen(lit ? AppColors::primary : AppColors::hint, 2));
        const QPoint c(r.right() - 20, r.center().y());
        p->drawLine(c + QPoint(-4, -5), c);
        p->drawLine(c + QPoint(-4, 5), c);
        // The last row gets no divider, as the list's own border closes it.
        if (index.row() + 1 < index.model()->rowCount()) {
            p->setPen(AppColors::border);
            p->drawLine(r.left() + 12, r.bottom(), r.right() - 12, r.bottom());
        }
        p->restore();
    }
};

// The medicine form as a feed: its holder keeps the text and the hits.
class FormSearchFeed : public MasterSearchFeed {
public:
    FormSearchFeed(MedicineFormNotifier& form, QObject* parent) : MasterSearchFeed(parent), m_form(form)
    {
        // Forwards each change of the form's state, also those that have nothing to do with the
        // search. The card can take this because it compares the hits before it resets its list.
        connect(&form, &StateNotifierBase::changed, this, &MasterSearchFeed::changed);
        connect(&form, &MedicineFormNotifier::fieldChanged, this, [this](MedicineField f) {
            if (f == MedicineField::masterSearch)
                Q_EMIT textReset();
        });
    }
    // A reference into the form's state: copy a hit before starting anything that may replace the
    // list.
    const std::vector<MasterDrugSearchResult>& hits() const override { return m_form.state().masterSuggestions; }
    bool isSearching() const override { return m_form.state().isMasterSearching; }
    QString text() const override { return m_form.field(MedicineField::masterSearch); }
    void setText(const QString& text) override
    {
        m_form.onMasterSearchChanged(text);
    }
    QCoro::Task<QString> choose(MasterDrugSearchResult hit) override
    {
        // The form may be destroyed while the selection is awaited. The answer is then empty,
        // which means no notification; otherwise it is built from locals in the coroutine frame,
        // without touching the form or this feed again.
        const Guarded<MedicineFormNotifier> formAlive(&m_form);
        // Name and source are taken before the hit is moved away below.
        const QString name = hit.name;
        const bool fromMaster = hit.isFromMaster;
        co_await m_form.selectMasterDrug(std::move(hit));
        if (!formAlive)
            co_return QString();
        co_return (fromMaster ? QStringLiteral("Auto-filled from Master Database: ")
                              : QStringLiteral("Mapped from existing Inventory: "))
            + name;
    }

private:
    MedicineFormNotifier& m_form;
};

} // namespace

// ---- model ------------------------------------------------------------------------------------------

MasterHitsModel::MasterHitsModel(MasterSearchFeed& feed, bool genericInDetails, QObject* parent)
    : QAbstractListModel(parent), m_feed(feed), m_genericInDetails(genericInDetails)
{
}

int MasterHitsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_feed.hits().size());
}

QVariant MasterHitsModel::data(const QModelIndex& index, int role) const
{
    const auto& hits = m_feed.hits();
    // The feed's list may already have shrunk while the view still asks for an old row: row 4 of a
    // list now 2 long yields an empty value instead of reading past the end.
    if (!index.isValid() || index.row() >= int(hits.size()))
        return {};
    const MasterDrugSearchResult& hit = hits[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return hit.name;
    case HighlightRole:
        // With no highlight the optional equals no row, so this is false throughout.
        return m_highlight == index.row();
    case FromMasterRole:
        return hit.isFromMaster;
    case DetailRole:
        return detailOf(hit, m_genericInDetails);
    case BadgeRole:
        return hit.isFromMaster ? QStringLiteral("Master Data") : QStringLiteral("Inventory");
    default:
        return {};
    }
}

// To be called after the feed's hits have changed; rowCount already gives the new count here. A
// highlight at row 6 is dropped when 5 rows remain, while one at row 2 keeps its position whatever
// hit is there now.
void MasterHitsModel::reload()
{
    beginResetModel();
    if (m_highlight && *m_highlight >= rowCount())
        m_highlight.reset();
    endResetModel();
}

// Does not check the range, so callers pass an existing row or none. All rows are announced as
// changed because the old and the new highlighted row both need repainting; an empty list has no
// index to announce.
void MasterHitsModel::setHighlight(std::optional<int> row)
{
    m_highlight = row;
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0), index(rowCount() - 1), {HighlightRole});
}

// ---- card -------------------------------------------------------------------------------------------

MasterSearchCard::MasterSearchCard(MedicineFormNotifier& form, QWidget* parent)
    : MasterSearchCard(*new FormSearchFeed(form, nullptr), Look{}, parent)
{
    // The feed is created before this object exists as a parent, hence the null parent above; from
    // here on the card owns it. A feed passed to the other constructor stays with its caller.
    m_feed.setParent(this);
}

MasterSearchCard::MasterSearchCard(MasterSearchFeed& feed, Look look, QWidget* parent)
    : QFrame(parent), m_feed(feed), m_look(std::move(look))
{
    setObjectName(QStringLiteral("masterSearchCard"));
    // The selector matches the object name set above and keeps the frame's border and tint off the
    // child widgets.
    setStyleSheet(QStringLiteral("#masterSearchCard { background: " CSS_PRIMARY_TINT "; border: 1px solid " CSS_TEAL_200 "; border-radius: 10px; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(8);

    auto* heading = new QLabel(QStringLiteral("SEARCH INVENTORY & MASTER DATABASE"), this);
    heading->setStyleSheet(QStringLiteral("color: " CSS_PRIMARY_DARK "; font-weight: 700; font-size: 13px; letter-spacing: 0.5px;"));
    column->addWidget(heading);
    auto* line = new QLabel(m_look.line, this);
    line->setWordWrap(true);
    line->setStyleSheet(QStringLiteral("color: " CSS_TEXT_GREY "; font-size: 12px;"));
    column->addWidget(line);

    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("masterSearchField"));
    m_field->setPlaceholderText(m_look.hint);
    m_field->setMinimumHeight(40);
    m_field->setStyleSheet(QStringLiteral("QLineEdit { background: white; border: 1px solid " CSS_GREY_300 "; border-radius: 8px; padding: 0 10px; }"
                                          "QLineEdit:focus { border-color: " CSS_PRIMARY "; }"));
    // Lets the card see the arrow and Enter keys before the line edit handles them.
    m_field->installEventFilter(this);
    m_clear = new QToolButton(m_field);
    m_clear->setObjectName(QStringLiteral("masterSearchClear"));
    m_clear->setIcon(shellIcon(QStringLiteral("close"), AppColors::textGrey, 16));
    m_clear->setToolTip(QStringLiteral("Clear"));
    m_clear->setAccessibleName(m_clear->toolTip());
    m_clear->setCursor(Qt::PointingHandCursor);
    m_clear->setAutoRaise(true);
    m_clear->hide();
    // The layout sits inside the line edit itself, so the clear button stays at its right end at
    // any width.
    auto* fieldRow = new QHBoxLayout(m_field);
    fieldRow->setContentsMargins(0, 0, 6, 0);
    fieldRow->addStretch();
    fieldRow->addWidget(m_clear);
    column->addWidget(m_field);

    m_busy = new BusyMark(this, 18);
    m_busy->hide();
    column->addWidget(m_busy, 0, Qt::AlignHCenter);

    m_model = new MasterHitsModel(feed, m_look.genericInDetails, this);
    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("masterHitList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new HitDelegate(m_list));
    m_list->setUniformItemSizes(true);
    // scrollToSelected calculates in pixels; scrolling per item would make the bar's values row
    // numbers.
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Typing and the arrow keys must go on in the field after a click on a hit, so the list takes
    // no focus.
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setStyleSheet(QStringLiteral("QListView { background: white; border: 1px solid " CSS_BORDER "; border-radius: 8px; }"));
    m_list->hide();
    column->addWidget(m_list);

    connect(m_field, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_clear->setVisible(!text.isEmpty());
        // Stops the echo: when the feed resets its text, the field follows and lands here with the
        // same text, which must not start a new search.
        if (text != m_feed.text())
            m_feed.setText(text);
    });
    // Covers Enter without a highlight, which takes the first hit. A first press with a highlight
    // is consumed by the event filter, so the hit is not chosen twice.
    connect(m_field, &QLineEdit::returnPressed, this, [this] {
        if (m_model->rowCount() > 0)
            choose(m_model->highlight().value_or(0));
    });
    connect(m_clear, &QToolButton::clicked, this, [this] {
        m_model->setHighlight(std::nullopt);
        m_field->clear();
        m_feed.setText(QString());
    });
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) { choose(index.row()); });
    connect(&feed, &MasterSearchFeed::textReset, this, [this] {
        if (m_field->text() != m_feed.text())
            m_field->setText(m_feed.text());
    });
    connect(&feed, &MasterSearchFeed::changed, this, &MasterSearchCard::stateChanged);
    // Picks up hits or a running search the feed already had before the connections were made.
    stateChanged();
}

void MasterSearchCard::stateChanged()
{
    m_busy->setVisible(m_feed.isSearching());
    QStringList shown;
    // The separator keeps id "1" with name "2x" apart from id "12" with name "x". Lists count as
    // equal when ids and names match in the same order.
    for (const MasterDrugSearchResult& hit : m_feed.hits())
        shown << hit.id + QLatin1Char('\x1f') + hit.name;
    // Without this comparison any unrelated change in the feed would reset the list and, with
    // highlightFirst, throw the user's highlight back to the top.
    if (shown != m_shown) {
        m_shown = shown;
        m_model->reload(); // a highlight past the end of the new list goes
        if (m_look.highlightFirst)
            m_model->setHighlight(shown.isEmpty() ? std::nullopt : std::optional(0));
        if (m_look.highlightFirst || shown.isEmpty())
            m_list->verticalScrollBar()->setValue(0);
    }
    const int rows = m_model->rowCount();
    m_list->setVisible(rows > 0);
    // The 2 px are the list's border. One row gives 74 px, three give 218, and four would need
    // 290, so the box stops at 280 and scrolls.
    m_list->setFixedHeight(std::min(kBoxHeight, rows * kRowHeight + 2));
}

bool MasterSearchCard::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress && m_model->rowCount() > 0) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Down:
            moveHighlight(1);
            return true;
        case Qt::Key_Up:
            moveHighlight(-1);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // A repeat from a held key does not choose here, and without a highlight the key goes
            // on to the field, whose returnPressed takes over.
            if (!key->isAutoRepeat() && m_model->highlight()) {
                choose(*m_model->highlight());
                return true;
            }
            break;
        default:
            break;
        }
    }
    return QFrame::eventFilter(watched, event);
}

// Needs at least one row, which eventFilter checks: with none, last would be -1 and std::clamp
// would get an upper bound below its lower one. From no highlight, Down starts at row 0 and Up
// does nothing; at the ends the highlight stops without wrapping.
void MasterSearchCard::moveHighlight(int step)
{
    const int last = m_model->rowCount() - 1;
    const std::optional<int> now = m_model->highlight();
    if (!now) {
        if (step > 0)
            m_model->setHighlight(0);
    } else {
        m_model->setHighlight(std::clamp(*now + step, 0, last));
    }
    scrollToSelected();
}

// Scrolls by the least amount that shows the whole row. From offset 0, row 2 (top 144) is within
// 280 - 72 = 208 and nothing moves; row 3 (top 216) sets the bar to 216 - 280 + 72 = 8.
void MasterSearchCard::scrollToSelected()
{
    const std::optional<int> row = m_model->highlight();
    if (!row)
        return;
    QScrollBar* bar = m_list->verticalScrollBar();
    const int top = *row * kRowHeight;
    const int offset = bar->value();
    if (top < offset)
        bar->setValue(top);
    else if (top > offset + kBoxHeight - kRowHeight)
        bar->setValue(top - kBoxHeight + kRowHeight);
}

void MasterSearchCard::choose(int row)
{
    const auto& hits = m_feed.hits();
    if (row < 0 || row >= int(hits.size()))
        return;
    // A copy, since the feed may replace its list while it works on the choice.
    MasterDrugSearchResult hit = hits[size_t(row)];
    m_model->setHighlight(std::nullopt);
    // The lambda captures nothing on purpose: parameters are copied into the coroutine frame,
    // while captures would die with the temporary lambda at the first suspension. The task it
    // returns is dropped and the coroutine runs on by itself.
    [](Guarded<MasterSearchCard> self, MasterSearchFeed* feed, MasterDrugSearchResult hit) -> QCoro::Task<void> {
        QCoro::Task<QString> choosing = feed->choose(std::move(hit));
        // Choosing may close the window this card is in (a row's search dialog, which then goes with the
        // card): the message goes to the window that stays under it.
        const Guarded<QWidget> host(AppNotification::lastingWindow(self.get()));
        const QString toast = co_await std::move(choosing);
        // The window may have closed during the wait, and an empty text means there is nothing to
        // say.
        if (!host || toast.isEmpty())
            co_return;
        AppNotification::show(host.get(), toast, AppNotificationType::Info);
    }(Guarded<MasterSearchCard>(this), &m_feed, std::move(hit));
}

} // namespace kelvora

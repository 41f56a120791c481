/*
 * Builds the page shared by the ledger screens and keeps it in step with the ledger state. start()
 * subscribes to the provider and queues the first reload(), which calls the derived class's
 * load(); the resulting states come back through follow(), which shows loading, an error, the
 * no-data text or the ledger. showLedger() asks the derived class's shaper() for card values, rows
 * and totals, and keeps the state in m_shown so that sorting needs no new request. Choosing a
 * period updates m_period and its texts first and reloads afterwards. download() runs apart from
 * this cycle and leaves the displayed ledger alone.
 */
#include "features/premium_ledgers/widgets/ledger_screen_frame.h"

#include "core/clock.h"
#include "core/container/holder_follower.h"
#include "core/exception_text.h"
#include "core/guarded.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_notification.h"
#include "widgets/date_range_dialog.h"
#include "widgets/icons/shell_icons.h"
#include "widgets/load_state_stack.h"
#include "widgets/save_file_dialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace kelvora {
namespace {

// The totals view has a fixed height because it holds at most one row and has no scroll bar of its
// own.
constexpr int kTotalsHeight = 40;
const QDate kEarliest(2020, 1, 1);

QColor tint(QColor colour, double alpha)
{
    colour.setAlphaF(alpha);
    return colour;
}

QLabel* label(const QString& text, const TextStyle& style, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    style.applyTo(l);
    return l;
}

} // namespace

// Builds the widgets and connections but requests nothing; loading waits for start(). The column
// descriptions are needed only here, for headers, tool tips and widths, while the cards are kept
// in m_cards.
LedgerScreenFrame::LedgerScreenFrame(ProviderContainer& container, Texts texts, std::vector<LedgerCard> cards,
                                     std::vector<LedgerColumn> columns, bool canDownload, QWidget* parent)
    : QWidget(parent), m_container(container), m_texts(std::move(texts)), m_cards(std::move(cards))
{
    setObjectName(QStringLiteral("ledgerScreen"));
    setBackgroundColour(this, AppColors::pageBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new QWidget(this);
    setBackgroundColour(bar, AppColors::white);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(8, 8, 16, 8);
    auto* back = new QPushButton(shellIcon(QStringLiteral("back"), AppColors::text), QString(), bar);
    back->setObjectName(QStringLiteral("ledgerBack"));
    back->setFlat(true);
    back->setToolTip(QStringLiteral("Back"));
    barRow->addWidget(back);
    m_title = label(m_texts.name + QStringLiteral(" - Ledger & Analytics"), AppTypography::h2(), bar);
    m_title->setObjectName(QStringLiteral("ledgerTitle"));
    barRow->addWidget(m_title, 1);
    if (canDownload) {
        // Only pages that can download get this button. Its click is not connected here, because
        // download() takes its path, query and texts from the caller.
        m_download = new QPushButton(shellIcon(QStringLiteral("download"), AppColors::success), QStringLiteral("Download Excel"), bar);
        m_download->setObjectName(QStringLiteral("ledgerDownload"));
        m_download->setStyleSheet(QStringLiteral("QPushButton { color: %1; font-weight: 600; padding: 6px 12px; border: 1px solid %1;"
                                                 " border-radius: 6px; background: white; }")
                                      .arg(AppColors::success.name()));
        barRow->addWidget(m_download);
    }
    column->addWidget(bar);
    // Closes the top-level window that holds the page, not merely this widget.
    connect(back, &QPushButton::clicked, this, [this] { window()->close(); });

    m_body = new LoadStateStack(QStringLiteral("ledger"), this);
    m_body->setRetry([this] { reload(); });
    m_contentPages = new QStackedWidget(m_body);
    m_noData = label(QStringLiteral("No data available"), AppTypography::subtitle(), m_contentPages);
    m_noData->setObjectName(QStringLiteral("ledgerNoData"));
    m_noData->setAlignment(Qt::AlignCenter);
    // Added first, so it is page 0 and the ledger content is page 1; showLedger() selects the
    // content by that number.
    m_contentPages->addWidget(m_noData);

    auto* content = new QWidget(m_contentPages);
    auto* contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(0, 0, 0, 0);
    contentColumn->setSpacing(0);
    auto* filter = new QWidget(content);
    filter->setObjectName(QStringLiteral("ledgerFilterBar"));
    setBackgroundColour(filter, AppColors::white);
    auto* filterRow = new QHBoxLayout(filter);
    filterRow->setContentsMargins(16, 8, 16, 8);
    // A layout of its own, so that addFilterWidget() can append controls beside the heading while
    // the stretch keeps the period controls at the right.
    m_filterLeft = new QHBoxLayout;
    m_filterLeft->addWidget(label(QStringLiteral("Financial Overview"), AppTypography::semiBold().withSize(15), filter));
    filterRow->addLayout(m_filterLeft);
    filterRow->addStretch();
    m_periodBox = new QComboBox(filter);
    m_periodBox->setObjectName(QStringLiteral("ledgerPeriod"));
    // The choice is stored as item data, and the handler reads it back from there, so the order of
    // the entries can change without changing what they select.
    for (PeriodChoice c : {PeriodChoice::AllTime, PeriodChoice::LastMonth, PeriodChoice::Last3Months, PeriodChoice::CustomRange})
        m_periodBox->addItem(periodLabel(c), int(c));
    m_periodButton = new QPushButton(shellIcon(QStringLiteral("calendar"), AppColors::textSecondary), QString(), filter);
    m_periodButton->setObjectName(QStringLiteral("ledgerPeriodButton"));
    filterRow->addWidget(m_periodBox);
    filterRow->addWidget(m_periodButton);
    contentColumn->addWidget(filter);

    auto* inner = new QVBoxLayout;
    inner->setContentsMargins(16, 16, 16, 16);
    inner->setSpacing(12);
    // A plain QBoxLayout, because resizeEvent() switches its direction between a row and a column.
    m_cardsLayout = new QBoxLayout(QBoxLayout::LeftToRight);
    m_cardsLayout->setSpacing(12);
    for (const LedgerCard& c : m_cards) {
        auto* card = new QFrame(content);
        card->setObjectName(QStringLiteral("ledgerCard"));
        card->setStyleSheet(QStringLiteral("#ledgerCard { background: white; border: 1px solid %1; border-radius: 8px; }")
                                .arg(AppColors::border.name()));
        auto* row = new QHBoxLayout(card);
        row->setContentsMargins(14, 12, 14, 12);
        auto* icon = new QLabel(card);
        icon->setFixedSize(40, 40);
        icon->setAlignment(Qt::AlignCenter);
        icon->setPixmap(shellIcon(c.icon, c.colour, 20).pixmap(20, 20));
        // HexArgb keeps the alpha in the colour's text; the plain name() would drop it and paint
        // the disc in the full colour.
        icon->setStyleSheet(QStringLiteral("background: %1; border-radius: 20px;").arg(tint(c.colour, 0.12).name(QColor::HexArgb)));
        row->addWidget(icon);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(label(c.label, AppTypography::caption(), card));
        auto* value = label(QString(), AppTypography::bold().withSize(18), card);
        value->setObjectName(QStringLiteral("ledgerCardValue"));
        // Collected in card order, since showLedger() pairs these labels with the summary's values
        // by index.
        m_cardValues.push_back(value);
        texts->addWidget(value);
        row->addLayout(texts, 1);
        m_cardsLayout->addWidget(card, 1);
    }
    inner->addLayout(m_cardsLayout);
    inner->addWidget(label(m_texts.heading, AppTypography::semiBold().withSize(16), content));
    m_emptyTable = label(m_texts.emptyTable, AppTypography::body().withColor(AppColors::textGrey), content);
    m_emptyTable->setObjectName(QStringLiteral("ledgerEmpty"));
    m_emptyTable->setAlignment(Qt::AlignCenter);
    m_emptyTable->setMinimumHeight(80);
    m_emptyTable->setStyleSheet(QStringLiteral("QLabel { border: 1px solid %1; border-radius: 8px; background: white; }")
                                    .arg(AppColors::border.name()));
    inner->addWidget(m_emptyTable);

    QStringList headers, tips;
    for (const LedgerColumn& c : columns) {
        headers << c.header;
        tips << c.toolTip;
    }
    m_model = new TextTableModel(headers, this);
    m_model->setHeaderToolTips(tips);
    m_view = new TextTableView(content);
    m_view->setObjectName(QStringLiteral("ledgerTable"));
    m_view->setModel(m_model);
    m_view->horizontalHeader()->setSortIndicatorShown(true);
    m_view->horizontalHeader()->setSortIndicator(0, Qt::DescendingOrder);
    m_view->horizontalHeader()->setSectionsClickable(true);
    m_view->horizontalHeader()->setMinimumSectionSize(70);
    m_view->horizontalHeader()->setStretchLastSection(true);
    // Each column as wide as its header (with the sort arrow), the medicine's name wider.
    const QFontMetrics headerFont(m_view->horizontalHeader()->font());
    for (int c = 0; c < int(columns.size()); ++c) {
        // The match is on the exact header text, so renaming that column also loses its extra
        // width.
        const bool name = columns[size_t(c)].header == QLatin1String("Medicine");
        // A header text 50 pixels wide gives 98, which is raised to 112; one 90 pixels wide gives
        // 138.
        m_view->horizontalHeader()->resizeSection(c, name ? 220 : std::max(112, headerFont.horizontalAdvance(columns[size_t(c)].header) + 48));
    }
    inner->addWidget(m_view, 1);
    // The totals stay under the rows whatever their order, in the table's columns.
    m_totalsModel = new TextTableModel(headers, this);
    m_totalsView = new TextTableView(content);
    m_totalsView->setObjectName(QStringLiteral("ledgerTotals"));
    m_totalsView->setModel(m_totalsModel);
    m_totalsView->horizontalHeader()->hide();
    m_totalsView->setFixedHeight(kTotalsHeight);
    m_totalsView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_totalsView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_totalsView->hide();
    inner->addWidget(m_totalsView);
    contentColumn->addLayout(inner, 1);
    m_contentPages->addWidget(content);
    m_body->setContent(m_contentPages);
    column->addWidget(m_body, 1);

    connect(m_view->horizontalHeader(), &QHeaderView::sectionClicked, this, &LedgerScreenFrame::sortBy);
    // Reaches no member of the frame: the table resizes its sections while the frame is being destroyed.
    QHeaderView* totalsHeader = m_totalsView->horizontalHeader();
    // The totals header is the connection's context, so Qt drops the connection when that header
    // is destroyed and the captured pointer is not used afterwards.
    connect(m_view->horizontalHeader(), &QHeaderView::sectionResized, totalsHeader,
            [totalsHeader](int section, int, int size) { totalsHeader->resizeSection(section, size); });
    // The widths the table starts with, set before it was followed; the last column takes the rest of
    // the row, as the table's does.
    for (int c = 0; c < m_model->columnCount(); ++c)
        totalsHeader->resizeSection(c, m_view->horizontalHeader()->sectionSize(c));
    totalsHeader->setStretchLastSection(true);
    // The totals view hides its own bars and follows the table's horizontal scrolling, which keeps
    // each total under its column.
    connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged, m_totalsView->horizontalScrollBar(), &QScrollBar::setValue);
    // activated fires for a user's pick but not for setCurrentText(), so choosePeriod() can
    // correct the box without calling itself again. It also fires when the current entry is picked
    // again, which lets a custom range be reopened.
    connect(m_periodBox, &QComboBox::activated, this,
            [this](int index) { choosePeriod(PeriodChoice(m_periodBox->itemData(index).toInt())); });
    connect(m_periodButton, &QPushButton::clicked, this, &LedgerScreenFrame::openRangePicker);
    m_periodButton->setText(periodText());
}

// Subscribes before the first load is queued, so the states that load produces reach follow().
void LedgerScreenFrame::start()
{
    HolderFollower::follow(m_container, ledgerProvider, [this](const LedgerState& s) { follow(s); }, this);
    // The load runs once the page has been shown.
    const Guarded<LedgerScreenFrame> self(this);
    // Running from the event loop also means that a derived constructor may call start(): by the
    // time reload() reaches the virtual load(), the object is fully built.
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->reload();
    });
}

void LedgerScreenFrame::reload()
{
    load();
}

void LedgerScreenFrame::addFilterWidget(QWidget* widget)
{
    m_filterLeft->addWidget(widget);
}

// Changes visibility only; m_period and the chosen label survive and are still in force when the
// controls return.
void LedgerScreenFrame::setPeriodShown(bool shown)
{
    m_periodBox->setVisible(shown);
    m_periodButton->setVisible(shown);
}

QString LedgerScreenFrame::periodText() const
{
    return periodButtonText(m_period);
}

QStringList LedgerScreenFrame::cardValues() const
{
    QStringList out;
    for (QLabel* l : m_cardValues)
        out << l->text();
    return out;
}

bool LedgerScreenFrame::cardsInARow() const
{
    return m_cardsLayout->direction() == QBoxLayout::LeftToRight;
}

// Uses the width after the resize. At exactly cardsInARowFrom the cards stand in a row; one pixel
// less stacks them.
void LedgerScreenFrame::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_cardsLayout->setDirection(width() >= cardsInARowFrom ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

void LedgerScreenFrame::choosePeriod(PeriodChoice choice)
{
    // The box already displays the user's pick at this point. Putting the old label back first
    // means that a cancelled range picker leaves the box agreeing with the period still in use.
    m_periodBox->setCurrentText(m_periodLabel);
    if (choice == PeriodChoice::CustomRange) {
        openRangePicker();
        return;
    }
    m_periodLabel = periodLabel(choice);
    // The bounds are fixed at the moment of choice. A later retry uses the same m_period and does
    // not move its end forward.
    m_period = periodFor(choice, Clock::now());
    m_periodBox->setCurrentText(m_periodLabel);
    m_periodButton->setText(periodText());
    reload();
}

void LedgerScreenFrame::openRangePicker()
{
    // A range is preselected only when both bounds exist, so after "All Time" the picker opens
    // without one.
    std::optional<DaySpan> initial;
    if (m_period.start && m_period.end)
        initial = DaySpan{m_period.start->toLocalTime().date(), m_period.end->toLocalTime().date()};
    // The dialog answers later through a callback, when the page may be gone, so the callback
    // holds a guard instead of a bare pointer.
    const Guarded<LedgerScreenFrame> self(this);
    auto* picker = DateRangeDialog::launch({kEarliest, Clock::today()}, initial,
                                           [self](QDate first, QDate last) {
                                               if (self)
                                                   self->pickRange(first, last);
                                           },
                                           this);
    picker->setObjectName(QStringLiteral("ledgerRangePicker"));
}

// Reached only when a range was picked, so this is where the label becomes "Custom Range".
// Choosing 5 Jan to 5 Feb 2025 puts "05 Jan 2025 - 05 Feb 2025" on the button.
void LedgerScreenFrame::pickRange(QDate first, QDate last)
{
    m_periodLabel = periodLabel(PeriodChoice::CustomRange);
    m_period = {first.startOfDay(), last.startOfDay()};
    m_periodBox->setCurrentText(m_periodLabel);
    m_periodButton->setText(periodText());
    reload();
}

// The order of the checks sets the priority. Loading hides everything else, including a ledger
// still held in the state, and an error hides such a ledger too. The no-data page appears only
// when loading has ended without an error or a ledger of this page's kind.
void LedgerScreenFrame::follow(const LedgerState& state)
{
    if (state.isLoading) {
        m_body->showLoading();
        return;
    }
    if (state.error) {
        m_body->showError(*state.error);
        return;
    }
    if (!holdsLedger(state)) {
        m_body->showContent();
        m_contentPages->setCurrentWidget(m_noData);
        return;
    }
    // The state is copied into shared ownership because the row maker and the sort keys read it
    // long after this call, when the reference may no longer be valid.
    showLedger(std::make_shared<const LedgerState>(state));
}

void LedgerScreenFrame::showLedger(std::shared_ptr<const LedgerState> state)
{
    const Shaper shape = shaper();
    Shown s = shape.summary(*state);
    m_body->showContent();
    m_contentPages->setCurrentIndex(1);
    // Stops at the shorter of the two lists, so a summary with fewer values than cards leaves the
    // remaining cards unchanged.
    for (size_t i = 0; i < m_cardValues.size() && i < s.cardValues.size(); ++i)
        m_cardValues[i]->setText(ledgerMoney(s.cardValues[i]));
    const bool empty = s.rowCount == 0;
    // Must come before the row maker is set, because that call moves the local pointer away. Both
    // then share one state.
    m_shown = state;
    // One empty key list for each column. The old keys must go even if the new ledger has as many
    // rows, because showRows() compares only the sizes and would otherwise sort by the previous
    // ledger's values.
    m_columnKeys.assign(size_t(m_model->columnCount()), {});
    // A new ledger comes in the reply's order; the sort arrow stays where it was. The texts of a row
    // are made when it is shown.
    m_model->setRowMaker(s.rowCount, [row = shape.row, state = std::move(state)](int record) { return row(*state, record); });
    m_emptyTable->setVisible(empty);
    m_view->setVisible(!empty);
    // The totals need both rows and a summary that supplies them; an empty ledger displays only
    // its message and the cards.
    m_totalsView->setVisible(!empty && s.totals.has_value());
    m_totalsModel->setRows(s.totals ? std::vector<TableRow>{*s.totals} : std::vector<TableRow>{});
}

// A click on the current sort column flips the direction, and a click on another column starts
// ascending. From a different column, clicking 2, 2, 0 sorts by 2 ascending, 2 descending, then 0
// ascending.
void LedgerScreenFrame::sortBy(int column)
{
    if (column < 0 || column >= m_model->columnCount())
        return;
    if (column == m_sortColumn) {
        m_ascending = !m_ascending;
    } else {
        m_sortColumn = column;
        m_ascending = true;
    }
    // Set from m_ascending, so the arrow matches the applied order whatever the header did with
    // the click itself.
    m_view->horizontalHeader()->setSortIndicator(column, m_ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    showRows();
}

void LedgerScreenFrame::showRows()
{
    // A header click may arrive before any ledger has been shown; the direction is remembered but
    // there is nothing to order.
    if (!m_shown)
        return;
    std::vector<LedgerKey>& keys = m_columnKeys[size_t(m_sortColumn)];
    const int count = m_model->rowCount();
    // Keys are built on the first sort of a column and reused afterwards, so flipping the
    // direction costs only the sort. With no rows both sizes are 0 and nothing is built.
    if (keys.size() != size_t(count)) {
        const auto key = shaper().key;
        keys.clear();
        keys.reserve(size_t(count));
        // Keys are stored by record number in the reply, not by displayed position, so they remain
        // valid after the rows are reordered.
        for (int record = 0; record < count; ++record)
            keys.push_back(key(*m_shown, record, m_sortColumn));
    }
    // Hands over record numbers in display order. With keys 30, 10, 20 ascending the order is 1,
    // 2, 0, and the stored ledger itself stays as it came.
    m_model->setOrder(sortedOrder(keys, m_ascending));
}

// Runs in stages: fetch the bytes, ask where to save them, write the file, report. The page can be
// closed during each wait, so the guard is tested before its members or notifications are used
// again.
QCoro::Task<void> LedgerScreenFrame::download(ApiPath path, ApiQuery query, QString dialogTitle, QString prefix,
                                              std::function<QString(const QString&)> successMessage)
{
    const Guarded<LedgerScreenFrame> self(this);
    AppNotification::show(this, QStringLiteral("Please wait while we generate the Excel file."),
                          AppNotificationType::Info, {.title = QStringLiteral("Downloading...")});
    // Tests the guard itself, so callers may report a failure without checking whether the page
    // still exists.
    const auto failed = [&](const QString& why) {
        if (self)
            AppNotification::show(self, why, AppNotificationType::Error, {.title = QStringLiteral("Download Failed")});
    };
    const Result<QByteArray> bytes = co_await m_container.read(ledgerServiceProvider).download(path, query);
    // Past this point m_texts and m_container are read, which needs a living page.
    if (!self)
        co_return;
    if (bytes.isFailure()) {
        failed(bytes.failure().message);
        co_return;
    }
    SaveFileDialog::Request request{dialogTitle,
                                    spreadsheetName(prefix, m_texts.name, Clock::now().toMSecsSinceEpoch()),
                                    QStringLiteral("xlsx"), {}};
    QString saved;
    try {
        saved = co_await m_container.read(saveFileDialogProvider).ask(std::move(request), this);
        // An empty path means that no file was chosen, so nothing is written. The write is awaited
        // inside the try, so a full disk is reported in the same way as a failing dialog.
        if (!saved.isEmpty())
            co_await writeWholeFile(saved, bytes.data());
    } catch (...) {
        failed(exceptionText(std::current_exception()));
        co_return;
    }
    // A cancelled save ends without a message. If the page was closed during the write, the file
    // stays on disk and only the success notice is dropped.
    if (saved.isEmpty() || !self)
        co_return;
    AppNotification::show(self, successMessage(saved), AppNotificationType::Success,
                          {.title = QStringLiteral("Success"), .duration = std::chrono::milliseconds(5000)});
}

} // namespace kelvora

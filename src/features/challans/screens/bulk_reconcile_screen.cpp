/*
 * Shows the reconciliation of several challans of one supplier against their bills. The
 * constructor starts the holder afresh, builds every section once and keeps the widgets that
 * change; from then on each change signal runs render, which writes the whole state into them.
 * Buttons only call the holder, and what they cause comes back through that signal. The exception
 * is the final accept, a coroutine that asks first, waits for the holder and then closes the page
 * or shows why it failed.
 */
#include "features/challans/screens/bulk_reconcile_screen.h"

#include "core/widgets/plain_text_labels.h"
#include "widgets/rebuild_later.h"

#include "core/clock.h"
#include "core/guarded.h"
#include "core/number_text.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_notification.h"
#include "core/widgets/busy_mark.h"
#include "widgets/elided_label.h"
#include "features/challans/providers/bulk_reconcile_provider.h"
#include "features/challans/screens/comparison_cards.h"
#include "features/challans/widgets/bulk_reconcile_parts.h"
#include "features/challans/widgets/challan_form_parts.h"
#include "features/challans/widgets/reconcile_parts.h"
#include "features/challans/widgets/reconcile_sections.h"
#include "widgets/confirm_dialog.h"
#include "widgets/icons/shell_icons.h"
#include "widgets/page_window.h"
#include "core/theme/css_colors.h"
#include "core/theme/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cmath>

namespace kelvora {

using namespace reconcile_view;
using challan_form::whiteCard;

namespace {

constexpr int kCombinedShown = 5;

// A box in a colour with an icon and a text: the scan's summary or its error.
QWidget* messageBox(const QString& name, const QString& icon, const QColor& colour, const QString& tint, QLabel** text, QWidget* parent)
{
    // The label is handed back through text, because its words are not known yet; render fills it
    // and shows or hides the box. Plain text keeps a message with angle brackets from being read
    // as markup.
    auto* box = new QFrame(parent);
    box->setObjectName(name);
    box->setAttribute(Qt::WA_StyledBackground);
    // The rule names the box by its id, so the background and the rounding do not pass down to the
    // labels inside it.
    box->setStyleSheet(QStringLiteral("#%1 { background: %2; border-radius: 8px; }").arg(name, tint));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(10, 8, 10, 8);
    auto* mark = new QLabel(box);
    mark->setPixmap(shellIconPixmap(icon, colour, 18));
    row->addWidget(mark, 0, Qt::AlignTop);
    *text = new QLabel(box);
    (*text)->setObjectName(name + QStringLiteral("Text"));
    (*text)->setWordWrap(true);
    (*text)->setTextFormat(Qt::PlainText);
    setTextColour(*text, colour);
    row->addWidget(*text, 1);
    return box;
}

} // namespace

// The holder is read from the root container, not from the scope passed in. It is started before
// the sections are built because buildSelection makes its rows from the holder's challans.
BulkReconcileScreen::BulkReconcileScreen(ProviderContainer& scope, QString supplierName, std::vector<IncomingChallanListItem> challans,
                                         QWidget* parent)
    : QWidget(parent), m_holder(&scope.root().read(bulkReconcileProvider))
{
    setObjectName(QStringLiteral("bulkReconcileScreen"));
    setBackgroundColour(this, AppColors::pageBackground);
    // Started afresh before anything shows, so the page never shows an earlier opening's state.
    m_holder->initialize(supplierName, challans);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(titleBar(QStringLiteral("Bulk Reconcile"), QStringLiteral("bulkSubtitle"), this, &m_subtitle));

    // The order of adding is relied on: index 0 is the loading view and index 1 the content, as
    // render and isLoadingView assume.
    m_body = new QStackedWidget(this);
    auto* loading = new QWidget(m_body);
    auto* loadingColumn = new QVBoxLayout(loading);
    loadingColumn->addStretch(1);
    auto* spinner = new BusyMark(loading, 32);
    loadingColumn->addWidget(spinner, 0, Qt::AlignHCenter);
    auto* loadingText = new QLabel(QStringLiteral("Loading challan details..."), loading);
    loadingColumn->addWidget(loadingText, 0, Qt::AlignHCenter);
    m_loadedCount = new QLabel(loading);
    m_loadedCount->setObjectName(QStringLiteral("bulkLoadedCount"));
    setTextColour(m_loadedCount, kGrey);
    loadingColumn->addWidget(m_loadedCount, 0, Qt::AlignHCenter);
    loadingColumn->addStretch(1);
    m_body->addWidget(loading);

    const ScrollingPage page = scrollingPage(m_body);
    QWidget* content = page.content;
    QVBoxLayout* sections = page.sections;

    QFrame* supplier = whiteCard(QStringLiteral("bulkSupplierCard"), content);
    auto* supplierRow = new QHBoxLayout(supplier);
    supplierRow->setContentsMargins(14, 10, 14, 10);
    auto* building = new QLabel(supplier);
    building->setPixmap(shellIconPixmap(QStringLiteral("business"), kTeal, 28));
    supplierRow->addWidget(building);
    auto* supplierTexts = new QVBoxLayout;
    auto* supplierTitle = new QLabel(supplierName, supplier);
    supplierTitle->setTextFormat(Qt::PlainText);
    supplierTitle->setFont(interFont(16, QFont::DemiBold));
    m_supplierLine = new QLabel(supplier);
    m_supplierLine->setObjectName(QStringLiteral("bulkSupplierLine"));
    setTextColour(m_supplierLine, kGrey);
    supplierTexts->addWidget(supplierTitle);
    supplierTexts->addWidget(m_supplierLine);
    supplierRow->addLayout(supplierTexts, 1);
    sections->addWidget(supplier);
    sections->addWidget(buildSelection(content));
    sections->addWidget(buildCombined(content));
    sections->addWidget(buildScanSection(content));
    m_summary = new ComparisonSummaryCard(QStringLiteral("bulk"), content);
    sections->addWidget(m_summary);
    m_comparison = comparisonList(QStringLiteral("Item Comparison"), content, &m_cardColumn);
    sections->addWidget(m_comparison);
    m_billDetails = new BillHeaderCard({QStringLiteral("bulk"), QStringLiteral("Bill Number(s)"), QStringLiteral("dd/MM/yyyy"), 365, true},
                                       billHeaderChanges(m_holder), content);
    sections->addWidget(m_billDetails);
    sections->addStretch(1);
    page.column->addWidget(buildBottomBar(page.page));
    m_body->addWidget(page.page);
    column->addWidget(m_body, 1);

    // Connected last, since render touches widgets of every section and all of them must exist by
    // then. The direct call after it gives them their first texts and visibility, as changes made
    // by initialize came before the connection.
    connect(m_holder, &StateNotifierBase::changed, this, &BulkReconcileScreen::render);
    render();
}

// Ends the guards while the members still exist, so a confirmBulkReconcile that resumes later
// finds the page gone and leaves it alone.
BulkReconcileScreen::~BulkReconcileScreen()
{
    endGuards(this);
}

PageWindow* BulkReconcileScreen::open(ProviderContainer& scope, const QString& supplierName, std::vector<IncomingChallanListItem> challans,
                                      QWidget* opener, std::function<void()> closed)
{
    return openPage(new BulkReconcileScreen(scope, supplierName, std::move(challans)), QStringLiteral("Bulk Reconcile"), opener,
                    std::move(closed));
}

// Tells which view the last render chose; it does not look at the holder's state.
bool BulkReconcileScreen::isLoadingView() const
{
    return m_body->currentIndex() == 0;
}

// The rows are made once, in the order of the state's challans, and are not rebuilt later; render
// only changes their ticks, matching row and challan by position.
QWidget* BulkReconcileScreen::buildSelection(QWidget* parent)
{
    QFrame* card = whiteCard(QStringLiteral("bulkSelection"), parent);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(14, 10, 14, 10);
    auto* header = new QHBoxLayout;
    header->addWidget(heading(QStringLiteral("doneAll"), QStringLiteral("Select Challans"), card), 1);
    m_selectAll = new QPushButton(card);
    m_selectAll->setObjectName(QStringLiteral("bulkSelectAll"));
    // The state is asked at the click, so the one button does the opposite of whatever holds at
    // that moment.
    connect(m_selectAll, &QPushButton::clicked, this, [this] {
        if (m_holder->state().allSelected())
            m_holder->deselectAll();
        else
            m_holder->selectAll();
    });
    header->addWidget(m_selectAll);
    column->addLayout(header);
    for (const IncomingChallanListItem& challan : m_holder->state().challans) {
        // The id is copied into the callback, because the loop's reference points into the
        // holder's state, which may change before a click.
        auto* row = new ChallanPickRow(challan, [this, id = challan.id] { m_holder->toggleChallanSelection(id); }, card);
        m_pickRows.push_back(row);
        column->addWidget(row);
    }
    return card;
}

// Makes only the frame of the card. The item rows go into a layout of their own, so renderCombined
// can empty it without touching the heading and the badge.
QWidget* BulkReconcileScreen::buildCombined(QWidget* parent)
{
    QFrame* card = whiteCard(QStringLiteral("bulkCombined"), parent);
    m_combined = card;
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(14, 10, 14, 10);
    auto* header = new QHBoxLayout;
    header->addWidget(heading(QStringLiteral("inventory"), QStringLiteral("Combined Items"), card), 1);
    m_uniqueBadge = new QLabel(card);
    m_uniqueBadge->setObjectName(QStringLiteral("bulkUniqueBadge"));
    m_uniqueBadge->setContentsMargins(8, 2, 8, 2);
    m_uniqueBadge->setStyleSheet(QStringLiteral("QLabel { color: " CSS_PRIMARY "; background: " CSS_HIGHLIGHT "; border-radius: 9px; }"));
    header->addWidget(m_uniqueBadge);
    column->addLayout(header);
    m_combinedRows = new QVBoxLayout;
    m_combinedRows->setSpacing(4);
    column->addLayout(m_combinedRows);
    return card;
}

// Holds the widgets of every stage of a scan at once: the button before it, the bar and stage text
// during it, the result or error after it. Which of them show is decided in render alone.
QWidget* BulkReconcileScreen::buildScanSection(QWidget* parent)
{
    QFrame* card = whiteCard(QStringLiteral("bulkScan"), parent);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(14, 10, 14, 10);
    column->addWidget(heading(QStringLiteral("upload"), QStringLiteral("Scan Final Bill"), card));
    m_scanIntro = new QLabel(card);
    m_scanIntro->setObjectName(QStringLiteral("bulkScanIntro"));
    m_scanIntro->setWordWrap(true);
    setTextColour(m_scanIntro, kGrey);
    column->addWidget(m_scanIntro);
    m_progress = scanProgressBar(QStringLiteral("bulkProgress"), card);
    colourProgress(m_progress, kTeal);
    column->addWidget(m_progress);
    m_stage = new QLabel(card);
    m_stage->setObjectName(QStringLiteral("bulkStage"));
    setTextColour(m_stage, kTeal);
    column->addWidget(m_stage);
    m_resultBox = messageBox(QStringLiteral("bulkResult"), QStringLiteral("checkCircle"), kTeal, QStringLiteral(CSS_PRIMARY_TINT), &m_resultText, card);
    column->addWidget(m_resultBox);
    m_errorBox = messageBox(QStringLiteral("bulkError"), QStringLiteral("error"), kRed, QStringLiteral(CSS_RED_50), &m_errorText, card);
    column->addWidget(m_errorBox);
    m_upload = new QPushButton(card);
    m_upload->setObjectName(QStringLiteral("bulkUpload"));
    m_upload->setStyleSheet(QStringLiteral("QPushButton { background: " CSS_PRIMARY "; color: white; padding: 10px; border-radius: 6px; }")
                            + AppTheme::disabledButtonRules());
    connect(m_upload, &QPushButton::clicked, this, &BulkReconcileScreen::pickAndScan);
    column->addWidget(m_upload);
    return card;
}

// The bar sits below the scrolling sections, so its buttons stay in reach however long the
// comparison is. footBar hands back the row to fill through its last argument.
QWidget* BulkReconcileScreen::buildBottomBar(QWidget* parent)
{
    QHBoxLayout* row = nullptr;
    m_bottom = footBar(QStringLiteral("bulkBottomBar"), parent, &row);
    m_reupload = makeReuploadButton(QStringLiteral("bulkReupload"), m_bottom);
    connect(m_reupload, &QPushButton::clicked, this, [this] { m_holder->reuploadBill(); });
    row->addWidget(m_reupload, 1);
    m_reconcile = new QPushButton(m_bottom);
    m_reconcile->setObjectName(QStringLiteral("bulkReconcileAll"));
    m_reconcile->setStyleSheet(QStringLiteral("QPushButton { background: " CSS_PRIMARY "; color: white; padding: 8px 18px; border-radius: 6px; }")
                               + AppTheme::disabledButtonRules());
    // The coroutine's task is dropped here; it runs on by itself and guards the page and the
    // holder across its waits.
    connect(m_reconcile, &QPushButton::clicked, this, [this] { confirmBulkReconcile(); });
    // The spinner lies over the left end of the button, where the busy text leaves room for it.
    m_reconcileBusy = buttonSpinner(m_reconcile, QPoint(12, 10));
    row->addWidget(m_reconcile, 2);
    return m_bottom;
}

// Writes everything on each change instead of working out what changed, so it must give the same
// page when run twice on the same state. Hidden widgets get their texts too and are right when
// they appear.
void BulkReconcileScreen::render()
{
    const BulkReconcileState& s = m_holder->state();
    m_subtitle->setText(s.supplierName + QStringLiteral(" • %1 challans").arg(s.selectedCount()));
    // The loading view gives way as soon as the first detail is in. With 1 of 3 loaded the content
    // already shows, and the upload button stays shut until allDetailsLoaded.
    const bool loading = s.isLoadingDetails && s.challanDetails.isEmpty();
    // The page is chosen before renderCombined runs, because that asks whether its card is visible
    // within the screen.
    m_body->setCurrentIndex(loading ? 0 : 1);
    m_loadedCount->setText(QStringLiteral("%1 / %2").arg(s.challanDetails.size()).arg(s.challans.size()));
    m_supplierLine->setText(QStringLiteral("%1 challans selected • ").arg(s.selectedCount()) + formatRupeesThousands(s.selectedTotalValue()));

    m_selectAll->setText(s.allSelected() ? QStringLiteral("Deselect All") : QStringLiteral("Select All"));
    m_selectAll->setStyleSheet(s.allSelected() ? QStringLiteral("QPushButton { color: " CSS_PRIMARY "; background: " CSS_HIGHLIGHT "; border-radius: 12px; padding: 4px 12px; }")
                                               : QStringLiteral("QPushButton { color: " CSS_TEXT_GREY "; background: " CSS_GREY_BAR "; border-radius: 12px; padding: 4px 12px; }"));
    // Both lengths bound the loop, since the rows date from the constructor while the challans are
    // read from the state now.
    for (size_t i = 0; i < m_pickRows.size() && i < s.challans.size(); ++i)
        m_pickRows[i]->setTicked(s.isSelected(s.challans[i].id));

    renderCombined(s);

    m_scanIntro->setText(QStringLiteral("Upload supplier bill(s) covering %1 challans. You can select multiple files.").arg(s.selectedCount()));
    m_progress->setVisible(s.isScanningBill);
    m_stage->setVisible(s.isScanningBill);
    setScanProgress(m_progress, s.scanProgress);
    m_stage->setText(s.scanStage);
    // The stage text serves twice: under the bar while a scan runs, and in this box as the result
    // once it has completed.
    m_resultBox->setVisible(s.scanCompleted && !s.isScanningBill);
    m_resultText->setText(s.scanStage);
    // A failed detail load is said here too: the upload stays shut while that challan is selected.
    const QString error = s.errorMessage ? *s.errorMessage : s.isLoadingDetails ? QString() : s.selectedDetailFailures();
    // The state's own message comes before the failed details, and those are named only when no
    // detail is still loading. An empty text hides the box, and so does a running scan.
    m_errorBox->setVisible(!error.isEmpty() && !s.isScanningBill);
    m_errorText->setText(error);
    // Gone once a scan has completed; another bill is then asked for with the button in the bottom
    // bar.
    m_upload->setVisible(!s.isScanningBill && !s.scanCompleted);
    const bool ready = s.allDetailsLoaded();
    m_upload->setEnabled(ready);
    m_upload->setText(ready ? QStringLiteral("Upload Bills (PDF / Images)") : QStringLiteral("Loading challan details..."));
    m_upload->setIcon(shellIcon(QStringLiteral("upload"), ready ? QColor(Qt::white) : kGrey, 16));

    // The rows decide, not scanCompleted, so the comparison, the bill header and the bottom bar
    // come and go together with something to compare.
    const bool hasRows = !s.comparisonItems.empty();
    m_summary->setVisible(hasRows);
    m_comparison->setVisible(hasRows);
    m_billDetails->setVisible(hasRows);
    m_bottom->setVisible(hasRows);
    // Differences of up to 1 either way count as agreement: 0.80 and exactly 1 show green, -1.50
    // shows amber.
    const double difference = s.totalDifference();
    m_summary->showFigures(s.figures(), bulkTotalText(s.selectedTotalValue()), bulkTotalText(s.figures().billTotal),
                           bulkTotalText(difference), std::abs(difference) > 1 ? kAmber : kGreen);
    renderCards(s);

    m_billDetails->showHeader(s.bill);

    // Both buttons are shut during a reconciliation, so it cannot be started twice and the bill
    // cannot be replaced under it.
    m_reupload->setEnabled(!s.isReconciling);
    m_reconcile->setEnabled(!s.isReconciling);
    m_reconcileBusy->setVisible(s.isReconciling);
    // The leading spaces make room for the spinner, as in "Reconciling 2/5...". The idle text goes
    // through literalText because a single & in a button's text would mark a shortcut letter.
    m_reconcile->setText(s.isReconciling ? QStringLiteral("    Reconciling %1/%2...").arg(s.reconciledCount).arg(s.totalToReconcile)
                                         : literalText(QStringLiteral("Accept & Reconcile All (%1)").arg(s.selectedCount())));
}

// The combined items matter before the bill is read; once a scan has completed the comparison
// takes their place.
void BulkReconcileScreen::renderCombined(const BulkReconcileState& s)
{
    m_combined->setVisible(!s.aggregatedItems.empty() && !s.scanCompleted);
    // isVisibleTo also counts the pages in between, so while the loading view is in front the card
    // is hidden and no rows are built for it.
    if (!m_combined->isVisibleTo(this))
        return;
    m_uniqueBadge->setText(QStringLiteral("%1 unique").arg(s.aggregatedItems.size()));
    // The rows are made anew each time; without emptying the layout first, every change would add
    // another set below the old one.
    clearLater(m_combinedRows);
    const int shown = std::min(kCombinedShown, int(s.aggregatedItems.size()));
    for (int i = 0; i < shown; ++i) {
        const AggregatedChallanItem& item = s.aggregatedItems[size_t(i)];
        auto* row = new QWidget(m_combined);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 2, 0, 2);
        auto* names = new QVBoxLayout;
        names->setSpacing(0);
        auto* name = new ElidedLabel(item.medicineName, row);
        name->setObjectName(QStringLiteral("combinedName"));
        name->setMaxLines(1);
        names->addWidget(name);
        // Only an item gathered from more than one challan says so.
        if (item.origins.size() > 1) {
            auto* from = new QLabel(QStringLiteral("from %1 challans").arg(item.origins.size()), row);
            from->setObjectName(QStringLiteral("combinedFrom"));
            from->setFont(interFont(11, QFont::Normal));
            setTextColour(from, kTeal);
            names->addWidget(from);
        }
        line->addLayout(names, 1);
        // The quantity is rounded to a whole number for display only; the item keeps its value.
        auto* figures = new QLabel(QStringLiteral("Qty: %1   ₹%2").arg(QString::number(item.totalQuantity, 'f', 0), formatMoney2(item.unitPrice)), row);
        line->addWidget(figures);
        m_combinedRows->addWidget(row);
    }
    // With 8 items 5 rows show and this line reads "+ 3 more items"; with exactly 5 it is left
    // out.
    if (int(s.aggregatedItems.size()) > kCombinedShown) {
        auto* more = new QLabel(QStringLiteral("+ %1 more items").arg(int(s.aggregatedItems.size()) - kCombinedShown), m_combined);
        more->setObjectName(QStringLiteral("combinedMore"));
        setTextColour(more, kGrey);
        m_combinedRows->addWidget(more);
    }
}

// The cards and their rows are members, handed to the helper each time, so it can work on from
// what the last render left.
void BulkReconcileScreen::renderCards(const BulkReconcileState& s)
{
    showComparisonCards(s.comparisonItems, m_holder, m_cards, m_cardRows, m_cardColumn, m_comparison);
}

void BulkReconcileScreen::pickAndScan()
{
    QStringList paths = pickFiles(m_pickFiles,
                                  {QStringLiteral("Select Bills"), QStringLiteral("Bills (*.pdf *.jpg *.jpeg *.png)"), true}, this);
    // Empty paths are dropped first, so a choice that held nothing else ends here like a cancelled
    // one and no scan starts.
    paths.removeAll(QString());
    if (paths.isEmpty())
        return;
    // Nothing is taken from the call: progress, result and errors reach the page through the
    // holder's state.
    m_holder->scanMultipleBills(paths);
}

// Waits twice, for the answer and for the server, and the page may be closed during either, so the
// guards are tested after each wait before any member is used.
QCoro::Task<void> BulkReconcileScreen::confirmBulkReconcile()
{
    const Guarded<BulkReconcileScreen> self(this);
    // Counted before the waits, so the closing message names the number chosen at the click,
    // whatever the state holds afterwards.
    const int selected = m_holder->state().selectedCount();
    // The order counts: the guard is tested after the dialog has ended, not before it opened.
    if (!co_await askDialog(new BulkReconcileConfirmDialog(m_holder->state(), this)) || !self)
        co_return;
    // The holder lives apart from the page and can go first, and the failure message below reads
    // its state.
    const Guarded<BulkReconcileNotifier> holder(m_holder);
    const bool allDone = co_await m_holder->reconcileAll();
    if (!self || !holder)
        co_return;
    if (allDone) {
        // Shown on what lies under this page, since a message on the page itself would go with it
        // when it closes.
        AppNotification::snackBar(underThePage(this), QStringLiteral("✅ All %1 challans reconciled successfully!").arg(selected),
                                  {.background = SnackColors::green});
        close();
    } else {
        // The page stays open with its rows, and a general text stands in when the holder left no
        // message.
        AppNotification::snackBar(this, m_holder->state().errorMessage.value_or(QStringLiteral("Some challans failed to reconcile")),
                                  {.background = SnackColors::red});
    }
}

} // namespace kelvora

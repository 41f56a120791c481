/*
 * Builds the reconcile page once and from then on mirrors one shared ReconcileState. Clicks on
 * Scan, Retry, re-upload and Accept call the notifier in m_holder; its changed signal leads back
 * to render(), which reads the state again and sets texts, colours and visibility. The builders
 * fill the widget pointers that render() uses without checking, so they have to run before the
 * first render. Accepting is a coroutine that waits for the confirmation dialog and then for the
 * notifier, with guards because the page can go away during either wait.
 */
#include "features/challans/screens/reconcile_screen.h"

#include "core/clock.h"
#include "core/guarded.h"
#include "core/number_text.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_notification.h"
#include "core/widgets/busy_mark.h"
#include "features/challans/providers/reconcile_provider.h"
#include "features/challans/screens/comparison_cards.h"
#include "features/challans/widgets/challan_form_parts.h"
#include "features/challans/widgets/reconcile_parts.h"
#include "features/challans/widgets/reconcile_row_card.h"
#include "features/challans/widgets/reconcile_sections.h"
#include "widgets/confirm_dialog.h"
#include "widgets/icons/shell_icons.h"
#include "widgets/load_state_stack.h"
#include "widgets/page_window.h"
#include "widgets/text_table.h"
#include "core/theme/css_colors.h"
#include "core/theme/app_theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace kelvora {

using namespace reconcile_view;
using challan_form::whiteCard;

// --- the confirmation ---------------------------------------------------------------------------------

ReconcileConfirmDialog::ReconcileConfirmDialog(const ReconcileState& state, QWidget* parent) : QDialog(parent)
{
    // The figures are taken once here, so the dialog keeps showing the counts as they stood when
    // it was made, even if the state changes while it is open.
    const ComparisonFigures f = state.figures();
    QVBoxLayout* column = questionColumn(this, QStringLiteral("reconcileConfirm"), QStringLiteral("Confirm Reconciliation"), 10);
    m_counts = new QLabel(QStringLiteral("Match: %1  |  Mismatch: %2  |  Missing: %3  |  New: %4")
                              .arg(f.match)
                              .arg(f.mismatch)
                              .arg(f.missing)
                              .arg(f.newItems),
                          this);
    m_counts->setObjectName(QStringLiteral("reconcileConfirmCounts"));
    column->addWidget(m_counts);
    m_impact = new QLabel(QStringLiteral("Net stock impact: ") + signedUnits(f.stockImpact) + QStringLiteral(" units"), this);
    m_impact->setObjectName(QStringLiteral("reconcileConfirmImpact"));
    m_impact->setFont(interFont(13, QFont::Bold));
    // Only an impact of exactly zero is green; a gain and a loss of stock are both amber, and the
    // sign in the text tells them apart.
    setTextColour(m_impact, f.stockImpact != 0 ? kAmber : kGreen);
    column->addWidget(m_impact);
    auto* note = new QLabel(QStringLiteral("This will create a Purchase record and adjust stock accordingly."), this);
    note->setWordWrap(true);
    setTextColour(note, kGrey);
    column->addWidget(note);
    questionButtons(this, column, QStringLiteral("Confirm"), QStringLiteral("reconcileConfirm"));
}

// --- the page ------------------------------------------------------------------------------------------

ReconcileScreen::ReconcileScreen(ProviderContainer& scope, QString challanId, QWidget* parent)
    : QWidget(parent), m_holder(&scope.root().read(reconcileProvider)), m_challanId(std::move(challanId))
{
    // The scope is used only to read the notifier from its root container and is not kept. The
    // page does not own m_holder, so it must outlive the page's use of it.
    setObjectName(QStringLiteral("reconcileScreen"));
    setBackgroundColour(this, AppColors::pageBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The title bar hands back its second label through m_subtitle, which render() fills with the
    // challan number once there is one.
    column->addWidget(titleBar(QStringLiteral("Reconcile Challan"), QStringLiteral("reconcileChallanNumber"), this, &m_subtitle));

    m_body = new LoadStateStack(QStringLiteral("reconcile"), this);
    const ScrollingPage page = scrollingPage(m_body);
    QWidget* content = page.content;
    QVBoxLayout* sections = page.sections;
    sections->addWidget(buildChallanCard(content));
    sections->addWidget(buildScanSection(content));
    m_summary = new ComparisonSummaryCard(QStringLiteral("reconcile"), content);
    sections->addWidget(m_summary);
    // m_cardColumn is set here to the layout that renderCards() later passes on for the comparison
    // cards.
    m_comparison = comparisonList(QStringLiteral("Line-by-Line Comparison"), content, &m_cardColumn);
    sections->addWidget(m_comparison);
    m_billMeta = new BillHeaderCard({QStringLiteral("reconcile"), QStringLiteral("Bill Number"), QStringLiteral("dd MMM yyyy"), 30, false},
                                    billHeaderChanges(m_holder), content);
    sections->addWidget(m_billMeta);
    sections->addWidget(buildItemsTable(content));
    // The stretch takes up the spare height, so the sections stay at the top when several of them
    // are hidden.
    sections->addStretch(1);
    // The bar goes into the page's own column and not into the sections, so it is laid out apart
    // from them.
    page.column->addWidget(buildBottomBar(page.page));
    m_body->setContent(page.page);
    column->addWidget(m_body, 1);

    // The notifier is shared through the root container and may already hold a state, so the page
    // draws once at once and does not wait for the first change. Both lines must stay below the
    // builders, since render() dereferences their widgets.
    connect(m_holder, &StateNotifierBase::changed, this, &ReconcileScreen::render);
    render();
    // Started afresh once the page is on screen.
    Clock::singleShot(std::chrono::milliseconds(0), this, [this] { m_holder->loadChallan(m_challanId); });
}

ReconcileScreen::~ReconcileScreen()
{
    // Ends the guards on this page while its members still exist, so that a confirmReconcile()
    // still waiting finds its guard false and returns without touching the page.
    endGuards(this);
}

PageWindow* ReconcileScreen::open(ProviderContainer& scope, const QString& challanId, QWidget* opener, std::function<void()> closed)
{
    return openPage(new ReconcileScreen(scope, challanId), QStringLiteral("Reconcile Challan"), opener, std::move(closed));
}

QWidget* ReconcileScreen::buildChallanCard(QWidget* parent)
{
    // Lays the five values out in a grid, three above and two below. Each captionedValue() call
    // hands back its value label through a member pointer, and render() writes the texts.
    QFrame* card = whiteCard(QStringLiteral("reconcileChallanCard"), parent);
    m_challanCard = card;
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(14, 12, 14, 12);
    column->addWidget(heading(QStringLiteral("receipt"), QStringLiteral("Original Challan"), card));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(24);
    grid->addWidget(captionedValue(QStringLiteral("Challan #"), &m_challanNumber, QStringLiteral("originalChallanNumber"), interFont(13, QFont::Medium), card), 0, 0);
    grid->addWidget(captionedValue(QStringLiteral("Supplier"), &m_supplier, QStringLiteral("originalSupplier"), interFont(13, QFont::Medium), card), 0, 1);
    grid->addWidget(captionedValue(QStringLiteral("Total"), &m_challanTotal, QStringLiteral("originalTotal"), interFont(13, QFont::Medium), card), 0, 2);
    grid->addWidget(captionedValue(QStringLiteral("Date"), &m_challanDate, QStringLiteral("originalDate"), interFont(13, QFont::Medium), card), 1, 0);
    grid->addWidget(captionedValue(QStringLiteral("Items"), &m_itemCount, QStringLiteral("originalItems"), interFont(13, QFont::Medium), card), 1, 1);
    // The total is made with the same medium font as the other values, so its bold font and green
    // colour have to be set after the call that creates the label.
    m_challanTotal->setFont(interFont(13, QFont::Bold));
    setTextColour(m_challanTotal, AppColors::green600);
    column->addLayout(grid);
    return card;
}

QWidget* ReconcileScreen::buildScanSection(QWidget* parent)
{
    // Stacks the titles with the Scan button, the progress bar with its stage row, and the error
    // row. They are all created here and shown or hidden by render() alone.
    QFrame* card = whiteCard(QStringLiteral("reconcileScanCard"), parent);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(14, 12, 14, 12);
    auto* top = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->addWidget(heading(QStringLiteral("upload"), QStringLiteral("Scan Final Bill"), card));
    auto* line = new QLabel(QStringLiteral("Upload the supplier's final bill to compare"), card);
    setTextColour(line, kGrey);
    titles->addWidget(line);
    top->addLayout(titles, 1);
    m_scan = new QPushButton(shellIcon(QStringLiteral("upload"), Qt::white, 16), QStringLiteral("Scan"), card);
    m_scan->setObjectName(QStringLiteral("reconcileScan"));
    m_scan->setStyleSheet(QStringLiteral("QPushButton { background: " CSS_PRIMARY "; color: white; padding: 6px 14px; border-radius: 6px; }")
                          + AppTheme::disabledButtonRules());
    connect(m_scan, &QPushButton::clicked, this, &ReconcileScreen::pickAndScan);
    top->addWidget(m_scan, 0, Qt::AlignTop);
    column->addLayout(top);

    m_progress = scanProgressBar(QStringLiteral("reconcileProgress"), card);
    column->addWidget(m_progress);
    // This row is a bare layout and cannot be hidden as one, so render() sets the visibility of
    // the stage and percent labels separately.
    auto* stageRow = new QHBoxLayout;
    m_stage = new QLabel(card);
    m_stage->setObjectName(QStringLiteral("reconcileStage"));
    m_percent = new QLabel(card);
    m_percent->setObjectName(QStringLiteral("reconcilePercent"));
    setTextColour(m_percent, kTeal);
    stageRow->addWidget(m_stage, 1);
    stageRow->addWidget(m_percent);
    column->addLayout(stageRow);

    // The mark, the text and Retry share one parent widget, so a single setVisible() shows or
    // hides the three together.
    m_scanError = new QWidget(card);
    m_scanError->setObjectName(QStringLiteral("reconcileScanError"));
    auto* errorRow = new QHBoxLayout(m_scanError);
    errorRow->setContentsMargins(0, 0, 0, 0);
    auto* mark = new QLabel(m_scanError);
    mark->setPixmap(shellIconPixmap(QStringLiteral("error"), kRed, 18));
    errorRow->addWidget(mark);
    m_scanErrorText = new QLabel(m_scanError);
    m_scanErrorText->setObjectName(QStringLiteral("reconcileScanErrorText"));
    m_scanErrorText->setWordWrap(true);
    // A QLabel guesses by default whether its text is rich text; plain text makes a message
    // containing markup appear literally.
    m_scanErrorText->setTextFormat(Qt::PlainText);
    setTextColour(m_scanErrorText, kRed);
    errorRow->addWidget(m_scanErrorText, 1);
    auto* retry = new QPushButton(QStringLiteral("Retry"), m_scanError);
    retry->setObjectName(QStringLiteral("reconcileScanRetry"));
    // Retry opens the file picker again, just as Scan does; the path chosen earlier is not kept on
    // this page.
    connect(retry, &QPushButton::clicked, this, &ReconcileScreen::pickAndScan);
    errorRow->addWidget(retry);
    column->addWidget(m_scanError);
    return card;
}

QWidget* ReconcileScreen::buildItemsTable(QWidget* parent)
{
    QFrame* card = whiteCard(QStringLiteral("reconcileItems"), parent);
    // The whole card is kept as m_itemsBox, so the heading and the table appear and disappear
    // together.
    m_itemsBox = card;
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(14, 12, 14, 12);
    m_itemsHeading = new QLabel(card);
    m_itemsHeading->setObjectName(QStringLiteral("reconcileItemsHeading"));
    m_itemsHeading->setFont(interFont(14, QFont::DemiBold));
    column->addWidget(m_itemsHeading);
    m_itemsModel = new TextTableModel({QStringLiteral("Medicine"), QStringLiteral("Qty"), QStringLiteral("Rate"), QStringLiteral("GST%"),
                                       QStringLiteral("Amount")},
                                      card);
    auto* view = new TextTableView(card);
    view->setObjectName(QStringLiteral("reconcileItemsTable"));
    view->setModel(m_itemsModel);
    // The medicine column takes the width the other columns leave, and a name that still does not
    // fit ends in an ellipsis.
    view->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    view->setTextElideMode(Qt::ElideRight);
    m_itemsView = view;
    column->addWidget(view);
    return card;
}

QWidget* ReconcileScreen::buildBottomBar(QWidget* parent)
{
    // footBar() returns the bar and hands back its row layout through the pointer, which is then
    // filled with the figures on the left and the two buttons on the right.
    QHBoxLayout* row = nullptr;
    m_bottom = footBar(QStringLiteral("reconcileBottomBar"), parent, &row);
    auto* figures = new QVBoxLayout;
    figures->setSpacing(0);
    m_bottomChallan = new QLabel(m_bottom);
    m_bottomChallan->setObjectName(QStringLiteral("bottomChallan"));
    m_bottomBill = new QLabel(m_bottom);
    m_bottomBill->setObjectName(QStringLiteral("bottomBill"));
    m_bottomDiff = new QLabel(m_bottom);
    m_bottomDiff->setObjectName(QStringLiteral("bottomDifference"));
    m_bottomDiff->setFont(interFont(13, QFont::DemiBold));
    figures->addWidget(m_bottomChallan);
    figures->addWidget(m_bottomBill);
    figures->addWidget(m_bottomDiff);
    row->addLayout(figures, 1);
    m_reupload = makeReuploadButton(QStringLiteral("reconcileReupload"), m_bottom);
    connect(m_reupload, &QPushButton::clicked, this, [this] { m_holder->reuploadBill(); });
    row->addWidget(m_reupload);
    m_accept = new QPushButton(shellIcon(QStringLiteral("checkCircle"), Qt::white, 16), QStringLiteral("Accept"), m_bottom);
    m_accept->setObjectName(QStringLiteral("reconcileAccept"));
    // The plain QPushButton selector also matches a disabled button, so the rules for that state
    // are added after it; render() disables Accept while a reconciliation is running.
    m_accept->setStyleSheet(QStringLiteral("QPushButton { background: " CSS_PRIMARY "; color: white; padding: 8px 18px; border-radius: 6px; }")
                            + AppTheme::disabledButtonRules());
    // The returned task is dropped. A QCoro task starts at once and runs on without its task
    // object, so the coroutine has to watch for the page's end itself.
    connect(m_accept, &QPushButton::clicked, this, [this] { confirmReconcile(); });
    m_acceptBusy = buttonSpinner(m_accept, QPoint(10, 10));
    row->addWidget(m_accept);
    return m_bottom;
}

void ReconcileScreen::render()
{
    // Rewrites the page from the state on every change, without tracking what changed. Loading
    // comes first; an error takes over the whole body only while there is no challan, and once one
    // is loaded the content stays up and the error is shown within it.
    const ReconcileState& s = m_holder->state();
    m_subtitle->setText(s.challan ? s.challan->challanNumber : QString());
    if (s.isLoading)
        m_body->showLoading();
    else if (s.errorMessage && !s.challan)
        m_body->showError(*s.errorMessage);
    else
        m_body->showContent();

    m_challanCard->setVisible(s.challan.has_value());
    if (s.challan) {
        const ChallanDetail& c = *s.challan;
        m_challanNumber->setText(c.challanNumber);
        m_supplier->setText(c.supplierName.value_or(QString()));
        m_challanTotal->setText(rupees(c.totalValue));
        // The time is turned to local before the day is taken: 20:00 UTC on 4 March is already 5
        // March at UTC+5:30. The C locale keeps the month names English whatever the system
        // language, as in "05 Mar 2024".
        m_challanDate->setText(QLocale::c().toString(c.challanDate.toLocalTime().date(), QStringLiteral("dd MMM yyyy")));
        m_itemCount->setText(QStringLiteral("%1 items").arg(c.items.size()));
    }

    const bool hasRows = !s.comparisonItems.empty();
    m_scan->setVisible(!s.isScanningBill);
    // The bar and stage stay visible after a completed scan, then green and with a heavier stage
    // text; the percentage and the teal colour belong to a running scan only.
    const bool showProgress = s.isScanningBill || s.scanCompleted;
    m_progress->setVisible(showProgress);
    m_stage->setVisible(showProgress);
    m_percent->setVisible(s.isScanningBill);
    setScanProgress(m_progress, s.scanProgress);
    const QColor barColour = s.isScanningBill ? kTeal : AppColors::green600;
    colourProgress(m_progress, barColour);
    m_stage->setText(s.scanStage);
    m_stage->setFont(interFont(12, s.isScanningBill ? QFont::Normal : QFont::DemiBold));
    setTextColour(m_stage, barColour);
    // Rounded down, so 0.996 shows as 99% and 100% appears only when the progress really reaches
    // 1.
    m_percent->setText(QString::number(int(std::floor(s.scanProgress * 100))) + QStringLiteral("%"));
    // The inline error is for a loaded challan without comparison rows. With no challan the body
    // shows the error instead, and once rows exist a failed reconciliation is reported by
    // confirmReconcile().
    m_scanError->setVisible(s.errorMessage.has_value() && !hasRows && s.challan.has_value());
    m_scanErrorText->setText(s.errorMessage.value_or(QString()));

    const ComparisonFigures f = s.figures();
    m_summary->setVisible(hasRows);
    m_comparison->setVisible(hasRows);
    m_billMeta->setVisible(hasRows);
    m_bottom->setVisible(hasRows);
    const double challanTotal = s.challan ? s.challan->totalValue : 0;
    const double difference = s.totalDifference();
    // A difference of up to 1 either way counts as agreement: 0.75 and exactly 1 are green, -1.50
    // is red. The summary and the bottom bar share this colour.
    const QColor diffColour = std::abs(difference) > 1 ? kRed : kGreen;
    m_summary->showFigures(f, rupees(challanTotal), rupees(f.billTotal), signedRupees(difference), diffColour);
    m_bottomChallan->setText(QStringLiteral("Challan: ") + rupees(challanTotal));
    m_bottomBill->setText(QStringLiteral("Bill: ") + rupees(f.billTotal));
    m_bottomDiff->setText(QStringLiteral("Difference: ") + rupees(difference));
    setTextColour(m_bottomDiff, diffColour);
    renderCards(s);

    m_billMeta->showHeader(s.bill);
    // While the reconciliation runs, Accept cannot be clicked again and the spinner takes the
    // place of its icon.
    m_accept->setEnabled(!s.isReconciling);
    m_accept->setIcon(s.isReconciling ? QIcon() : shellIcon(QStringLiteral("checkCircle"), Qt::white, 16));
    m_acceptBusy->setVisible(s.isReconciling);

    // The challan's own items are listed only until a bill is being read or has been read; a
    // completed scan hides them even if it gave no comparison rows.
    const bool showItems = !hasRows && !s.isScanningBill && !s.scanCompleted && s.challan && !s.challan->items.empty();
    m_itemsBox->setVisible(showItems);
    if (showItems) {
        m_itemsHeading->setText(QStringLiteral("Challan Items (%1)").arg(s.challan->items.size()));
        std::vector<TableRow> rows;
        for (const ChallanItem& item : s.challan->items) {
            // Quantities show no decimals, prices and amounts two, and GST one: 10 at 45.5 with 12
            // percent gives "10", "45.50" and "12.0".
            TableRow row{TableCell::plain(item.medicineName), TableCell::plain(QString::number(item.quantity, 'f', 0)),
                         TableCell::plain(QString::number(item.unitPrice, 'f', 2)), TableCell::plain(QString::number(item.gstPercent, 'f', 1)),
                         TableCell::strong(QString::number(item.totalPrice, 'f', 2))};
            // Starts at 1 so that the medicine name stays left-aligned and only the numbers move
            // to the right.
            for (size_t c = 1; c < row.size(); ++c)
                row[c].alignRight = true;
            rows.push_back(std::move(row));
        }
        m_itemsModel->setRows(std::move(rows));
        // Allows 32 pixels plus 30 a row, capped at 400: 3 items ask for 122, 12 for 392, and 13
        // would need 422 and get 400.
        m_itemsView->setMinimumHeight(std::min(400, 32 + 30 * int(s.challan->items.size())));
    }
}

void ReconcileScreen::renderCards(const ReconcileState& s)
{
    // The cards and their rows are members, so what one call leaves in them is there for the next
    // render. m_cardRows holds pointers and not copies, so an entry is good only as long as the
    // comparison item it points to.
    showComparisonCards(s.comparisonItems, m_holder, m_cards, m_cardRows, m_cardColumn, m_comparison);
}

void ReconcileScreen::pickAndScan()
{
    const QStringList paths = pickFiles(
        m_pickFile, {QStringLiteral("Select Final Bill"), QStringLiteral("Bill (*.pdf *.jpg *.jpeg *.png)")}, this);
    // A cancelled choice returns before the notifier is called, so the state and any earlier error
    // stay as they were.
    if (paths.isEmpty() || paths.first().isEmpty())
        return;
    // Only the first path is used. Nothing is drawn here: progress, rows and errors reach the page
    // through the notifier's changed signal.
    m_holder->scanBill(paths.first());
}

QCoro::Task<void> ReconcileScreen::confirmReconcile()
{
    // Taken before the first wait, because the page may be destroyed while the dialog is open;
    // self is tested after each wait before any member is used.
    const Guarded<ReconcileScreen> self(this);
    if (!co_await askDialog(new ReconcileConfirmDialog(m_holder->state(), this)) || !self)
        co_return;
    // The notifier is reached through a member, so its guard can be made only once self is known
    // to hold.
    const Guarded<ReconcileNotifier> holder(m_holder);
    const bool accepted = co_await m_holder->acceptAndReconcile();
    // If the page or the notifier went away during the wait, no message is shown, although the
    // reconciliation had already been asked for.
    if (!self || !holder)
        co_return;
    if (accepted) {
        // The success message goes to the widget under the page, since this page closes next. A
        // failure keeps the page open and shows the error on it, so the user can try again.
        AppNotification::show(underThePage(this), QStringLiteral("Reconciliation successful! Purchase record created."), AppNotificationType::Success);
        close();
    } else if (const std::optional<QString>& error = m_holder->state().errorMessage) {
        AppNotification::snackBar(this, *error, {.background = SnackColors::red});
    }
}

} // namespace kelvora

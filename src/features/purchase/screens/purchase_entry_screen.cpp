/*
 * Edits one purchase on a page whose data lives in a shared form holder. Widgets send changes to
 * the holder, and its changed signal runs showState(), which redraws the page from the state;
 * crossing the compact width goes through showLayout() and then showState() too. A snapshot from
 * workKey(), taken once the form is reset or loaded, lets the close guard tell whether work would
 * be lost. A scan reads the file, lets the form extract the bill and offers the lines for
 * checking. Leaving ends in finish(), which emits the result before closing.
 */
#include "features/purchase/screens/purchase_entry_screen.h"
#include "core/date_text.h"
#include "core/theme/app_colors.h"

#include "core/background_jobs.h"
#include "core/clock.h"
#include "core/exception_text.h"
#include "core/container/provider_container.h"
#include "core/guarded.h"
#include "core/number_text.h"
#include "core/widgets/app_notification.h"
#include "features/purchase/providers/purchase_form_provider.h"
#include "features/purchase/screens/scan_verification_screen.h"
#include "features/purchase/widgets/add_supplier_form.h"
#include "features/purchase/widgets/purchase_header_card.h"
#include "features/purchase/widgets/purchase_line_cards.h"
#include "features/purchase/widgets/purchase_line_sheet.h"
#include "features/purchase/widgets/purchase_page_bar.h"
#include "features/purchase/widgets/purchase_lines_grid.h"
#include "features/purchase/widgets/purchase_lines_model.h"
#include "features/purchase/widgets/purchase_totals_panel.h"
#include "providers/gst_rates_provider.h"
#include "services/database_service.h"
#include "widgets/confirm_dialog.h"
#include "widgets/icons/shell_icons.h"
#include "widgets/page_window.h"
#include "widgets/resizable_table.h"
#include "core/theme/css_colors.h"
#include "core/theme/app_theme.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QToolButton>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>

namespace kelvora {

namespace {

constexpr auto kCloseAfterSave = std::chrono::milliseconds(1500);
// One of three results open() can pass on: this text when submit() stored an existing purchase
// whose type was delivery challan, true after another save, and an invalid QVariant when the page
// is left without saving.
const QString kConverted = QStringLiteral("converted_to_challan");
const QString kSearchHint = QStringLiteral("Type medicine name or scan barcode to add to purchase...");
const QString kCompactSearchHint = QStringLiteral("Search medicine to add...");

// The database service and the tax rates are read inside lambdas, at the time they are called, so
// the rates are current at each call. The lambdas hold the container by reference, so it must
// outlive the page.
PurchaseEntryScreen::Deps depsFrom(ProviderContainer& app)
{
    return PurchaseEntryScreen::Deps{
        app.read(purchaseFormProvider),
        MedicineSearchBar::localSearch([&app] { return &app.read(databaseServiceProvider); }),
        [&app] { return app.read(gstRatesProvider).state(); }};
}

// The name becomes both the object name and the style selector, as in "#itemsSection", which keeps
// the border and white background off the widgets placed inside.
QWidget* card(const QString& name, QWidget* parent)
{
    auto* w = new QWidget(parent);
    w->setObjectName(name);
    w->setAttribute(Qt::WA_StyledBackground);
    w->setStyleSheet(QStringLiteral("#%1 { background: white; border: 1px solid " CSS_BORDER "; border-radius: 8px; }").arg(name));
    return w;
}

} // namespace

PurchaseEntryScreen::PurchaseEntryScreen(ProviderContainer& app, std::optional<QString> purchaseId, QWidget* parent)
    : PurchaseEntryScreen(depsFrom(app), std::move(purchaseId), parent)
{
}

// The steps depend on their order: the widgets exist before the changed signal is connected, the
// old messages are noted before the first showState(), and the snapshot for unsaved work comes
// after the form is reset or loaded.
PurchaseEntryScreen::PurchaseEntryScreen(Deps deps, std::optional<QString> purchaseId, QWidget* parent)
    : QWidget(parent), m_form(deps.form), m_purchaseId(std::move(purchaseId))
{
    setObjectName(QStringLiteral("purchaseEntryScreen"));
    // The page itself must be able to hold the keyboard focus, because the constructor ends by
    // giving it the focus and the two shortcuts work only while the focus is on the page or one of
    // its children.
    setFocusPolicy(Qt::StrongFocus);
    QVBoxLayout* page = purchasePageColumn(this);

    // App bar.
    const PurchasePageBar appBar = purchasePageBar(this, QStringLiteral("purchaseAppBar"), [this] { leave(); });
    QWidget* bar = appBar.bar;
    QHBoxLayout* barRow = appBar.row;
    auto* receipt = new QLabel(bar);
    receipt->setPixmap(shellIconPixmap(QStringLiteral("receipt"), AppColors::primary, 22));
    barRow->addWidget(receipt);
    m_title = new QLabel(m_purchaseId ? QStringLiteral("Edit Purchase") : QStringLiteral("Purchase Entry"), bar);
    m_title->setObjectName(QStringLiteral("screenTitle"));
    m_title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 600;"));
    m_title->setMinimumWidth(40);
    barRow->addWidget(m_title, 1);
    // The pending scans have two forms, this button for a wide page and the icon with a badge for
    // a compact one. Both start hidden, and showState() shows at most one of them.
    m_pendingButton = new QPushButton(shellIcon(QStringLiteral("sync"), AppColors::warning, 16), QString(), bar);
    m_pendingButton->setObjectName(QStringLiteral("pendingScans"));
    m_pendingButton->hide();
    connect(m_pendingButton, &QPushButton::clicked, this, [this] { m_form.refreshPendingOcrCount(); });
    barRow->addWidget(m_pendingButton);
    m_pendingIcon = new QToolButton(bar);
    m_pendingIcon->setObjectName(QStringLiteral("pendingScansIcon"));
    m_pendingIcon->setIcon(shellIcon(QStringLiteral("sync"), AppColors::warning, 20));
    m_pendingIcon->setAutoRaise(true);
    m_pendingIcon->setFixedSize(34, 34);
    m_pendingIcon->hide();
    connect(m_pendingIcon, &QToolButton::clicked, this, [this] { m_form.refreshPendingOcrCount(); });
    // The badge is a child of the icon button and sits in no layout, so showState() has to size
    // and place it by hand.
    m_pendingBadge = new QLabel(m_pendingIcon);
    m_pendingBadge->setObjectName(QStringLiteral("pendingScansBadge"));
    m_pendingBadge->setAlignment(Qt::AlignCenter);
    m_pendingBadge->setStyleSheet(QStringLiteral("background: " CSS_RED_600 "; color: white; border-radius: 7px;"
                                                 " font-size: 9px; font-weight: 600; padding: 0 3px;"));
    // The badge covers a corner of the icon button; with this attribute a click on it reaches the
    // button underneath.
    m_pendingBadge->setAttribute(Qt::WA_TransparentForMouseEvents);
    barRow->addWidget(m_pendingIcon);
    // The bill scan: a button while idle, the staged progress while the form reads a bill.
    m_scanButton = new QPushButton(shellIcon(QStringLiteral("receipt"), AppColors::primaryDark, 16),
                                   QStringLiteral("Scan Invoice"), bar);
    m_scanButton->setObjectName(QStringLiteral("scanInvoice"));
    m_scanButton->setStyleSheet(QStringLiteral("QPushButton { background: " CSS_PRIMARY_TINT "; color: " CSS_PRIMARY_DARK "; border: 1px solid " CSS_TEAL_200 ";"
                                               " border-radius: 6px; padding: 6px 12px; }")
                                + AppTheme::disabledButtonRules());
    connect(m_scanButton, &QPushButton::clicked, this, &PurchaseEntryScreen::pickAndScanInvoice);
    barRow->addWidget(m_scanButton);
    m_scanIcon = new QToolButton(bar);
    m_scanIcon->setObjectName(QStringLiteral("scanInvoiceIcon"));
    m_scanIcon->setToolTip(QStringLiteral("Scan Invoice"));
    m_scanIcon->setIcon(shellIcon(QStringLiteral("receipt"), AppColors::primaryDark, 20));
    m_scanIcon->setAutoRaise(true);
    connect(m_scanIcon, &QToolButton::clicked, this, &PurchaseEntryScreen::pickAndScanInvoice);
    barRow->addWidget(m_scanIcon);
    m_scanProgress = new QWidget(bar);
    m_scanProgress->setObjectName(QStringLiteral("scanProgress"));
    auto* progressRow = new QHBoxLayout(m_scanProgress);
    progressRow->setContentsMargins(0, 0, 0, 0);
    progressRow->setSpacing(8);
    m_scanBar = new QProgressBar(m_scanProgress);
    m_scanBar->setRange(0, 1000);
    m_scanBar->setTextVisible(false);
    m_scanBar->setFixedHeight(4);
    m_scanBar->setStyleSheet(QStringLiteral("QProgressBar { background: " CSS_BORDER "; border: none; border-radius: 2px; }"
                                            "QProgressBar::chunk { background: " CSS_PRIMARY "; border-radius: 2px; }"));
    progressRow->addWidget(m_scanBar, 0, Qt::AlignVCenter);
    m_scanStage = new QLabel(m_scanProgress);
    m_scanStage->setObjectName(QStringLiteral("scanStage"));
    m_scanStage->setStyleSheet(QStringLiteral("color: " CSS_PRIMARY_DARK "; font-size: 11px;"));
    progressRow->addWidget(m_scanStage);
    barRow->addWidget(m_scanProgress);
    m_today = new QLabel(Clock::now().toString(QStringLiteral("dd MMM yyyy")), bar);
    m_today->setStyleSheet(QStringLiteral("color: " CSS_TEXT_GREY ";"));
    barRow->addWidget(m_today);
    page->addWidget(bar);

    // The scrolling body.
    m_body = new QScrollArea(this);
    m_body->setObjectName(QStringLiteral("purchaseBody"));
    // The inner widget follows the width of the scroll area, so resizing the page also resizes the
    // items section, which in turn sets the column widths.
    m_body->setWidgetResizable(true);
    m_body->setFrameShape(QFrame::NoFrame);
    auto* inner = new QWidget(m_body);
    inner->setObjectName(QStringLiteral("purchaseBodyInner"));
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(16, 16, 16, 0);
    column->setSpacing(16);
    m_header = new PurchaseHeaderCard(m_form, m_purchaseId.has_value(), inner);
    connect(m_header, &PurchaseHeaderCard::addSupplierRequested, this, &PurchaseEntryScreen::openSupplierForm);
    column->addWidget(m_header);

    m_items = card(QStringLiteral("itemsSection"), inner);
    auto* items = new QVBoxLayout(m_items);
    items->setContentsMargins(12, 12, 12, 12);
    items->setSpacing(8);
    auto* titleRow = new QHBoxLayout;
    m_itemsTitle = new QLabel(m_items);
    m_itemsTitle->setObjectName(QStringLiteral("itemsTitle"));
    m_itemsTitle->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 600;"));
    titleRow->addWidget(m_itemsTitle, 1);
    m_addRow = new QPushButton(shellIcon(QStringLiteral("add"), AppColors::primary, 16),
                               QStringLiteral("Add Row (Ctrl+N)"), m_items);
    m_addRow->setObjectName(QStringLiteral("addRow"));
    connect(m_addRow, &QPushButton::clicked, this, [this] { addLine(); });
    titleRow->addWidget(m_addRow);
    items->addLayout(titleRow);
    m_search = new MedicineSearchBar(std::move(deps.search), kSearchHint, m_items);
    connect(m_search, &MedicineSearchBar::selected, this,
            [this](const MedicineListItemDto& medicine) { m_form.addPrefilledItem(medicine); });
    items->addWidget(m_search);
    // Made before the header and the grid, since both are given its controller. It must also
    // outlive them, which the destructor takes care of.
    m_columns = std::make_unique<PurchaseGridColumns>();
    m_columns->layOut(1000 + PurchaseLinesGrid::kFixedWidth); // rescaled to the section at its first layout
    m_gridHeader = new ResizableTableHeader(*m_columns->controller(), m_items);
    // The section decides the grid's width and the columns follow it, not the other way round.
    m_gridHeader->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    items->addWidget(m_gridHeader);
    // Copied before the next statement moves the function into the grid, because openLineSheet()
    // needs it as well.
    m_gstRates = deps.gstRates;
    m_grid = new PurchaseLinesGrid([this] { m_form.notifyItemChanged(); }, [this](int line) { m_form.removeItem(line); },
                                   std::move(deps.gstRates), m_items);
    m_grid->setColumns(m_columns->controller());
    // The cell's centre is converted from grid coordinates to those of the scrolled widget, and
    // half the cell's size plus 8 becomes the margin. A cell of 100 by 30 gives margins of 58 and
    // 23, so the whole cell comes into view with 8 pixels around it.
    connect(m_grid, &PurchaseLinesGrid::cellFocused, this, [this](const QRect& rect) {
        const QPoint at = m_grid->viewport()->mapTo(m_body->widget(), rect.center());
        m_body->ensureVisible(at.x(), at.y(), rect.width() / 2 + 8, rect.height() / 2 + 8);
    });
    items->addWidget(m_grid);
    m_cardsModel = new PurchaseLinesListModel(this);
    m_cards = new PurchaseLineCards(m_cardsModel, m_items);
    m_cards->hide();
    connect(m_cards, &PurchaseLineCards::removeRequested, this, [this](int line) { m_form.removeItem(line); });
    connect(m_cards, &PurchaseLineCards::openRequested, this, [this](int line) { openLineSheet(line); });
    items->addWidget(m_cards);
    column->addWidget(m_items);
    // The section's own resize is watched instead of the page's, because its width is settled by
    // the layout and can also change when the scroll bar appears. The columns and the section's
    // layout already exist here, and layOutColumns() uses both.
    m_items->installEventFilter(this);

    m_totals = new PurchaseTotalsPanel(inner);
    column->addWidget(m_totals);
    column->addSpacing(80);
    column->addStretch(1);
    m_body->setWidget(inner);
    page->addWidget(m_body, 1);

    // Bottom bar.
    auto* bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("purchaseBottomBar"));
    bottom->setFixedHeight(64);
    bottom->setAttribute(Qt::WA_StyledBackground);
    bottom->setStyleSheet(QStringLiteral("#purchaseBottomBar { background: white; border-top: 1px solid " CSS_BORDER "; }"));
    auto* bottomRow = new QHBoxLayout(bottom);
    bottomRow->setContentsMargins(12, 0, 12, 0);
    bottomRow->setSpacing(8);
    m_validChip = new QLabel(bottom);
    m_validChip->setObjectName(QStringLiteral("validItems"));
    m_validChip->setStyleSheet(QStringLiteral("background: " CSS_PRIMARY_TINT "; color: " CSS_PRIMARY_DARK "; border-radius: 12px; padding: 4px 10px;"));
    bottomRow->addWidget(m_validChip, 0, Qt::AlignVCenter);
    // Two spacers surround the total, and one of them expands at a time. This one does so at
    // first, pushing the total to the right; showLayout() swaps them for the compact page. The
    // layout owns both, and the pointers are kept for that swap.
    m_stretchBeforeTotal = new QSpacerItem(1, 0, QSizePolicy::Expanding);
    bottomRow->addSpacerItem(m_stretchBeforeTotal);
    m_grandTotal = new QLabel(bottom);
    m_grandTotal->setObjectName(QStringLiteral("bottomGrandTotal"));
    m_grandTotal->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 700;"));
    bottomRow->addWidget(m_grandTotal);
    m_stretchAfterTotal = new QSpacerItem(0, 0, QSizePolicy::Fixed);
    bottomRow->addSpacerItem(m_stretchAfterTotal);
    m_bottomRow = bottomRow;
    m_cancel = new QPushButton(QStringLiteral("Cancel"), bottom);
    m_cancel->setObjectName(QStringLiteral("cancel"));
    connect(m_cancel, &QPushButton::clicked, this, &PurchaseEntryScreen::cancel);
    bottomRow->addWidget(m_cancel);
    m_save = new QPushButton(bottom);
    m_save->setObjectName(QStringLiteral("save"));
    m_save->setStyleSheet(QStringLiteral("QPushButton { background: " CSS_PRIMARY "; color: white; border-radius: 6px; padding: 8px 12px; }")
                          + AppTheme::disabledButtonRules());
    connect(m_save, &QPushButton::clicked, this, [this] { submit(); });
    bottomRow->addWidget(m_save);
    page->addWidget(bottom);

    // A shortcut does not pass through the Save button, so the button's disabled state does not
    // stop it. submit() therefore checks m_saved and m_canSubmit itself.
    auto* save = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this);
    save->setContext(Qt::WidgetWithChildrenShortcut);
    connect(save, &QShortcut::activated, this, [this] { submit(); });
    auto* add = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_N), this);
    add->setContext(Qt::WidgetWithChildrenShortcut);
    connect(add, &QShortcut::activated, this, [this] { addLine(); });

    // The messages already in the form are not shown again.
    m_lastSuccess = m_form.state().successMessage;
    m_lastError = m_form.state().errorMessage;
    connect(&m_form, &PurchaseFormNotifier::changed, this, [this] { showState(m_form.state()); });
    // A new purchase is reset and its snapshot taken at once. A stored one arrives later, and
    // m_opened stays empty until loadForEdit() fills it, so closing during the load asks no
    // question.
    if (m_purchaseId) {
        loadForEdit(*m_purchaseId);
    } else {
        m_form.reset();
        m_opened = workKey(m_form.state());
    }
    showState(m_form.state());
    setFocus(Qt::OtherFocusReason);
}

PurchaseEntryScreen::~PurchaseEntryScreen()
{
    // The body (grid, its open cell editor, header, search bar) goes while this page and its columns
    // are whole: an editor closed by its deletion still writes its text into the line.
    disconnect(&m_form, nullptr, this, nullptr);
    // Left to the QWidget destructor, these children would go after the members, when m_columns is
    // already destroyed. The form is disconnected first because a last write from an open editor
    // may notify the form, and showState() must not then run on widgets that are being deleted.
    delete m_body;
}

// Shows the page in its own window and calls closed once that window has closed. The callback may
// be empty.
PurchaseEntryScreen* PurchaseEntryScreen::open(ProviderContainer& app, std::optional<QString> purchaseId, QWidget* opener,
                                               std::function<void(QVariant)> closed)
{
    auto* screen = new PurchaseEntryScreen(app, std::move(purchaseId));
    PageWindow* window = PageWindow::open(screen, QStringLiteral("Purchase Entry"), opener);
    screen->guardClosing(window);
    const Guarded<PurchaseEntryScreen> alive(screen);
    // The two lambdas share this value: finished stores the result and the window's closed signal
    // passes it on. A window that closes without finish() having run leaves it an invalid
    // QVariant.
    auto result = std::make_shared<QVariant>();
    connect(screen, &PurchaseEntryScreen::finished, window, [result](const QVariant& r) { *result = r; });
    connect(window, &PageWindow::closed, window, [result, closed = std::move(closed)] {
        if (closed)
            closed(*result);
    });
    return screen;
}

// The line count is compared before and after, so the keyboard moves only if a line was really
// added. Going from 10 lines to 11 opens the first cell of index 10.
void PurchaseEntryScreen::addLine()
{
    const std::size_t before = m_form.state().items.size();
    m_form.addItem();
    // Typing goes on in the new line's first cell, not in the cell that had the keyboard.
    if (m_form.state().items.size() > before)
        m_grid->editCell(int(m_form.state().items.size()) - 1, purchase_grid::kFirstCell);
}

// Redraws the page from one state and can be called at any time with the same state, as
// showLayout() and a failed submit() do. It leaves m_compact alone and only reads it.
void PurchaseEntryScreen::showState(const PurchaseFormState& s)
{
    // Messages: a new text is shown once.
    if (s.successMessage && s.successMessage != m_lastSuccess)
        AppNotification::show(this, *s.successMessage, AppNotificationType::Success);
    if (s.errorMessage && s.errorMessage != m_lastError)
        AppNotification::show(this, *s.errorMessage, AppNotificationType::Error);
    // Stored even when empty. An error that stays in the state through several changes is shown
    // once, but one that is cleared and then set again with the same text is shown again.
    m_lastSuccess = s.successMessage;
    m_lastError = s.errorMessage;
    // The field is written only if the reference changed since the last call and differs from what
    // the field shows, so text that is already there is not set over itself.
    if (s.invoiceReference != m_lastReference && s.invoiceReference != m_header->referenceText())
        m_header->setReferenceText(s.invoiceReference);
    m_lastReference = s.invoiceReference;

    m_header->show(s);
    m_grid->setLines(s.items);
    // The cards are skipped while hidden, so showLayout() has to fill them when the page turns
    // compact.
    if (m_compact)
        m_cardsModel->show(s.items);
    m_grid->setPickLists(s.categories, s.manufacturers);
    m_itemsTitle->setText(QStringLiteral("Items (%1)").arg(s.items.size()));
    m_totals->show(s);
    const double grand = s.grandTotal();
    const QString valid = QString::number(s.validItemCount()) + QStringLiteral(" valid items");
    // Compact: the total over the count, at the left.
    m_grandTotal->setText(m_compact ? QStringLiteral("Rs.") + formatMoney2(grand) + QLatin1Char('\n') + valid
                                    : QStringLiteral("Grand Total: Rs.") + formatMoney2(grand));
    m_validChip->setText(valid);
    m_validChip->setVisible(!m_compact);
    // Kept for submit(), which may be called by the shortcut between two state changes.
    m_canSubmit = s.canSubmit();
    m_cancel->setEnabled(!s.isSubmitting);
    // The m_saved test matters when another state arrives between a successful save and the
    // closing of the page; without it the button would come back to life.
    m_save->setEnabled(m_canSubmit && !m_saved);
    // A stored purchase on its way: a blank form that takes no typing until it comes.
    m_body->setEnabled(!s.loadingPurchaseId);
    // Saving takes precedence over loading, and the compact caption applies only when neither is
    // under way.
    m_save->setText(s.isSubmitting       ? QStringLiteral("Saving...")
                    : s.loadingPurchaseId ? QStringLiteral("Loading...")
                                          : (m_compact ? QStringLiteral("Save") : QStringLiteral("Save (Ctrl+S)")));
    m_save->setIcon(s.isSubmitting ? QIcon() : shellIcon(QStringLiteral("save"), Qt::white, 16));
    const QString pending = QString::number(s.pendingOcrCount);
    m_pendingButton->setVisible(s.pendingOcrCount > 0 && !m_compact);
    m_pendingButton->setText(pending + QStringLiteral(" Pending"));
    m_pendingIcon->setVisible(s.pendingOcrCount > 0 && m_compact);
    m_pendingIcon->setToolTip(pending + QStringLiteral(" Pending"));
    m_pendingBadge->setText(pending);
    m_pendingBadge->adjustSize();
    // A single digit still gets 14 pixels, while a longer number keeps its natural width. The
    // badge then lines up with the icon's right edge: on the 34 pixel icon a 14 pixel badge starts
    // at 20.
    m_pendingBadge->resize(std::max(14, m_pendingBadge->width()), 14);
    m_pendingBadge->move(m_pendingIcon->width() - m_pendingBadge->width(), 0);
    showScan(s);
}

void PurchaseEntryScreen::showScan(const PurchaseFormState& s)
{
    // While a bill is read the button gives way to the progress, so no second scan can start here.
    m_scanButton->setVisible(!s.isScanning && !m_compact);
    m_scanIcon->setVisible(!s.isScanning && m_compact);
    m_scanProgress->setVisible(s.isScanning);
    m_today->setVisible(!m_compact);
    m_scanBar->setFixedWidth(m_compact ? 50 : 120);
    // The bar runs from 0 to 1000 so that small steps show: 0.15 becomes 150 and 0.826 becomes
    // 826. The clamp turns a progress of 1.2 into 1000.
    m_scanBar->setValue(int(std::lround(std::clamp(s.scanProgress, 0.0, 1.0) * 1000)));
    const QString stage = s.scanStage.isEmpty() ? QStringLiteral("Scanning...") : s.scanStage;
    // Compact mode cuts the stage text with an ellipsis at 80 pixels and leaves the full text in
    // the tooltip. The wide branch must lift the maximum width again, or the earlier limit would
    // stay.
    if (m_compact) {
        m_scanStage->setMaximumWidth(80);
        m_scanStage->setText(m_scanStage->fontMetrics().elidedText(stage, Qt::ElideRight, 80));
    } else {
        m_scanStage->setMaximumWidth(QWIDGETSIZE_MAX);
        m_scanStage->setText(stage);
    }
    m_scanStage->setToolTip(stage);
}

// The layout is rebuilt only when the width crosses kCompactBelow, not on each resize. m_compact
// has to be set before the calls below, since they read it.
void PurchaseEntryScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool compact = width() < kCompactBelow;
    if (compact == m_compact)
        return;
    m_compact = compact;
    showLayout();
    showScan(m_form.state());
}

void PurchaseEntryScreen::showLayout()
{
    // Below 600 pixels the lines are cards under a shorter search hint, and the totals stack.
    m_gridHeader->setVisible(!m_compact);
    m_grid->setVisible(!m_compact);
    m_cards->setVisible(m_compact);
    if (m_compact)
        m_cardsModel->show(m_form.state().items);
    m_search->field()->setPlaceholderText(m_compact ? kCompactSearchHint : kSearchHint);
    m_addRow->setText(m_compact ? QString() : QStringLiteral("Add Row (Ctrl+N)"));
    m_addRow->setToolTip(QStringLiteral("Add Row (Ctrl+N)"));
    m_totals->setCompact(m_compact);
    m_header->setCompact(m_compact);
    // An existing purchase keeps its "Edit Purchase" title at both widths.
    if (!m_purchaseId)
        m_title->setText(m_compact ? QStringLiteral("New Purchase") : QStringLiteral("Purchase Entry"));
    m_stretchBeforeTotal->changeSize(m_compact ? 0 : 1, 0, m_compact ? QSizePolicy::Fixed : QSizePolicy::Expanding);
    m_stretchAfterTotal->changeSize(m_compact ? 1 : 0, 0, m_compact ? QSizePolicy::Expanding : QSizePolicy::Fixed);
    // changeSize() alone does not make a layout recompute, so without this the total would stay
    // where it was.
    m_bottomRow->invalidate();
    showState(m_form.state());
    const int margin = m_compact ? 8 : 16;
    m_body->widget()->layout()->setContentsMargins(margin, margin, margin, 0);
}

// Opens one line for editing and returns null if the index no longer matches a line. The sheet
// receives the form's own line pointer, and its callback uses the form instead of this page.
// Without a rates function the sheet gets an empty list.
PurchaseLineSheet* PurchaseEntryScreen::openLineSheet(int line)
{
    const PurchaseFormState& s = m_form.state();
    if (line < 0 || line >= int(s.items.size()))
        return nullptr;
    PurchaseFormNotifier* form = &m_form; // the holder outlives the page
    return PurchaseLineSheet::launch(s.items[size_t(line)], line,
                                     {s.categories, s.manufacturers, m_gstRates ? m_gstRates() : std::vector<double>{}},
                                     [form] { form->notifyItemChanged(); }, this);
}

void PurchaseEntryScreen::pickAndScanInvoice()
{
    openFilePicker();
}

// A cancelled dialog gives an empty list, for which value(0) returns an empty path, and the method
// ends without a message. The page may have gone while the dialog was open, so the guard is tested
// before the page is used. Errors thrown by processScannedFile(), such as an unreadable file, are
// also reported by the catch below.
QCoro::Task<void> PurchaseEntryScreen::openFilePicker()
{
    const Guarded<PurchaseEntryScreen> self(this);
    try {
        const QStringList paths = pickFiles(
            m_pickFile, {QStringLiteral("Select Invoice File"), QStringLiteral("Invoice (*.pdf *.png *.jpg *.jpeg)")}, this);
        const QString path = paths.value(0);
        if (!self || path.isEmpty())
            co_return;
        if (!QFileInfo(path).isFile()) {
            AppNotification::snackBar(this, QStringLiteral("File not found"), {.background = SnackColors::red});
            co_return;
        }
        co_await processScannedFile(path);
    } catch (...) {
        const QString why = exceptionText(std::current_exception());
        if (self)
            AppNotification::snackBar(this, QStringLiteral("Error selecting file: ") + why, {.background = SnackColors::red});
    }
}

// Runs in order: read the bytes, let the form scan the file, show the bill for checking, then
// replace the lines. The page can close during each wait, so self is tested after it and before
// the page is used again.
QCoro::Task<void> PurchaseEntryScreen::processScannedFile(QString path)
{
    const Guarded<PurchaseEntryScreen> self(this);
    // The bill is shown beside its lines as read from disk; read off the UI thread.
    auto readBill = [path]() -> std::optional<QByteArray> {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return file.readAll();
    };
    QCoro::Task<std::optional<QByteArray>> reading = inBackground(std::move(readBill));
    const std::optional<QByteArray> bytes = co_await std::move(reading);
    if (!self)
        co_return;
    if (!bytes)
        throw std::runtime_error("Cannot read " + QFileInfo(path).fileName().toStdString());

    PurchaseFormNotifier* form = &m_form; // the holder outlives the page
    const bool read = co_await form->scanInvoice(path);
    if (!self || !read)
        co_return;
    // The result is copied, because the form's state can change while the verification page is
    // open.
    const std::optional<OcrInvoiceData> bill = form->state().lastOcrResult;
    if (!bill || bytes->isEmpty())
        co_return;
    // No answer or an empty list leaves the form's lines as they are.
    const std::optional<PurchaseLines> lines = co_await ScanVerificationScreen::ask(*bill, *bytes, bill->supplierName, this);
    if (self && lines && !lines->empty())
        form->replaceItemsFromVerification(*lines);
}

// Returns one text for each line whose trade or sale discount exceeds 100; exactly 100 passes.
// Lines that do not qualify for the purchase are skipped, so a half-filled row does not block
// saving. An empty list means nothing is refused.
QStringList PurchaseEntryScreen::refusedLines(const PurchaseFormState& s)
{
    QStringList refused;
    for (size_t i = 0; i < s.items.size(); ++i) {
        const PurchaseFormItem& line = *s.items[i];
        if (!qualifiesForPurchase(line, s.documentType))
            continue;
        for (const double percent : {line.tradeDiscountPct, line.saleDiscountPct})
            if (percent > 100) {
                refused << QStringLiteral("Line %1 (%2): a discount of %3% is more than 100%")
                               .arg(int(i) + 1).arg(line.itemName, formatQuantity(percent));
                // One text per line is enough: if both discounts are too high, the trade discount
                // is the one named.
                break;
            }
    }
    return refused;
}

// Returns true once the form has stored the purchase, and false if saving was not possible, was
// refused or failed. The page may be gone after each wait, so self is tested before members are
// used again.
QCoro::Task<bool> PurchaseEntryScreen::submit()
{
    // Once a save went through, this page sends nothing more: the page closes a moment later, and a
    // second press in between would record the purchase twice.
    if (m_saved || !m_canSubmit)
        co_return false;
    const Guarded<PurchaseEntryScreen> self(this);
    // A discount above 100 % would take the line below nothing: refused, with the line named.
    const QStringList refused = refusedLines(m_form.state());
    if (!refused.isEmpty()) {
        AppNotification::show(this, refused.join(QLatin1Char('\n')), AppNotificationType::Error);
        co_return false;
    }
    // Read before the wait, because the form's state may have changed by the time submit()
    // returns.
    const bool conversion = m_purchaseId && m_form.state().documentType == kDeliveryChallan;
    const bool ok = co_await m_form.submit();
    if (!self)
        co_return ok;
    if (!ok) {
        showState(m_form.state());
        co_return false;
    }
    // Set before the pause below. It blocks a second save and also makes holdsUnsavedWork() false,
    // so the window can be closed during the pause without a question.
    m_saved = true;
    m_save->setEnabled(false);
    co_await Clock::sleep(kCloseAfterSave);
    if (self)
        finish(conversion ? QVariant(kConverted) : QVariant(true));
    co_return true;
}

// The guard returns true to let the window close. With unsaved work it returns false and opens the
// discard question instead; if the user agrees, finish() sets m_leaving and the next close passes.
// The lambda holds a guarded pointer, so a screen that has already gone does not block its window.
void PurchaseEntryScreen::guardClosing(PageWindow* page)
{
    const Guarded<PurchaseEntryScreen> screen(this);
    page->setCloseGuard([screen] {
        if (!screen || screen->m_leaving || !screen->holdsUnsavedWork())
            return true;
        screen->cancel();
        return false;
    });
}

// The snapshot is taken after the load, so the stored values count as the starting point and not
// as the user's changes.
QCoro::Task<void> PurchaseEntryScreen::loadForEdit(QString id)
{
    const Guarded<PurchaseEntryScreen> self(this);
    co_await m_form.loadExistingPurchase(std::move(id));
    if (self)
        self->m_opened = workKey(self->m_form.state());
}

// Builds a value that is equal for two states with the same user-entered content. Messages, scan
// progress and the pending count are left out, so their changes do not count as work. A missing
// supplier or due date becomes null, which differs from a value that is set.
json PurchaseEntryScreen::workKey(const PurchaseFormState& s)
{
    json lines = json::array();
    // The name is kept beside the request data, so a change of name alone counts whatever
    // toRequestJson() holds.
    for (const PurchaseFormItemPtr& line : s.items)
        lines.push_back(json{{"name", ss(line->itemName)}, {"line", line->toRequestJson()}});
    return json{{"supplier", s.supplier ? json(ss(s.supplier->id)) : json()},
                {"type", ss(s.documentType)},
                {"reference", ss(s.invoiceReference)},
                {"date", s.purchaseDate.toMSecsSinceEpoch()},
                {"due", s.dueDate ? json(s.dueDate->toMSecsSinceEpoch()) : json()},
                {"mode", ss(s.paymentMode)},
                {"paid", s.amountPaid},
                {"notes", ss(s.notes)},
                {"lines", std::move(lines)}};
}

// False after a save and before the first snapshot. Because contents are compared, a change that
// is typed and then undone no longer counts.
bool PurchaseEntryScreen::holdsUnsavedWork() const
{
    return !m_saved && m_opened && workKey(m_form.state()) != *m_opened;
}

void PurchaseEntryScreen::leave()
{
    // The Back arrow leaves at once, without a result; the form keeps what it held.
    finish({});
}

// Reached from the Cancel button and from the close guard. The button asks even when nothing was
// changed, as there is no test here. The answer may come after the page has gone, hence the
// guarded pointer.
void PurchaseEntryScreen::cancel()
{
    const ConfirmText text = ConfirmText::discardUnsavedWork(QStringLiteral("discardPurchase"));
    const Guarded<PurchaseEntryScreen> self(this);
    ConfirmDialog::launch(text, [self] {
        if (self)
            self->finish({});
    }, this);
}

// The order matters: m_leaving must be set before close(), or the guard would ask about unsaved
// work again, and finished must be emitted before it, so that open() has the result when the
// window reports its closing.
void PurchaseEntryScreen::finish(const QVariant& result)
{
    m_leaving = true;
    m_result = result;
    Q_EMIT finished(result);
    close();
}

void PurchaseEntryScreen::openSupplierForm()
{
    PurchaseFormNotifier* form = &m_form; // the holder outlives the page
    AddSupplierForm::launch(this, [form](const SupplierDetails& details) { form->addNewSupplier(details); });
}

// The resize is only observed: the base class returns false, so the section still handles the
// event itself.
bool PurchaseEntryScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_items && event->type() == QEvent::Resize)
        layOutColumns();
    return QWidget::eventFilter(watched, event);
}

void PurchaseEntryScreen::layOutColumns()
{
    // The grid spans the items section: its inner width less the header's fixed cells.
    const int inner = m_items->contentsRect().width() - m_items->layout()->contentsMargins().left()
                      - m_items->layout()->contentsMargins().right();
    // If the width does not exceed the fixed cells, nothing is left for the columns and the last
    // layout is kept. A content width of 1000 with the section's layout margins of 12 on both
    // sides gives 976.
    if (inner > PurchaseLinesGrid::kFixedWidth)
        m_columns->layOut(inner);
}

} // namespace kelvora

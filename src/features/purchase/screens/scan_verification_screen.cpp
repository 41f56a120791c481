/*
 * Shows a scanned bill beside an editable grid of the rows read from it and turns the confirmed
 * grid into purchase lines. The constructor builds both panels around one ScanVerifyModel, whose
 * contentChanged signal keeps the heading, the counter and the Confirm button current, and then
 * shows the bill: an image at once, a PDF through a coroutine. Confirm and Cancel both end in
 * finish(), which stores the result before it signals and closes, so ask() can hand a copy to its
 * awaiting caller. The coroutines test a Guarded handle after their wait, as the screen may be
 * gone by then.
 */
#include "features/purchase/screens/scan_verification_screen.h"

#include "core/widgets/app_notification.h"
#include "core/guarded.h"
#include "core/widgets/busy_mark.h"
#include "core/widgets/plain_text_labels.h"
#include "features/purchase/widgets/purchase_page_bar.h"
#include "features/purchase/widgets/scan_verify_model.h"
#include "features/purchase/widgets/verify_column_picker.h"
#include "services/pdf_pages.h"
#include "widgets/confirm_dialog.h"
#include "widgets/icons/shell_icons.h"
#include "widgets/page_images_view.h"
#include "widgets/page_window.h"
#include "core/theme/css_colors.h"
#include "core/theme/app_theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

#include <memory>

namespace kelvora {

namespace {

// layOutBody() places the tabs by hand, so this is both the bar's height and the top edge of the
// panel under it.
constexpr int kTabBarHeight = 40;

// A cell editor that writes every keystroke into the grid, so the counts follow the typing.
class LiveCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Hooks the base class's line edit so that each edit is committed while the editor stays open.
    // textEdited fires for typing but not for setText(), so a value loaded by setEditorData() is
    // not written back.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            line->setFrame(false);
            // createEditor() is const, but commitData is a non-const signal, hence the cast.
            auto* self = const_cast<LiveCellDelegate*>(this);
            QObject::connect(line, &QLineEdit::textEdited, self, [self, line] { Q_EMIT self->commitData(line); });
        }
        return editor;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        // The grid echoes each written keystroke back: leave the field (and its caret) alone then.
        if (auto* line = qobject_cast<QLineEdit*>(editor); line && line->text() == index.data(Qt::EditRole).toString())
            return;
        // Reached when the cell and the field differ, as on opening a filled cell. Replacing the
        // text moves the caret to the end, which is why an echoed keystroke must not get this far.
        QStyledItemDelegate::setEditorData(editor, index);
    }
};

// The supplier name passed in wins over the one read from the bill, and a name of blanks counts as
// missing. With "  " passed in and "ABC" on the bill, the title is "Verify Scan - ABC". Trimming
// serves the test only; the name is shown as it came.
QString screenTitle(const OcrInvoiceData& bill, const std::optional<QString>& supplierName)
{
    QString name;
    if (supplierName && !supplierName->trimmed().isEmpty())
        name = *supplierName;
    else if (bill.supplierName && !bill.supplierName->trimmed().isEmpty())
        name = *bill.supplierName;
    else
        name = QStringLiteral("Invoice");
    return QStringLiteral("Verify Scan - ") + name;
}

// Only the fit depends on the kind of bill: a PDF is fitted to the column's width, an image to the
// column.
PageImagesView::Look billLook(bool pdf)
{
    PageImagesView::Look look;
    look.pageWidth = 1000;
    look.gap = 4; // pages 8 pixels apart
    look.cards = false;
    look.fitTo = pdf ? PageImagesView::Look::FitTo::ColumnWidth : PageImagesView::Look::FitTo::Column;
    look.fit.margin = 1;
    look.fit.minTop = 0;
    look.limits = {0.3, 6, true};
    return look;
}

} // namespace

// The order of the steps matters: the panels read m_bytes and m_model, and countRows() writes to
// labels in both the items panel and the bottom bar, so it can run only once both are built.
ScanVerificationScreen::ScanVerificationScreen(const OcrInvoiceData& bill, QByteArray fileBytes,
                                               std::optional<QString> supplierName, QWidget* parent)
    : QWidget(parent), m_bytes(std::move(fileBytes))
{
    setObjectName(QStringLiteral("scanVerificationScreen"));
    setAttribute(Qt::WA_StyledBackground);
    QVBoxLayout* page = purchasePageColumn(this);
    const PurchasePageBar appBar = purchasePageBar(this, QStringLiteral("verifyAppBar"), [this] { cancel(); });
    QWidget* bar = appBar.bar;
    QHBoxLayout* barRow = appBar.row;
    m_title = new QLabel(screenTitle(bill, supplierName), bar);
    m_title->setObjectName(QStringLiteral("screenTitle"));
    m_title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 600;"));
    barRow->addWidget(m_title, 1);
    page->addWidget(bar);

    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("verifyBody"));
    m_body->installEventFilter(this);
    m_tabs = new QTabBar(m_body);
    m_tabs->setObjectName(QStringLiteral("verifyTabs"));
    m_tabs->addTab(QStringLiteral("Invoice Image"));
    m_tabs->addTab(QStringLiteral("Extracted Items"));
    m_tabs->setExpanding(true);
    m_tabs->setDrawBase(true);
    // Connected after the tabs are added, because adding the first tab already emits
    // currentChanged, and layOutBody() would then use a divider and panels that are still null.
    connect(m_tabs, &QTabBar::currentChanged, this, [this] { layOutBody(); });
    m_divider = new QWidget(m_body);
    m_divider->setAttribute(Qt::WA_StyledBackground);
    m_divider->setStyleSheet(QStringLiteral("background: " CSS_BORDER ";"));
    m_billPanel = buildBillPanel();
    // The model has to exist before the items panel, which sets it on the grid and sizes the
    // columns from its types.
    m_model = new ScanVerifyModel(scan_verify::startingRows(bill), this);
    m_itemsPanel = buildItemsPanel();
    page->addWidget(m_body, 1);
    page->addWidget(buildBottomBar());

    connect(m_model, &ScanVerifyModel::contentChanged, this, &ScanVerificationScreen::countRows);
    // The starting rows went in before the connection was made, so the first count is asked for
    // here.
    countRows();

    // The content of the bytes decides the path. The task from drawPdf() is dropped; the coroutine
    // runs on by itself.
    if (scan_verify::isPdf(m_bytes)) {
        drawPdf();
    } else {
        QImage image = QImage::fromData(m_bytes);
        if (image.isNull()) {
            m_billFailed->setText(QStringLiteral("Could not show this file"));
            m_billStack->setCurrentWidget(m_billFailed);
        } else {
            // For an image billShown() goes out during construction, before a caller can connect
            // to it, so callers have to ask billReady() first.
            showPages({std::move(image)});
        }
        m_billReady = true;
    }
}

// Runs while the members are still intact; drawPdf() or pickColumnMeaning() may be waiting at this
// point with a handle on this screen.
ScanVerificationScreen::~ScanVerificationScreen()
{
    endGuards(this);
}

// Builds a stack of three pages (busy mark, bill, failure text) of which one shows at a time;
// drawPdf(), showPages() and the constructor switch between them.
QWidget* ScanVerificationScreen::buildBillPanel()
{
    auto* panel = new QWidget(m_body);
    panel->setObjectName(QStringLiteral("billPanel"));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    m_billStack = new QStackedWidget(panel);
    m_busyPage = new QWidget(m_billStack);
    auto* busyColumn = new QVBoxLayout(m_busyPage);
    m_busy = new BusyMark(m_busyPage, 32);
    busyColumn->addWidget(m_busy, 0, Qt::AlignCenter);
    m_billView = new PageImagesView(billLook(scan_verify::isPdf(m_bytes)), m_billStack);
    // The text is the one for a PDF; the constructor replaces it when the bytes are no PDF and do
    // not decode as an image either.
    m_billFailed = new QLabel(QStringLiteral("Failed to load PDF preview"), m_billStack);
    m_billFailed->setObjectName(QStringLiteral("billFailed"));
    m_billFailed->setAlignment(Qt::AlignCenter);
    m_billFailed->setStyleSheet(QStringLiteral("color: " CSS_TEXT_GREY "; font-size: 14px;"));
    m_billStack->addWidget(m_busyPage);
    m_billStack->addWidget(m_billView);
    m_billStack->addWidget(m_billFailed);
    column->addWidget(m_billStack);
    return panel;
}

// Builds the heading and the grid. Two kinds of click are handled here: one on a header changes a
// column's meaning, one in the delete column removes the row.
QWidget* ScanVerificationScreen::buildItemsPanel()
{
    auto* panel = new QWidget(m_body);
    panel->setObjectName(QStringLiteral("itemsPanel"));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(8);
    auto* headingRow = new QHBoxLayout;
    m_heading = new QLabel(panel);
    m_heading->setObjectName(QStringLiteral("itemsHeading"));
    m_heading->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 600;"));
    headingRow->addWidget(m_heading);
    headingRow->addStretch(1);
    auto* hint = new QLabel(QStringLiteral("↓ Tap headers to remap columns"), panel);
    hint->setStyleSheet(QStringLiteral("color: " CSS_TEXT_GREY "; font-size: 12px;"));
    headingRow->addWidget(hint);
    column->addLayout(headingRow);

    m_grid = new QTableView(panel);
    m_grid->setObjectName(QStringLiteral("verifyGrid"));
    m_grid->setModel(m_model);
    // A view does not take ownership of its delegate, so the grid is made its parent to have it
    // deleted.
    m_grid->setItemDelegate(new LiveCellDelegate(m_grid));
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(32);
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    // With all triggers on, a single click or a move to another cell opens the editor of a cell
    // the model lets be edited; selection is off, as nothing here uses it.
    m_grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    m_grid->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_grid->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_grid->setStyleSheet(QStringLiteral("QTableView { background: white; gridline-color: " CSS_BORDER "; border: 1px solid " CSS_BORDER "; }"
                                         "QHeaderView::section { background: " CSS_PRIMARY_TINT "; color: " CSS_PRIMARY_DARK "; font-weight: 600;"
                                         " border: none; border-right: 1px solid " CSS_BORDER "; padding: 4px; }"));
    QHeaderView* header = m_grid->horizontalHeader();
    header->setSectionsClickable(true);
    header->setHighlightSections(false);
    header->setMinimumSectionSize(20);
    // Fixed sections cannot be dragged by the user; their widths come from the resizeSection()
    // calls here and in sizeColumn(). The sections exist by now because the model was set above.
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->resizeSection(ScanVerifyModel::kNumberColumn, ScanVerifyModel::kNumberWidth);
    header->resizeSection(ScanVerifyModel::kDeleteColumn, ScanVerifyModel::kDeleteWidth);
    for (int c = 0; c < scan_verify::kColumnCount; ++c)
        sizeColumn(c);
    connect(header, &QHeaderView::sectionClicked, this, [this](int section) {
        // Header sections also count the number and delete columns, so the section is mapped to a
        // data column first; a negative answer means there is no meaning to pick.
        const int column = ScanVerifyModel::dataColumn(section);
        if (column >= 0)
            pickColumnMeaning(column);
    });
    connect(m_grid, &QTableView::clicked, this, [this](const QModelIndex& index) {
        // The row goes at once, without a question. No proxy lies between view and model, so the
        // view's row is the model's row.
        if (index.column() == ScanVerifyModel::kDeleteColumn)
            m_model->removeRowAt(index.row());
    });
    column->addWidget(m_grid, 1);
    return panel;
}

// The counter label starts empty and is filled by countRows().
QWidget* ScanVerificationScreen::buildBottomBar()
{
    auto* bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("verifyBottomBar"));
    bottom->setFixedHeight(60);
    bottom->setAttribute(Qt::WA_StyledBackground);
    bottom->setStyleSheet(QStringLiteral("#verifyBottomBar { background: white; border-top: 1px solid " CSS_BORDER "; }"));
    auto* row = new QHBoxLayout(bottom);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(8);
    m_valid = new QLabel(bottom);
    m_valid->setObjectName(QStringLiteral("validItems"));
    m_valid->setStyleSheet(QStringLiteral("background: " CSS_PRIMARY_TINT "; color: " CSS_PRIMARY_DARK "; border-radius: 12px; padding: 4px 10px;"));
    row->addWidget(m_valid, 0, Qt::AlignVCenter);
    row->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), bottom);
    m_cancel->setObjectName(QStringLiteral("cancel"));
    connect(m_cancel, &QPushButton::clicked, this, &ScanVerificationScreen::cancel);
    row->addWidget(m_cancel);
    // Qt would read the ampersand in a button's text as a shortcut mark, so the caption goes
    // through literalText().
    m_confirm = new QPushButton(literalText(QStringLiteral("Confirm & Add to Purchase")), bottom);
    m_confirm->setObjectName(QStringLiteral("confirm"));
    m_confirm->setStyleSheet(QStringLiteral("QPushButton { background: " CSS_PRIMARY "; color: white; border-radius: 6px; padding: 8px 14px; }")
                             + AppTheme::disabledButtonRules());
    connect(m_confirm, &QPushButton::clicked, this, &ScanVerificationScreen::confirm);
    row->addWidget(m_confirm);
    return bottom;
}

// The bill, bytes and name are taken by value, so the coroutine owns them whatever becomes of the
// caller's copies.
QCoro::Task<std::optional<PurchaseLines>> ScanVerificationScreen::ask(OcrInvoiceData bill, QByteArray fileBytes,
                                                                      std::optional<QString> supplierName, QWidget* opener)
{
    auto* screen = new ScanVerificationScreen(bill, std::move(fileBytes), std::move(supplierName));
    // Held apart from the screen, so the answer can be read after the page has closed. It stays
    // empty when the window is closed without confirm().
    auto answer = std::make_shared<std::optional<PurchaseLines>>();
    connect(screen, &ScanVerificationScreen::finished, screen, [screen, answer] { *answer = screen->result(); });
    PageWindow* page = PageWindow::open(screen, screen->titleLabel()->text(), opener);
    co_await PageWindow::waitClosed(page);
    co_return *answer;
}

// Shows the busy page, waits for the pages, then shows them or the failure text.
QCoro::Task<void> ScanVerificationScreen::drawPdf()
{
    m_billStack->setCurrentWidget(m_busyPage);
    const Guarded<ScanVerificationScreen> self(this);
    // A PDF point is 1/72 inch, so the scale is 200 / 72, about 2.78 pixels a point: an A4 page
    // 595 points wide comes to about 1653 pixels.
    Result<PdfPageImages> pages = co_await renderPdfPages(m_bytes, kPdfDotsPerInch / 72.0);
    // Tested before any member is touched, since the page can be closed while the PDF is being
    // drawn.
    if (!self)
        co_return;
    // Set ahead of both exits below, so whoever hears billShown() already finds billReady() true.
    m_billReady = true;
    if (pages.isFailure())
        qWarning().noquote() << "Error rasterizing PDF: " + pages.failure().message;
    // A PDF that yields no pages counts as failed too. The failure is tested first, so data() is
    // read only from a success.
    if (pages.isFailure() || pages.data().pages.isEmpty()) {
        m_billStack->setCurrentWidget(m_billFailed);
        Q_EMIT billShown();
        co_return;
    }
    // Asked while the result is whole; the pages are moved out of it just below.
    if (pages.data().leftSomeOut())
        AppNotification::snackBar(this, pages.data().leftOutText() + QStringLiteral(" of this file"));
    showPages(std::move(pages.data().pages));
}

// Shared end of the image and PDF paths. The signal comes last, so a listener calling shownBill()
// gets the view with its pages in.
void ScanVerificationScreen::showPages(QList<QImage> pages)
{
    m_billView->setPages(std::move(pages));
    m_billStack->setCurrentWidget(m_billView);
    Q_EMIT billShown();
}

QWidget* ScanVerificationScreen::shownBill() const
{
    return m_billStack->currentWidget();
}

// The panels inside the body have no layout to place them, so each resize of the body has to lead
// to layOutBody(). The event is only watched and goes on to the base class.
bool ScanVerificationScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_body && event->type() == QEvent::Resize)
        layOutBody();
    return QWidget::eventFilter(watched, event);
}

void ScanVerificationScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layOutBody();
}

// Places the tabs, divider and panels from the body's present size. Exactly 900 pixels still gives
// tabs; 901 gives two panels.
void ScanVerificationScreen::layOutBody()
{
    const QRect area = m_body->rect();
    m_sideBySide = area.width() > kSideBySideAbove;
    m_tabs->setVisible(!m_sideBySide);
    if (m_sideBySide) {
        m_divider->show();
        m_billPanel->show();
        m_itemsPanel->show();
        // One pixel is set aside for the divider, and what the division drops goes to the grid: at
        // 1000 wide the bill gets 999 * 2 / 5 = 399, the divider sits at 399 and the grid gets the
        // remaining 600.
        const int billWidth = (area.width() - 1) * 2 / 5;
        m_billPanel->setGeometry(0, 0, billWidth, area.height());
        m_divider->setGeometry(billWidth, 0, 1, area.height());
        m_itemsPanel->setGeometry(billWidth + 1, 0, area.width() - billWidth - 1, area.height());
        return;
    }
    m_divider->hide();
    m_tabs->setGeometry(0, 0, area.width(), kTabBarHeight);
    // A body lower than the tab bar gives a height of 0 instead of a negative one.
    const QRect below(0, kTabBarHeight, area.width(), std::max(0, area.height() - kTabBarHeight));
    const bool billTab = m_tabs->currentIndex() == 0;
    // Both panels get the same rectangle, so changing tabs comes down to which one is visible.
    m_billPanel->setGeometry(below);
    m_itemsPanel->setGeometry(below);
    m_billPanel->setVisible(billTab);
    m_itemsPanel->setVisible(!billTab);
}

// Expects a column from 0 to kColumnCount - 1 and does not check it. The wider of cell and title
// wins: a title of 58 pixels needs 58 + 14 = 72, so a cell width of 60 gives way to it.
void ScanVerificationScreen::sizeColumn(int column)
{
    const int width = scan_verify::cellWidth(m_model->columnTypes()[size_t(column)]);
    // Room for the title and its drop-down arrow besides the cell's own width.
    const int titleWidth = m_grid->horizontalHeader()->fontMetrics().horizontalAdvance(
                               m_model->headerData(column + ScanVerifyModel::kFirstDataColumn, Qt::Horizontal).toString())
                           + 14;
    m_grid->horizontalHeader()->resizeSection(column + ScanVerifyModel::kFirstDataColumn, std::max(width, titleWidth));
}

QCoro::Task<void> ScanVerificationScreen::pickColumnMeaning(int column)
{
    // The header's handler sends only columns from 0 up, but the method is public, and the column
    // indexes the type list below.
    if (column < 0 || column >= scan_verify::kColumnCount)
        co_return;
    auto* picker = new VerifyColumnPicker(m_model->columnTypes()[size_t(column)], this);
    auto chosen = std::make_shared<std::optional<scan_verify::FieldType>>();
    // The choice is copied at the moment of acceptance, so nothing is read from the picker after
    // the wait.
    connect(picker, &QDialog::accepted, picker, [picker, chosen] { *chosen = picker->chosen(); });
    const Guarded<ScanVerificationScreen> self(this);
    const bool picked = co_await askDialog(picker);
    // The handle is tested first; a dismissed picker or an empty choice leaves the column as it
    // was.
    if (!self || !picked || !*chosen)
        co_return;
    m_model->setColumnType(column, **chosen);
    // Has to follow setColumnType(), because the width is worked out from the new type and its
    // title.
    sizeColumn(column);
}

// The heading counts all rows, the label below only the valid ones, and Confirm needs at least one
// of those.
void ScanVerificationScreen::countRows()
{
    m_heading->setText(QStringLiteral("Extracted %1 Items").arg(m_model->rowCount()));
    const int valid = m_model->validCount();
    m_valid->setText(QString::number(valid) + QStringLiteral(" valid items"));
    m_confirm->setEnabled(valid > 0);
}

void ScanVerificationScreen::confirm()
{
    // Repeats the button's condition, since confirm() can also be called directly.
    if (m_model->validCount() == 0)
        return;
    finish(scan_verify::linesFromRows(m_model->rows(), m_model->columnTypes()));
}

void ScanVerificationScreen::cancel()
{
    finish(std::nullopt);
}

// The first answer stands: a later confirm() or cancel() changes nothing and emits nothing.
void ScanVerificationScreen::finish(std::optional<PurchaseLines> result)
{
    if (m_finished)
        return;
    m_finished = true;
    m_result = std::move(result);
    // Emitted after the result is stored and before closing, because ask() copies result() in its
    // handler for this signal.
    Q_EMIT finished();
    close();
}

} // namespace kelvora

/*
 * Builds the coloured band over the invoice list and the bar for selection mode, and keeps their
 * texts, icons and checked chips in step with the values handed in. A click or an edit in the band
 * is only reported by signal; what is seen changes when showCount, showSync or showFilter is
 * called. Until those calls come, the count is blank, the sync button has no icon and no chip is
 * checked. The selection bar has no signals of its own and hands out its buttons for others to
 * connect.
 */
#include "features/invoices/widgets/invoice_list_header.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/busy_mark.h"
#include "core/widgets/plain_text_labels.h"
#include "features/invoices/models/invoice_row.h"
#include "features/invoices/widgets/invoice_icons.h"
#include "core/theme/css_colors.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvora {

namespace {

// The literals are joined at compile time, so the CSS_ colours must be string literal macros. The
// radius of 15 is half the chips' fixed height of 30, which rounds their ends; change the two
// together.
const QString kChipStyle = QStringLiteral(
    "QPushButton { background: rgba(255,255,255,0.16); color: rgba(255,255,255,0.85); border: none;"
    " border-radius: 15px; padding: 0 16px; font-size: 13px; font-weight: 500; }"
    "QPushButton:hover { background: rgba(255,255,255,0.26); }"
    "QPushButton:checked { background: white; color: " CSS_PRIMARY "; font-weight: 700; }");

} // namespace

InvoiceListHeader::InvoiceListHeader(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("invoiceListHeader"));
    // Each rule is tied to the object name set above. Without it the gradient would cascade to the
    // child widgets, and the labels would paint it again behind their text. The radius of 18 is
    // half the tool buttons' 36 pixels, so the hover mark is a circle.
    setStyleSheet(QStringLiteral("#invoiceListHeader { background: qlineargradient(x1:0, y1:0, x2:1, y2:1,"
                                 " stop:0 " CSS_PRIMARY ", stop:1 " CSS_PRIMARY_DARK "); }"
                                 "#invoiceListHeader QToolButton { border: none; border-radius: 18px; }"
                                 "#invoiceListHeader QToolButton:hover { background: rgba(255,255,255,0.18); }"
                                 "#invoiceListHeader QToolButton::menu-indicator { image: none; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 14);
    column->setSpacing(12);

    // Title row.
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(12);
    auto* icon = new QLabel(this);
    icon->setFixedSize(40, 40);
    icon->setAlignment(Qt::AlignCenter);
    icon->setStyleSheet(QStringLiteral("background: rgba(255,255,255,0.18); border-radius: 10px;"));
    icon->setPixmap(invoiceIcon(QStringLiteral("invoice"), AppColors::white, 22));
    titleRow->addWidget(icon);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    auto* title = new QLabel(QStringLiteral("Invoices"), this);
    title->setObjectName(QStringLiteral("invoiceTitle"));
    title->setFont(interFont(20, QFont::Bold));
    setTextColour(title, AppColors::white);
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("invoiceCount"));
    m_count->setFont(interFont(12, QFont::Medium));
    setTextColour(m_count, QColor(255, 255, 255, 210));
    titles->addWidget(title);
    titles->addWidget(m_count);
    titleRow->addLayout(titles);
    titleRow->addStretch(1);

    m_sync = new QToolButton(this);
    m_sync->setObjectName(QStringLiteral("invoiceSyncButton"));
    m_sync->setFixedSize(36, 36);
    m_sync->setIconSize(QSize(22, 22));
    m_sync->setCursor(Qt::PointingHandCursor);
    // Spinner and badge are children of the button, so they are placed in its coordinates and move
    // with it. An 18 pixel mark in a 36 pixel button leaves (36 - 18) / 2 = 9 on each side, hence
    // the move to 9, 9.
    m_syncBusy = new BusyMark(m_sync, 18, AppColors::white);
    m_syncBusy->setObjectName(QStringLiteral("invoiceSyncBusy"));
    m_syncBusy->move(9, 9);
    m_syncBusy->hide();
    m_badge = new QLabel(m_sync);
    m_badge->setObjectName(QStringLiteral("invoiceSyncBadge"));
    m_badge->setAlignment(Qt::AlignCenter);
    m_badge->setFont(interFont(10, QFont::Bold));
    m_badge->setStyleSheet(QStringLiteral("background: " CSS_ERROR "; color: white; border-radius: 8px; padding: 0 4px;"));
    // The badge covers a corner of the button; clicks there must still reach the button.
    m_badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_badge->hide();
    // Installed only once the badge exists, because the filter calls placeBadge, which uses it.
    m_sync->installEventFilter(this);
    connect(m_sync, &QToolButton::clicked, this, &InvoiceListHeader::syncClicked);
    titleRow->addWidget(m_sync);

    m_more = new QToolButton(this);
    m_more->setObjectName(QStringLiteral("invoiceMoreButton"));
    m_more->setToolTip(QStringLiteral("More options"));
    m_more->setFixedSize(36, 36);
    m_more->setIconSize(QSize(22, 22));
    m_more->setIcon(invoiceIcon(QStringLiteral("more"), AppColors::white, 22));
    m_more->setPopupMode(QToolButton::InstantPopup);
    m_more->setCursor(Qt::PointingHandCursor);
    // QToolButton::setMenu takes no ownership, so the menu is given the button as its parent to be
    // deleted with it.
    auto* menu = new QMenu(m_more);
    menu->setObjectName(QStringLiteral("invoiceMoreMenu"));
    QAction* download = menu->addAction(QStringLiteral("Download all cloud invoices"));
    download->setObjectName(QStringLiteral("invoiceDownloadAll"));
    download->setData(QStringLiteral("download_all"));
    connect(download, &QAction::triggered, this, &InvoiceListHeader::downloadAllChosen);
    m_more->setMenu(menu);
    titleRow->addWidget(m_more);

    m_new = new QPushButton(QStringLiteral("New"), this);
    m_new->setObjectName(QStringLiteral("invoiceNewButton"));
    m_new->setIcon(invoiceIcon(QStringLiteral("add"), AppColors::primary, 18));
    m_new->setCursor(Qt::PointingHandCursor);
    m_new->setMinimumHeight(36);
    m_new->setStyleSheet(QStringLiteral("QPushButton { background: white; color: " CSS_PRIMARY "; border: none; border-radius: 10px;"
                                        " padding: 0 16px; font-size: 14px; font-weight: 700; }"
                                        "QPushButton:hover { background: " CSS_PRIMARY_TINT "; }"));
    connect(m_new, &QPushButton::clicked, this, &InvoiceListHeader::newClicked);
    titleRow->addSpacing(4);
    titleRow->addWidget(m_new);
    column->addLayout(titleRow);

    // Search.
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("invoiceSearch"));
    m_search->setPlaceholderText(QStringLiteral("Search invoice #, customer, amount..."));
    m_search->addAction(QIcon(invoiceIcon(QStringLiteral("search"), AppColors::textGrey, 18)), QLineEdit::LeadingPosition);
    m_search->setClearButtonEnabled(true);
    m_search->setMinimumHeight(40);
    m_search->setStyleSheet(QStringLiteral("QLineEdit { background: white; border: none; border-radius: 10px;"
                                           " padding: 0 8px; font-size: 14px; color: " CSS_TEXT "; }"));
    connect(m_search, &QLineEdit::textEdited, this, &InvoiceListHeader::searchEdited);
    // The clear button changes the text without an edit.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Other text is left to textEdited, or each key press would be reported twice. Deleting
        // the last character by hand fires both signals, so searchEdited with an empty text can
        // arrive twice in a row.
        if (text.isEmpty())
            Q_EMIT searchEdited(text);
    });
    column->addWidget(m_search);

    // Chips, one row that scrolls sideways when narrow.
    auto* chipsArea = new QScrollArea(this);
    chipsArea->setObjectName(QStringLiteral("invoiceChips"));
    chipsArea->setFrameShape(QFrame::NoFrame);
    chipsArea->setWidgetResizable(true);
    chipsArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    chipsArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The second selector reaches the widget that holds the chips, so that the header's gradient
    // shows behind them.
    chipsArea->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto* chips = new QWidget(chipsArea);
    auto* chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(0, 0, 0, 0);
    chipRow->setSpacing(8);
    for (const QString& label : invoice_rows::kFilters) {
        auto* chip = new QPushButton(literalText(label), chips);
        // The raw label ends the object name, keys the map and is what filterChosen sends, so
        // showFilter and chip() need that spelling and not the button's text.
        chip->setObjectName(QStringLiteral("invoiceChip_") + label);
        chip->setCheckable(true);
        // Qt refuses to uncheck the checked button of an exclusive group, which would block the
        // undo in the click handler below.
        chip->setAutoExclusive(false);
        chip->setFixedHeight(30);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setStyleSheet(kChipStyle);
        // Qt has toggled the chip before clicked fires, so flipping it again restores the state
        // from before the click. An unchecked chip becomes checked by the click, unchecked here,
        // and checked again only when showFilter names it. setChecked does not emit clicked, so
        // this cannot call itself.
        connect(chip, &QPushButton::clicked, this, [this, label] {
            // The chip shows the filter held elsewhere, not its own click.
            m_chips.value(label)->setChecked(!m_chips.value(label)->isChecked());
            Q_EMIT filterChosen(label);
        });
        chipRow->addWidget(chip);
        m_chips.insert(label, chip);
    }
    chipRow->addStretch(1);
    chipsArea->setWidget(chips);
    chipsArea->setFixedHeight(32);
    column->addWidget(chipsArea);
}

void InvoiceListHeader::showCount(int loadedRows)
{
    m_count->setText(QString::number(loadedRows) + QStringLiteral(" invoices · Live API"));
}

// Syncing wins over any count, and a count of zero or less means all synced. For example,
// showSync(false, 3) gives the amber icon and a badge reading 3, while showSync(true, 3) gives the
// spinner and hides the badge, though its text is set to 3 as well.
void InvoiceListHeader::showSync(bool syncing, int pendingCount)
{
    // A disabled button emits no clicked, so syncClicked cannot come from a press while a sync is
    // shown.
    m_sync->setEnabled(!syncing);
    m_syncBusy->setVisible(syncing);
    if (syncing) {
        m_sync->setIcon(QIcon());
        m_sync->setToolTip(QStringLiteral("Syncing..."));
    } else if (pendingCount < 1) {
        m_sync->setIcon(invoiceIcon(QStringLiteral("cloudDone"), AppColors::white, 22));
        m_sync->setToolTip(QStringLiteral("All invoices synced"));
    } else {
        m_sync->setIcon(invoiceIcon(QStringLiteral("syncProblem"), AppColors::amber300, 22));
        m_sync->setToolTip(QString::number(pendingCount) + QStringLiteral(" invoice(s) pending sync — tap to sync now"));
    }
    m_badge->setVisible(!syncing && pendingCount > 0);
    m_badge->setText(QString::number(pendingCount));
    // Comes after setText, because the badge's width is measured from its text.
    placeBadge();
}

// Pins the badge to the button's top right corner, 16 high and at least 16 wide. In a button 36
// wide, a badge of 16 starts at x = 20 and one of 24 at x = 12, so longer numbers grow to the
// left.
void InvoiceListHeader::placeBadge()
{
    m_badge->adjustSize();
    const int w = std::max(16, m_badge->sizeHint().width());
    m_badge->setFixedSize(w, 16);
    m_badge->move(m_sync->width() - w, 0);
}

// At most one chip ends up checked, and a filter that matches no label leaves them all unchecked.
// This sends no filterChosen, since that signal hangs on clicked.
void InvoiceListHeader::showFilter(const QString& filter)
{
    for (auto it = m_chips.begin(); it != m_chips.end(); ++it)
        it.value()->setChecked(it.key() == filter);
}

// No layout holds the badge, so it has to be moved by hand when the button's size changes. The
// event is passed on, so the button still handles its own resize.
bool InvoiceListHeader::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_sync && event->type() == QEvent::Resize)
        placeBadge();
    return QFrame::eventFilter(watched, event);
}

// The sheet finds the buttons by object name, so a renamed button loses its colours. The PDF
// button has no text until showCount is called.
InvoiceSelectionBar::InvoiceSelectionBar(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("invoiceSelectionBar"));
    setStyleSheet(QStringLiteral("#invoiceSelectionBar { background: white; border-top: 1px solid " CSS_BORDER "; }"
                                 "QPushButton { border-radius: 8px; padding: 0 14px; font-size: 13px; font-weight: 600;"
                                 " min-height: 34px; }"
                                 "QPushButton#invoiceSelectAll, QPushButton#invoiceSelectionCancel"
                                 " { background: transparent; color: " CSS_PRIMARY "; border: none; }"
                                 "QPushButton#invoiceSelectAll:hover, QPushButton#invoiceSelectionCancel:hover"
                                 " { background: " CSS_PRIMARY_TINT "; }"
                                 "QPushButton#invoiceBulkPdf { background: " CSS_RED_600 "; color: white; border: none; }"
                                 "QPushButton#invoiceBulkPdf:hover { background: " CSS_RED_700 "; }"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(20, 10, 20, 10);
    row->setSpacing(8);
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("invoiceSelectedCount"));
    m_count->setFont(interFont(15, QFont::Bold));
    setTextColour(m_count, AppColors::text);
    row->addWidget(m_count);
    row->addStretch(1);
    m_selectAll = new QPushButton(QStringLiteral("Select All"), this);
    m_selectAll->setObjectName(QStringLiteral("invoiceSelectAll"));
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("invoiceSelectionCancel"));
    m_pdf = new QPushButton(this);
    m_pdf->setObjectName(QStringLiteral("invoiceBulkPdf"));
    m_pdf->setIcon(invoiceIcon(QStringLiteral("pdf"), AppColors::white, 16));
    // The order in this list is the order from left to right in the bar.
    for (QPushButton* b : {m_selectAll, m_cancel, m_pdf}) {
        b->setCursor(Qt::PointingHandCursor);
        row->addWidget(b);
    }
}

// The same number goes to the label and the PDF button: 3 gives "3 selected" and "PDF (3)".
// Whether the button is enabled is not touched, at 0 either.
void InvoiceSelectionBar::showCount(int selected)
{
    m_count->setText(QString::number(selected) + QStringLiteral(" selected"));
    m_pdf->setText(QStringLiteral("PDF (") + QString::number(selected) + QLatin1Char(')'));
}

} // namespace kelvora

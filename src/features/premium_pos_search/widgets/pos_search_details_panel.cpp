/*
 * Builds a three-page stack (a hint, a stocked batch, a master-list item) once, then refills its
 * labels whenever showDetails is called. The constructor adds the pages in the order that
 * showDetails relies on for its page numbers. For a batch, showBatch writes the texts and colours
 * and then has layPrices measure the finished labels and rearrange the chips and price cells. A
 * resize runs the same measuring, so the arrangement follows both the content and the width. The
 * builders create the widgets and keep pointers to those that change later; the Qt parents own
 * them.
 */
#include "features/premium_pos_search/widgets/pos_search_details_panel.h"
#include "core/date_text.h"

#include "core/theme/app_colors.h"
#include "widgets/elided_label.h"
#include "widgets/pos_icons.h"
#include "features/premium_pos_search/providers/search_pipeline.h"
#include "core/theme/css_colors.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace kelvora {

namespace {

// A medicine's or a maker's name: wrapped anywhere into three lines at most, never widening the panel.
QLabel* nameText(const QString& style, QWidget* parent, const QString& name)
{
    ElidedLabel* l = nameLabel(QString(), parent, 3);
    l->setStyleSheet(style);
    l->setObjectName(name);
    return l;
}

QLabel* label(const QString& text, const QString& style, QWidget* parent, const QString& name = {})
{
    auto* l = new QLabel(text, parent);
    l->setStyleSheet(style);
    // Fixed captions pass no name. A named label can be looked up later, as showBatch does with
    // the stock caption.
    if (!name.isEmpty())
        l->setObjectName(name);
    return l;
}

QLabel* iconLabel(PosIcon icon, const QColor& colour, int size, QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setPixmap(posIcon(icon, colour, size).pixmap(size, size));
    l->setFixedSize(size, size);
    return l;
}

// The CSS_ colours are joined to their neighbours as adjacent string literals at compile time, so
// they must stay literal macros; a QColor or a runtime string would not fit here.
const QString kCaption = QStringLiteral("color: " CSS_TEXT_GREY "; font-size: 11px; font-weight: 600;");
const QString kValue = QStringLiteral("color: " CSS_TEXT "; font-size: 14px; font-weight: 600;");

// A stored text as shown: the fallback stands for an empty one.
QString shown(const QString& text, const QString& fallback)
{
    return text.isEmpty() ? fallback : text;
}


} // namespace

PosSearchDetailsPanel::PosSearchDetailsPanel(QWidget* parent) : QStackedWidget(parent)
{
    setObjectName(QStringLiteral("posDetailsPanel"));
    // The order of these calls sets the page numbers: 0 for the hint, 1 for the batch, 2 for the
    // master item. showDetails switches by these numbers, so a page inserted or moved here needs
    // the same change there.
    addWidget(buildHint());
    addWidget(buildBatch());
    addWidget(buildMaster());
}

QWidget* PosSearchDetailsPanel::buildHint()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("posDetailsHint"));
    auto* column = new QVBoxLayout(page);
    // Equal stretches above and below keep the icon and the text in the middle of the page's
    // height.
    column->addStretch(1);
    auto* icon = iconLabel(PosIcon::Touch, AppColors::hint, 40, page);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    auto* text = label(QStringLiteral("Hover or use arrows to view details"), QStringLiteral("color: " CSS_HINT "; font-size: 13px;"), page);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    column->addWidget(text);
    column->addStretch(1);
    return page;
}

QWidget* PosSearchDetailsPanel::buildBatch()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("posDetailsBatch"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(10);

    auto* head = new QHBoxLayout;
    head->addWidget(iconLabel(PosIcon::Medicine, AppColors::primary, 22, page));
    m_name = nameText(QStringLiteral("color: " CSS_TEXT "; font-size: 16px; font-weight: bold;"), page, QStringLiteral("detailsName"));
    head->addWidget(m_name, 1);
    column->addLayout(head);

    // Makes one "caption: value" pill and hands its value label back through the reference, so the
    // member is usable only after the call. The pill's object name is the label's name plus
    // "Chip", for example detailsBatchChip, and the style sheets select by that exact name.
    auto chip = [page](const QString& caption, QLabel*& value, const QString& name) {
        auto* box = new QWidget(page);
        box->setObjectName(name + QStringLiteral("Chip"));
        box->setAttribute(Qt::WA_StyledBackground);
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(8, 4, 8, 4);
        row->setSpacing(4);
        row->addWidget(label(caption + QStringLiteral(":"), QStringLiteral("color: " CSS_TEXT_GREY "; font-size: 12px;"), box));
        value = label(QString(), QString(), box, name);
        row->addWidget(value);
        return box;
    };
    m_chips = new QGridLayout;
    m_chips->setHorizontalSpacing(8);
    m_chips->setVerticalSpacing(6);
    m_batchChip = chip(QStringLiteral("Batch"), m_batch, QStringLiteral("detailsBatch"));
    // The selector names the chip itself; a bare declaration would cascade into the caption and
    // value labels inside and give them the background and rounding too.
    m_batchChip->setStyleSheet(QStringLiteral("QWidget#detailsBatchChip { background: " CSS_GREY_BAR "; border-radius: 6px; }"));
    m_batch->setStyleSheet(QStringLiteral("color: " CSS_TEXT "; font-size: 12px; font-weight: 600;"));
    m_expiryChip = chip(QStringLiteral("Expiry"), m_expiry, QStringLiteral("detailsExpiry"));
    m_chips->addWidget(m_batchChip, 0, 0, Qt::AlignLeft);
    m_chips->addWidget(m_expiryChip, 0, 1, Qt::AlignLeft);
    // The empty third column takes the spare width, so the chips keep their own size at the left.
    m_chips->setColumnStretch(2, 1);
    column->addLayout(m_chips);

    // The price strip: MRP, SP (the selling price, larger), PTR, GST and the margin.
    auto* strip = new QWidget(page);
    strip->setObjectName(QStringLiteral("detailsPrices"));
    strip->setAttribute(Qt::WA_StyledBackground);
    strip->setStyleSheet(QStringLiteral("QWidget#detailsPrices { background: " CSS_GREY_50 "; border: 1px solid " CSS_BORDER "; border-radius: 8px; }"));
    m_prices = new QGridLayout(strip);
    m_prices->setContentsMargins(10, 8, 10, 8);
    m_prices->setHorizontalSpacing(10);
    m_prices->setVerticalSpacing(8);
    // Makes a caption over a value and appends the cell to m_priceColumns without placing it in
    // the grid; layPrices does the placing. The order of the calls below is therefore the order on
    // screen, from left to right and then down.
    auto price = [this, strip](const QString& caption, QLabel*& value, const QString& name, const QString& style) {
        auto* cell = new QWidget(strip);
        auto* stack = new QVBoxLayout(cell);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(2);
        stack->addWidget(label(caption, kCaption, cell));
        value = label(QString(), style, cell, name);
        stack->addWidget(value);
        m_priceColumns.push_back(cell);
    };
    price(QStringLiteral("MRP"), m_mrp, QStringLiteral("detailsMrp"), kValue);
    price(QStringLiteral("SP"), m_sp, QStringLiteral("detailsSp"), QStringLiteral("color: " CSS_PRIMARY "; font-size: 17px; font-weight: bold;"));
    price(QStringLiteral("PTR"), m_ptr, QStringLiteral("detailsPtr"), kValue);
    price(QStringLiteral("GST"), m_gst, QStringLiteral("detailsGst"), kValue);
    price(QStringLiteral("Margin"), m_margin, QStringLiteral("detailsMargin"), kValue);
    layPrices();
    column->addWidget(strip);

    auto* stockRow = new QHBoxLayout;
    stockRow->setSpacing(12);
    m_stockBox = new QWidget(page);
    m_stockBox->setObjectName(QStringLiteral("detailsStockBox"));
    m_stockBox->setAttribute(Qt::WA_StyledBackground);
    m_stockBox->setMinimumWidth(76);
    auto* stockStack = new QVBoxLayout(m_stockBox);
    stockStack->setContentsMargins(10, 6, 10, 6);
    stockStack->setSpacing(0);
    // showBatch finds this caption by its object name and uses the result without a null check, so
    // the name here and the one there must change together.
    auto* stockCaption = label(QStringLiteral("STOCK"), QString(), m_stockBox, QStringLiteral("detailsStockCaption"));
    stockCaption->setAlignment(Qt::AlignCenter);
    m_stock = label(QString(), QString(), m_stockBox, QStringLiteral("detailsStock"));
    m_stock->setAlignment(Qt::AlignCenter);
    stockStack->addWidget(stockCaption);
    stockStack->addWidget(m_stock);
    stockRow->addWidget(m_stockBox);
    auto* facts = new QGridLayout;
    facts->setHorizontalSpacing(8);
    facts->setVerticalSpacing(4);
    facts->addWidget(label(QStringLiteral("Pack"), kCaption, page), 0, 0);
    m_pack = label(QString(), QStringLiteral("color: " CSS_TEXT "; font-size: 13px;"), page, QStringLiteral("detailsPack"));
    facts->addWidget(m_pack, 0, 1);
    facts->addWidget(label(QStringLiteral("Rack"), kCaption, page), 1, 0);
    m_rack = label(QString(), QStringLiteral("color: " CSS_TEXT "; font-size: 13px;"), page, QStringLiteral("detailsRack"));
    facts->addWidget(m_rack, 1, 1);
    facts->setColumnStretch(1, 1);
    stockRow->addLayout(facts, 1);
    column->addLayout(stockRow);

    column->addStretch(1);
    m_manufacturer = new ElidedLabel(page);
    m_manufacturer->setObjectName(QStringLiteral("detailsManufacturer"));
    m_manufacturer->setMaxLines(1);
    m_manufacturer->setStyleSheet(QStringLiteral("color: " CSS_TEXT_GREY "; font-size: 12px;"));
    column->addWidget(m_manufacturer);

    // A page taller than the panel scrolls rather than squeezing its figures.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("posDetailsBatchScroll"));
    // The page takes the viewport's width and only its height can overflow. With the horizontal
    // bar switched off, content that is too wide would be out of reach, which is why layPrices
    // picks an arrangement by width.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral(
        "QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"
        "QScrollBar:vertical { background: transparent; width: 6px; margin: 0; }"
        "QScrollBar::handle:vertical { background: " CSS_BORDER "; border-radius: 3px; min-height: 24px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
    // The scroll area takes ownership of the page here, and it is the scroll area, not the page,
    // that goes into the stack.
    scroll->setWidget(page);
    // Set at the end because layPrices takes a non-null m_batchPage as the sign that the chips,
    // the price cells and the scroll area all exist.
    m_batchPage = page;
    m_batchScroll = scroll;
    return scroll;
}

QWidget* PosSearchDetailsPanel::buildMaster()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("posDetailsMaster"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(8);
    auto* head = new QHBoxLayout;
    head->addWidget(iconLabel(PosIcon::Cloud, AppColors::blue600, 22, page));
    head->addWidget(label(QStringLiteral("Master Database Item"), QStringLiteral("color: " CSS_BLUE_700 "; font-size: 14px; font-weight: bold;"), page,
                          QStringLiteral("detailsMasterHeading")),
                    1);
    column->addLayout(head);
    m_masterName = nameText(QStringLiteral("color: " CSS_TEXT "; font-size: 16px; font-weight: bold;"), page, QStringLiteral("detailsMasterName"));
    m_masterManufacturer = nameText(QStringLiteral("color: " CSS_TEXT_GREY "; font-size: 13px;"), page, QStringLiteral("detailsMasterManufacturer"));
    m_masterMrp = label(QString(), kValue, page, QStringLiteral("detailsMasterMrp"));
    auto* note = label(QStringLiteral("Not in your inventory. Tap to add stock."),
                       QStringLiteral("color: " CSS_BLUE_700 "; background: " CSS_BLUE_50 "; border-radius: 6px; padding: 8px; font-size: 12px;"), page,
                       QStringLiteral("detailsMasterNote"));
    note->setWordWrap(true);
    column->addWidget(m_masterName);
    column->addWidget(m_masterManufacturer);
    column->addWidget(m_masterMrp);
    column->addWidget(note);
    column->addStretch(1);
    return page;
}

void PosSearchDetailsPanel::showDetails(const std::optional<MedicineRow>& details)
{
    // With nothing selected only the page changes. The batch labels, m_shownBatch and the scroll
    // position stay as they were, so returning to the same batch shows it where it was left.
    if (!details) {
        setCurrentIndex(0);
        return;
    }
    if (details->isMasterData) {
        showMaster(*details);
        setCurrentIndex(2);
        return;
    }
    // The labels are filled before the page is brought forward, so the previous batch's figures
    // are not the ones switched to.
    showBatch(*details);
    setCurrentIndex(1);
}

void PosSearchDetailsPanel::showBatch(const MedicineRow& batch)
{
    // Another batch shows from its top, its name first.
    const QString shownBatch = batch.id + QLatin1Char('\n') + batch.batchNumber.value_or(QString());
    // The key joins the id and the batch number, so two batches under one id still count as
    // different. Refreshing the batch already on show leaves the user's scroll position alone.
    if (shownBatch != m_shownBatch) {
        m_shownBatch = shownBatch;
        m_batchScroll->verticalScrollBar()->setValue(0);
    }
    m_name->setText(shown(batch.name, QStringLiteral("Unknown")));
    m_batch->setText(shown(batch.batchNumber.value_or(QString()), QStringLiteral("N/A")));
    const auto& expiry = batch.expiryDate;
    const bool expiring = pos_search::isExpiring(expiry);
    // The pattern gives seven characters, such as 2026-03, and left(7) holds a longer text to the
    // same length. A missing and an empty expiry both read N/A.
    m_expiry->setText(expiry && !expiry->isEmpty() ? expiryText(*expiry, QStringLiteral("yyyy-MM")).left(7) : QStringLiteral("N/A"));
    m_expiry->setStyleSheet(QStringLiteral("color: %1; font-size: 12px; font-weight: 600;").arg(expiring ? QStringLiteral(CSS_RED_600) : QStringLiteral(CSS_TEXT)));
    m_expiryChip->setStyleSheet(QStringLiteral("QWidget#detailsExpiryChip { background: %1; border-radius: 6px; }")
                                    .arg(expiring ? QStringLiteral(CSS_RED_100) : QStringLiteral(CSS_GREY_BAR)));

    m_mrp->setText(QStringLiteral("₹") + shown(batch.mrp.shownText(), QStringLiteral("0")));
    // An empty selling price falls back to the MRP, and to 0 when that is empty too: with no
    // selling price and an MRP text of 120 the label reads ₹120.
    m_sp->setText(QStringLiteral("₹")
                  + shown(batch.sellingPrice.shownText(), shown(batch.mrp.shownText(), QStringLiteral("0"))));
    m_ptr->setText(QStringLiteral("₹") + shown(batch.purchasePrice.shownText(), QStringLiteral("0")));
    m_gst->setText(shown(batch.gstPercent.shownText(), QStringLiteral("0")) + QStringLiteral("%"));
    m_margin->setText(pos_search::calculateMargin(batch));

    const double stock = batch.stockQuantity;
    // Zero and negative stock both count as out of stock and turn the box, its caption and the
    // figure red.
    const bool inStock = stock > 0;
    m_stock->setText(pos_search::stockBoxText(stock));
    const QString main = inStock ? QStringLiteral(CSS_EMERALD_600) : QStringLiteral(CSS_RED_600);
    m_stock->setStyleSheet(QStringLiteral("color: %1; font-size: 20px; font-weight: bold;").arg(main));
    m_stockBox->findChild<QLabel*>(QStringLiteral("detailsStockCaption"))
        ->setStyleSheet(QStringLiteral("color: %1; font-size: 10px; font-weight: bold;").arg(main));
    m_stockBox->setStyleSheet(QStringLiteral("QWidget#detailsStockBox { background: %1; border-radius: 8px; }")
                                  .arg(inStock ? QStringLiteral(CSS_EMERALD_50) : QStringLiteral(CSS_RED_50)));
    m_pack->setText(shown(batch.packSize.value_or(QString()), QStringLiteral("N/A")));
    QString rack = shown(batch.rackNumber.value_or(QString()), QStringLiteral("-"));
    // The row is added only when there is one: rack A1 with row 3 reads "A1 (R3)", and a row
    // without a rack reads "- (R3)".
    if (const QString row = batch.rackRow.value_or(QString()); !row.isEmpty())
        rack += QStringLiteral(" (R") + row + QStringLiteral(")");
    m_rack->setText(rack);
    m_manufacturer->setText(shown(batch.manufacturer.value_or(QString()), QStringLiteral("Unknown Manufacturer")));
    // Has to come last, since layPrices works from size hints that depend on the texts and font
    // styles set above.
    layPrices(true);
}

void PosSearchDetailsPanel::showMaster(const MedicineRow& item)
{
    m_masterName->setText(shown(item.name, QStringLiteral("Unknown")));
    m_masterManufacturer->setText(shown(item.manufacturer.value_or(QString()), QStringLiteral("N/A")));
    const QString mrp = item.mrp.shownText();
    // The prefix belongs to the second branch only, so a missing price reads plain N/A.
    m_masterMrp->setText(mrp.isEmpty() ? QStringLiteral("N/A") : QStringLiteral("MRP: ₹") + mrp);
}

void PosSearchDetailsPanel::resizeEvent(QResizeEvent* event)
{
    QStackedWidget::resizeEvent(event);
    layPrices();
}

void PosSearchDetailsPanel::layPrices(bool textsChanged)
{
    // buildBatch calls this before the page is registered, and such a call ends here. The price
    // cells get their first places from a later resize or showBatch.
    if (!m_batchPage)
        return;
    // The room inside the page's margins and the price strip's.
    const QMargins margins = m_batchPage->layout()->contentsMargins();
    // The scroll bar's width is subtracted whether or not the bar is visible, so its appearing
    // cannot flip the arrangement. A panel 360 wide with margins of 14 and a bar of 6 leaves 360 -
    // 28 - 6 = 326.
    const int room = width() - margins.left() - margins.right() - m_batchScroll->verticalScrollBar()->sizeHint().width();
    // The two chips side by side when both fit, else one under the other.
    const bool stackChips = m_batchChip->sizeHint().width() + m_chips->horizontalSpacing() + m_expiryChip->sizeHint().width() > room;
    // The expiry chip moves between row 0, column 1 and row 1, column 0. m_chipsStacked starts
    // false to match the side-by-side places given in buildBatch; new texts place the chip again
    // even when the choice is unchanged.
    if (textsChanged || stackChips != m_chipsStacked) {
        m_chipsStacked = stackChips;
        m_chips->removeWidget(m_expiryChip);
        m_chips->addWidget(m_expiryChip, stackChips ? 1 : 0, stackChips ? 0 : 1, Qt::AlignLeft);
    }
    // Five columns side by side when there is room, else three and two, else two a row: never a figure cut.
    int widest = 0;
    // The widest cell stands for all of them, so one long price can reduce the number of columns
    // for the whole strip.
    for (QWidget* cell : m_priceColumns)
        widest = std::max(widest, cell->sizeHint().width());
    const QMargins strip = m_prices->contentsMargins();
    // The last 2 covers the strip's 1px border on its left and right. A room of 326 becomes 326 -
    // 10 - 10 - 2 = 304.
    const int stripRoom = room - strip.left() - strip.right() - 2;
    auto fits = [&](int columns) { return columns * widest + (columns - 1) * m_prices->horizontalSpacing() <= stripRoom; };
    // With 304 to fill and gaps of 10, five columns need cells of at most 52 (5 * 52 + 40 = 300)
    // and three need at most 94 (3 * 94 + 20 = 302). Five also require a panel at least 330 wide.
    // Two is the last resort and is not measured.
    const int perRow = width() >= 330 && fits(5) ? 5 : fits(3) ? 3 : 2;
    // The stored count starts at 0, which no choice above can equal, so the first full pass always
    // places the cells. Later passes stop here unless the count changes, which keeps resizing
    // cheap.
    if (perRow == m_priceColumnsPerRow)
        return;
    m_priceColumnsPerRow = perRow;
    // removeWidget only takes a cell out of the layout; the strip still owns it. All cells leave
    // before any is placed again, so old and new positions cannot overlap.
    for (QWidget* cell : m_priceColumns)
        m_prices->removeWidget(cell);
    // Fills row by row: with three to a row, cell 3 goes to row 1, column 0 and cell 4 to row 1,
    // column 1.
    for (int i = 0; i < int(m_priceColumns.size()); ++i)
        m_prices->addWidget(m_priceColumns[i], i / perRow, i % perRow);
}

} // namespace kelvora

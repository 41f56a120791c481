/*
 * Builds a form for one purchase line and keeps the line, the money summary and the GST chips in
 * step with each edit. The constructor creates each input through addField or addDropdown with a
 * small write callback that stores the value in m_line and then calls announce, which tells the
 * owner and redraws the summary and chips. There is no apply or cancel step: closing the sheet by
 * any route keeps what was written. The handle's mouse events pass through eventFilter to
 * setHeightShare, which sizes the sheet against its parent window or closes it.
 */
#include "features/purchase/widgets/purchase_line_sheet.h"

#include "core/number_text.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "features/purchase/logic/purchase_line_rules.h"
#include "features/purchase/widgets/units_of_sale_builder.h"
#include "providers/gst_rates_provider.h"
#include "widgets/icons/shell_icons.h"
#include "widgets/plain_parts.h"
#include "core/theme/css_colors.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kelvora {

namespace {

// Turns an emptied field into "no value", so clearing the batch number stores nullopt and not an
// empty string.
std::optional<QString> orNone(const QString& text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// Pick lists of records with an id and a name (categories, manufacturers).
template <class Item>
QStringList namesOf(const std::vector<Item>& items)
{
    QStringList names;
    for (const Item& item : items)
        names << item.name;
    return names;
}

// Gives nullopt both when `id` is unset and when no record has it. addDropdown then selects
// nothing, so the placeholder shows while the line keeps its id.
template <class Item>
std::optional<QString> nameWithId(const std::vector<Item>& items, const std::optional<QString>& id)
{
    for (const Item& item : items)
        if (id && item.id == *id)
            return item.name;
    return std::nullopt;
}

// The id of the first record of that name.
template <class Item>
std::optional<QString> idNamed(const std::vector<Item>& items, const QString& name)
{
    for (const Item& item : items)
        if (item.name == name)
            return item.id;
    return std::nullopt;
}

// A small grey caption over `input`, both in a holder made in `parent` (the input's parent after it).
QWidget* captioned(const QString& label, QWidget* input, QWidget* parent)
{
    // Adding `input` to the holder's layout makes the holder its parent. Callers rely on this:
    // they keep only the input and reach the captioned block through parentWidget().
    auto* holder = new QWidget(parent);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* caption = new QLabel(label, holder);
    caption->setFont(interFont(11, QFont::Medium));
    setTextColour(caption, AppColors::textGrey);
    column->addWidget(caption);
    column->addWidget(input);
    return holder;
}

QLabel* sectionLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = interFont(11, QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    label->setFont(font);
    setTextColour(label, AppColors::textGrey);
    label->setContentsMargins(0, 8, 0, 0);
    return label;
}

} // namespace

// `index` is only used for the title, so index 0 reads "Item 1". The sheet works on the shared
// line itself, not on a copy, and the write callbacks below refer into it, so m_line must not be
// pointed at another line while the sheet lives.
PurchaseLineSheet::PurchaseLineSheet(PurchaseFormItemPtr line, int index, Lists lists, std::function<void()> changed,
                                     QWidget* parent)
    : QDialog(parent), m_line(std::move(line)), m_lists(std::move(lists)), m_changed(std::move(changed))
{
    setObjectName(QStringLiteral("lineSheet"));
    setWindowFlag(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_StyledBackground);
    // The ids here are the object names set further down; renaming sheetBody or sheetChips there
    // would lose their white background. The QLineEdit and QComboBox rules have no id, so they
    // reach every such input inside the sheet.
    setStyleSheet(QStringLiteral("#lineSheet, #sheetBody, #sheetChips { background: white; }"
                                 "#lineSheet { border-top-left-radius: 16px; border-top-right-radius: 16px; }"
                                 "QLineEdit, QComboBox { border: 1px solid " CSS_GREY_300 "; border-radius: 6px; padding: 5px 6px; background: white; }"
                                 "QLineEdit:focus { border-color: " CSS_PRIMARY "; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_handle = sheetHandle(this);
    // The handle's mouse events arrive in eventFilter, which is how dragging works without a
    // widget class of its own for the handle.
    m_handle->installEventFilter(this);
    column->addWidget(m_handle);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(16, 0, 12, 8);
    auto* icon = new QLabel(this);
    icon->setPixmap(shellIconPixmap(QStringLiteral("edit"), AppColors::primary, 20));
    header->addWidget(icon);
    auto* title = new QLabel(QStringLiteral("Item %1").arg(index + 1), this);
    title->setObjectName(QStringLiteral("sheetTitle"));
    title->setFont(interFont(16, QFont::Bold));
    header->addWidget(title, 1);
    m_done = new QPushButton(QStringLiteral("Done"), this);
    m_done->setObjectName(QStringLiteral("sheetDone"));
    m_done->setStyleSheet(QStringLiteral("QPushButton { color: " CSS_PRIMARY "; font-weight: 700; border: none; padding: 6px 10px; }"));
    connect(m_done, &QPushButton::clicked, this, &QDialog::accept);
    header->addWidget(m_done);
    column->addLayout(header);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* inner = new QWidget(scroll);
    inner->setObjectName(QStringLiteral("sheetBody"));
    auto* body = new QVBoxLayout(inner);
    body->setContentsMargins(16, 0, 16, 0);
    body->setSpacing(8);
    scroll->setWidget(inner);
    column->addWidget(scroll, 1);

    PurchaseFormItem& l = *m_line;
    using namespace purchase_lines;
    // Puts blocks side by side with their stretch factors: 3 and 2 give the first three fifths of
    // the spare width. The holders start as children of the sheet, and addLayout moves them into
    // the scrolled body.
    auto row = [&](std::initializer_list<std::pair<QWidget*, int>> widgets) {
        auto* r = new QHBoxLayout;
        r->setSpacing(8);
        for (const auto& [w, stretch] : widgets)
            r->addWidget(w, stretch);
        body->addLayout(r);
    };
    // Makes the write callback of a numeric field. `target` is a reference to a member of the
    // line, and capturing it by reference binds to that member, not to the parameter, so the
    // callback stays valid after this lambda returns for as long as the line lives.
    auto number = [this](double& target) {
        return [this, &target](const QString& text) {
            target = cellNumber(text);
            announce();
        };
    };
    // The same for optional texts: clearing the field resets the member to nullopt.
    auto optionalText = [this](std::optional<QString>& target) {
        return [this, &target](const QString& text) {
            target = orNone(text);
            announce();
        };
    };
    // addField returns the bare input, but the layouts need the holder that also carries its
    // caption.
    auto box = [](QLineEdit* field) { return field->parentWidget(); };

    body->addWidget(box(addField(QStringLiteral("Medicine Name"), l.itemName, false, [this](const QString& text) {
        m_line->itemName = text;
        announce();
    })));

    body->addWidget(sectionLabel(QStringLiteral("QUANTITY & PRICING"), inner));
    // The text shown at opening comes from formatReal, while later edits go through cellNumber
    // into the line and are never written back into the field, so the cursor and half-typed
    // numbers are left alone.
    row({{box(addField(QStringLiteral("Qty"), formatReal(l.quantity), true, number(l.quantity))), 1},
         {box(addField(QStringLiteral("Free"), formatReal(l.freeQuantity), true, number(l.freeQuantity))), 1}});
    row({{box(addField(QStringLiteral("Cost"), formatReal(l.unitCost), true, number(l.unitCost))), 1},
         {box(addField(QStringLiteral("MRP"), formatReal(l.mrpPrice), true, number(l.mrpPrice))), 1}});
    body->addWidget(box(addField(QStringLiteral("Selling Price"), formatReal(l.sellingPrice), true, number(l.sellingPrice))));

    body->addWidget(sectionLabel(QStringLiteral("TAX & DISCOUNTS"), inner));
    row({{box(addField(QStringLiteral("GST %"), formatReal(l.gstPercent), true, number(l.gstPercent))), 1},
         {box(addField(QStringLiteral("TD %"), formatReal(l.tradeDiscountPct), true, number(l.tradeDiscountPct))), 1},
         {box(addField(QStringLiteral("SD %"), formatReal(l.saleDiscountPct), true, number(l.saleDiscountPct))), 1}});
    auto* chipsRow = new QHBoxLayout;
    chipsRow->setSpacing(6);
    auto* slabs = new QLabel(QStringLiteral("GST Slabs: "), inner);
    setTextColour(slabs, AppColors::textGrey);
    chipsRow->addWidget(slabs);
    // One chip for each rate in the list. With an empty list only the caption is shown, and the
    // rate can still be typed in "GST %".
    for (double rate : m_lists.gstRates) {
        auto* chip = new QPushButton(formatGstRate(rate), inner);
        chip->setObjectName(QStringLiteral("slab") + formatGstRate(rate));
        chip->setCursor(Qt::PointingHandCursor);
        // setText does not emit textEdited, so the field's own callback stays silent here. That is
        // why the chip stores the rate itself and calls announce once. The "GST %" field has to
        // exist already, as it is looked up by its label.
        connect(chip, &QPushButton::clicked, this, [this, rate] {
            m_line->gstPercent = rate;
            m_fields[QStringLiteral("GST %")]->setText(gstCellText(rate));
            announce();
        });
        chipsRow->addWidget(chip);
        m_chips.emplace_back(rate, chip);
    }
    chipsRow->addStretch(1);
    // The strip has a fixed height and scrolls inside itself, so a long list of rates does not
    // force the whole sheet wider.
    auto* chipsHost = new QScrollArea(inner);
    chipsHost->setFrameShape(QFrame::NoFrame);
    chipsHost->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipsHost->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipsHost->setFixedHeight(36);
    chipsHost->setWidgetResizable(true);
    auto* chipsInner = new QWidget(chipsHost);
    chipsInner->setObjectName(QStringLiteral("sheetChips"));
    // The chips were created as children of `inner`; setting the layout here moves them into
    // chipsInner, the widget that the strip scrolls.
    chipsInner->setLayout(chipsRow);
    chipsRow->setContentsMargins(0, 2, 0, 2);
    chipsHost->setWidget(chipsInner);
    body->addWidget(chipsHost);

    body->addWidget(sectionLabel(QStringLiteral("BATCH & DETAILS"), inner));
    row({{box(addField(QStringLiteral("Batch"), l.batchNumber.value_or(QString()), false, optionalText(l.batchNumber))), 1},
         {box(addField(QStringLiteral("HSN"), l.hsnCode.value_or(QString()), false, optionalText(l.hsnCode))), 1}});
    row({{box(addField(QStringLiteral("Pack Size"), l.packSize.value_or(QString()), false, optionalText(l.packSize))), 1},
         {box(addField(QStringLiteral("Expiry (MM/YY)"), expiryCellText(l), false,
                       [this](const QString& text) {
                           // The one expiry rule of the purchase editors: MM/YY or MM/YYYY, so 05/2027 is
                           // May 2027 (and not the May 2020 its first four digits gave).
                           if (const std::optional<QDateTime> expiry = expiryFromEntry(text)) {
                               // Reached only when the text gives a date. While an entry is
                               // incomplete or unreadable the line keeps its earlier expiry and
                               // nothing is announced.
                               m_line->expiryDate = expiry;
                               announce();
                           }
                       })),
          1}});

    body->addWidget(sectionLabel(QStringLiteral("MORE DETAILS"), inner));
    row({{box(addField(QStringLiteral("Generic Name / Salt Name"), l.genericName.value_or(QString()), false,
                       [this](const QString& text) {
                           // Stored directly and not through optionalText, so an emptied field
                           // leaves an empty string here, not nullopt. The barcode below does the
                           // same.
                           m_line->genericName = text;
                           announce();
                       })),
          3},
         {box(addField(QStringLiteral("Barcode"), l.barcode.value_or(QString()), false,
                       [this](const QString& text) {
                           m_line->barcode = text;
                           announce();
                       })),
          2}});
    // addDropdown returns the combo box itself, so parentWidget() is needed here too to place it
    // together with its caption.
    row({{addDropdown(QStringLiteral("Unit"), saleUnits(), shownUnit(l.unit),
                      [this](const QString& unit) {
                          m_line->unit = unit;
                          announce();
                      })->parentWidget(),
          1},
         {addDropdown(QStringLiteral("Schedule"), schedules(), shownSchedule(l.schedule),
                      [this](const QString& schedule) {
                          m_line->schedule = schedule;
                          announce();
                      })->parentWidget(),
          1}});
    row({{addDropdown(QStringLiteral("Category"), namesOf(m_lists.categories), nameWithId(m_lists.categories, l.categoryId),
                      [this](const QString& name) {
                          // The drop-down holds only names, so the choice is turned back into an
                          // id. If no record has the name, the line keeps the id it had.
                          if (auto id = idNamed(m_lists.categories, name))
                              m_line->categoryId = id;
                          announce();
                      })->parentWidget(),
          1},
         {addDropdown(QStringLiteral("Manufacturer"), namesOf(m_lists.manufacturers),
                      nameWithId(m_lists.manufacturers, l.manufacturerId),
                      [this](const QString& name) {
                          if (auto id = idNamed(m_lists.manufacturers, name))
                              m_line->manufacturerId = id;
                          announce();
                      })->parentWidget(),
          1}});
    row({{box(addField(QStringLiteral("Min Alert"), formatQuantity(l.minStockLevel), true,
                       [this](const QString& text) {
                           // Goes through its own conversion, not cellNumber, so the rule for
                           // unreadable text is that of minAlertFromText; the alert days below
                           // have theirs as well.
                           m_line->minStockLevel = minAlertFromText(text);
                           announce();
                       })),
          1},
         {box(addField(QStringLiteral("Expiry Alert Days"), QString::number(l.expiryAlertDays), true,
                       [this](const QString& text) {
                           m_line->expiryAlertDays = expiryAlertFromText(text);
                           announce();
                       })),
          1}});
    row({{box(addField(QStringLiteral("Rack No"), l.rackNumber.value_or(QString()), false, optionalText(l.rackNumber))), 1},
         {box(addField(QStringLiteral("Row"), l.rackRow.value_or(QString()), false, optionalText(l.rackRow))), 1},
         {box(addField(QStringLiteral("Column"), l.rackColumn.value_or(QString()), false, optionalText(l.rackColumn))), 1}});

    // Edits the same line through the shared pointer and reports through announce, so its changes
    // reach the summary and the owner like those of a field.
    m_units = new UnitsOfSaleBuilder(m_line, [this] { announce(); }, inner);
    body->addWidget(m_units);

    auto* summary = new QWidget(inner);
    summary->setObjectName(QStringLiteral("sheetSummary"));
    summary->setAttribute(Qt::WA_StyledBackground);
    summary->setStyleSheet(QStringLiteral("#sheetSummary { background: " CSS_GREY_50 "; border: 1px solid " CSS_BORDER "; border-radius: 10px; }"));
    auto* summaryColumn = new QVBoxLayout(summary);
    summaryColumn->setContentsMargins(12, 10, 12, 10);
    summaryColumn->setSpacing(6);
    // Adds a caption and value pair and files the value label in m_summary under the caption,
    // which is the key showSummary uses. The object name drops spaces: "Base Amount" becomes
    // summaryBaseAmount. An invalid colour, passed as {}, keeps the default text colour. The row
    // is returned so that the caller can hide it as a whole.
    auto summaryRow = [&](const QString& label, const QColor& colour, bool bold) {
        auto* rowWidget = new QWidget(summary);
        auto* r = new QHBoxLayout(rowWidget);
        r->setContentsMargins(0, 0, 0, 0);
        auto* name = new QLabel(label, rowWidget);
        auto* value = new QLabel(rowWidget);
        value->setObjectName(QStringLiteral("summary") + QString(label).remove(QLatin1Char(' ')));
        value->setFont(interFont(bold ? 16 : 13, bold ? QFont::Bold : QFont::Medium));
        name->setFont(interFont(13, bold ? QFont::Bold : QFont::Normal));
        if (colour.isValid())
            setTextColour(value, colour);
        r->addWidget(name, 1);
        r->addWidget(value);
        summaryColumn->addWidget(rowWidget);
        m_summary[label] = value;
        return rowWidget;
    };
    summaryRow(QStringLiteral("Base Amount"), {}, false);
    // Kept as a row, not just as a value, because showSummary hides caption and amount together
    // when there is no discount.
    m_discountRow = summaryRow(QStringLiteral("Discount"), AppColors::error, false);
    summaryRow(QStringLiteral("GST"), {}, false);
    auto* divider = new QWidget(summary);
    divider->setFixedHeight(1);
    setBackgroundColour(divider, AppColors::border);
    summaryColumn->addWidget(divider);
    summaryRow(QStringLiteral("Total Cost"), {}, true);
    summaryRow(QStringLiteral("Margin"), AppColors::primary, false);
    body->addWidget(summary);
    // Empty room under the summary, so that the last inputs can be scrolled well up from the foot
    // of the sheet.
    body->addSpacing(300);

    // The first drawing calls these two directly and not announce, because opening the sheet is
    // not a change to the line. Both must come after the summary rows and chips have been made.
    showSummary();
    showChips();
}

// `window` may be any widget inside the target window but must not be null; its top-level window
// becomes the parent that setHeightShare measures against. The geometry is set before open(), so
// the sheet appears in its place at once. open() returns without waiting for the sheet to close,
// and the returned pointer becomes invalid once the closed sheet is deleted.
PurchaseLineSheet* PurchaseLineSheet::launch(PurchaseFormItemPtr line, int index, Lists lists, std::function<void()> changed,
                                             QWidget* window)
{
    auto* sheet = new PurchaseLineSheet(std::move(line), index, std::move(lists), std::move(changed), window->window());
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setHeightShare(kOpenShare);
    sheet->open();
    return sheet;
}

// Creates the input, wraps it with its caption and registers it under `label`, which must be
// unique: a second field with the same label would replace the first in m_fields. Only typing by
// the user calls `write`; setText from code does not.
QLineEdit* PurchaseLineSheet::addField(const QString& label, const QString& text, bool numeric,
                                       std::function<void(const QString&)> write)
{
    auto* field = new QLineEdit(text);
    field->setObjectName(QStringLiteral("sheet_") + label);
    // This only suggests a keyboard to devices that show one on screen. It does not restrict the
    // text, so the write callback has to cope with letters and empty input.
    if (numeric)
        field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    captioned(label, field, this);
    // Written with every keystroke, as typed; the field keeps its text whatever the line took.
    connect(field, &QLineEdit::textEdited, this, [write = std::move(write)](const QString& typed) { write(typed); });
    m_fields[label] = field;
    return field;
}

QComboBox* PurchaseLineSheet::addDropdown(const QString& label, const QStringList& options, const std::optional<QString>& current,
                                          std::function<void(const QString&)> write)
{
    auto* box = new QComboBox;
    box->setObjectName(QStringLiteral("sheet_") + label);
    box->setPlaceholderText(QStringLiteral("Select"));
    // The width follows the six characters set below and not the longest entry, so one long
    // manufacturer name cannot stretch its row.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(6);
    box->addItems(options);
    // Both no current value and a value missing from `options` give -1, which selects nothing and
    // shows the placeholder.
    box->setCurrentIndex(current ? int(options.indexOf(*current)) : -1);
    captioned(label, box, this);
    // Only the user's choice writes: a line whose value the list lacks keeps it until another is chosen.
    connect(box, &QComboBox::activated, this, [box, write = std::move(write)](int at) {
        if (at >= 0)
            write(box->itemText(at));
    });
    m_dropdowns[label] = box;
    return box;
}

// Gives null for an unknown label. It uses find because operator[] would add an empty entry, and
// it cannot be called on a const map.
QLineEdit* PurchaseLineSheet::field(const QString& label) const
{
    auto it = m_fields.find(label);
    return it != m_fields.end() ? it->second : nullptr;
}

QComboBox* PurchaseLineSheet::dropdown(const QString& label) const
{
    auto it = m_dropdowns.find(label);
    return it != m_dropdowns.end() ? it->second : nullptr;
}

// Compares exactly, so `rate` must be the very value that was in the list of rates; otherwise the
// result is null.
QPushButton* PurchaseLineSheet::slabChip(double rate) const
{
    for (const auto& [r, chip] : m_chips)
        if (r == rate)
            return chip;
    return nullptr;
}

QLabel* PurchaseLineSheet::summaryValue(const QString& label) const
{
    auto it = m_summary.find(label);
    return it != m_summary.end() ? it->second : nullptr;
}

// The common end of every edit, called after the line has been written. The owner's callback runs
// first, so anything it alters in the line already shows in the summary and chips. An empty
// callback is allowed.
void PurchaseLineSheet::announce()
{
    if (m_changed)
        m_changed();
    showSummary();
    showChips();
}

// Recomputes each figure from the line, so no amounts are stored here that could go stale. The
// rows must already exist: operator[] on a label that was never added would give a null label.
void PurchaseLineSheet::showSummary()
{
    const PurchaseFormItem& l = *m_line;
    m_summary[QStringLiteral("Base Amount")]->setText(QStringLiteral("₹") + formatMoney2(l.baseAmount()));
    m_discountRow->setVisible(l.tradeDiscountAmount() > 0);
    m_summary[QStringLiteral("Discount")]->setText(QStringLiteral("-₹") + formatMoney2(l.tradeDiscountAmount()));
    m_summary[QStringLiteral("GST")]->setText(QStringLiteral("₹") + formatMoney2(l.gstAmount()));
    m_summary[QStringLiteral("Total Cost")]->setText(QStringLiteral("₹") + formatMoney2(l.totalCost()));
    m_summary[QStringLiteral("Margin")]->setText(QString::number(l.marginPercent(), 'f', 1) + QStringLiteral("%"));
}

void PurchaseLineSheet::showChips()
{
    for (const auto& [rate, chip] : m_chips) {
        // An exact comparison works for a clicked chip, because the click stores the chip's own
        // rate. A typed rate that matches no slab leaves all chips grey.
        const bool on = rate == m_line->gstPercent;
        chip->setStyleSheet(on ? QStringLiteral("QPushButton { background: " CSS_PRIMARY "; color: white; border-radius: 12px; padding: 4px 10px; font-weight: 600; }")
                               : QStringLiteral("QPushButton { background: " CSS_GREY_BAR "; color: " CSS_TEXT_SECONDARY "; border-radius: 12px; padding: 4px 10px; }"));
    }
}

// The limits are not symmetric: a share under 0.50 closes the sheet and leaves m_share as it was,
// while one above 0.95 is cut back to 0.95. Without a parent window the share is stored but the
// geometry is left alone.
void PurchaseLineSheet::setHeightShare(double share)
{
    if (share < kMinShare) {
        close();
        return;
    }
    m_share = std::min(share, kMaxShare);
    QWidget* top = parentWidget() ? parentWidget()->window() : nullptr;
    if (!top)
        return;
    const int height = int(top->height() * m_share);
    // A dialog is a window of its own, so its position is in screen coordinates. In a window 600
    // wide and 1000 high, a share of 0.5 gives a sheet of 600 by 500 whose top edge lies 500 below
    // the window's top.
    setGeometry(QRect(top->mapToGlobal(QPoint(0, top->height() - height)), QSize(top->width(), height)));
}

// Handles dragging of the handle and passes everything else on. The three mouse events are
// consumed by returning true.
bool PurchaseLineSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_handle) {
        QWidget* top = parentWidget() ? parentWidget()->window() : nullptr;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            m_dragging = true;
            // Screen coordinates are needed because the handle moves with the sheet; a position
            // relative to the handle would shift with every resize.
            m_dragFromY = int(static_cast<QMouseEvent*>(event)->globalPosition().y());
            m_dragFromShare = m_share;
            return true;
        case QEvent::MouseMove:
            if (m_dragging && top && top->height() > 0) {
                const double y = static_cast<QMouseEvent*>(event)->globalPosition().y();
                // Measured from where the drag began, so rounding does not add up over many moves.
                // In a window 1000 high, starting at 0.92, a pull of 200 down gives -0.2 and a
                // share of about 0.72; 450 down gives about 0.47, which closes the sheet. The
                // height check in the condition prevents a division by zero.
                const double moved = (m_dragFromY - y) / top->height();
                setHeightShare(m_dragFromShare + moved);
            }
            return true;
        case QEvent::MouseButtonRelease:
            m_dragging = false;
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kelvora

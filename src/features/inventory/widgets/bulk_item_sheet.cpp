/*
 * Shows one row of a bulk grid as a form in a sheet laid over the bottom of its host widget. The
 * row arrives as BulkRowFields, a set of pointers to the row's values, so typing writes straight
 * into the row and the changed hook then tells the holder. In the other direction setRow() and
 * refresh() bring the row's values back into the widgets, with signals blocked and texts that
 * still match left alone. Widgets are found by their caption or unit name, so those strings are
 * keys as well as labels. The constructor builds, wires, fills, places and shows the sheet in that
 * order.
 */
#include "features/inventory/widgets/bulk_item_sheet.h"

#include "core/container/provider_container.h"
#include "core/number_text.h"
#include "core/widgets/plain_text_labels.h"
#include "features/inventory/logic/bulk_row_rules.h"
#include "features/master_data/providers/master_list_provider.h"
#include "features/purchase/logic/purchase_line_rules.h"
#include "providers/gst_rates_provider.h"
#include "widgets/plain_parts.h"
#include "core/theme/css_colors.h"
#include "core/theme/app_colors.h"
#include "widgets/icons/shell_icons.h"
#include "widgets/elided_label.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace kelvora {

namespace rules = purchase_lines;

namespace {

// The item data that marks "+ Custom..." in the GST box; it is compared with the picked rate and
// is not stored as one.
constexpr double kCustomGst = -1;

const QString kFieldStyle = QStringLiteral("QLineEdit { border: 1px solid " CSS_GREY_300 "; border-radius: 6px; padding: 6px 8px; background: white; }"
                                           "QLineEdit:focus { border-color: " CSS_PRIMARY "; }"
                                           "QLineEdit[readOnly=\"true\"] { background: " CSS_GREY_BAR "; color: " CSS_GREY_600 "; }");
// It has no focus rule, so the red border stays while the user is still typing in the field.
const QString kBadStyle = QStringLiteral("QLineEdit { border: 1px solid " CSS_RED_600 "; border-radius: 6px; padding: 6px 8px; background: white; }");

void showText(QLineEdit* field, const QString& text)
{
    // setText() moves the cursor to the end and drops the undo history, so a field that already
    // shows the text is left untouched.
    if (field->text() != text) {
        const QSignalBlocker quiet(field);
        field->setText(text);
    }
}

// A number field keeps the user's text while it reads as the stored value.
void showNumber(QLineEdit* field, double value)
{
    if (std::optional<QString> text = rules::syncedCellText(field->text(), value))
        showText(field, *text);
}

QLabel* section(const QString& title, QWidget* parent)
{
    auto* label = new QLabel(title, parent);
    label->setStyleSheet(QStringLiteral("color: " CSS_PRIMARY_DARK "; font-weight: 700; font-size: 13px; margin-top: 6px;"));
    return label;
}

// `input` under a small grey caption, in a box of `parent` (the box is the input's parent).
template <class Input>
Input* captioned(Input* input, const QString& label, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* lines = new QVBoxLayout(box);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(2);
    auto* caption = new QLabel(label, box);
    caption->setStyleSheet(QStringLiteral("color: " CSS_TEXT_GREY "; font-size: 11px;"));
    // The caption is a separate label with no link to the input, so the input needs its own name
    // for screen readers.
    input->setAccessibleName(label);
    lines->addWidget(caption);
    // Adding the input to the layout makes the box its parent, which holder() in the constructor
    // depends on.
    lines->addWidget(input);
    return input;
}

// Gives id and name pairs, the data and the text of a pick list. Inactive entries are left out, so
// a row that still refers to one finds no match in its box.
template <class Entry>
std::vector<std::pair<QString, QString>> activeEntries(const std::vector<Entry>& items)
{
    std::vector<std::pair<QString, QString>> out;
    for (const Entry& e : items)
        if (e.isActive)
            out.emplace_back(e.id, e.name);
    return out;
}

} // namespace

// The lambdas keep a pointer to the container, so it must outlive every sheet that uses these
// hooks. They read the providers when called, so each fill sees the lists of that moment. The
// customGst and search hooks stay empty here, and the sheet checks both before calling them.
BulkItemSheet::Hooks bulkSheetHooks(ProviderContainer& root, std::function<void()> changed)
{
    ProviderContainer* c = &root;
    BulkItemSheet::Hooks hooks;
    hooks.changed = std::move(changed);
    hooks.gstRates = [c] { return c->read(gstRatesProvider).state(); };
    hooks.categories = [c] { return activeEntries(c->read(categoryListProvider).state().items); };
    hooks.manufacturers = [c] { return activeEntries(c->read(manufacturerListProvider).state().items); };
    return hooks;
}

// Each handler reaches the row through m_row at the time of the event, so setRow() can put in
// another row without any rewiring. The row's values must stay alive as long as m_row points at
// them.
BulkItemSheet::BulkItemSheet(BulkRowFields row, Look look, Hooks hooks, QWidget* host)
    : QFrame(host), m_row(std::move(row)), m_look(std::move(look)), m_hooks(std::move(hooks)), m_host(host)
{
    setObjectName(QStringLiteral("bulkItemSheet"));
    // close() also destroys the sheet, so a holder must not use its pointer after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#bulkItemSheet { background: white; border-top-left-radius: 16px; border-top-right-radius: 16px; "
                                 "border: 1px solid " CSS_BORDER "; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_handle = sheetHandle(this);
    // The handle is a plain widget from elsewhere, so its mouse events are caught in
    // eventFilter(), where the dragging is done.
    m_handle->installEventFilter(this);
    column->addWidget(m_handle);
    // A full-height sheet cannot be dragged, so the handle shrinks to a 12-px strip without grip
    // or resize cursor. The grip is found by object name, which must match the one sheetHandle()
    // gives it.
    if (m_look.fullHeight) {
        m_handle->setFixedHeight(12);
        m_handle->setCursor(Qt::ArrowCursor);
        m_handle->findChild<QWidget*>(QStringLiteral("sheetGrip"))->hide();
    }

    auto* header = new QHBoxLayout;
    header->setContentsMargins(16, 0, 8, 4);
    auto* title = new QLabel(m_look.title, this);
    title->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 700; color: " CSS_TEXT ";"));
    header->addWidget(title);
    header->addStretch();
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("sheetClose"));
    close->setIcon(shellIcon(QStringLiteral("close"), AppColors::textGrey, 18));
    close->setToolTip(QStringLiteral("Close"));
    close->setAccessibleName(close->toolTip());
    close->setAutoRaise(true);
    header->addWidget(close);
    column->addLayout(header);
    connect(close, &QToolButton::clicked, this, &QWidget::close);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // Made without a parent, as setWidget() below hands it to the scroll area, which then owns it.
    m_body = new QWidget;
    auto* form = new QVBoxLayout(m_body);
    form->setContentsMargins(16, 4, 16, 16);
    form->setSpacing(6);
    scroll->setWidget(m_body);
    column->addWidget(scroll, 1);

    // Puts two boxes side by side at equal width; without a second one the first takes the whole
    // line.
    const auto pair = [form](QWidget* a, QWidget* b) {
        auto* line = new QHBoxLayout;
        line->setSpacing(10);
        line->addWidget(a, 1);
        if (b)
            line->addWidget(b, 1);
        form->addLayout(line);
    };
    // addField() and addDropdown() return the bare input, while the layout needs the captioned box
    // around it.
    const auto holder = [](QWidget* inner) { return inner->parentWidget(); };

    form->addWidget(section(QStringLiteral("Medicine"), m_body));
    if (m_look.search) {
        auto* search = new QPushButton(literalText(QStringLiteral("Search & Auto-fill from Database")), m_body);
        search->setObjectName(QStringLiteral("sheetSearch"));
        search->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid " CSS_PRIMARY "; color: " CSS_PRIMARY_DARK "; border-radius: 6px; padding: 8px; }"));
        form->addWidget(search);
        connect(search, &QPushButton::clicked, this, [this] {
            if (m_hooks.search)
                m_hooks.search();
        });
    }
    pair(holder(addField(QStringLiteral("Medicine Name *"), false, m_body)), nullptr);
    form->addWidget(section(QStringLiteral("Batch & Expiry"), m_body));
    pair(holder(addField(QStringLiteral("Batch Number *"), false, m_body)), holder(addField(QStringLiteral("Expiry (MM/YY)"), false, m_body)));
    form->addWidget(section(QStringLiteral("Quantity & Pricing"), m_body));
    pair(holder(addField(QStringLiteral("Pack"), false, m_body)), holder(addField(QStringLiteral("Quantity"), true, m_body)));
    pair(holder(addField(QStringLiteral("Free Qty"), true, m_body)), holder(addField(QStringLiteral("Purchase Price"), true, m_body)));
    pair(holder(addField(QStringLiteral("MRP"), true, m_body)), holder(addField(QStringLiteral("Selling Price"), true, m_body)));
    form->addWidget(section(QStringLiteral("Tax"), m_body));
    pair(holder(addDropdown(QStringLiteral("GST %"), m_body)), holder(addField(QStringLiteral("HSN Code"), false, m_body)));
    form->addWidget(section(QStringLiteral("Unit"), m_body));
    pair(holder(addDropdown(QStringLiteral("Unit"), m_body)), nullptr);

    auto* moreToggle = new QPushButton(QStringLiteral("More Details  ▾"), m_body);
    moreToggle->setObjectName(QStringLiteral("sheetMoreDetails"));
    moreToggle->setFlat(true);
    moreToggle->setStyleSheet(QStringLiteral("text-align: left; font-weight: 700; padding: 8px 0;"));
    form->addWidget(moreToggle);
    // These fields are created even while the section is closed, so refresh() can fill them like
    // the others.
    m_more = new QWidget(m_body);
    auto* more = new QVBoxLayout(m_more);
    more->setContentsMargins(0, 0, 0, 0);
    const auto morePair = [more](QWidget* a, QWidget* b, QWidget* c = nullptr) {
        auto* line = new QHBoxLayout;
        line->setSpacing(10);
        for (QWidget* w : {a, b, c})
            if (w)
                line->addWidget(w, 1);
        more->addLayout(line);
    };
    morePair(holder(addField(QStringLiteral("Generic Name / Salt Name"), false, m_more)), nullptr);
    morePair(holder(addField(QStringLiteral("Barcode"), false, m_more)), holder(addDropdown(QStringLiteral("Schedule"), m_more)));
    morePair(holder(addDropdown(QStringLiteral("Category"), m_more)), holder(addDropdown(QStringLiteral("Manufacturer"), m_more)));
    morePair(holder(addField(QStringLiteral("Min Alert"), true, m_more)), holder(addField(QStringLiteral("Expiry Alert Days"), true, m_more)));
    morePair(holder(addField(QStringLiteral("Rack No."), false, m_more)), holder(addField(QStringLiteral("Row"), false, m_more)),
             holder(addField(QStringLiteral("Col"), false, m_more)));
    m_more->hide();
    form->addWidget(m_more);
    connect(moreToggle, &QPushButton::clicked, this, [this, moreToggle] {
        // The new state is read back from isVisible(), so the arrow follows what is really shown.
        m_more->setVisible(!m_more->isVisible());
        moreToggle->setText(m_more->isVisible() ? QStringLiteral("More Details  ▴") : QStringLiteral("More Details  ▾"));
    });

    // Units of sale: two chips to a line.
    auto* unitsCaption = new QLabel(QStringLiteral("Units of Sale"), m_body);
    unitsCaption->setStyleSheet(QStringLiteral("color: " CSS_PRIMARY_DARK "; font-weight: 600; font-size: 12px; margin-top: 8px;"));
    form->addWidget(unitsCaption);
    auto* chips = new QGridLayout;
    chips->setSpacing(8);
    int at = 0;
    for (const QString& unit : rules::saleUnits()) {
        Chip chip;
        chip.box = new QFrame(m_body);
        // refreshUnits() uses this name as its style selector, so the border falls on the box
        // alone and not on the widgets in it.
        chip.box->setObjectName(QStringLiteral("sheetUnit_") + unit);
        auto* lines = new QVBoxLayout(chip.box);
        lines->setContentsMargins(8, 4, 8, 6);
        chip.check = new QCheckBox(literalText(unit), chip.box);
        lines->addWidget(chip.check);
        chip.inputs = new QWidget(chip.box);
        auto* inputs = new QHBoxLayout(chip.inputs);
        inputs->setContentsMargins(0, 0, 0, 0);
        chip.qty = new QLineEdit(chip.inputs);
        chip.qty->setPlaceholderText(QStringLiteral("Qty"));
        chip.qty->setAccessibleName(QStringLiteral("Qty"));
        chip.price = new QLineEdit(chip.inputs);
        chip.price->setPlaceholderText(QStringLiteral("Price"));
        chip.price->setAccessibleName(QStringLiteral("Price"));
        for (QLineEdit* f : {chip.qty, chip.price}) {
            // Only the characters are limited: an empty text or "1.2.3" still passes, so the
            // handlers have to cope with text that is not a number.
            f->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), f));
            inputs->addWidget(f);
        }
        lines->addWidget(chip.inputs);
        chips->addWidget(chip.box, at / 2, at % 2);
        ++at;
        // toggled also fires on setChecked(), which is why refreshUnits() blocks the box's
        // signals. The refresh here shows or hides the quantity and price inputs.
        connect(chip.check, &QCheckBox::toggled, this, [this, unit](bool on) {
            rules::setUnitOffered(*m_row.unitOptions, *m_row.sellingPrice, unit, on);
            refreshUnits();
            changed();
        });
        connect(chip.qty, &QLineEdit::textEdited, this, [this, unit](const QString& text) {
            // A text that does not read as a number counts as a ratio of 1.
            const double ratio = realFromText(text.toStdString()).value_or(1.0);
            // When setRatio() returns false, nothing is recalculated or published.
            if (!bulk_rows::setRatio(*m_row.unitOptions, *m_row.unit, unit, ratio))
                return;
            // The unit prices are worked out from the ratios and the selling price, so they must
            // follow a new ratio before the chips are shown again.
            rules::recalculateUnitPrices(*m_row.unitOptions, *m_row.sellingPrice);
            refreshUnits();
            changed();
        });
        connect(chip.price, &QLineEdit::textEdited, this, [this, unit](const QString& text) {
            if (rules::setUnitPrice(*m_row.unitOptions, unit, text))
                changed();
        });
        // The chip holds only pointers to widgets owned by their Qt parents, so storing a copy is
        // enough. The handlers capture the unit's name and not the chip.
        m_chips[unit] = chip;
    }
    form->addLayout(chips);
    form->addStretch();

    // What each field writes, into the row edited at the time (a save may hand over another object).
    const auto text = [this](std::optional<QString>* BulkRowFields::*member) {
        return [this, member](const QString& t) { *(m_row.*member) = t; };
    };
    // A cleared field stores no value here, whereas text() above stores an empty string. refresh()
    // shows both as a blank field.
    const auto textOrNone = [this](std::optional<QString>* BulkRowFields::*member) {
        return [this, member](const QString& t) { *(m_row.*member) = t.isEmpty() ? std::nullopt : std::optional<QString>(t); };
    };
    const auto number = [this](double* BulkRowFields::*member) {
        return [this, member](const QString& t) { *(m_row.*member) = rules::cellNumber(t); };
    };
    onText(QStringLiteral("Medicine Name *"), [this](const QString& t) { *m_row.name = t; });
    onText(QStringLiteral("Batch Number *"), [this](const QString& t) { m_row.setBatch(t); });
    onText(QStringLiteral("Pack"), text(&BulkRowFields::packSize));
    onText(QStringLiteral("HSN Code"), text(&BulkRowFields::hsnCode));
    onText(QStringLiteral("Generic Name / Salt Name"), [this](const QString& t) { *m_row.genericName = t; });
    onText(QStringLiteral("Barcode"), text(&BulkRowFields::barcode));
    onText(QStringLiteral("Quantity"), number(&BulkRowFields::stockQuantity));
    onText(QStringLiteral("Free Qty"), number(&BulkRowFields::freeQuantity));
    onText(QStringLiteral("Purchase Price"), number(&BulkRowFields::purchasePrice));
    onText(QStringLiteral("MRP"), number(&BulkRowFields::mrp));
    // The unit prices depend on the selling price, so they are brought up to date here, before
    // onText() calls changed() and the holder sees the row.
    onText(QStringLiteral("Selling Price"), [this](const QString& t) {
        *m_row.sellingPrice = rules::cellNumber(t);
        rules::recalculateUnitPrices(*m_row.unitOptions, *m_row.sellingPrice);
        refreshUnits();
    });
    onText(QStringLiteral("Min Alert"), [this](const QString& t) { *m_row.minStockLevel = rules::minAlertFromText(t); });
    onText(QStringLiteral("Expiry Alert Days"), [this](const QString& t) { *m_row.expiryAlertDays = rules::expiryAlertFromText(t); });
    onText(QStringLiteral("Rack No."), textOrNone(&BulkRowFields::rackNumber));
    onText(QStringLiteral("Row"), textOrNone(&BulkRowFields::rackRow));
    onText(QStringLiteral("Col"), textOrNone(&BulkRowFields::rackColumn));

    // Wired directly and not through onText(), because typeExpiry() also restyles the field and
    // calls changed() itself.
    connect(m_fields.at(QStringLiteral("Expiry (MM/YY)")), &QLineEdit::textEdited, this, &BulkItemSheet::typeExpiry);
    // Completing the MRP gives a row without a selling price the MRP as one.
    QLineEdit* mrp = m_fields.at(QStringLiteral("MRP"));
    // The MRP has reached the row by now, since each keystroke wrote it. A blank selling price
    // field or a price of 0 is filled: MRP 120 with no selling price gives 120. Any other price is
    // left as it is.
    connect(mrp, &QLineEdit::returnPressed, this, [this] {
        QLineEdit* sell = m_fields.at(QStringLiteral("Selling Price"));
        if (!m_row.editable() || (!sell->text().isEmpty() && *m_row.sellingPrice != 0))
            return;
        *m_row.sellingPrice = *m_row.mrp;
        rules::recalculateUnitPrices(*m_row.unitOptions, *m_row.sellingPrice);
        // The selling price field is filled directly because showText() raises no edit signal, so
        // its own handler does not run.
        showText(sell, rules::cellText(*m_row.sellingPrice));
        refreshUnits();
        changed();
    });

    QComboBox* gst = m_dropdowns.at(QStringLiteral("GST %"));
    // activated comes only from the user's choice and not from setCurrentIndex(), so refilling the
    // box does not end up here.
    connect(gst, &QComboBox::activated, this, [this, gst](int at) {
        const double rate = gst->itemData(at).toDouble();
        if (rate == kCustomGst) {
            // The box has already moved to "+ Custom...", so it is put back on the row's rate
            // first. The row itself is not changed here; the hook has to bring in the new rate.
            fillGst();
            if (m_hooks.customGst)
                m_hooks.customGst();
            return;
        }
        *m_row.gstPercent = rate;
        changed();
        // Rebuilds the list around the rate just stored.
        fillGst();
    });
    QComboBox* unit = m_dropdowns.at(QStringLiteral("Unit"));
    unit->addItems(rules::saleUnits());
    connect(unit, &QComboBox::activated, this, [this, unit](int at) {
        *m_row.unit = unit->itemText(at);
        // The chips are worked out relative to the row's main unit, so a new one can change which
        // are ticked and what they show.
        refreshUnits();
        changed();
    });
    QComboBox* schedule = m_dropdowns.at(QStringLiteral("Schedule"));
    schedule->addItems(rules::schedules());
    connect(schedule, &QComboBox::activated, this, [this, schedule](int at) {
        *m_row.schedule = schedule->itemText(at);
        changed();
    });
    // The row stores the entry's id from the item data, not the name on screen.
    for (const auto& [label, member] : {std::pair{QStringLiteral("Category"), &BulkRowFields::categoryId},
                                        std::pair{QStringLiteral("Manufacturer"), &BulkRowFields::manufacturerId}}) {
        QComboBox* box = m_dropdowns.at(label);
        connect(box, &QComboBox::activated, this, [this, box, member = member](int at) {
            *(m_row.*member) = box->itemData(at).toString();
            changed();
        });
    }

    // The sheet is placed by hand and is in no layout of the host, so it watches the host for
    // resizes.
    m_host->installEventFilter(this);
    // The first fill: every field from the row (numbers of 0 blank, the alert levels as they are).
    const double minAlert = *m_row.minStockLevel;
    // refresh() does not touch the two alert fields, so they are filled here. A minimum of 0 is
    // blank only if the row asks for it through blankZeroMinAlert.
    showText(m_fields.at(QStringLiteral("Min Alert")), minAlert == 0 && m_row.blankZeroMinAlert ? QString() : formatQuantity(minAlert));
    showText(m_fields.at(QStringLiteral("Expiry Alert Days")), QString::number(*m_row.expiryAlertDays));
    // The fields are filled and the geometry set before the sheet is shown. raise() lifts it above
    // the host's other children, and a child made after its parent is visible stays hidden until
    // show().
    refresh();
    place();
    raise();
    QFrame::show();
}

// Registers the input under its caption. The wiring looks it up with at(), which throws for an
// unknown label, so a renamed caption must be changed at every use, and a repeated one would
// replace the earlier entry.
QLineEdit* BulkItemSheet::addField(const QString& label, bool number, QWidget* parent)
{
    auto* field = captioned(new QLineEdit, label, parent);
    field->setStyleSheet(kFieldStyle);
    if (number) {
        field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), field));
        field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    }
    m_fields[label] = field;
    return field;
}

QComboBox* BulkItemSheet::addDropdown(const QString& label, QWidget* parent)
{
    auto* dropdown = captioned(new QComboBox, label, parent);
    m_dropdowns[label] = dropdown;
    return dropdown;
}

// Returns null for a caption that was not added, unlike the at() lookups in the constructor.
QLineEdit* BulkItemSheet::field(const QString& label) const
{
    const auto it = m_fields.find(label);
    return it == m_fields.end() ? nullptr : it->second;
}

QComboBox* BulkItemSheet::dropdown(const QString& label) const
{
    const auto it = m_dropdowns.find(label);
    return it == m_dropdowns.end() ? nullptr : it->second;
}

// Looks a chip up by its sale unit name; null if saleUnits() had no such unit when the sheet was
// built.
QLineEdit* BulkItemSheet::unitQty(const QString& unit) const
{
    const auto it = m_chips.find(unit);
    return it == m_chips.end() ? nullptr : it->second.qty;
}

QCheckBox* BulkItemSheet::unitCheck(const QString& unit) const
{
    const auto it = m_chips.find(unit);
    return it == m_chips.end() ? nullptr : it->second.check;
}

// Called after the row has been written, so the holder reads the new values. The holder may leave
// the hook unset.
void BulkItemSheet::changed()
{
    if (m_hooks.changed)
        m_hooks.changed();
}

// textEdited fires for the user's typing and not for setText(), so filling a field from the row
// does not write back. The write comes before changed(), which publishes the row.
void BulkItemSheet::onText(const QString& label, std::function<void(const QString&)> write)
{
    connect(m_fields.at(label), &QLineEdit::textEdited, this, [this, write = std::move(write)](const QString& text) {
        write(text);
        changed();
    });
}

// Reads the expiry in one of two ways, by the look. With expiryFromDigits the result replaces the
// stored expiry on each keystroke, even when it is empty, and no error is marked. Otherwise
// typeExpiry() of bulk_rows may rewrite the text, report it invalid, clear the date or give a new
// one.
void BulkItemSheet::typeExpiry(const QString& text)
{
    QLineEdit* expiry = m_fields.at(QStringLiteral("Expiry (MM/YY)"));
    if (m_look.expiryFromDigits) {
        *m_row.expiryDate = bulk_rows::editSheetExpiry(text);
        changed();
        return;
    }
    const bulk_rows::ExpiryTyping typed = bulk_rows::typeExpiry(text);
    if (typed.text) {
        showText(expiry, *typed.text);
        // setText() has replaced the whole text, so the cursor is put behind it for the next
        // keystroke.
        expiry->setCursorPosition(int(typed.text->size()));
    }
    expiry->setStyleSheet(typed.invalid ? kBadStyle : kFieldStyle);
    // The tooltip is also the flag refresh() reads: while it is set, the typed text is left alone.
    // Style and tooltip therefore have to change together.
    expiry->setToolTip(typed.invalid ? QString::fromLatin1(bulk_rows::kInvalidExpiry) : QString());
    // When the text is reported as neither cleared nor an expiry, the stored date stays as it was.
    // With keepsStoredDay the old date goes into the calculation, so it has to be read before it
    // is overwritten.
    if (typed.cleared)
        m_row.expiryDate->reset();
    else if (typed.expiry)
        *m_row.expiryDate = m_row.keepsStoredDay ? bulk_rows::expiryInMonth(*m_row.expiryDate, *typed.expiry) : *typed.expiry;
    changed();
}

// Turns the sheet to another row object, for instance after a save. The old pointers are dropped
// before the widgets are filled, and no change is published.
void BulkItemSheet::setRow(BulkRowFields row)
{
    m_row = std::move(row);
    refresh();
}

// Brings the widgets in line with the row and can run in the middle of typing, because a field is
// written only when its text no longer stands for the row's value. It does not call changed(), so
// a holder may call setRow() from its own update without starting a loop.
void BulkItemSheet::refresh()
{
    const BulkRowFields& r = m_row;
    showText(field(QStringLiteral("Medicine Name *")), *r.name);
    showText(field(QStringLiteral("Batch Number *")), r.batchText());
    showText(field(QStringLiteral("Pack")), r.packSize->value_or(QString()));
    showText(field(QStringLiteral("HSN Code")), r.hsnCode->value_or(QString()));
    showText(field(QStringLiteral("Generic Name / Salt Name")), *r.genericName);
    showText(field(QStringLiteral("Barcode")), r.barcode->value_or(QString()));
    showText(field(QStringLiteral("Rack No.")), r.rackNumber->value_or(QString()));
    showText(field(QStringLiteral("Row")), r.rackRow->value_or(QString()));
    showText(field(QStringLiteral("Col")), r.rackColumn->value_or(QString()));
    // The expiry typed stays while it names the row's month (a text marked invalid stays as typed).
    if (QLineEdit* expiry = field(QStringLiteral("Expiry (MM/YY)")); m_look.expiryFromDigits) {
        // Compares what the text means and not how it looks, so another spelling of the same
        // expiry stays as typed.
        if (bulk_rows::editSheetExpiry(expiry->text()) != *r.expiryDate)
            showText(expiry, bulkExpiryText(*r.expiryDate));
    } else if (expiry->toolTip().isEmpty()) {
        const std::optional<QDateTime> typed = bulk_rows::typeExpiry(expiry->text()).expiry;
        const std::optional<QDateTime>& stored = *r.expiryDate;
        // With a stored expiry the text stays if moving that date to the typed month gives the
        // same date again. Without one it stays as long as it names no expiry, so a half-typed
        // month is not wiped.
        const bool shown = stored ? typed && bulk_rows::expiryInMonth(stored, *typed) == *stored : !typed;
        if (!shown)
            showText(expiry, bulkExpiryText(stored));
    }
    showNumber(field(QStringLiteral("Quantity")), *r.stockQuantity);
    showNumber(field(QStringLiteral("Free Qty")), *r.freeQuantity);
    showNumber(field(QStringLiteral("Purchase Price")), *r.purchasePrice);
    showNumber(field(QStringLiteral("MRP")), *r.mrp);
    showNumber(field(QStringLiteral("Selling Price")), *r.sellingPrice);
    {
        QComboBox* unit = dropdown(QStringLiteral("Unit"));
        const QSignalBlocker quiet(unit);
        // A unit outside the list shows as the first entry, but the row keeps its own until the
        // user picks another.
        unit->setCurrentText(rules::saleUnits().contains(*r.unit) ? *r.unit : rules::saleUnits().front());
        QComboBox* schedule = dropdown(QStringLiteral("Schedule"));
        const QSignalBlocker quiet2(schedule);
        schedule->setCurrentText(rules::shownSchedule(*r.schedule));
    }
    fillGst();
    fillPickLists();
    refreshUnits();
    // Only the form is disabled for a locked row; the header lies outside it, so the sheet can
    // still be closed.
    m_body->setEnabled(r.editable());
}

// Rebuilds the list each time, as the slab list or the row's rate may have changed. Signals are
// blocked because clearing and adding items move the current index.
void BulkItemSheet::fillGst()
{
    QComboBox* gst = dropdown(QStringLiteral("GST %"));
    const QSignalBlocker quiet(gst);
    gst->clear();
    const double current = *m_row.gstPercent;
    // The row's own rate is passed along with the slab list, and a missing hook counts as an empty
    // list.
    const std::vector<double> rates = getRatesWith(m_hooks.gstRates ? m_hooks.gstRates() : std::vector<double>{}, current);
    for (double rate : rates)
        gst->addItem(formatGstRate(rate), rate);
    gst->addItem(QStringLiteral("+ Custom..."), kCustomGst);
    // A rate of -1 would match the "+ Custom..." entry, so it is kept from selecting that. It
    // falls back, like a rate not found, to the 0 entry, or to the first item if there is no 0.
    const int exact = gst->findData(current);
    gst->setCurrentIndex(exact >= 0 && current != kCustomGst ? exact : std::max(0, gst->findData(0.0)));
}

// Refills both lists from their hooks on each refresh, so entries added or switched off meanwhile
// are taken into account. A missing hook leaves the list empty.
void BulkItemSheet::fillPickLists()
{
    for (const auto& [label, member, entries] :
         {std::tuple{QStringLiteral("Category"), m_row.categoryId, m_hooks.categories},
          std::tuple{QStringLiteral("Manufacturer"), m_row.manufacturerId, m_hooks.manufacturers}}) {
        QComboBox* box = dropdown(label);
        fitNamesToBox(box); // names from data
        const QSignalBlocker quiet(box);
        box->clear();
        box->setPlaceholderText(QStringLiteral("Select"));
        if (entries)
            for (const auto& [id, name] : entries())
                box->addItem(name, id);
        const std::optional<QString>& current = *member;
        // An id that is not in the list gives -1 from findData(), so the box shows "Select" just
        // as for no value. The row keeps that id until the user picks an entry.
        box->setCurrentIndex(current ? box->findData(*current) : -1);
    }
}

// Works every chip out afresh from the row's unit options and main unit, since one change can
// affect several chips. It neither writes to the row nor publishes.
void BulkItemSheet::refreshUnits()
{
    for (auto& [unit, chip] : m_chips) {
        const rules::UnitChip shown = rules::unitChip(*m_row.unitOptions, *m_row.unit, unit);
        {
            // Without the block, setChecked() would fire toggled, which writes the row, publishes
            // it and calls this method again.
            const QSignalBlocker quiet(chip.check);
            chip.check->setChecked(shown.selected);
        }
        chip.inputs->setVisible(shown.selected);
        chip.box->setStyleSheet(QStringLiteral("#%1 { border: 1px solid %2; border-radius: 6px; background: %3; }")
                                    .arg(chip.box->objectName(), shown.selected ? QStringLiteral(CSS_PRIMARY) : QStringLiteral(CSS_GREY_300),
                                         shown.selected ? QStringLiteral("white") : QStringLiteral(CSS_GREY_50)));
        // Typing 2.50 is not interrupted by an incoming 2.5.
        const QString qty = bulk_rows::ratioText(*m_row.unitOptions, unit);
        // The texts are compared as numbers: "2.50" and "2.5" are equal, so the typed one stays.
        // An unreadable text counts as 1, the same fallback as in the quantity handler, and an
        // empty field is filled from the row.
        if (chip.qty->text().isEmpty()
            || realFromText(chip.qty->text().toStdString()).value_or(1.0) != realFromText(qty.toStdString()).value_or(1.0))
            showText(chip.qty, qty);
        // The same comparison for the price, except that an unreadable text counts as 0.
        if (realFromText(chip.price->text().toStdString()).value_or(0.0) != realFromText(shown.priceText.toStdString()).value_or(0.0)
            || chip.price->text().isEmpty())
            showText(chip.price, shown.priceText);
    }
}

void BulkItemSheet::setHeightShare(double share)
{
    // Dragging past either limit stops at kMinShare or kMaxShare, so callers can pass any share.
    m_share = std::clamp(share, kMinShare, kMaxShare);
    place();
}

// Keeps the sheet at the host's full width with its lower edge on the host's. In a host 800 px
// high a share of 0.75 gives a height of 600 and a top at 200. At full height a strip of
// kFullHeightTop stays free above it, and a host lower than that strip gives 0 rather than a
// negative height.
void BulkItemSheet::place()
{
    const int height = m_look.fullHeight ? std::max(0, m_host->height() - kFullHeightTop)
                                         : int(std::lround(m_host->height() * m_share));
    setGeometry(0, m_host->height() - height, m_host->width(), height);
}

void BulkItemSheet::keyPressEvent(QKeyEvent* event)
{
    // Returning without the base call leaves the event accepted, so Escape closes the sheet and
    // does not travel on to the host. With a modifier held it is treated like any other key.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QFrame::keyPressEvent(event);
}

// Watches two objects: the host, whose resize places the sheet anew, and the handle, whose drag
// changes the height. The host's event is passed on, so the host still handles its own resize; the
// drag events are consumed.
bool BulkItemSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_host && event->type() == QEvent::Resize)
        place();
    const bool mouseEvent = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove
                            || event->type() == QEvent::MouseButtonRelease;
    if (watched == m_handle && mouseEvent && !m_look.fullHeight) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (event->type() == QEvent::MouseButtonPress) {
            // Global positions are used because the handle moves with the sheet, which would shift
            // local ones during the drag.
            m_dragFrom = int(mouse->globalPosition().y());
            m_dragShare = m_share;
            return true;
        }
        // m_dragFrom is -1 outside a drag, so a move without a press is ignored. The height check
        // guards the division below.
        if (event->type() == QEvent::MouseMove && m_dragFrom >= 0 && m_host->height() > 0) {
            // Measured from the press and not from the last move, so rounding does not add up.
            // From a share of 0.5 in an 800-px host, moving from y 400 up to 320 gives 0.5 + 80 /
            // 800 = 0.6.
            setHeightShare(m_dragShare + double(m_dragFrom - mouse->globalPosition().y()) / m_host->height());
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            m_dragFrom = -1;
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace kelvora

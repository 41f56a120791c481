/*
 * Builds the page on which one medicine is added or edited, and keeps its widgets in step with a
 * MedicineFormNotifier that holds the values. What the user types or picks goes into the notifier
 * through its setters; its fieldChanged signal brings back the text of single fields, and its
 * changed signal runs stateChanged(), which refreshes the rest. The edits and combo boxes are
 * refilled with their signals blocked, so a refresh does not look like input. The build functions
 * must run before the first stateChanged(), which uses the pickers they create. Saving and adding
 * a named record are coroutines that check, after waiting, whether the page still exists.
 */
#include "features/inventory/screens/medicine_form_screen.h"
#include "core/date_text.h"

#include "core/clock.h"
#include "core/container/provider_container.h"
#include "core/guarded.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_notification.h"
#include "core/widgets/busy_mark.h"
#include "features/inventory/providers/medicine_form_provider.h"
#include "features/inventory/widgets/master_search_card.h"
#include "features/inventory/widgets/medicine_form_dialogs.h"
#include "features/inventory/widgets/units_of_sale_panel.h"
#include "providers/gst_rates_provider.h"
#include "widgets/page_window.h"
#include "core/theme/css_colors.h"
#include "core/theme/app_colors.h"
#include "widgets/icons/shell_icons.h"
#include "widgets/elided_label.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvora {

namespace {

using F = MedicineField;

// The units offered in the base unit picker, in the order shown. The first one matters:
// fillBaseUnits() shows it when the state names no unit.
const QStringList& baseUnitChoices()
{
    static const QStringList units{"Tablet", "Strip", "Box",  "Bottle",    "Vial",    "Tube",  "Gel",   "Sachet",  "ml",
                                   "Capsule", "PCS", "Injection", "Ampoule", "Drops", "Syrup", "Cream", "Ointment"};
    return units;
}

// Set on the whole screen, so it reaches the fields inside the sections too. Among the buttons
// only the one named expiryButton is matched, to make it look like a field; that name must stay
// the same as in buildPricing(). The CSS_ names are pasted between string literals, so they must
// be literals themselves.
const char* kFieldStyle = "QLineEdit, QComboBox, QPushButton#expiryButton { border: 1px solid " CSS_GREY_300 "; border-radius: 8px;"
                          " padding: 0 10px; background: white; min-height: 38px; color: " CSS_TEXT "; }"
                          "QLineEdit:focus, QComboBox:focus { border-color: " CSS_PRIMARY "; }"
                          "QLineEdit:disabled { background: " CSS_GREY_BAR "; color: " CSS_TEXT_GREY "; }";

// Fields that share a line: side by side, or (compact) in rows of the given sizes.
class AdaptiveLine : public QWidget {
public:
    // The row sizes must not be empty, since arrange() takes their maximum, and should add up to
    // the number of items: an item beyond their sum gets no cell in the compact layout.
    AdaptiveLine(std::vector<QWidget*> items, std::vector<int> compactRows, QWidget* parent)
        : QWidget(parent), m_items(std::move(items)), m_compactRows(std::move(compactRows)), m_grid(new QGridLayout(this))
    {
        m_grid->setContentsMargins(0, 0, 0, 0);
        m_grid->setHorizontalSpacing(12);
        m_grid->setVerticalSpacing(12);
        for (QWidget* w : m_items)
            w->setParent(this);
        arrange(false);
    }

    // Lays the same widgets out again in either form. Taking a widget out of the grid does not
    // delete it; it stays a child of this line and is given a new cell.
    void arrange(bool compact)
    {
        for (QWidget* w : m_items)
            m_grid->removeWidget(w);
        // A grid keeps its column stretches when its items go. Three fields side by side leave a
        // stretch on columns 0 to 2; in rows of {2, 1} only columns 0 and 1 are used, and the old
        // stretch on column 2 would keep a third of the width empty.
        for (int c = 0; c < m_grid->columnCount(); ++c)
            m_grid->setColumnStretch(c, 0);
        if (!compact) {
            for (size_t i = 0; i < m_items.size(); ++i) {
                m_grid->addWidget(m_items[i], 0, int(i));
                m_grid->setColumnStretch(int(i), 1);
            }
            return;
        }
        // Rows of the given sizes over a grid as wide as the longest row.
        const int columns = *std::max_element(m_compactRows.begin(), m_compactRows.end());
        size_t next = 0;
        // With sizes {2, 1} the grid has 2 columns: the first row puts items at columns 0 and 1,
        // each 2 / 2 = 1 wide, and the second puts its one item at column 0, 2 / 1 = 2 wide. The
        // divisions are whole-number ones, so a row fills the width only if its size divides the
        // longest: with {3, 2} the second row would leave the last column empty.
        for (size_t row = 0; row < m_compactRows.size(); ++row) {
            const int n = m_compactRows[row];
            for (int i = 0; i < n && next < m_items.size(); ++i, ++next)
                m_grid->addWidget(m_items[next], int(row), i * columns / n, 1, columns / n);
        }
        for (int c = 0; c < columns; ++c)
            m_grid->setColumnStretch(c, 1);
    }

private:
    std::vector<QWidget*> m_items;
    std::vector<int> m_compactRows;
    QGridLayout* m_grid;
};

// Puts a caption above the control, with a red star if the field is required. The star is only a
// mark; nothing is checked here. The control becomes a child of the returned box, whatever parent
// it was made with.
QWidget* labelled(const QString& label, bool required, QWidget* control, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* caption = new QLabel(box);
    caption->setTextFormat(Qt::RichText);
    // The caption is rich text because of the coloured star, so the label is escaped: a "<" or "&"
    // in it would otherwise be read as markup.
    caption->setText(QStringLiteral("<span style='color:" CSS_TEXT_SECONDARY "; font-weight:600;'>%1</span>%2")
                         .arg(label.toHtmlEscaped(), required ? QStringLiteral("<span style='color:" CSS_ERROR ";'> *</span>") : QString()));
    column->addWidget(caption);
    control->setParent(box);
    column->addWidget(control);
    return box;
}

// A section: a heading in capitals over a white card.
QWidget* section(const QString& heading, QWidget* content, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* title = new QLabel(heading, box);
    title->setStyleSheet(QStringLiteral("color: " CSS_TEXT_GREY "; font-size: 12px; font-weight: 700; letter-spacing: 0.6px;"));
    column->addWidget(title);
    auto* card = new QFrame(box);
    // The style rule below is tied to this name. Without the selector, the border and background
    // would also be taken on by the widgets inside the card.
    card->setObjectName(QStringLiteral("sectionCard"));
    card->setStyleSheet(QStringLiteral("#sectionCard { background: white; border: 1px solid " CSS_BORDER "; border-radius: 10px; }"));
    auto* inner = new QVBoxLayout(card);
    inner->setContentsMargins(16, 16, 16, 16);
    content->setParent(card);
    inner->addWidget(content);
    column->addWidget(card);
    return box;
}

// Stacks the items from top to bottom in the order of the list and makes them children of the new
// box.
QWidget* column(QWidget* parent, std::initializer_list<QWidget*> items)
{
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    for (QWidget* w : items) {
        w->setParent(box);
        layout->addWidget(w);
    }
    return box;
}

} // namespace

// The notifier is looked up by m_medicineId, not by the parameter, which has already been moved
// from. Members are initialised in the order of their declaration, so m_medicineId has to stay
// declared before m_form.
MedicineFormScreen::MedicineFormScreen(ProviderContainer& container, QString medicineId, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_medicineId(std::move(medicineId)),
      m_form(container.read(medicineFormProvider(m_medicineId)))
{
    setObjectName(QStringLiteral("medicineFormScreen"));
    setStyleSheet(QString::fromLatin1(kFieldStyle) + QString::fromLatin1(kComboArrowRules));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // Top bar: the title, and Save (a spinner while saving).
    auto* bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("formTopBar"));
    bar->setStyleSheet(QStringLiteral("#formTopBar { background: white; border-bottom: 1px solid " CSS_BORDER "; }"));
    bar->setFixedHeight(56);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(20, 0, 16, 0);
    m_title = new QLabel(m_form.isEditing() ? QStringLiteral("Edit Medicine") : QStringLiteral("Add Medicine"), bar);
    m_title->setObjectName(QStringLiteral("formTitle"));
    m_title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 700; color: " CSS_TEXT ";"));
    barRow->addWidget(m_title);
    barRow->addStretch();
    // Stands beside Save in the bar; stateChanged() shows one or the other, so the two are not
    // seen together.
    m_saving = new BusyMark(bar, 22);
    m_saving->setObjectName(QStringLiteral("savingMark"));
    m_saving->hide();
    barRow->addWidget(m_saving);
    m_save = new QPushButton(QStringLiteral("Save"), bar);
    m_save->setObjectName(QStringLiteral("saveButton"));
    m_save->setIcon(shellIcon(QStringLiteral("save"), AppColors::white, 18));
    m_save->setCursor(Qt::PointingHandCursor);
    m_save->setStyleSheet(QStringLiteral("QPushButton { background: " CSS_PRIMARY "; color: white; border: none; border-radius: 8px;"
                                         " padding: 8px 18px; font-weight: 600; }")
                          + AppTheme::disabledButtonRules());
    barRow->addWidget(m_save);
    outer->addWidget(bar);

    // Editing: why the medicine could not be read, and a way to ask again.
    m_loadBanner = new QFrame(this);
    m_loadBanner->setObjectName(QStringLiteral("loadErrorBanner"));
    m_loadBanner->setStyleSheet(QStringLiteral("#loadErrorBanner { background: " CSS_RED_50 "; border-bottom: 1px solid " CSS_RED_200 "; }"));
    auto* bannerRow = new QHBoxLayout(m_loadBanner);
    bannerRow->setContentsMargins(20, 8, 16, 8);
    m_loadMessage = new QLabel(m_loadBanner);
    m_loadMessage->setObjectName(QStringLiteral("loadErrorMessage"));
    m_loadMessage->setStyleSheet(QStringLiteral("color: " CSS_RED_700 ";"));
    bannerRow->addWidget(m_loadMessage, 1);
    auto* retry = new QPushButton(QStringLiteral("Retry"), m_loadBanner);
    retry->setObjectName(QStringLiteral("retryLoadButton"));
    bannerRow->addWidget(retry);
    m_loadBanner->hide();
    outer->addWidget(m_loadBanner);

    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(m_scroll);
    body->setObjectName(QStringLiteral("formBody"));
    body->setStyleSheet(QStringLiteral("#formBody { background: " CSS_PAGE_BACKGROUND "; }"));
    auto* sections = new QVBoxLayout(body);
    sections->setContentsMargins(20, 16, 20, 24);
    sections->setSpacing(18);
    // The search card is made only for a new medicine, so code that uses m_search must allow for
    // an edit page that has none.
    if (!m_form.isEditing()) {
        m_search = new MasterSearchCard(m_form, body);
        sections->addWidget(m_search);
    }
    sections->addWidget(section(QStringLiteral("BASIC INFORMATION"), buildBasics(body), body));
    sections->addWidget(section(QStringLiteral("PRICING & STOCK"), buildPricing(body), body));
    sections->addWidget(section(QStringLiteral("RACK LOCATION"), buildRack(body), body));
    auto* unitsBox = new QWidget(body);
    auto* unitsColumn = new QVBoxLayout(unitsBox);
    unitsColumn->setContentsMargins(0, 0, 0, 0);
    auto* unitsLine = new QLabel(QStringLiteral("Check units this medicine can be sold as and set price for each."), unitsBox);
    unitsLine->setWordWrap(true);
    unitsLine->setStyleSheet(QStringLiteral("color: " CSS_TEXT_GREY ";"));
    unitsColumn->addWidget(unitsLine);
    m_units = new UnitsOfSalePanel(m_form, unitsBox);
    unitsColumn->addWidget(m_units);
    sections->addWidget(section(QStringLiteral("UNITS OF SALE"), unitsBox, body));
    sections->addStretch();
    m_scroll->setWidget(body);
    outer->addWidget(m_scroll, 1);

    connect(m_save, &QPushButton::clicked, this, &MedicineFormScreen::startSave);
    connect(retry, &QPushButton::clicked, this, [this] { m_form.retryLoad(); });
    // Text set by something other than typing arrives here. The edit is rewritten only if its text
    // differs, because setText() moves the cursor to the end, which would disturb someone typing
    // in the middle of a word. Fields without an edit on this page give null and are passed over.
    connect(&m_form, &MedicineFormNotifier::fieldChanged, this, [this](MedicineField f) {
        if (QLineEdit* edit = fieldFor(f); edit && edit->text() != m_form.field(f)) {
            const QSignalBlocker quiet(edit);
            edit->setText(m_form.field(f));
        }
    });
    connect(&m_form, &StateNotifierBase::changed, this, &MedicineFormScreen::stateChanged);
    // The rates live in a provider of their own and can change while the form's state does not, so
    // the GST picker listens to them separately.
    connect(&m_container.read(gstRatesProvider), &StateNotifierBase::changed, this, &MedicineFormScreen::fillGstPicker);
    // The signals tell only of later changes, so the first fill is done by hand, once all the
    // widgets exist.
    stateChanged();
}

// The signals are cut before the provider is invalidated, so that nothing sent while the holder is
// discarded can reach a page already being destroyed. Keep this order, and do not use m_form after
// the invalidation.
MedicineFormScreen::~MedicineFormScreen()
{
    // Closing the form discards its holder: reopened, it reads the medicine and the lists afresh.
    disconnect(&m_form, nullptr, this, nullptr);
    m_container.invalidate(medicineFormProvider(m_medicineId));
}

// The screen is built first, without a parent, and then handed to the page window. The window's
// title is read from the label in the top bar, so the two agree on "Add Medicine" or "Edit
// Medicine".
PageWindow* MedicineFormScreen::open(ProviderContainer& container, QWidget* opener, const QString& medicineId)
{
    auto* screen = new MedicineFormScreen(container, medicineId);
    return PageWindow::open(screen, screen->m_title->text(), opener);
}

// Uses find() and not the index operator, which would add a null entry for an unknown field;
// stateChanged() goes through the map and uses each pointer without a check.
QLineEdit* MedicineFormScreen::fieldFor(MedicineField f) const
{
    const auto it = m_fields.find(f);
    return it == m_fields.end() ? nullptr : it->second;
}

// Makes the edit, ties it to its field in the notifier and returns it under its caption. The
// number flag gives only a hint to input methods; the text is passed to setField() as typed.
QWidget* MedicineFormScreen::textField(MedicineField f, const QString& label, const QString& hint, bool required,
                                       bool number, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setPlaceholderText(hint);
    edit->setText(m_form.field(f));
    if (number)
        edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // textEdited is sent for the user's edits and not for setText(), so text written by the
    // fieldChanged handler does not come back to the notifier.
    connect(edit, &QLineEdit::textEdited, this, [this, f](const QString& text) { m_form.setField(f, text); });
    // From here on fieldChanged can find this edit and stateChanged() can enable it. The map holds
    // one edit for a field, so a second call for the same field would push out the first.
    m_fields[f] = edit;
    return labelled(label, required, edit, parent);
}

// The kind is caption, tooltip, part of the object names and the key that chooses the setter.
// "Category" gives categoryPicker and addCategoryButton; a kind other than "Category" or
// "Manufacturer" is handled as a supplier. The combo box is handed back through the reference,
// which is how the builder fills the member.
QWidget* MedicineFormScreen::picker(const QString& kind, QComboBox*& combo, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(8);
    combo = new QComboBox(row);
    combo->setObjectName(kind.toLower() + QStringLiteral("Picker"));
    h->addWidget(combo, 1);
    auto* add = new QToolButton(row);
    add->setObjectName(QStringLiteral("add") + kind + QStringLiteral("Button"));
    add->setText(QStringLiteral("+"));
    add->setToolTip(QStringLiteral("Add ") + kind);
    add->setFixedSize(40, 40);
    add->setStyleSheet(QStringLiteral("QToolButton { border: 1px solid " CSS_PRIMARY "; color: " CSS_PRIMARY "; border-radius: 8px; font-size: 18px; }"));
    h->addWidget(add);
    connect(add, &QToolButton::clicked, this, [this, kind] { openAddDialog(kind); });
    QComboBox* c = combo;
    // activated is sent when the user picks an entry, not when the index is set by code, so
    // refilling the list does not select anything in the notifier. The id is taken from the item's
    // data, since the text shown is only the name.
    connect(combo, &QComboBox::activated, this, [this, kind, c](int index) {
        const QString id = c->itemData(index).toString();
        if (kind == QLatin1String("Category"))
            m_form.setSelectedCategory(id);
        else if (kind == QLatin1String("Manufacturer"))
            m_form.setSelectedManufacturer(id);
        else
            m_form.setSelectedSupplier(id);
    });
    return labelled(kind, false, row, parent);
}

QWidget* MedicineFormScreen::buildBasics(QWidget* parent)
{
    auto* barcodeRow = new QWidget(parent);
    auto* h = new QHBoxLayout(barcodeRow);
    h->setContentsMargins(0, 0, 0, 0);
    QWidget* barcode = textField(F::barcode, QStringLiteral("Barcode"), QStringLiteral("Scan or type barcode"), false, false, barcodeRow);
    h->addWidget(barcode, 1);
    auto* scan = new QPushButton(QStringLiteral("Scan"), barcodeRow);
    scan->setObjectName(QStringLiteral("scanButton"));
    scan->setMinimumHeight(40);
    scan->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid " CSS_PRIMARY "; color: " CSS_PRIMARY "; border-radius: 8px; padding: 0 14px; background: white; }"));
    // The barcode field has a caption on top, so the button is aligned to the bottom to stand
    // level with the edit.
    h->addWidget(scan, 0, Qt::AlignBottom);
    return column(parent, {textField(F::name, QStringLiteral("Medicine Name"), QStringLiteral("e.g. Paracetamol 500mg"), true, false, parent),
                           textField(F::genericName, QStringLiteral("Generic Name / Salt Name"),
                                     QStringLiteral("e.g. Acetaminophen / Paracetamol"), false, false, parent),
                           picker(QStringLiteral("Category"), m_category, parent),
                           picker(QStringLiteral("Manufacturer"), m_manufacturer, parent),
                           picker(QStringLiteral("Supplier"), m_supplier, parent), barcodeRow});
}

QWidget* MedicineFormScreen::buildPricing(QWidget* parent)
{
    m_gst = new QComboBox(parent);
    m_gst->setObjectName(QStringLiteral("gstPicker"));
    connect(m_gst, &QComboBox::activated, this, &MedicineFormScreen::gstChosen);
    m_baseUnit = new QComboBox(parent);
    m_baseUnit->setObjectName(QStringLiteral("baseUnitPicker"));
    connect(m_baseUnit, &QComboBox::activated, this, [this](int index) { m_form.setBaseUnit(m_baseUnit->itemText(index)); });
    m_expiry = new QPushButton(parent);
    m_expiry->setObjectName(QStringLiteral("expiryButton"));
    m_expiry->setStyleSheet(QStringLiteral("text-align: left;"));
    m_expiry->setIcon(shellIcon(QStringLiteral("calendar"), AppColors::textSecondary, 18));
    connect(m_expiry, &QPushButton::clicked, this, &MedicineFormScreen::pickExpiry);

    // Each line is also kept in m_adaptiveLines, through which setCompact() reaches it; a line
    // made without this helper has to be added there too.
    const auto line = [&](std::vector<QWidget*> items, std::vector<int> compact) {
        auto* l = new AdaptiveLine(std::move(items), std::move(compact), parent);
        m_adaptiveLines << l;
        return l;
    };
    // On a narrow page {1, 1} puts the two fields under each other, while {2, 1} keeps the first
    // two together and gives the third the full width below: Stock Qty and Free/Bonus, then Min
    // Alert Lvl.
    return column(parent, {
        line({textField(F::mrp, QStringLiteral("MRP (₹)"), {}, true, true, parent),
              textField(F::sellingPrice, QStringLiteral("Selling Price (₹)"), {}, true, true, parent)}, {1, 1}),
        line({textField(F::purchasePrice, QStringLiteral("Purchase Price (₹)"), {}, false, true, parent),
              labelled(QStringLiteral("GST %"), true, m_gst, parent)}, {1, 1}),
        line({textField(F::stock, QStringLiteral("Stock Qty"), {}, true, true, parent),
              textField(F::freeQty, QStringLiteral("Free/Bonus"), {}, false, true, parent),
              textField(F::minStock, QStringLiteral("Min Alert Lvl"), {}, false, true, parent)}, {2, 1}),
        line({labelled(QStringLiteral("Base Unit"), false, m_baseUnit, parent),
              textField(F::batchNumber, QStringLiteral("Batch No."), QStringLiteral("BT-2024"), true, false, parent),
              textField(F::hsnCode, QStringLiteral("HSN"), QStringLiteral("3004"), false, false, parent)}, {2, 1}),
        line({labelled(QStringLiteral("Expiry Date"), false, m_expiry, parent),
              textField(F::expiryAlertDays, QStringLiteral("Alert Days Before Expiry"), {}, false, true, parent),
              textField(F::packSize, QStringLiteral("Pack Size"), QStringLiteral("e.g. 10x10, 60 ml"), false, false, parent)}, {2, 1}),
    });
}

QWidget* MedicineFormScreen::buildRack(QWidget* parent)
{
    auto* where = new QWidget(parent);
    auto* whereLine = new QHBoxLayout(where);
    whereLine->setContentsMargins(0, 0, 0, 0);
    whereLine->setSpacing(6);
    auto* shelves = new QLabel(where);
    shelves->setPixmap(shellIconPixmap(QStringLiteral("shelf"), AppColors::textGrey, 18));
    whereLine->addWidget(shelves);
    auto* whereText = new QLabel(QStringLiteral("Where is this medicine stored?"), where);
    whereText->setStyleSheet(QStringLiteral("color: " CSS_TEXT_GREY ";"));
    whereLine->addWidget(whereText);
    whereLine->addStretch(1);
    auto* l = new AdaptiveLine({textField(F::rackNumber, QStringLiteral("Rack No."), QStringLiteral("e.g. A1, 1"), false, false, parent),
                                textField(F::rackRow, QStringLiteral("Row"), QStringLiteral("e.g. 2, Top"), false, false, parent),
                                textField(F::rackColumn, QStringLiteral("Column"), QStringLiteral("e.g. 3, Left"), false, false, parent)},
                               {1, 1, 1}, parent);
    m_adaptiveLines << l;
    return column(parent, {where, l});
}

void MedicineFormScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The width is compared with a strict less-than, so a page exactly kCompactBelow wide keeps
    // the wide layout.
    setCompact(event->size().width() < kCompactBelow);
}

// Returns early if the mode is unchanged, so dragging the window's edge rebuilds the grids only
// when the width crosses the limit and not at each step.
void MedicineFormScreen::setCompact(bool compact)
{
    if (compact == m_compact)
        return;
    m_compact = compact;
    // The list holds plain widget pointers. The cast is valid because buildPricing() and
    // buildRack() put nothing but AdaptiveLine objects in it; keep it that way.
    for (QWidget* l : m_adaptiveLines)
        static_cast<AdaptiveLine*>(l)->arrange(compact);
}

// ---- state ------------------------------------------------------------------------------------------

void MedicineFormScreen::stateChanged()
{
    // Brings the page in line with the whole state, whatever part of it changed, so it may run any
    // number of times. The text of the line edits is left out: textField() sets it at the start
    // and the fieldChanged handler afterwards.
    const MedicineFormState& s = m_form.state();
    // Save is hidden while a save runs, so it cannot be clicked a second time before the first has
    // ended.
    m_save->setVisible(!s.isSaving);
    m_saving->setVisible(s.isSaving);
    m_save->setEnabled(s.isRecordReady);
    m_loadBanner->setVisible(s.loadError.has_value());
    m_loadMessage->setText(s.loadError.value_or(QString()));
    // Until the record is ready the inputs stay disabled along with Save, so nothing can be
    // entered over values that are still to come.
    for (const auto& [field, edit] : m_fields)
        edit->setEnabled(s.isRecordReady);
    for (QComboBox* c : {m_category, m_manufacturer, m_supplier, m_gst, m_baseUnit})
        c->setEnabled(s.isRecordReady);
    m_expiry->setEnabled(s.isRecordReady);
    m_units->setEditable(s.isRecordReady);
    m_expiry->setText(expiryText(m_form.expiryDate(), QStringLiteral("MM/yyyy")));
    fillPickers();
    fillGstPicker();
    fillBaseUnits();
    m_units->sync();
}

namespace {

template <class T>
void fillPicker(QComboBox* combo, const std::vector<T>& records, const std::optional<QString>& chosen)
{
    fitNamesToBox(combo); // categories and manufacturers are names from data
    const QSignalBlocker quiet(combo);
    // Comparing the counts first keeps the index within the records in the loop below. The entries
    // are rebuilt only if an id, a name or the order differs; otherwise just the selection is set,
    // and a state change that does not touch the records leaves the list as it is.
    bool same = combo->count() == int(records.size());
    for (int i = 0; same && i < combo->count(); ++i)
        same = combo->itemData(i).toString() == records[size_t(i)].id && combo->itemText(i) == records[size_t(i)].name;
    if (!same) {
        combo->clear();
        for (const T& r : records)
            combo->addItem(r.name, r.id);
    }
    // A chosen id that is not in the list shows no choice (and is still saved).
    combo->setCurrentIndex(chosen ? combo->findData(*chosen) : -1);
}

} // namespace

void MedicineFormScreen::fillPickers()
{
    const MedicineFormState& s = m_form.state();
    fillPicker(m_category, s.categories, s.selectedCategoryId);
    fillPicker(m_manufacturer, s.manufacturers, s.selectedManufacturerId);
    fillPicker(m_supplier, s.suppliers, s.selectedSupplierId);
}

void MedicineFormScreen::fillGstPicker()
{
    const QSignalBlocker quiet(m_gst);
    const double current = m_form.state().selectedGst;
    m_gst->clear();
    // Each rate is stored as the item's data beside its formatted text, so gstChosen() reads the
    // number and has no text to parse.
    for (double rate : getRatesWith(m_container.read(gstRatesProvider).state(), current))
        m_gst->addItem(formatGstRate(rate), rate);
    // This entry carries no data, which is how gstChosen() tells it from a rate. It must stay
    // last, because the loop below leaves out the last entry.
    m_gst->addItem(QStringLiteral("+ Custom Rate..."));
    // The custom entry is skipped since its missing data would read as 0 and match a GST of 0. The
    // current rate is rounded to two decimals first: 12.346 becomes 1235 / 100 = 12.35 and matches
    // that entry. Adding 1.0 to both sides is needed because qFuzzyCompare() compares relative to
    // the size of the numbers and does not work near zero.
    for (int i = 0; i + 1 < m_gst->count(); ++i)
        if (qFuzzyCompare(1.0 + m_gst->itemData(i).toDouble(), 1.0 + std::round(current * 100) / 100))
            m_gst->setCurrentIndex(i);
}

void MedicineFormScreen::fillBaseUnits()
{
    const QSignalBlocker quiet(m_baseUnit);
    QStringList units = baseUnitChoices();
    const QString current = m_form.state().selectedBaseUnit;
    // A unit outside the fixed list is put in front so that it can be shown. The comparison is
    // case-sensitive, so "tablet" would stand as an entry of its own before "Tablet". The list is
    // built from the fixed one each time, so the extra entry goes once the state holds a listed
    // unit.
    if (!current.isEmpty() && !units.contains(current))
        units.prepend(current);
    QStringList shown;
    for (int i = 0; i < m_baseUnit->count(); ++i)
        shown << m_baseUnit->itemText(i);
    if (shown != units) {
        m_baseUnit->clear();
        m_baseUnit->addItems(units);
    }
    // indexOf() finds the unit here, because one that was not listed has just been put in front.
    m_baseUnit->setCurrentIndex(current.isEmpty() ? 0 : int(units.indexOf(current)));
}

void MedicineFormScreen::gstChosen(int index)
{
    // Read before anything else, as fillGstPicker() clears the items this index refers to.
    const QVariant rate = m_gst->itemData(index);
    if (!rate.isValid()) {
        fillGstPicker(); // back to the current rate while the dialog asks
        openCustomRate();
        return;
    }
    m_form.setSelectedGst(rate.toDouble());
}

void MedicineFormScreen::openCustomRate()
{
    auto* dialog = new CustomGstRateDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog deletes itself on close, but that deletion waits for the event loop, so it can
    // still be asked for its rate here. It must accept only with a rate present, since the value
    // is taken without a check.
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        const double rate = *dialog->rate();
        m_container.read(gstRatesProvider).addRate(rate);
        // Rounded to two decimals just as in fillGstPicker(), so that the picker finds the entry
        // again: 7.126 is selected as 713 / 100 = 7.13.
        m_form.setSelectedGst(std::round(rate * 100) / 100);
    });
    dialog->open();
}

// The dialog passes on the name and a callback to be run when the adding has finished. It is a
// child of this page and goes with it, so the callback is left alone if the page has gone
// meanwhile.
void MedicineFormScreen::openAddDialog(const QString& kind)
{
    auto* dialog = new AddNamedDialog(
        kind,
        [this, kind](QString name, std::function<void()> done) {
            // The values are passed as parameters and not captured. A coroutine keeps its
            // parameters in its own frame, while captures belong to the lambda object, which is
            // gone at the end of this statement, long before the wait is over.
            [](Guarded<MedicineFormScreen> self, MedicineFormNotifier* form, QString kind, QString name,
               std::function<void()> done) -> QCoro::Task<void> {
                if (kind == QLatin1String("Category"))
                    co_await form->addNewCategory(name);
                else if (kind == QLatin1String("Manufacturer"))
                    co_await form->addNewManufacturer(name);
                else
                    co_await form->addNewSupplier(name);
                if (self)
                    done();
            }(Guarded<MedicineFormScreen>(this), &m_form, kind, std::move(name), std::move(done));
        },
        this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void MedicineFormScreen::pickExpiry()
{
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("expiryDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* column = new QVBoxLayout(dialog);
    auto* calendar = new QCalendarWidget(dialog);
    calendar->setObjectName(QStringLiteral("expiryCalendar"));
    // The latest day that can be picked is 3650 days from today, which is ten years less the leap
    // days.
    calendar->setDateRange(QDate(2000, 1, 1), Clock::today().addDays(3650));
    calendar->setSelectedDate(expiryDay(m_form.expiryDate()));
    column->addWidget(calendar);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    column->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    connect(dialog, &QDialog::accepted, this, [this, calendar] {
        // Starts from the stored value and replaces only its date, so the time part is carried
        // over. Cancel leaves the notifier untouched.
        QDateTime chosen = m_form.expiryDate();
        chosen.setDate(calendar->selectedDate());
        m_form.setExpiryDate(chosen);
    });
    dialog->open();
}

// Runs the save as a coroutine, so the window stays responsive. The notifier is passed as a
// pointer parameter for the same reason as in openAddDialog().
void MedicineFormScreen::startSave()
{
    [](Guarded<MedicineFormScreen> self, MedicineFormNotifier* form) -> QCoro::Task<void> {
        const bool editing = form->isEditing();
        const bool ok = co_await form->save();
        // The page may have been closed during the save. Its destructor invalidates the provider
        // the notifier comes from, so neither the page nor the form is used before this check.
        if (!self)
            co_return;
        // After a failure the page stays open with what was entered, and the user can try again.
        if (!ok) {
            AppNotification::show(self.get(), form->state().errorMessage.value_or(QString()), AppNotificationType::Error);
            co_return;
        }
        // The toast stays on the opener's window once this page has gone.
        QWidget* page = self->window();
        // If the screen sits in a window that has a parent, the toast goes to that parent. If the
        // screen is itself the window, or its window has no parent, the screen is used.
        QWidget* context = page != self.get() && page->parentWidget() ? page->parentWidget() : self.get();
        AppNotification::show(context,
                              editing ? QStringLiteral("Medicine updated successfully!")
                                      : QStringLiteral("Medicine added successfully!"),
                              AppNotificationType::Success);
        // Sent before close(), while the page is still there for those who listen.
        Q_EMIT self->saved();
        self->close();
    }(Guarded<MedicineFormScreen>(this), &m_form);
}

} // namespace kelvora

/*
 * Builds the details panel of one row and writes the user's edits straight into that row through
 * the pointers and functions of Fields, then calls the changed callback. Both constructors end in
 * the one taking Fields, so a purchase line and any other row type run through the same code. Data
 * flows back through refresh, which reads the row again and fills the widgets. The handlers listen
 * to textEdited and activated, which Qt emits only for user actions, so filling a widget from code
 * does not write back or report a change. The category and manufacturer boxes stay empty until
 * setPickLists supplies their entries.
 */
#include "features/purchase/widgets/purchase_line_details.h"

#include "core/json_readers.h"
#include "core/number_text.h"
#include "features/purchase/logic/purchase_line_rules.h"
#include "core/theme/css_colors.h"
#include "widgets/elided_label.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace kelvora {

namespace rules = purchase_lines;

namespace {

// Equal text is not set again, because setText moves the cursor to the end and would disturb
// someone typing. The blocker keeps a real replacement from emitting textChanged.
void showText(QLineEdit* field, const QString& text)
{
    if (field->text() != text) {
        const QSignalBlocker quiet(field);
        field->setText(text);
    }
}

std::optional<QString> noneWhenEmpty(const QString& text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

} // namespace

namespace {

// The raw pointers aim at members of the line itself and stay valid because `keep` shares its
// ownership. `editable` is left unset, which refresh takes as editable.
PurchaseLineDetails::Fields fieldsOf(const PurchaseFormItemPtr& line)
{
    PurchaseLineDetails::Fields f;
    f.keep = line;
    f.genericName = [l = line.get()] { return l->genericName.value_or(QString()); };
    f.setGenericName = [l = line.get()](const QString& text) { l->genericName = text; };
    f.barcode = &line->barcode;
    f.unit = &line->unit;
    f.schedule = &line->schedule;
    f.categoryId = &line->categoryId;
    f.manufacturerId = &line->manufacturerId;
    f.minStockLevel = &line->minStockLevel;
    f.expiryAlertDays = &line->expiryAlertDays;
    f.rackNumber = &line->rackNumber;
    f.rackRow = &line->rackRow;
    f.rackColumn = &line->rackColumn;
    // Unit and selling price are handed over as functions, so the builder reads the line's values
    // at the time of the call and not those from when the panel was opened.
    f.units = UnitsOfSaleRow{[l = line.get()]() -> PurchaseUnitOptions& { return l->unitOptions; },
                             [l = line.get()] { return l->unit; }, [l = line.get()] { return l->sellingPrice; }, {}};
    return f;
}

} // namespace

PurchaseLineDetails::PurchaseLineDetails(PurchaseFormItemPtr line, std::function<void()> changed, QWidget* parent)
    : PurchaseLineDetails(fieldsOf(line), std::move(changed), parent)
{
}

PurchaseLineDetails::PurchaseLineDetails(Fields fields, std::function<void()> changed, QWidget* parent)
    : QWidget(parent), m_fields(std::move(fields)), m_changed(std::move(changed))
{
    setObjectName(QStringLiteral("lineDetails"));
    // A QWidget subclass does not paint a style sheet background without this attribute. The
    // object name in the selector keeps the tint and rounding off the child widgets.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#lineDetails { background: " CSS_PRIMARY_TINT "; border-radius: 6px; }"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(36, 8, 12, 8);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(4);
    // Ten equal columns let fields take 2 or 3 of them. A caption sits in the given row and its
    // field in the next, which is why the rows below go 0, 2, 4.
    for (int c = 0; c < 10; ++c)
        grid->setColumnStretch(c, 1);
    outer->addLayout(grid);

    m_generic = addField(QStringLiteral("detailGeneric"), QStringLiteral("Generic Name / Salt Name"), grid, 0, 0, 3);
    m_barcode = addField(QStringLiteral("detailBarcode"), QStringLiteral("Barcode"), grid, 0, 3, 2);
    // Without a unit pointer the box is not created, m_unit stays null and the schedule moves from
    // column 7 to 5. Later uses of m_unit have to check for null.
    if (m_fields.unit)
        m_unit = addPicker(QStringLiteral("detailUnit"), QStringLiteral("Unit"), grid, 0, 5, 2);
    m_schedule = addPicker(QStringLiteral("detailSchedule"), QStringLiteral("Schedule"), grid, 0, m_fields.unit ? 7 : 5, 2);
    m_category = addPicker(QStringLiteral("detailCategory"), QStringLiteral("Category"), grid, 2, 0, 3);
    m_manufacturer = addPicker(QStringLiteral("detailManufacturer"), QStringLiteral("Manufacturer"), grid, 2, 3, 3);
    m_minAlert = addField(QStringLiteral("detailMinAlert"), QStringLiteral("Min Alert Level"), grid, 2, 6, 2);
    m_expiryAlert = addField(QStringLiteral("detailExpiryAlert"), QStringLiteral("Expiry Alert Days"), grid, 2, 8, 2);
    m_rackNumber = addField(QStringLiteral("detailRackNumber"), QStringLiteral("Rack No."), grid, 4, 0, 2);
    m_rackRow = addField(QStringLiteral("detailRackRow"), QStringLiteral("Row"), grid, 4, 2, 2);
    m_rackColumn = addField(QStringLiteral("detailRackColumn"), QStringLiteral("Column"), grid, 4, 4, 2);
    // Only digits and dots can be typed, so no minus sign, but empty text and "1.2.3" also match.
    // The handlers must therefore turn text that is no number into a value.
    for (QLineEdit* number : {m_minAlert, m_expiryAlert})
        number->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), number));

    if (m_unit)
        m_unit->addItems(rules::saleUnits());
    m_schedule->addItems(rules::schedules());

    // Shares the changed callback, so edits to the units of sale are reported the same way as
    // those of the fields. It has to exist before the refresh at the end of the constructor.
    m_units = new UnitsOfSaleBuilder(m_fields.units, m_changed, this);
    outer->addWidget(m_units);

    connect(m_generic, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_fields.setGenericName(text);
        m_changed();
    });
    const std::pair<QLineEdit*, std::optional<QString>*> texts[] = {
        {m_barcode, m_fields.barcode}, {m_rackNumber, m_fields.rackNumber}, {m_rackRow, m_fields.rackRow},
        {m_rackColumn, m_fields.rackColumn}};
    for (const auto& [field, member] : texts) {
        // A cleared barcode is stored as an empty string, while a cleared rack number, row or
        // column becomes no value at all.
        const bool keepEmpty = field == m_barcode;
        connect(field, &QLineEdit::textEdited, this, [this, member, keepEmpty](const QString& text) {
            *member = keepEmpty ? std::optional<QString>(text) : noneWhenEmpty(text);
            m_changed();
        });
    }
    connect(m_minAlert, &QLineEdit::textEdited, this, [this](const QString& text) {
        *m_fields.minStockLevel = rules::minAlertFromText(text);
        // An empty or unreadable entry is 10 at once; a readable one stays as typed ("12." for 12).
        if (!realFromText(text.toStdString()))
            showText(m_minAlert, formatQuantity(*m_fields.minStockLevel));
        m_changed();
    });
    connect(m_expiryAlert, &QLineEdit::textEdited, this, [this](const QString& text) {
        *m_fields.expiryAlertDays = rules::expiryAlertFromText(text);
        // Unlike the alert level above, the text is replaced by the stored whole number after
        // every edit, so a typed dot does not remain and the field shows exactly what is stored.
        showText(m_expiryAlert, QString::number(*m_fields.expiryAlertDays));
        m_changed();
    });
    if (m_unit)
        connect(m_unit, &QComboBox::activated, this, [this](int index) {
            *m_fields.unit = m_unit->itemText(index);
            // The builder reads the unit through its function and is not told of the change, so it
            // is refreshed once the new unit is stored and before the change is reported.
            m_units->refresh();
            m_changed();
        });
    // Qt emits activated even when the current entry is picked again, so changed may be called
    // with the same value.
    connect(m_schedule, &QComboBox::activated, this, [this](int index) {
        *m_fields.schedule = m_schedule->itemText(index);
        m_changed();
    });
    connect(m_category, &QComboBox::activated, this, [this](int index) {
        // The id travels as item data beside the shown name. An entry without an id neither alters
        // the row nor reports a change.
        const QString id = m_category->itemData(index).toString();
        if (!id.isEmpty()) {
            *m_fields.categoryId = id;
            m_changed();
        }
    });
    connect(m_manufacturer, &QComboBox::activated, this, [this](int index) {
        const QString id = m_manufacturer->itemData(index).toString();
        if (!id.isEmpty()) {
            *m_fields.manufacturerId = id;
            m_changed();
        }
    });
    // Runs last because it touches all the widgets created above.
    refresh();
}

// Caption and field are direct children of the panel; refresh relies on that when it finds the
// widgets to enable or disable.
QLineEdit* PurchaseLineDetails::addField(const QString& objectName, const QString& label, QGridLayout* grid, int row,
                                         int column, int span)
{
    auto* caption = new QLabel(label, this);
    caption->setStyleSheet(QStringLiteral("color: " CSS_TEXT_GREY "; font-size: 11px;"));
    auto* field = new QLineEdit(this);
    field->setObjectName(objectName);
    field->setAccessibleName(label);
    grid->addWidget(caption, row, column, 1, span);
    grid->addWidget(field, row + 1, column, 1, span);
    return field;
}

QComboBox* PurchaseLineDetails::addPicker(const QString& objectName, const QString& label, QGridLayout* grid, int row,
                                          int column, int span)
{
    auto* caption = new QLabel(label, this);
    caption->setStyleSheet(QStringLiteral("color: " CSS_TEXT_GREY "; font-size: 11px;"));
    auto* picker = new QComboBox(this);
    picker->setObjectName(objectName);
    picker->setAccessibleName(label);
    // The width follows from a minimum of 4 characters instead of the longest entry, so a long
    // manufacturer name cannot stretch the grid.
    picker->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    picker->setMinimumContentsLength(4);
    grid->addWidget(caption, row, column, 1, span);
    grid->addWidget(picker, row + 1, column, 1, span);
    return picker;
}

void PurchaseLineDetails::fillPicker(QComboBox* picker, const std::vector<std::pair<QString, QString>>& entries,
                                     const std::optional<QString>& current)
{
    fitNamesToBox(picker); // names from data
    // Clearing and adding entries moves the current index, which would otherwise emit change
    // signals during filling.
    const QSignalBlocker quiet(picker);
    picker->clear();
    picker->setPlaceholderText(QStringLiteral("Select"));
    for (const auto& [id, name] : entries)
        picker->addItem(name, id);
    // Index -1 shows the "Select" placeholder, both without a current id and when the id is not
    // among the entries. The row keeps its stored id either way.
    picker->setCurrentIndex(current ? picker->findData(*current) : -1);
}

// Can be called again when the lists change: the boxes are refilled and the selection is taken
// from the row, not from what was selected before.
void PurchaseLineDetails::setPickLists(const std::vector<CategoryItem>& categories,
                                       const std::vector<ManufacturerItem>& manufacturers)
{
    std::vector<std::pair<QString, QString>> entries;
    for (const CategoryItem& c : categories)
        entries.emplace_back(c.id, c.name);
    fillPicker(m_category, entries, *m_fields.categoryId);
    entries.clear();
    for (const ManufacturerItem& m : manufacturers)
        entries.emplace_back(m.id, m.name);
    fillPicker(m_manufacturer, entries, *m_fields.manufacturerId);
}

void PurchaseLineDetails::refresh()
{
    const Fields& f = m_fields;
    showText(m_generic, f.genericName());
    showText(m_barcode, f.barcode->value_or(QString()));
    showText(m_rackNumber, f.rackNumber->value_or(QString()));
    showText(m_rackRow, f.rackRow->value_or(QString()));
    showText(m_rackColumn, f.rackColumn->value_or(QString()));
    // Text that reads as the stored value stays: "12." is kept for 12 but replaced when the row
    // now holds 15. The check for empty text is needed because an empty entry reads as 10, so a
    // new panel on a row holding 10 would otherwise stay blank.
    if (m_minAlert->text().isEmpty() || rules::minAlertFromText(m_minAlert->text()) != *f.minStockLevel)
        showText(m_minAlert, formatQuantity(*f.minStockLevel));
    showText(m_expiryAlert, QString::number(*f.expiryAlertDays));
    {
        const QSignalBlocker b(m_schedule), c(m_category), d(m_manufacturer);
        if (m_unit) {
            const QSignalBlocker a(m_unit);
            // On a box that is not editable, setCurrentText selects a matching entry and leaves
            // the selection alone if there is none.
            m_unit->setCurrentText(rules::shownUnit(*f.unit));
        }
        m_schedule->setCurrentText(rules::shownSchedule(*f.schedule));
        // The first star reaches the optional in the row, the second its id. Before setPickLists
        // has run, findData finds nothing and the box stays unselected.
        m_category->setCurrentIndex(*f.categoryId ? m_category->findData(**f.categoryId) : -1);
        m_manufacturer->setCurrentIndex(*f.manufacturerId ? m_manufacturer->findData(**f.manufacturerId) : -1);
    }
    // A row already saved only shows.
    const bool editable = !f.editable || f.editable();
    // Direct children only, so the inner widgets of the boxes are not switched one by one. The
    // units builder is left out here and brought up to date by its own refresh below.
    for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w != m_units)
            w->setEnabled(editable);
    m_units->refresh();
}

} // namespace kelvora

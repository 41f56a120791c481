#include "features/purchase/widgets/purchase_line_details.h"

#include "core/json_readers.h"
#include "core/number_text.h"
#include "features/purchase/logic/purchase_line_rules.h"
#include "features/purchase/widgets/units_of_sale_builder.h"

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

PurchaseLineDetails::PurchaseLineDetails(PurchaseFormItemPtr line, std::function<void()> changed, QWidget* parent)
    : QWidget(parent), m_line(std::move(line)), m_changed(std::move(changed))
{
    setObjectName(QStringLiteral("lineDetails"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#lineDetails { background: #F0FDFA; border-radius: 6px; }"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(36, 8, 12, 8);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(4);
    for (int c = 0; c < 10; ++c)
        grid->setColumnStretch(c, 1);
    outer->addLayout(grid);

    m_generic = addField(QStringLiteral("detailGeneric"), QStringLiteral("Generic Name / Salt Name"), grid, 0, 0, 3);
    m_barcode = addField(QStringLiteral("detailBarcode"), QStringLiteral("Barcode"), grid, 0, 3, 2);
    m_unit = addPicker(QStringLiteral("detailUnit"), QStringLiteral("Unit"), grid, 0, 5, 2);
    m_schedule = addPicker(QStringLiteral("detailSchedule"), QStringLiteral("Schedule"), grid, 0, 7, 2);
    m_category = addPicker(QStringLiteral("detailCategory"), QStringLiteral("Category"), grid, 2, 0, 3);
    m_manufacturer = addPicker(QStringLiteral("detailManufacturer"), QStringLiteral("Manufacturer"), grid, 2, 3, 3);
    m_minAlert = addField(QStringLiteral("detailMinAlert"), QStringLiteral("Min Alert Level"), grid, 2, 6, 2);
    m_expiryAlert = addField(QStringLiteral("detailExpiryAlert"), QStringLiteral("Expiry Alert Days"), grid, 2, 8, 2);
    m_rackNumber = addField(QStringLiteral("detailRackNumber"), QStringLiteral("Rack No."), grid, 4, 0, 2);
    m_rackRow = addField(QStringLiteral("detailRackRow"), QStringLiteral("Row"), grid, 4, 2, 2);
    m_rackColumn = addField(QStringLiteral("detailRackColumn"), QStringLiteral("Column"), grid, 4, 4, 2);
    for (QLineEdit* number : {m_minAlert, m_expiryAlert})
        number->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), number));

    m_unit->addItems(rules::saleUnits());
    m_schedule->addItems(rules::schedules());

    m_units = new UnitsOfSaleBuilder(m_line, m_changed, this);
    outer->addWidget(m_units);

    const std::pair<QLineEdit*, std::optional<QString> PurchaseFormItem::*> texts[] = {
        {m_generic, &PurchaseFormItem::genericName}, {m_barcode, &PurchaseFormItem::barcode},
        {m_rackNumber, &PurchaseFormItem::rackNumber}, {m_rackRow, &PurchaseFormItem::rackRow},
        {m_rackColumn, &PurchaseFormItem::rackColumn}};
    for (const auto& [field, member] : texts) {
        const bool keepEmpty = field == m_generic || field == m_barcode;
        connect(field, &QLineEdit::textEdited, this, [this, member, keepEmpty](const QString& text) {
            (*m_line).*member = keepEmpty ? std::optional<QString>(text) : noneWhenEmpty(text);
            m_changed();
        });
    }
    connect(m_minAlert, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_line->minStockLevel = rules::minAlertFromText(text);
        // An empty or unreadable entry is 10 at once; a readable one stays as typed ("12." for 12).
        if (!realFromText(text.toStdString()))
            showText(m_minAlert, formatQuantity(m_line->minStockLevel));
        m_changed();
    });
    connect(m_expiryAlert, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_line->expiryAlertDays = rules::expiryAlertFromText(text);
        showText(m_expiryAlert, QString::number(m_line->expiryAlertDays));
        m_changed();
    });
    connect(m_unit, &QComboBox::activated, this, [this](int index) {
        m_line->unit = m_unit->itemText(index);
        m_units->refresh();
        m_changed();
    });
    connect(m_schedule, &QComboBox::activated, this, [this](int index) {
        m_line->schedule = m_schedule->itemText(index);
        m_changed();
    });
    connect(m_category, &QComboBox::activated, this, [this](int index) {
        const QString id = m_category->itemData(index).toString();
        if (!id.isEmpty()) {
            m_line->categoryId = id;
            m_changed();
        }
    });
    connect(m_manufacturer, &QComboBox::activated, this, [this](int index) {
        const QString id = m_manufacturer->itemData(index).toString();
        if (!id.isEmpty()) {
            m_line->manufacturerId = id;
            m_changed();
        }
    });
    refresh();
}

QLineEdit* PurchaseLineDetails::addField(const QString& objectName, const QString& label, QGridLayout* grid, int row,
                                         int column, int span)
{
    auto* caption = new QLabel(label, this);
    caption->setStyleSheet(QStringLiteral("color: #6B7280; font-size: 11px;"));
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
    caption->setStyleSheet(QStringLiteral("color: #6B7280; font-size: 11px;"));
    auto* picker = new QComboBox(this);
    picker->setObjectName(objectName);
    picker->setAccessibleName(label);
    picker->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    picker->setMinimumContentsLength(4);
    grid->addWidget(caption, row, column, 1, span);
    grid->addWidget(picker, row + 1, column, 1, span);
    return picker;
}

void PurchaseLineDetails::fillPicker(QComboBox* picker, const std::vector<std::pair<QString, QString>>& entries,
                                     const std::optional<QString>& current)
{
    const QSignalBlocker quiet(picker);
    picker->clear();
    picker->setPlaceholderText(QStringLiteral("Select"));
    for (const auto& [id, name] : entries)
        picker->addItem(name, id);
    picker->setCurrentIndex(current ? picker->findData(*current) : -1);
}

void PurchaseLineDetails::setPickLists(const std::vector<CategoryItem>& categories,
                                       const std::vector<ManufacturerItem>& manufacturers)
{
    std::vector<std::pair<QString, QString>> entries;
    for (const CategoryItem& c : categories)
        entries.emplace_back(c.id, c.name);
    fillPicker(m_category, entries, m_line->categoryId);
    entries.clear();
    for (const ManufacturerItem& m : manufacturers)
        entries.emplace_back(m.id, m.name);
    fillPicker(m_manufacturer, entries, m_line->manufacturerId);
}

void PurchaseLineDetails::refresh()
{
    const PurchaseFormItem& line = *m_line;
    showText(m_generic, line.genericName.value_or(QString()));
    showText(m_barcode, line.barcode.value_or(QString()));
    showText(m_rackNumber, line.rackNumber.value_or(QString()));
    showText(m_rackRow, line.rackRow.value_or(QString()));
    showText(m_rackColumn, line.rackColumn.value_or(QString()));
    if (m_minAlert->text().isEmpty() || rules::minAlertFromText(m_minAlert->text()) != line.minStockLevel)
        showText(m_minAlert, formatQuantity(line.minStockLevel));
    showText(m_expiryAlert, QString::number(line.expiryAlertDays));
    {
        const QSignalBlocker a(m_unit), b(m_schedule), c(m_category), d(m_manufacturer);
        m_unit->setCurrentText(rules::shownUnit(line.unit));
        m_schedule->setCurrentText(rules::shownSchedule(line.schedule));
        m_category->setCurrentIndex(line.categoryId ? m_category->findData(*line.categoryId) : -1);
        m_manufacturer->setCurrentIndex(line.manufacturerId ? m_manufacturer->findData(*line.manufacturerId) : -1);
    }
    m_units->refresh();
}

} // namespace kelvora

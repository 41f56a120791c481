/*
 * Turns a handful of typed texts into a cart row for a medicine that has no inventory row of its
 * own. The constructor fills the form from the given item and wires the three buttons. Cancelling
 * rejects; the other two close the popup first and then call their hook, if one is set. Only
 * adding to the bill goes through row(), which parses the prices and the GST rate; saving hands on
 * the name alone. A popup opened through launch() is deleted after closing, so its pointer must
 * not be kept beyond that.
 */
#include "features/billing/widgets/ad_hoc_item_popup.h"

#include "core/clock.h"
#include "features/billing/widgets/pos_fields.h"

#include <QDateTime>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace kelvora {

AdHocItemPopup::AdHocItemPopup(const MedicineRow& item, Hooks hooks, QWidget* parent) : QDialog(parent), m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("adHocItemPopup"));
    setWindowTitle(QStringLiteral("Add Missing Item"));
    auto* form = new QFormLayout(this);
    m_name = new QLineEdit(item.name, this);
    m_name->setObjectName(QStringLiteral("adHocName"));
    m_purchase = posNumberField(QStringLiteral("adHocPurchasePrice"), this);
    m_selling = posNumberField(QStringLiteral("adHocSellingPrice"), this);
    // The MRP doubles as the first selling price; an item without one leaves the field empty.
    m_selling->setText(item.mrp.text().value_or(QString()));
    // A GST rate is a percentage of 0 to 100, as every bill's line is held to.
    m_gst = posPercentField(QStringLiteral("adHocGst"), this);
    m_gst->setText(QStringLiteral("12"));
    form->addRow(QStringLiteral("Item Name"), m_name);
    auto* prices = new QHBoxLayout;
    prices->addWidget(m_purchase);
    prices->addWidget(m_selling);
    form->addRow(QStringLiteral("Purchase Price / Selling Price (MRP)"), prices);
    m_purchase->setPlaceholderText(QStringLiteral("Purchase Price"));
    m_selling->setPlaceholderText(QStringLiteral("Selling Price (MRP)"));
    form->addRow(QStringLiteral("GST %"), m_gst);

    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("adHocCancel"));
    auto* save = new QPushButton(QStringLiteral("Save to Inventory"), this);
    save->setObjectName(QStringLiteral("adHocSaveToInventory"));
    auto* add = new QPushButton(QStringLiteral("Add to Bill Only"), this);
    add->setObjectName(QStringLiteral("adHocAddToBill"));
    add->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    buttons->addWidget(save);
    buttons->addWidget(add);
    form->addRow(buttons);

    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(save, &QPushButton::clicked, this, [this] {
        const QString name = m_name->text();
        // Name and hook are copied out before accept(), so the call below needs nothing from a
        // popup that is already closing.
        const auto hook = m_hooks.saveToInventory;
        accept();
        if (hook)
            hook(name);
    });
    connect(add, &QPushButton::clicked, this, [this] {
        // The row is built while the popup is still open, as it reads all four fields.
        const MedicineRow made = row(m_name->text(), m_purchase->text(), m_selling->text(), m_gst->text());
        const auto hook = m_hooks.addToBill;
        accept();
        if (hook)
            hook(made);
    });
}

AdHocItemPopup* AdHocItemPopup::launch(const MedicineRow& item, Hooks hooks, QWidget* parent)
{
    auto* popup = new AdHocItemPopup(item, std::move(hooks), parent);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->open();
    return popup;
}

MedicineRow AdHocItemPopup::row(const QString& name, const QString& purchasePrice, const QString& sellingPrice,
                                const QString& gstPercent)
{
    // One typed price fills two columns: 45.5 becomes both the selling price and the MRP of the
    // row.
    const double sell = readNumber(sellingPrice).value_or(0);
    MedicineRow made;
    // The id is the prefix and the current milliseconds, as in adhoc_1700000000000, so rows made
    // at different milliseconds get different ids.
    made.id = QStringLiteral("adhoc_") + QString::number(Clock::msecsSinceEpoch());
    made.name = name.isEmpty() ? QStringLiteral("Unknown Ad-hoc Item") : name;
    made.sellingPrice = StoredNumber(sell);
    made.mrpPrice = StoredNumber(sell);
    made.purchasePrice = StoredNumber(readNumber(purchasePrice).value_or(0));
    made.gstPercent = StoredNumber(readNumber(gstPercent).value_or(0));
    // A fixed figure rather than a count, since no stock record is read here.
    made.stockQuantity = 9999;
    made.batchNumber = QStringLiteral("ADHOC");
    return made;
}

} // namespace kelvora

/*
 * Builds the form for one service tariff, checks it and sends it as a create or an update request.
 * Whether m_tariff holds a value decides the texts, the starting values and which request is sent.
 * On the save button save() runs validate() first, then body(), and waits for sendSave() before it
 * emits saved. Calling body() without validate() is possible but lets unchecked values through,
 * such as an empty name.
 */
#include "features/hms/screens/service_charge_dialog.h"

#include "core/container/provider_container.h"
#include "features/hms/logic/master_rules.h"
#include "features/hms/services/hms_service.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace kelvora {

namespace {

MasterFormDialog::Texts formTexts(bool editing)
{
    return {QStringLiteral("payments"), editing ? QStringLiteral("Edit Service Tariff") : QStringLiteral("New Service Tariff"),
            editing ? QStringLiteral("Modify pricing, category assignment, or availability")
                    : QStringLiteral("Define hospital billing charge, code, and category"),
            editing ? QStringLiteral("Save Changes") : QStringLiteral("Create Tariff"), QStringLiteral("Failed to Save Tariff")};
}

} // namespace

ServiceChargeDialog::ServiceChargeDialog(ProviderContainer& scope, std::optional<ServiceChargeMasterDto> tariff, QWidget* parent)
    : MasterFormDialog(QStringLiteral("serviceChargeDialog"), formTexts(tariff.has_value()), parent), m_scope(scope), m_tariff(std::move(tariff))
{
    const bool editing = m_tariff.has_value();
    setMinimumWidth(560);
    QWidget* area = fieldsArea();
    m_name = lineField(QStringLiteral("tariffName"), QStringLiteral("e.g. Senior Specialist Consultation"));
    m_code = lineField(QStringLiteral("tariffCode"), QStringLiteral("e.g. CONS-01"));
    m_nameError = formError(QStringLiteral("tariffNameError"), area);
    addSideBySide({QStringLiteral("Service Name *"), m_name, m_nameError}, {QStringLiteral("Tariff Code"), m_code}, 3, 2);
    m_category = new QComboBox(area);
    m_category->setObjectName(QStringLiteral("tariffCategory"));
    // mid(1) leaves out the first entry of the list, which the master screen shows whole as its
    // filter chips; a tariff needs a real category.
    for (const QString& c : hms::tariffCategories().mid(1))
        m_category->addItem(c);
    m_price = lineField(QStringLiteral("tariffPrice"), QStringLiteral("0.00"));
    m_priceError = formError(QStringLiteral("tariffPriceError"), area);
    addSideBySide({QStringLiteral("Category *"), m_category}, {QStringLiteral("Base Price (₹) *"), rupeeField(m_price), m_priceError}, 3, 2);

    m_active = addActiveSwitch(QStringLiteral("tariffActive"), QStringLiteral("Billing Availability"),
                               QStringLiteral("Available for selection in invoicing & billing"),
                               QStringLiteral("Deactivated from hospital tariff master"));

    // What the form starts with: an edited tariff's own values, its price exactly as stored and a
    // category outside the list kept as an entry of its own.
    m_name->setText(editing ? m_tariff->serviceName : QString());
    m_code->setText(editing ? m_tariff->serviceCode : QString());
    m_price->setText(editing ? hms::exactAmountText(m_tariff->basePrice) : QStringLiteral("500"));
    // An edited tariff without a category starts at Consultation, as a new one does.
    QString category = editing && !m_tariff->category.isEmpty() ? m_tariff->category : QStringLiteral("Consultation");
    // The match is exact and minds case, so a stored "consultation" is not taken for
    // "Consultation" but added as its own entry. After this the search below is sure to find an
    // index.
    if (m_category->findText(category, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
        m_category->addItem(category);
    m_category->setCurrentIndex(m_category->findText(category, Qt::MatchExactly | Qt::MatchCaseSensitive));
    m_active->setChecked(editing ? m_tariff->isActive : true);
    capitaliseAsTyped(m_code);
    // Only a new tariff gets a code suggested from its name; on an edited one, changing the name
    // would otherwise put the stored code at risk.
    if (!editing)
        suggestCodeFrom(m_name, m_code, QStringLiteral("-100"));
    connect(saveButton(), &QPushButton::clicked, this, [this] { save(); });
}

// Both fields are checked before returning, so a form with two mistakes shows both messages at
// once. An empty message is passed for a name that is in order.
bool ServiceChargeDialog::validate()
{
    const bool nameOk = !m_name->text().trimmed().isEmpty();
    showFormError(m_nameError, nameOk ? QString() : QStringLiteral("Service name is required"));
    const hms::AmountCheck price = hms::checkAmount(m_price->text(), QStringLiteral("Price required"), QStringLiteral("Invalid price"));
    showFormError(m_priceError, price.message);
    // price.value is an optional: the test asks whether an amount was read, not whether it differs
    // from zero.
    return nameOk && price.value;
}

json ServiceChargeDialog::body() const
{
    json b = json::object();
    b["serviceName"] = ss(m_name->text().trimmed());
    // " cons-01 " is sent as "CONS-01", and a code of blanks alone is sent as null, not as an
    // empty string.
    const QString code = m_code->text().trimmed().toUpper();
    b["serviceCode"] = code.isEmpty() ? json(nullptr) : json(ss(code));
    b["category"] = ss(m_category->currentText());
    // The text is parsed again with empty messages, since only the value is used here. The 0.0
    // applies when the text gives no amount, which validate() has ruled out on the way through
    // save().
    b["basePrice"] = hms::checkAmount(m_price->text(), {}, {}).value.value_or(0.0);
    b["isActive"] = m_active->isChecked();
    return b;
}

QCoro::Task<void> ServiceChargeDialog::save()
{
    // A second click while a request is running ends here, so one form does not send two requests.
    if (isSaving() || !validate())
        co_return;
    // Both are taken before the wait, so the signal reports the name and the kind of save as they
    // were when the request was made.
    const QString name = m_name->text().trimmed();
    const bool created = !m_tariff;
    HmsService& service = m_scope.read(hmsServiceProvider);
    QCoro::Task<Result<ServiceChargeMasterDto>> call = created ? service.createServiceCharge(body())
                                                               : service.updateServiceCharge(m_tariff->id, body());
    const bool done = co_await sendSave(std::move(call));
    if (done)
        Q_EMIT saved(name, created);
}

} // namespace kelvora

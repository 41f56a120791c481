#include "features/customers/widgets/customer_form_dialog.h"

#include "core/guarded.h"
#include "core/widgets/app_notification.h"
#include "features/customers/providers/customer_provider.h"
#include "services/api_client.h"
#include "widgets/party_form/party_form.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kelvora {

namespace {

// The request fields that take a text field of the same name.
const char* const kTextFields[] = {"name", "phoneNumber", "email", "address", "businessName", "gstNumber", "state",
                                   "stateCode", "aadharNumber", "panNumber", "drugLicenceNumber",
                                   "foodLicenceNumber", "city", "phone2", "drugLicenceNumber2", "msmeNumber",
                                   "bankName", "bankAccountNumber", "bankIfscCode", "bankBranchName",
                                   "bankAccountHolderName"};

QString* textOf(AddCustomerRequest& r, const QString& field)
{
    static const std::map<QString, QString AddCustomerRequest::*> members{
        {"name", &AddCustomerRequest::name},
        {"phoneNumber", &AddCustomerRequest::phoneNumber},
        {"email", &AddCustomerRequest::email},
        {"address", &AddCustomerRequest::address},
        {"businessName", &AddCustomerRequest::businessName},
        {"gstNumber", &AddCustomerRequest::gstNumber},
        {"state", &AddCustomerRequest::state},
        {"stateCode", &AddCustomerRequest::stateCode},
        {"aadharNumber", &AddCustomerRequest::aadharNumber},
        {"panNumber", &AddCustomerRequest::panNumber},
        {"drugLicenceNumber", &AddCustomerRequest::drugLicenceNumber},
        {"foodLicenceNumber", &AddCustomerRequest::foodLicenceNumber},
        {"city", &AddCustomerRequest::city},
        {"phone2", &AddCustomerRequest::phone2},
        {"drugLicenceNumber2", &AddCustomerRequest::drugLicenceNumber2},
        {"msmeNumber", &AddCustomerRequest::msmeNumber},
        {"bankName", &AddCustomerRequest::bankName},
        {"bankAccountNumber", &AddCustomerRequest::bankAccountNumber},
        {"bankIfscCode", &AddCustomerRequest::bankIfscCode},
        {"bankBranchName", &AddCustomerRequest::bankBranchName},
        {"bankAccountHolderName", &AddCustomerRequest::bankAccountHolderName},
    };
    const auto it = members.find(field);
    return it == members.end() ? nullptr : &(r.*(it->second));
}

std::optional<QDateTime> atMidnight(std::optional<QDate> date)
{
    if (!date)
        return std::nullopt;
    return QDateTime(*date, QTime(0, 0));
}

std::optional<QDate> dateOf(const std::optional<QDateTime>& moment)
{
    if (!moment || !moment->isValid())
        return std::nullopt;
    return moment->date();
}

} // namespace

CustomerFormDialog::CustomerFormDialog(ProviderContainer& scope, std::optional<Customer> customer, QWidget* parent)
    : QDialog(parent), m_scope(&scope), m_holder(&scope.read(customerFormProvider))
{
    setObjectName(QStringLiteral("customerFormDialog"));
    const bool editing = customer.has_value();
    if (editing)
        m_customerId = customer->id.value_or(QString());
    setWindowTitle(editing ? QStringLiteral("Edit Customer") : QStringLiteral("Add Customer"));
    setModal(true);
    setStyleSheet(QStringLiteral("QDialog#customerFormDialog { background: #F9FAFB; }"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    auto* title = new QLabel(windowTitle(), this);
    title->setObjectName(QStringLiteral("customerFormTitle"));
    title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 700; color: #111827;"));
    layout->addWidget(title);

    PartyFormOptions options;
    options.wholesaleLabel = QStringLiteral("B2B / Wholesale Customer");
    m_form = new PartyForm(options, scope.read(httpClientProvider));
    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidget(m_form);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    layout->addWidget(m_scroll, 1);

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("customerFormCancel"));
    cancel->setAutoDefault(false);
    m_save = new QPushButton(editing ? QStringLiteral("Update") : QStringLiteral("Add"), this);
    m_save->setObjectName(QStringLiteral("customerFormSave"));
    m_save->setAutoDefault(false);
    m_save->setMinimumWidth(110);
    m_save->setStyleSheet(QStringLiteral(
        "QPushButton { background: #0D9488; color: white; border: none; border-radius: 8px; padding: 8px 18px;"
        " font-weight: 600; } QPushButton:disabled { background: #99D6D0; }"));
    actions->addWidget(cancel);
    actions->addWidget(m_save);
    layout->addLayout(actions);

    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    connect(m_holder, &StateNotifierBase::changed, this, [this] { showBusy(m_holder->state().isLoading); });
    showBusy(m_holder->state().isLoading);

    if (customer)
        fill(*customer);
    if (auto* name = m_form->findChild<QLineEdit*>(QStringLiteral("name")))
        name->setFocus();
    resize(760, 680);
}

CustomerFormDialog::~CustomerFormDialog() = default;

CustomerFormDialog* CustomerFormDialog::open(ProviderContainer& scope, std::optional<Customer> customer, QWidget* parent)
{
    auto* dialog = new CustomerFormDialog(scope, std::move(customer), parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->QDialog::open();
    return dialog;
}

void CustomerFormDialog::fill(const Customer& c)
{
    const std::pair<const char*, QString> texts[] = {
        {"name", c.name.value_or(QString())},
        {"phoneNumber", c.phoneNumber.value_or(QString())},
        {"email", c.email},
        {"address", c.address.value_or(QString())},
        {"businessName", c.businessName.value_or(QString())},
        {"gstNumber", c.gstNumber.value_or(QString())},
        {"state", c.state.value_or(QString())},
        {"stateCode", c.stateCode.value_or(QString())},
        {"aadharNumber", c.aadharNumber.value_or(QString())},
        {"panNumber", c.panNumber.value_or(QString())},
        {"drugLicenceNumber", c.drugLicenceNumber.value_or(QString())},
        {"foodLicenceNumber", c.foodLicenceNumber.value_or(QString())},
        {"city", c.city.value_or(QString())},
        {"phone2", c.phone2.value_or(QString())},
        {"drugLicenceNumber2", c.drugLicenceNumber2.value_or(QString())},
        {"msmeNumber", c.msmeNumber.value_or(QString())},
        {"bankName", c.bankName.value_or(QString())},
        {"bankAccountNumber", c.bankAccountNumber.value_or(QString())},
        {"bankIfscCode", c.bankIfscCode.value_or(QString())},
        {"bankBranchName", c.bankBranchName.value_or(QString())},
        {"bankAccountHolderName", c.bankAccountHolderName.value_or(QString())},
        {"creditDays", c.creditDays ? QString::number(*c.creditDays) : QString()},
        {"creditLimit", c.creditLimit ? creditLimitText(*c.creditLimit) : QString()},
    };
    for (const auto& [field, value] : texts)
        m_form->setText(QString::fromLatin1(field), value);
    m_form->setWholesale(c.isWholesale);
    m_form->setDate(QStringLiteral("drugLicenceExpiry1"), dateOf(c.drugLicenceExpiry1));
    m_form->setDate(QStringLiteral("drugLicenceExpiry2"), dateOf(c.drugLicenceExpiry2));
    m_form->setDate(QStringLiteral("foodLicenceExpiry"), dateOf(c.foodLicenceExpiry));
}

AddCustomerRequest CustomerFormDialog::request() const
{
    AddCustomerRequest r;
    for (const char* field : kTextFields) {
        const QString name = QString::fromLatin1(field);
        if (QString* member = textOf(r, name))
            *member = m_form->text(name).trimmed();
    }
    r.isWholesale = m_form->isWholesale();
    r.drugLicenceExpiry1 = atMidnight(m_form->date(QStringLiteral("drugLicenceExpiry1")));
    r.drugLicenceExpiry2 = atMidnight(m_form->date(QStringLiteral("drugLicenceExpiry2")));
    r.foodLicenceExpiry = atMidnight(m_form->date(QStringLiteral("foodLicenceExpiry")));
    r.creditDays = m_form->creditDays();
    r.creditLimit = m_form->creditLimit();
    return r;
}

void CustomerFormDialog::showBusy(bool busy)
{
    m_save->setEnabled(!busy);
    m_save->setText(busy ? QStringLiteral("…") : (isEditing() ? QStringLiteral("Update") : QStringLiteral("Add")));
}

QCoro::Task<void> CustomerFormDialog::save()
{
    if (!m_holder || m_holder->state().isLoading)
        co_return;
    if (!m_form->validate()) {
        if (QWidget* failed = m_form->firstFailedField()) {
            m_scroll->ensureWidgetVisible(failed, 20, 60);
            failed->setFocus();
        }
        co_return;
    }
    const Guarded<CustomerFormDialog> self(this);
    const Guarded<CustomerFormNotifier> holder(m_holder.data());
    bool saved = false;
    if (m_customerId)
        saved = co_await holder->updateCustomer(*m_customerId, request());
    else
        saved = co_await holder->addCustomer(request());
    if (!self || !isVisible())
        co_return;
    if (saved) {
        accept();
        if (m_scope)
            m_scope->read(customerListProvider).loadFirstPage();
        co_return;
    }
    if (!holder)
        co_return;
    if (const auto message = holder->state().errorMessage)
        AppNotification::show(this, *message, AppNotificationType::Error, {.title = QStringLiteral("Error")});
}

} // namespace kelvora

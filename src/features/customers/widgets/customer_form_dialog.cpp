/*
 * Moves a customer between the model and the party form, and sends the form through the tab's form
 * holder. The constructor follows the holder's loading state and fills the fields when a customer
 * is given; save() checks the form, builds a request from the fields and either updates or adds.
 * The texts are matched by field name in fill(), kTextFields and textOf(), so a new text field has
 * to be entered in all three. The holder belongs to the tab and not to the dialog, and either of
 * them can disappear while a save is under way.
 */
#include "features/customers/widgets/customer_form_dialog.h"

#include "core/guarded.h"
#include "core/widgets/app_notification.h"
#include "features/customers/providers/customer_provider.h"
#include "services/api_client.h"
#include "widgets/party_form/party_form.h"


namespace kelvora {

namespace {

// The request fields that take a text field of the same name.
const char* const kTextFields[] = {"name", "phoneNumber", "email", "address", "businessName", "gstNumber", "state",
                                   "stateCode", "aadharNumber", "panNumber", "drugLicenceNumber",
                                   "foodLicenceNumber", "city", "phone2", "drugLicenceNumber2", "msmeNumber",
                                   "bankName", "bankAccountNumber", "bankIfscCode", "bankBranchName",
                                   "bankAccountHolderName"};

// Finds the request's member for a field name through a table of member pointers, built on the
// first call. An unknown name gives null, which request() skips without a word, so a misspelt
// entry shows up as a field that is never sent.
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
    // The pointer leads into `r` and is good only as long as that request lives.
    return it == members.end() ? nullptr : &(r.*(it->second));
}

} // namespace

CustomerFormDialog::CustomerFormDialog(ProviderContainer& scope, std::optional<Customer> customer, QWidget* parent)
    : PartyFormDialog(QStringLiteral("customer"),
                      customer ? QStringLiteral("Edit Customer") : QStringLiteral("Add Customer"), customer.has_value(),
                      PartyFormOptions{.wholesaleLabel = QStringLiteral("B2B / Wholesale Customer")},
                      scope.read(httpClientProvider), parent),
      m_scope(&scope), m_holder(&scope.read(customerFormProvider))
{
    // A set id is what makes save() update; when adding it stays unset.
    if (customer)
        m_customerId = customer->id.value_or(QString());
    // The dialog is the connection's context, so the link ends with it although the holder lives
    // on.
    connect(m_holder, &StateNotifierBase::changed, this, [this] { showBusy(m_holder->state().isLoading); });
    // The holder may already be loading when the dialog opens, and the signal reports only later
    // changes, so the present state is shown by hand.
    showBusy(m_holder->state().isLoading);
    if (customer)
        fill(*customer);
}

CustomerFormDialog::~CustomerFormDialog() = default;

CustomerFormDialog* CustomerFormDialog::open(ProviderContainer& scope, std::optional<Customer> customer, QWidget* parent)
{
    // Once the dialog closes this pointer is dangling, so a caller that keeps it should do so in a
    // QPointer.
    auto* dialog = new CustomerFormDialog(scope, std::move(customer), parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Qualified because the static open() hides QDialog's own function of that name.
    dialog->QDialog::open();
    return dialog;
}

void CustomerFormDialog::fill(const Customer& c)
{
    // A value the customer lacks becomes an empty text, so in the form it looks the same as one
    // stored blank. The credit terms keep the difference: 0 days shows as "0", absent days as
    // nothing.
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
        form().setText(QString::fromLatin1(field), value);
    form().setWholesale(c.isWholesale);
    // Dates enter the form through partyFormDay and leave it through partyFormMoment in request(),
    // so the two conversions have to stay matched.
    form().setDate(QStringLiteral("drugLicenceExpiry1"), partyFormDay(c.drugLicenceExpiry1));
    form().setDate(QStringLiteral("drugLicenceExpiry2"), partyFormDay(c.drugLicenceExpiry2));
    form().setDate(QStringLiteral("foodLicenceExpiry"), partyFormDay(c.foodLicenceExpiry));
}

AddCustomerRequest CustomerFormDialog::request() const
{
    AddCustomerRequest r;
    for (const char* field : kTextFields) {
        const QString name = QString::fromLatin1(field);
        // Trimming turns "  Asha " into "Asha" and a field of blanks into an empty text.
        if (QString* member = textOf(r, name))
            *member = form().text(name).trimmed();
    }
    r.isWholesale = form().isWholesale();
    r.drugLicenceExpiry1 = partyFormMoment(form().date(QStringLiteral("drugLicenceExpiry1")));
    r.drugLicenceExpiry2 = partyFormMoment(form().date(QStringLiteral("drugLicenceExpiry2")));
    r.foodLicenceExpiry = partyFormMoment(form().date(QStringLiteral("foodLicenceExpiry")));
    r.creditDays = form().creditDays();
    r.creditLimit = form().creditLimit();
    return r;
}

QCoro::Task<void> CustomerFormDialog::save()
{
    // Stops when the tab has gone, and when the holder is still busy, so a second press does not
    // send the form twice.
    if (!m_holder || m_holder->state().isLoading)
        co_return;
    if (!checkForm())
        co_return;
    // Both guards are taken before the wait and live in the coroutine's frame, where they can be
    // read even after the dialog and its members are gone.
    const Guarded<CustomerFormDialog> self(this);
    const Guarded<CustomerFormNotifier> holder(m_holder.data());
    bool saved = false;
    // The id and the request are read before the coroutine suspends, so typing during the save
    // does not change what is sent.
    if (m_customerId)
        saved = co_await holder->updateCustomer(*m_customerId, request());
    else
        saved = co_await holder->addCustomer(request());
    // The guard comes first because isVisible() needs a living dialog. One that was closed
    // meanwhile gets no notice and no second accept().
    if (!self || !isVisible())
        co_return;
    if (saved) {
        // With delete-on-close set, Qt deletes the dialog later from the event loop, so m_scope
        // can still be read on the next lines.
        accept();
        if (m_scope)
            m_scope->read(customerListProvider).loadFirstPage();
        co_return;
    }
    // The reason for a failure is kept in the holder; without it there is nothing to show.
    if (!holder)
        co_return;
    if (const auto message = holder->state().errorMessage)
        AppNotification::show(this, *message, AppNotificationType::Error, {.title = QStringLiteral("Error")});
}

} // namespace kelvora

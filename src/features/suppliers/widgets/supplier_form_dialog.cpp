/*
 * Fills the supplier form from a supplier, reads it back into a request and saves that through the
 * tab's form holder. One set of keys drives both directions, so a field is written and read under
 * the same name. The supplier's id, present in edit mode only, decides between an add and an
 * update, and the particulars kept from the opening show which texts were emptied since. Saving
 * suspends while the holder works, so the dialog and the tab are tested again before they are
 * used.
 */
#include "features/suppliers/widgets/supplier_form_dialog.h"

#include "core/guarded.h"
#include "features/suppliers/providers/supplier_provider.h"
#include "services/api_client.h"

namespace kelvora {

namespace {

// The form names the phone field after the customer's request key.
QString formField(const char* key)
{
    // The string_view compares the characters; == on two char pointers would compare addresses.
    return std::string_view(key) == "phone" ? QStringLiteral("phoneNumber") : QString::fromLatin1(key);
}

// Each name is both the form's field and the key for dateMember; a date added here needs its own
// branch there, or it lands on the last one.
const char* const kDates[] = {"drugLicenceExpiry1", "drugLicenceExpiry2", "foodLicenceExpiry"};

// Gives a pointer to a member, so one mapping serves reading in the constructor and writing in
// fields().
std::optional<QDateTime> SupplierFields::*dateMember(std::string_view key)
{
    if (key == "drugLicenceExpiry1")
        return &SupplierFields::drugLicenceExpiry1;
    if (key == "drugLicenceExpiry2")
        return &SupplierFields::drugLicenceExpiry2;
    return &SupplierFields::foodLicenceExpiry;
}

PartyFormOptions supplierOptions()
{
    PartyFormOptions options;
    options.contactPerson = true;
    options.panUpperCase = false;
    return options;
}

} // namespace

SupplierFormDialog::SupplierFormDialog(ProviderContainer& scope, std::optional<SupplierResponse> supplier,
                                       QWidget* parent)
    : PartyFormDialog(QStringLiteral("supplier"),
                      supplier ? QStringLiteral("Edit Supplier") : QStringLiteral("Add Supplier"), supplier.has_value(),
                      supplierOptions(), scope.read(httpClientProvider), parent),
      m_scope(&scope), m_holder(&scope.read(supplierFormProvider))
{
    // The holder belongs to the tab and may already be loading when the dialog opens, so its state
    // is shown once below as well as at each change.
    connect(m_holder, &StateNotifierBase::changed, this, [this] { showBusy(m_holder->state().isLoading); });
    showBusy(m_holder->state().isLoading);
    if (!supplier)
        return;
    m_supplierId = supplier->id;
    // Kept as received, for updateRequest() to compare with.
    m_opened = supplier->fields();
    for (const char* key : SupplierFields::textKeys())
        form().setText(formField(key), *m_opened.text(key));
    // Credit terms that are not set show as 0.
    form().setText(QStringLiteral("creditDays"), QString::number(m_opened.creditDays.value_or(0)));
    form().setText(QStringLiteral("creditLimit"), creditLimitText(m_opened.creditLimit.value_or(0)));
    for (const char* key : kDates)
        form().setDate(QString::fromLatin1(key), partyFormDay(m_opened.*dateMember(key)));
}

SupplierFormDialog* SupplierFormDialog::open(ProviderContainer& scope, std::optional<SupplierResponse> supplier,
                                             QWidget* parent)
{
    auto* dialog = new SupplierFormDialog(scope, std::move(supplier), parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Qualified because the static open() hides the one of QDialog.
    dialog->QDialog::open();
    return dialog;
}

SupplierFields SupplierFormDialog::fields() const
{
    SupplierFields f;
    for (const char* key : SupplierFields::textKeys())
        *f.text(key) = form().text(formField(key)).trimmed();
    for (const char* key : kDates)
        f.*dateMember(key) = partyFormMoment(form().date(QString::fromLatin1(key)));
    f.creditDays = form().creditDays();
    f.creditLimit = form().creditLimit();
    return f;
}

AddSupplierRequest SupplierFormDialog::addRequest() const
{
    return AddSupplierRequest{fields()};
}

UpdateSupplierRequest SupplierFormDialog::updateRequest() const
{
    UpdateSupplierRequest r;
    r.fields = fields();
    // A text that was "Main Road" and is now blank is trimmed to empty and named here; one that
    // was only blanks at opening is not.
    for (const char* key : SupplierFields::textKeys())
        if (r.fields->text(key)->isEmpty() && !m_opened.text(key)->trimmed().isEmpty())
            r.cleared.push_back(QString::fromLatin1(key));
    return r;
}

QCoro::Task<void> SupplierFormDialog::save()
{
    // The holder is null once its tab is gone; a second save during a running one does nothing.
    if (!m_holder || m_holder->state().isLoading)
        co_return;
    if (!checkForm())
        co_return;
    // The dialog deletes itself on closing, which can happen during the await, so this is tested
    // before any member is touched.
    const Guarded<SupplierFormDialog> self(this);
    const Guarded<SupplierFormNotifier> holder(m_holder.data());
    bool saved = false;
    if (m_supplierId) {
        // Built before the await: what is sent is what the form held at this moment.
        UpdateSupplierRequest change = updateRequest();
        saved = co_await holder->updateSupplier(*m_supplierId, std::move(change));
    } else {
        AddSupplierRequest add = addRequest();
        saved = co_await holder->addSupplier(std::move(add));
    }
    // A failure stays open with everything typed; the supplier screen shows the holder's message.
    if (!self || !isVisible() || !saved)
        co_return;
    accept();
    // Qt deletes a closed dialog later, from the event loop, so the members can still be read
    // after accept().
    if (m_scope)
        m_scope->read(supplierListProvider).loadFirstPage();
}

} // namespace kelvora

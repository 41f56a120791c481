#pragma once

// The dialog in which a supplier is added or edited: the party form with a "Contact Person" field and
// the PAN left as typed. Saves go through the tab's supplier form holder, whose messages the supplier
// screen shows; a save that works closes the dialog and reloads the supplier list from its first page,
// one that fails keeps everything typed.

#include "features/suppliers/models/supplier_models.h"
#include "widgets/party_form/party_form_dialog.h"

#include <QCoro/QCoroTask>
#include <QPointer>

#include <optional>

namespace kelvora {

class ProviderContainer;
class SupplierFormNotifier;

class SupplierFormDialog : public PartyFormDialog {
    Q_OBJECT
public:
    // `scope`: the container of the workspace tab the dialog is opened from (its own form holder).
    SupplierFormDialog(ProviderContainer& scope, std::optional<SupplierResponse> supplier, QWidget* parent);

    // Opens the dialog (deleted when it closes) and returns at once.
    static SupplierFormDialog* open(ProviderContainer& scope, std::optional<SupplierResponse> supplier,
                                    QWidget* parent);

    // The particulars the fields make now (texts trimmed, credit terms as numbers).
    SupplierFields fields() const;
    // What a save sends now: an add, or in edit mode an update naming the texts that held a value at
    // opening and are now empty, so that the server clears them.
    AddSupplierRequest addRequest() const;
    UpdateSupplierRequest updateRequest() const;

private:
    QCoro::Task<void> save() override;

    QPointer<ProviderContainer> m_scope;
    QPointer<SupplierFormNotifier> m_holder; // this tab's, while the tab lives
    std::optional<QString> m_supplierId;
    SupplierFields m_opened; // the particulars at opening (edit mode)
};

} // namespace kelvora

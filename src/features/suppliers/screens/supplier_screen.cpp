/*
 * Fits the shared party list screen to suppliers: its texts, the menu of a card and the actions
 * behind it. Changes of activation and deletions go through the tab's form holder, which the form
 * dialog uses as well. The holder's change signal leads back to showFormMessages(), so the actions
 * here show no outcome themselves. Reloading is separate from this: toggleActive() asks the list
 * for its first page once the update has worked.
 */
#include "features/suppliers/screens/supplier_screen.h"

#include "core/theme/app_colors.h"
#include "core/widgets/app_notification.h"
#include "features/premium_ledgers/screens/ledger_screens.h"
#include "features/suppliers/widgets/supplier_form_dialog.h"
#include "widgets/page_window.h"

#include <QMenu>

namespace kelvora {

namespace {

// The %1 and %2 marks are handed on unfilled, so a reworded text has to keep them.
PartyScreenTexts supplierTexts()
{
    PartyScreenTexts texts;
    texts.frame.party = QStringLiteral("supplier");
    texts.frame.icon = "business";
    texts.frame.title = QStringLiteral("Suppliers");
    texts.frame.searchHint = QStringLiteral("Search suppliers by name, phone, GST...");
    texts.frame.addLabel = QStringLiteral("Add Supplier");
    texts.frame.emptyTitle = QStringLiteral("No suppliers yet");
    texts.frame.outlinedRetry = true;
    texts.loaded = QStringLiteral("%1 suppliers loaded");
    // The same with a search in force as for an empty master.
    texts.emptyHint = QStringLiteral("Add your first supplier to get started");
    texts.deleteTitle = QStringLiteral("Delete Supplier");
    texts.deleteMessage = QStringLiteral("Are you sure you want to delete \"%1\"? This action cannot be undone.");
    texts.bulkDeleteTitle = QStringLiteral("Delete Selected Suppliers");
    texts.bulkDeleteMessage = QStringLiteral("Are you sure you want to delete %1 supplier(s)? This action cannot be undone.");
    texts.bulkDeleted = QStringLiteral("Successfully deleted %1 of %2 supplier(s).");
    return texts;
}

} // namespace

SupplierScreen::SupplierScreen(ProviderContainer& scope, QWidget* parent)
    : PartyListScreen(scope, supplierListProvider, supplierTexts(), parent)
{
    // Every outcome of this tab's form holder (this screen's changes and the dialog's saves) as a toast.
    SupplierFormNotifier& form = m_scope.read(supplierFormProvider);
    // With the screen as receiver, Qt drops the connection when the screen is destroyed, even if
    // the holder lives on.
    connect(&form, &StateNotifierBase::changed, this, &SupplierScreen::showFormMessages);

    followList();
}

void SupplierScreen::showFormMessages()
{
    // Runs on every state change, including the start of an operation; both messages are cleared
    // by then, so nothing is shown until the outcome is in.
    const SupplierFormState& s = m_scope.read(supplierFormProvider).state();
    if (s.successMessage)
        AppNotification::show(this, *s.successMessage, AppNotificationType::Success);
    if (s.errorMessage)
        AppNotification::show(this, *s.errorMessage, AppNotificationType::Error, {.title = QStringLiteral("Error")});
}

void SupplierScreen::showMenu(int row)
{
    // A copy, which each entry below captures by value: an entry is chosen later, when the list
    // may have been reloaded and the row may hold another supplier.
    const SupplierResponse supplier = model()->party(row);
    QMenu* menu = partyMenu([this, supplier] { openLedger(supplier); });
    addMenuEntry(menu, QStringLiteral("edit"), AppColors::textSecondary, QStringLiteral("Edit"),
                 [this, supplier] { showAddEditDialog(&supplier); });
    // Icon and label name the change to come, not the present state: an active supplier gets
    // "Deactivate".
    addMenuEntry(menu, supplier.isActive ? QStringLiteral("close") : QStringLiteral("verified"), AppColors::textSecondary,
                 supplier.isActive ? QStringLiteral("Deactivate") : QStringLiteral("Activate"),
                 [this, supplier] { toggleActive(supplier); });
    menu->addSeparator();
    addMenuEntry(menu, QStringLiteral("delete"), AppColors::error, QStringLiteral("Delete"),
                 [this, supplier] { confirmDelete(supplier); });
    popUp(menu, listView(), row);
}

void SupplierScreen::showAddEditDialog(const SupplierResponse* supplier)
{
    // Null opens the dialog for a new supplier. The supplier is copied into the optional here, so
    // the caller's pointer is not needed after this call.
    SupplierFormDialog::open(m_scope, supplier ? std::optional(*supplier) : std::nullopt, this);
}

void SupplierScreen::openLedger(const SupplierResponse& supplier)
{
    const QString title = supplier.name + QStringLiteral(" - Ledger & Analytics");
    PageWindow::open(new SupplierLedgerScreen(m_scope, supplier.id, supplier.name), title, this);
}

// Takes the supplier by value because the coroutine goes on after the menu action that started it
// has returned; a reference could dangle by then.
QCoro::Task<void> SupplierScreen::toggleActive(SupplierResponse supplier)
{
    const Guarded<SupplierScreen> self(this);
    UpdateSupplierRequest change;
    // With `fields` left unset, the body holds isActive alone and the supplier's other particulars
    // are not sent.
    change.isActive = !supplier.isActive;
    const Guarded<SupplierFormNotifier> form(&m_scope.read(supplierFormProvider));
    const bool saved = co_await form->updateSupplier(supplier.id, std::move(change));
    // The screen may have been closed during the request. After a refusal the list is left as it
    // is, since nothing changed on the server's side that it should show.
    if (self && saved)
        m_scope.read(supplierListProvider).loadFirstPage();
}

QCoro::Task<bool> SupplierScreen::deleteParty(QString id)
{
    // The holder's coroutine takes its own copy of the id, so the task returned does not depend on
    // this call's parameter.
    return m_scope.read(supplierFormProvider).deleteSupplier(id);
}

// The copy stays in the coroutine's frame until askAndDelete() has finished, so name and id remain
// valid while the user is being asked.
QCoro::Task<void> SupplierScreen::confirmDelete(SupplierResponse supplier)
{
    // The form holder's messages say how it went.
    co_await askAndDelete(supplier.name, supplier.id);
}

} // namespace kelvora

/*
 * Fits the shared party list screen to customers by supplying its texts, what a card opens, the
 * entries of a card's menu and the deletion of one record. A row number is turned into a Customer
 * through the model, and the dialogs, the ledger window and the deletion flow work from that
 * customer instead of the row. Deletion is a coroutine: it waits for askAndDelete, checks that the
 * screen still exists, and then reports success or the error text left in the tab's form holder.
 */
#include "features/customers/screens/customer_screen.h"

#include "core/theme/app_colors.h"
#include "core/widgets/app_notification.h"
#include "features/customers/widgets/customer_form_dialog.h"
#include "features/customers/widgets/customer_history_dialog.h"
#include "features/premium_ledgers/screens/ledger_screens.h"
#include "widgets/page_window.h"

#include <QMenu>

namespace kelvora {

namespace {

QString customerName(const Customer& c)
{
    return c.name.value_or(QString());
}

PartyScreenTexts customerTexts()
{
    // The %1 and %2 marks stay unfilled here; a reworded text has to keep them in the same roles,
    // as in "%1 of %2" for the bulk result.
    PartyScreenTexts texts;
    texts.frame.party = QStringLiteral("customer");
    texts.frame.icon = "people";
    texts.frame.title = QStringLiteral("Customers");
    texts.frame.searchHint = QStringLiteral("Search by name or phone number...");
    texts.frame.addLabel = QStringLiteral("Add Customer");
    texts.frame.refresh = true;
    texts.frame.emptyTitle = QStringLiteral("No customers found");
    texts.loaded = QStringLiteral("%1 customers loaded");
    texts.emptyHint = QStringLiteral("Add your first customer to get started");
    texts.emptySearchHint = QStringLiteral("Try a different search term");
    texts.deleteTitle = QStringLiteral("Delete Customer");
    texts.deleteMessage = QStringLiteral("Are you sure you want to delete \"%1\"?\n\nThis action cannot be undone.");
    texts.bulkDeleteTitle = QStringLiteral("Delete Selected Customers");
    texts.bulkDeleteMessage = QStringLiteral("Are you sure you want to delete %1 customer(s)? This action cannot be undone.");
    texts.bulkDeleted = QStringLiteral("Successfully deleted %1 of %2 customer(s).");
    texts.cardOpens = true; // the card opens the customer's history
    return texts;
}

} // namespace

CustomerScreen::CustomerScreen(ProviderContainer& scope, QWidget* parent)
    : PartyListScreen(scope, customerListProvider, customerTexts(), parent)
{
    // Called from this body, when the base is fully built, so a virtual call made from it reaches
    // this class's overrides; from the base constructor it would not.
    followList();
}

void CustomerScreen::openParty(int row)
{
    showCustomerHistory(model()->party(row));
}

void CustomerScreen::showMenu(int row)
{
    // A copy, captured by value in the entries below, so a menu left open acts on the customer it
    // was opened for even if the list reloads and the row comes to hold another.
    const Customer customer = model()->party(row);
    QMenu* menu = partyMenu([this, customer] { openLedger(customer); });
    addMenuEntry(menu, QStringLiteral("history"), AppColors::textSecondary, QStringLiteral("View History"),
                 [this, customer] { showCustomerHistory(customer); });
    // The pointer leads to the copy inside the lambda; showCustomerForm copies the customer out
    // before it returns, so the pointer is not kept.
    addMenuEntry(menu, QStringLiteral("edit"), AppColors::textSecondary, QStringLiteral("Edit"),
                 [this, customer] { showCustomerForm(&customer); });
    addMenuEntry(menu, QStringLiteral("delete"), AppColors::error, QStringLiteral("Delete"),
                 [this, customer] { confirmDelete(customer); });
    popUp(menu, listView(), row);
}

void CustomerScreen::showCustomerHistory(const Customer& customer)
{
    CustomerHistoryDialog::open(m_scope, customer, this);
}

void CustomerScreen::showCustomerForm(const Customer* customer)
{
    // Null means a new customer and opens an empty form; otherwise the dialog gets its own copy.
    CustomerFormDialog::open(m_scope, customer ? std::optional(*customer) : std::nullopt, this);
}

void CustomerScreen::openLedger(const Customer& customer)
{
    const QString title = customerName(customer) + QStringLiteral(" - Ledger & Analytics");
    PageWindow::open(new CustomerLedgerScreen(m_scope, customer.id.value_or(QString()), customerName(customer)), title, this);
}

QCoro::Task<bool> CustomerScreen::deleteParty(QString id)
{
    return m_scope.read(customerFormProvider).deleteCustomer(id);
}

// The customer is taken by value because the coroutine's frame must still hold it after the wait,
// when the caller's object may be gone.
QCoro::Task<void> CustomerScreen::confirmDelete(Customer customer)
{
    const Guarded<CustomerScreen> self(this);
    const Deletion done = co_await askAndDelete(customerName(customer), customer.id.value_or(QString()));
    // The guard is tested before any member is touched, since the screen can be destroyed while
    // the question or the request is pending.
    if (!self || done == Deletion::declined)
        co_return;
    // What is left after "deleted" is a failed attempt, which is reported only when the form
    // holder has an error text.
    if (done == Deletion::deleted) {
        AppNotification::show(this, QStringLiteral("\"%1\" deleted").arg(customerName(customer)),
                              AppNotificationType::Success);
    } else if (const CustomerFormState& form = m_scope.read(customerFormProvider).state(); form.errorMessage) {
        AppNotification::show(this, *form.errorMessage, AppNotificationType::Error, {.title = QStringLiteral("Error")});
    }
}

} // namespace kelvora

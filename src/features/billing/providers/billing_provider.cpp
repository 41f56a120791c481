/*
 * Keeps the bill being made up at the counter: one BillingState, replaced through setState or
 * update on each change. Cart edits go through the functions in cart::, which take the current
 * state and give back the next one, so the methods here mainly decide whether an edit may happen
 * and when its result is stored. The coroutines can be suspended at a co_await, so they look again
 * at whether the notifier still exists before touching the state. createBillingNotifier ties the
 * notifier to its services and to the store's default discount.
 */
#include "features/billing/providers/billing_provider.h"
#include "core/guarded.h"

#include "core/exception_text.h"
#include "features/billing/logic/cart_operations.h"
#include "features/billing/logic/invoice_loader.h"
#include "features/billing/providers/billing_store_defaults.h"
#include "services/billing_service.h"
#include "providers/session_service_provider.h"
#include "services/database_service.h"
#include "services/session_service.h"

namespace kelvora {

BillingNotifier::BillingNotifier(BillingService& billing, DatabaseService& database,
                                 std::function<SessionService&()> session, ProviderContainer* container,
                                 StoreDefaults store)
    : m_billing(billing), m_database(database), m_session(std::move(session)), m_container(container), m_store(std::move(store))
{
    // The starting state takes the store's default only when that is above 0 and no discount is
    // set yet: a default of 10 turns 0 into 10, and one of 150 is bounded to 100.
    const double fallback = storeDefaultDiscount();
    if (fallback > 0 && state().discountPercent == 0)
        update([&](BillingState& s) { s.discountPercent = boundPercent(fallback); });
}

// Gives 0 in two cases: when the StoreDefaults holds no function, as with the constructor's
// default argument (calling an empty std::function would throw), and when the function has no
// value to give. The result is not bounded here; the constructor and freshState pass it through
// boundPercent.
double BillingNotifier::storeDefaultDiscount() const
{
    if (!m_store.defaultDiscountPercent)
        return 0;
    return m_store.defaultDiscountPercent().value_or(0);
}

// Starts from a default-built BillingState and sets the discount alone. clearCart and
// resetToNewInvoice build on it; initializeFromInvoice does not, because a past invoice brings its
// own discount.
BillingState BillingNotifier::freshState() const
{
    BillingState next;
    next.discountPercent = boundPercent(storeDefaultDiscount());
    return next;
}

void BillingNotifier::storeDefaultDiscountChanged(std::optional<double> previous, std::optional<double> next)
{
    // Three cases leave the bill alone: no settings loaded, a cart that already has lines, and no
    // real change. A missing previous value counts as 0, so going from none to 0 does nothing,
    // while none to 5 applies 5.
    if (!next || !state().cart.empty() || previous.value_or(0) == *next)
        return;
    setState(cart::setDiscountPercent(state(), *next));
}

void BillingNotifier::setError(const QString& message)
{
    update([&](BillingState& s) { s.error = message; });
}

// ---- cart operations -------------------------------------------------------------------------------

QCoro::Task<void> BillingNotifier::addMedicineToCart(MedicineRow medicine)
{
    if (cartLocked())
        co_return;
    // This first check spares a refused medicine the database read. The line itself is built from
    // the second check, made after the wait.
    const cart::AddCheck before = cart::checkAdd(state(), medicine);
    if (before.error) {
        setError(*before.error);
        co_return;
    }
    std::optional<QString> unitOptions = cart::usableUnitOptions(medicine.unitOptions);
    const QString id = medicine.id;
    // The database is asked only when the row brings no usable options of its own; an empty id or
    // one starting with adhoc_ is not looked up.
    if (!unitOptions && !id.isEmpty() && !id.startsWith(QLatin1String("adhoc_"))) {
        Guarded<BillingNotifier> self(this);
        std::optional<QString> looked;
        try {
            // A failed read leaves looked empty and the add goes on: missing unit options are no
            // reason to refuse the medicine.
            looked = co_await m_database.getMedicineUnitOptions(id);
        } catch (...) {
        }
        if (!self)
            co_return;
        unitOptions = cart::usableUnitOptions(looked);
        // A checkout may have begun during the wait; a line added now would change a cart whose
        // bill is already taken.
        if (cartLocked())
            co_return;
    }
    // The cart may have changed during the wait: the stock ceiling is checked again on the cart of now.
    const cart::AddCheck check = cart::checkAdd(state(), medicine);
    if (check.error) {
        setError(*check.error);
        co_return;
    }
    setState(cart::addLine(state(), cart::makeLine(medicine, check, unitOptions, state().isWholesale)));
}

bool BillingNotifier::updateItemQuantity(const QString& lineId, double quantity)
{
    if (cartLocked())
        return false;
    // The outcome holds the next state and whether the edit was applied. A refused edit is still
    // stored when its error differs from the current one, so that the reason reaches the state; a
    // repeat of the same refusal sets nothing. updateItemUnit and updateWholesaleFields work the
    // same way.
    auto outcome = cart::updateItemQuantity(state(), lineId, quantity);
    if (outcome.applied || outcome.state.error != state().error)
        setState(std::move(outcome.state));
    return outcome.applied;
}

bool BillingNotifier::updateItemUnit(const QString& lineId, const QString& unit)
{
    if (cartLocked())
        return false;
    auto outcome = cart::updateItemUnit(state(), lineId, unit);
    if (outcome.applied || outcome.state.error != state().error)
        setState(std::move(outcome.state));
    return outcome.applied;
}

bool BillingNotifier::updateWholesaleFields(const QString& lineId, std::optional<double> trade, std::optional<double> scheme,
                                            std::optional<double> freeQuantity)
{
    if (cartLocked())
        return false;
    auto outcome = cart::updateWholesaleFields(state(), lineId, trade, scheme, freeQuantity);
    if (outcome.applied || outcome.state.error != state().error)
        setState(std::move(outcome.state));
    return outcome.applied;
}

// Gives no answer, like the other void edits below: with the cart locked the change is dropped and
// no error is set.
void BillingNotifier::updateRetailItemDiscount(const QString& lineId, double percent)
{
    if (!cartLocked())
        setState(cart::updateRetailItemDiscount(state(), lineId, percent));
}

void BillingNotifier::updateItemCustomPrice(const QString& lineId, double price)
{
    if (!cartLocked())
        setState(cart::updateItemCustomPrice(state(), lineId, price));
}

void BillingNotifier::updateItemMaxStock(const QString& medicineId, double maxStock)
{
    if (!cartLocked())
        setState(cart::updateItemMaxStock(state(), medicineId, maxStock));
}

void BillingNotifier::removeItem(const QString& lineId)
{
    if (!cartLocked())
        setState(cart::removeItem(state(), lineId));
}

void BillingNotifier::toggleWholesaleMode(bool wholesale)
{
    if (!cartLocked())
        setState(cart::setWholesaleMode(state(), wholesale));
}

// Sets the mode at once, and switching it on ends there. Switching it off asks cart:: which
// medicines need their rate back, reads the percentages from the database and applies them in a
// second setState. During that read the mode is already off while the percentages are still to
// come.
QCoro::Task<void> BillingNotifier::toggleZeroGst(bool zeroGst)
{
    if (cartLocked())
        co_return;
    setState(cart::setZeroGst(state(), zeroGst));
    if (zeroGst)
        co_return;
    const QStringList ids = cart::zeroRatedMedicineIds(state());
    if (ids.isEmpty())
        co_return;
    Guarded<BillingNotifier> self(this);
    QHash<QString, double> percents;
    try {
        percents = co_await m_database.getGstPercentForMedicines(ids);
    } catch (...) {
    }
    // self has to be tested first, since cartLocked() reads the state of this object. Percentages
    // that arrive while a checkout holds the cart are dropped.
    if (!self || cartLocked())
        co_return;
    // Works on the state of now and not on one kept from before the wait, so edits made during the
    // read survive.
    setState(cart::applyGstPercents(state(), percents));
}

void BillingNotifier::setDiscountPercent(double percent)
{
    if (!cartLocked())
        setState(cart::setDiscountPercent(state(), percent));
}

void BillingNotifier::clearFocus()
{
    if (state().focusedItemId)
        update([](BillingState& s) { s.focusedItemId.reset(); });
}

// ---- checkout (the sale itself: billing_checkout.cpp) ----------------------------------------------

void BillingNotifier::clearCart()
{
    // The customer and the modes stay for the next sale.
    setState(withChanges(freshState(), [&](BillingState& s) {
        // state() is still the old bill here: withChanges builds the whole new state before
        // setState puts it in place.
        s.selectedCustomer = state().selectedCustomer;
        s.isWholesale = state().isWholesale;
        s.excludeFromGst = state().excludeFromGst;
        s.isZeroGst = state().isZeroGst;
    }));
}

// ---- a past invoice -------------------------------------------------------------------------------

QCoro::Task<void> BillingNotifier::initializeFromInvoice(json invoice, DatabaseService& database)
{
    // The old bill goes before the first wait, so its lines don't stand in the cart while the
    // invoice loads. A plain BillingState is used, without the store's default discount, as the
    // invoice's header supplies the discount.
    setState(BillingState{});
    Guarded<BillingNotifier> self(this);
    // Both views are taken before the first wait and held by this coroutine. The loop below
    // doesn't test self between its waits, so it must work with locals only and not reach for
    // m_database.
    const std::shared_ptr<DatabaseService> search = database.view();
    const std::shared_ptr<DatabaseService> options = m_database.view();

    invoice_load::InvoiceHeader header;
    std::vector<BillingItemDto> lines;
    try {
        header = invoice_load::readHeader(invoice);
        if (const json* items = jsonField(invoice, "items"); items && items->is_array()) {
            for (const json& item : *items) {
                invoice_load::LineDraft draft = invoice_load::readLine(item, header.isWholesale);
                invoice_load::InventoryMatch match;
                // Each line has its own try: a failed search gives an empty match and the line is
                // still loaded. An error in reading the header or a line, or in completing one,
                // goes to the outer catch and ends the load.
                try {
                    match = invoice_load::matchRow(draft, co_await search->searchInventory(draft.line.medicineName));
                } catch (...) {
                    match = {};
                }
                std::optional<QString> unitOptions = match.unitOptions;
                if (!unitOptions) {
                    // The id named by the invoice line goes before the one of the matched
                    // inventory row. With no id at all, or when the read fails, the line is
                    // completed without unit options.
                    const QString askFor = draft.medicineId.value_or(match.rowId);
                    if (!askFor.isEmpty()) {
                        try {
                            unitOptions = cart::usableUnitOptions(co_await options->getMedicineUnitOptions(askFor));
                        } catch (...) {
                        }
                    }
                }
                lines.push_back(invoice_load::completeLine(std::move(draft.line), match.stock, unitOptions));
            }
        }
    } catch (...) {
        const QString problem = exceptionText(std::current_exception());
        if (self) {
            // A load is all or nothing: lines read before the error are dropped, and the state is
            // left empty but for the message and the editLoadFailed mark.
            setState(withChanges(BillingState{}, [&](BillingState& s) {
                s.error = QStringLiteral("Failed to load invoice for editing: ") + problem;
                s.editLoadFailed = true;
            }));
        }
        co_return;
    }
    if (!self)
        co_return;

    // Everything goes in with one setState, and the totals are worked out after the cart and the
    // header's fields are filled in. The optional header fields overwrite only when the invoice
    // has them.
    setState(cart::recalculateTotals(withChanges(state(), [&](BillingState& s) {
        s.cart = lines;
        if (header.editingInvoiceId)
            s.editingInvoiceId = header.editingInvoiceId;
        if (header.customInvoiceNumber)
            s.customInvoiceNumber = header.customInvoiceNumber;
        if (header.selectedCustomer)
            s.selectedCustomer = header.selectedCustomer;
        s.paymentMode = header.paymentMode;
        s.discountPercent = header.discountPercent;
        s.amountReceived = header.amountReceived;
        s.isWholesale = header.isWholesale;
        s.excludeFromGst = header.excludeFromGst;
        s.isZeroGst = header.isZeroGst;
        if (header.invoiceDate) {
            s.invoiceDate = *header.invoiceDate;
            s.invoiceDateChosen = true;
        }
        s.prescriptionIds = header.prescriptionIds;
        // Taken from the lines as loaded, before the user can edit the cart.
        s.originalQuantities = invoice_load::originalQuantities(lines);
        s.editLoadFailed = false;
    })));
}

// ---- setters ---------------------------------------------------------------------------------------

void BillingNotifier::resetToNewInvoice() { setState(freshState()); }

void BillingNotifier::setCustomer(const std::optional<Customer>& customer)
{
    // No customer given changes nothing (clearCustomer takes one away).
    update([&](BillingState& s) {
        if (customer)
            s.selectedCustomer = *customer;
    });
}

void BillingNotifier::clearCustomer()
{
    update([](BillingState& s) { s.selectedCustomer.reset(); });
}

void BillingNotifier::setPrescriptionIds(const QStringList& ids)
{
    update([&](BillingState& s) { s.prescriptionIds = ids; });
}

void BillingNotifier::setCustomInvoiceNumber(const std::optional<QString>& number)
{
    // No number and a number of blanks both remove the custom one; otherwise the trimmed text is
    // kept, so " A-12 " is stored as "A-12".
    const QString trimmed = number.value_or(QString()).trimmed();
    update([&](BillingState& s) {
        if (trimmed.isEmpty())
            s.customInvoiceNumber.reset();
        else
            s.customInvoiceNumber = trimmed;
    });
}

void BillingNotifier::setInvoiceDate(const QDateTime& date)
{
    update([&](BillingState& s) {
        s.invoiceDate = date;
        // Marks the date as set on purpose; initializeFromInvoice sets the same pair, so the two
        // fields should change together.
        s.invoiceDateChosen = true;
    });
}

void BillingNotifier::clearError()
{
    // A credit limit refusal counts here as well as a plain error; with neither present the state
    // is not replaced.
    if (state().error || state().creditLimitRefusal)
        update([](BillingState& s) { s.clearError(); });
}

void BillingNotifier::setAmountReceived(double amount)
{
    update([&](BillingState& s) { s.amountReceived = amount; });
}

void BillingNotifier::setPaymentMode(const QString& mode)
{
    update([&](BillingState& s) { s.paymentMode = mode; });
}

// ---- provider -------------------------------------------------------------------------------------

std::unique_ptr<BillingNotifier> createBillingNotifier(Ref& ref)
{
    BillingService& billing = ref.watch(billingServiceProvider);
    DatabaseService& database = ref.watch(databaseServiceProvider);
    // Read, not watched: a new terminal prefix or update channel renews the session service, and a
    // half-made sale must not go with it; the next sale takes the service then in place.
    auto notifier = std::make_unique<BillingNotifier>(billing, database, ref.read(sessionServiceProvider),
                                                      &ref.container(), billingStoreDefaults(ref));
    // Needs the finished notifier, so it comes after construction. The listener keeps only a
    // guarded pointer; ownership passes to the caller.
    followStoreDefaults(ref, *notifier);
    return notifier;
}

} // namespace kelvora

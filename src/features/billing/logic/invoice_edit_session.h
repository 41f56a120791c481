#pragma once

// A past invoice opened for editing on a page of its own: loaded into the billing state after the page
// is first shown, and taken out of it again exactly once when the page ends (saved, discarded, closed or
// destroyed), also when the load only finishes after that.

#include "core/guarded.h"
#include "core/json_readers.h"

#include <memory>

class QObject;

namespace kelvora {

class BillingNotifier;
class DatabaseService;

class InvoiceEditSession {
public:
    InvoiceEditSession(BillingNotifier& billing, DatabaseService& database, json invoice);

    // Loads the invoice once the current event is done, unless `context` is gone by then.
    void loadSoon(QObject* context);
    // Resets the billing state to a new bill; only the first call does.
    void end();
    bool ended() const { return *m_ended; }

private:
    Guarded<BillingNotifier> m_billing;
    DatabaseService& m_database;
    json m_invoice;
    // Shared with a load still running, which may outlive the session.
    std::shared_ptr<bool> m_ended = std::make_shared<bool>(false);
};

} // namespace kelvora

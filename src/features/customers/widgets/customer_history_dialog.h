#pragma once

// What one customer has bought and which prescriptions are on file: a read-only window over the customer
// screen with the customer's name and phone, the history's total and invoice count, and the invoices and
// prescriptions in two tabs. Opening it loads the history anew; a click outside or the cross closes it,
// and a load still under way goes on in the shared holder.

#include "models/customer.h"

#include <QDialog>
#include <QPointer>

class QLabel;
class QStackedLayout;
class QTabWidget;

namespace kelvora {

class CustomerHistoryNotifier;
class ProviderContainer;

class CustomerHistoryDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int maxWidth = 600;
    static constexpr int maxHeight = 600;

    CustomerHistoryDialog(ProviderContainer& container, Customer customer, QWidget* parent);

    // Opens the dialog (deleted when it closes) over `parent`'s window and starts loading; returns at once.
    static CustomerHistoryDialog* open(ProviderContainer& container, Customer customer, QWidget* parent);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void render();

    Customer m_customer;
    QPointer<CustomerHistoryNotifier> m_holder;
    bool m_loadStarted = false;
    QLabel* m_total = nullptr;
    QLabel* m_count = nullptr;
    QStackedLayout* m_body = nullptr;
    QWidget* m_busy = nullptr;
    QLabel* m_message = nullptr;
    QWidget* m_empty = nullptr;
    QTabWidget* m_tabs = nullptr;
};

} // namespace kelvora

#pragma once

// The home screen of every tab: the store's name and a greeting, the day's key figures, three alerts that
// open the inventory or the invoice list already filtered, the seven-day sales line, stock health, the
// best sellers, customers and payments, the latest invoices, and a note while the e-mail address is not
// verified. Everything comes from the dashboard's holder and the store's settings; a refresh that fails
// keeps the figures on show.

#include "providers/dashboard_provider.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QProgressBar;
class QScrollArea;
class QToolButton;

namespace kelvora {

class LoadStateStack;
class ProviderContainer;

namespace dashboard {

// "Good morning!" before noon, "Good afternoon!" until five, then "Good evening!".
QString greetingFor(const QTime& time);
// The payment mode's badge colour: cash green, UPI purple, card cyan (any letter case), others grey.
QColor paymentModeColour(const QString& mode);

class DashboardScreen : public QWidget {
    Q_OBJECT
public:
    DashboardScreen(ProviderContainer& scope, QWidget* parent = nullptr);
    ~DashboardScreen() override;

    LoadStateStack* body() const { return m_body; }

private:
    void showState(const DashboardState& state);
    void showStore();
    // The figures page for these statistics, made afresh for each new reply.
    QWidget* buildFigures(const DashboardStats& stats);
    QWidget* buildHeader();
    QWidget* buildAlerts(const DashboardStats& stats);
    void openFiltered(const QString& inventoryFilter);
    void openUnpaidInvoices();

    ProviderContainer& m_scope;
    LoadStateStack* m_body = nullptr;
    QScrollArea* m_scroll = nullptr;
    QProgressBar* m_progress = nullptr;
    QPointer<QLabel> m_storeName;
    QPointer<QLabel> m_avatar;
    QPointer<QLabel> m_updated;
    std::shared_ptr<const DashboardStats> m_shown;
};

} // namespace dashboard

} // namespace kelvora

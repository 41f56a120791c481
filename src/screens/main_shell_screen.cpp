#include "screens/main_shell_screen.h"
#include "core/guarded.h"
#include "core/theme/app_colors.h"

#include "providers/app_providers.h"
#include "core/container/holder_follower.h"
#include "features/accounting/screens/accounting_shell_screen.h"
#include "features/billing/providers/billing_provider.h"
#include "features/customers/providers/customer_provider.h"
#include "providers/dashboard_provider.h"
#include "features/notifications/providers/notification_provider.h"
#include "features/notifications/screens/notification_screen.h"
#include "features/settings/providers/settings_provider.h"
#include "features/updates/providers/velopack_update_provider.h"
#include "features/updates/widgets/update_window_hooks.h"
#include "providers/api_config_provider.h"
#include "providers/auth_provider.h"
#include "providers/navigation_provider.h"
#include "providers/session_service_provider.h"
#include "providers/tab_scopes.h"
#include "providers/tabs_provider.h"
#include "screens/shell/tab_strip.h"
#include "screens/shell/title_bar.h"
#include "screens/shell/workspace.h"
#include "services/inventory_service.h"
#include "services/connectivity_service.h"
#include "services/database_service.h"
#include "features/sync/services/sync_service.h"
#include "services/heartbeat_service.h"
#include "widgets/app_sidebar.h"
#include "widgets/icons/shell_icons.h"
#include "widgets/offline_banner.h"
#include "widgets/page_window.h"
#include "core/theme/css_colors.h"
#include "core/theme/app_theme.h"

#include <QDebug>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace kelvora {

MainShellScreen::MainShellScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container)
{
    setObjectName(QStringLiteral("mainShell"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#mainShell { background: " CSS_PAGE_BACKGROUND "; }"));
    setFocusPolicy(Qt::StrongFocus);

    auto& navigation = container.read(navigationIndexProvider);
    // The inventory module opens on the inventory screen (set before the tabs follow the index).
    if (container.read(apiConfigProvider).state().module.toLower() == QStringLiteral("inventory"))
        navigation.setState(NavigationIndex::inventory);
    auto& tabs = container.read(tabsProvider);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_titleBar = new ShellTitleBar(this);
    connect(m_titleBar, &ShellTitleBar::restartRequested, this, &MainShellScreen::performRestart);
    connect(m_titleBar, &ShellTitleBar::closeRequested, this, &MainShellScreen::closeWindow);
    column->addWidget(m_titleBar);

    // Self-update: the title bar's status line and update-ready button, and the window title.
    m_updates = new UpdateStateFollower(container, [this](const VelopackUpdateState& update) {
        m_titleBar->setUpdateStatus({update.currentVersion.value_or(QString()), update.statusMessage,
                                     update.isDownloading, update.isReadyToInstall});
        if (const auto title = windowTitleForUpdate(update))
            window()->setWindowTitle(*title);
    }, this);
    connect(m_titleBar, &ShellTitleBar::applyUpdateRequested, this, [this] {
        if (m_updates->holder())
            m_updates->holder()->applyAndRestart();
    });

    // The banner's reachability holder starts probing as soon as it exists.
    auto& connectivity = container.read(connectivityProvider);
    column->addWidget(new OfflineBanner(connectivity, this));
    m_wasOnline = connectivity.state().isOnline;
    connect(&connectivity, &StateNotifierBase::changed, this, [this, &connectivity] {
        const bool online = connectivity.state().isOnline;
        if (online && !m_wasOnline) {
            qDebug().noquote() << QStringLiteral("🔄 [Shell] Online restored — refreshing data");
            reloadCustomers();
            refreshDashboard();
            Q_EMIT onlineRestored();
        }
        m_wasOnline = online;
    });

    auto* body = new QHBoxLayout();
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    m_sidebar = new AppSidebar(this);
    connect(m_sidebar, &AppSidebar::destinationSelected, this, &MainShellScreen::onDestinationSelected);
    connect(m_sidebar, &AppSidebar::signOutRequested, this, &MainShellScreen::confirmSignOut);
    connect(m_sidebar, &AppSidebar::notificationsRequested, this, &MainShellScreen::openNotifications);
    body->addWidget(m_sidebar);

    auto* right = new QVBoxLayout();
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    m_tabStrip = new ShellTabStrip(tabs, this);
    m_workspace = new ShellWorkspace(container, tabs, this);
    right->addWidget(m_tabStrip);
    right->addWidget(m_workspace, 1);
    body->addLayout(right, 1);
    column->addLayout(body, 1);

    // The sidebar marks the screen on show, however it was chosen.
    m_sidebar->setSelectedIndex(navigation.state());
    connect(&navigation, &StateNotifierBase::changed, this, [this, &navigation] {
        m_sidebar->setSelectedIndex(navigation.state());
    });

    try {
        auto& session = container.read(sessionServiceProvider);
        const QString name = session.userFullName();
        m_sidebar->setUser(name.isEmpty() ? QStringLiteral("User") : name, session.role());
    } catch (const std::logic_error&) {
        // A container without the preferences store (a bare test container): the defaults stay.
    }

    // The store's settings are loaded when the shell opens (their holder loads on creation); the sidebar
    // shows the store's logo from them, also after a save in the settings. A holder discarded by a
    // sign-out is not made again for this shell, which goes with the sign-in.
    HolderFollower::follow(
        container, storeSettingsProvider,
        [this](const StoreSettingsState& state) {
            m_sidebar->setStoreLogo(state.settings ? state.settings->storeLogo.value_or(QString()) : QString());
        },
        this, [&container] { return container.read(apiConfigProvider).state().hasToken(); });

    // The notification list is made with the shell and loads its first page at once, so that the
    // sidebar's tile shows the unread count before the centre is ever opened.
    HolderFollower::follow(
        container, notificationProvider,
        [this](const NotificationState& state) { m_sidebar->setUnreadCount(int(std::min<qint64>(state.unreadCount, 100000))); },
        this, [&container] { return container.read(apiConfigProvider).state().hasToken(); });
}

void MainShellScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    setFocus();
    // After the first frame has been drawn.
    QTimer::singleShot(0, this, &MainShellScreen::startBackgroundWork);
}

namespace {

QCoro::Task<void> refreshInventorySnapshot(ProviderContainer* container)
{
    try {
        co_await container->read(syncServiceProvider).forceInventorySync();
    } catch (...) {
        // The synchroniser reports its own failures.
    }
}

// The master drug list is downloaded once per tenant database; a failure is dropped, and the next
// start tries again because the list is still empty. A sign-out while it waits ends it: nothing more
// is asked of the server, and nothing is written for the user who left.
QCoro::Task<void> fillMasterDrugsWhenEmpty(ProviderContainer* container, Guarded<QObject> shell)
{
    const auto stillSignedIn = [container, &shell] {
        return shell && container->read(apiConfigProvider).state().hasToken();
    };
    try {
        const int count = co_await container->read(databaseServiceProvider).getDrugCount();
        if (!stillSignedIn() || count != 0)
            co_return;
        const Result<json> result = co_await container->read(inventoryServiceProvider).exportAllMasterDrugs();
        if (!stillSignedIn() || !result.isSuccess() || !result.data().is_array())
            co_return;
        std::vector<localdb::MasterDrug> drugs;
        for (const json& item : result.data())
            drugs.push_back(localdb::MasterDrug::fromJson(item));
        co_await container->read(databaseServiceProvider).syncMasterDrugs(std::move(drugs));
    } catch (...) {
    }
}

} // namespace

void MainShellScreen::startBackgroundWork()
{
    try {
        auto& heartbeat = m_container.read(heartbeatServiceProvider);
        if (!heartbeat.isRunning())
            heartbeat.start();
    } catch (const std::logic_error&) {
        // A container without the preferences store (a bare test container) has no device identity.
    }
    if (m_container.read(apiConfigProvider).state().hasToken()) {
        refreshInventorySnapshot(&m_container);
        fillMasterDrugsWhenEmpty(&m_container, this);
    }
    m_container.read(connectivityProvider);
    Q_EMIT started();
}

void MainShellScreen::reloadCustomers()
{
    // A list not made yet loads page 1 when it is first read.
    if (m_container.exists(customerListProvider))
        m_container.read(customerListProvider).loadFirstPage();
}

void MainShellScreen::refreshDashboard()
{
    // A holder not made yet loads when it is first read.
    if (m_container.exists(dashboard::dashboardProvider))
        m_container.read(dashboard::dashboardProvider).refresh();
}

accounting::CommandPalette* MainShellScreen::openAccountingPalette(bool commandKeyLabels)
{
    const QString mod = commandKeyLabels ? QStringLiteral("Cmd+") : QStringLiteral("Ctrl+");
    const Guarded<MainShellScreen> self(this);
    const auto goTo = [self](int destination) {
        return [self, destination] {
            if (!self)
                return;
            self->onDestinationSelected(NavigationIndex::accounting);
            const QString tabId = self->m_container.read(tabsProvider).state().activeTab().id;
            if (auto* books = qobject_cast<AccountingShellScreen*>(self->m_workspace->screenOf(tabId)))
                books->navigateTo(destination);
        };
    };
    const QColor tone = AppColors::textSecondary;
    return accounting::CommandPalette::show(
        this, {{QStringLiteral("Create Journal Voucher"), shellIcon(QStringLiteral("receipt"), tone), mod + "J",
                goTo(AccountingShellScreen::journalEntry)},
               {QStringLiteral("View P&L"), shellIcon(QStringLiteral("analytics"), tone), mod + "P",
                goTo(AccountingShellScreen::profitAndLoss)},
               {QStringLiteral("Bank Reconciliation"), shellIcon(QStringLiteral("bank"), tone), mod + "B",
                goTo(AccountingShellScreen::bankReconciliation)}});
}

void MainShellScreen::keyPressEvent(QKeyEvent* event)
{
    // Ctrl+K (or Meta+K) that no screen inside took opens the accounting palette, before the keyboard
    // layer around the shell would open its own.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_K && (mods == Qt::ControlModifier || mods == Qt::MetaModifier)) {
        openAccountingPalette(mods == Qt::MetaModifier);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void MainShellScreen::onDestinationSelected(int navIndex)
{
    // Billing opens on a new sale: an invoice the active tab was editing is put away (other tabs' edits
    // stay as they are).
    if (navIndex == NavigationIndex::billing) {
        const TabsState& tabs = m_container.read(tabsProvider).state();
        auto& scopes = m_container.read(tabScopesProvider);
        const QString tabId = tabs.activeTab().id;
        // Only a bill that exists can be under edit: nothing is created here.
        if (scopes.hasScope(tabId) && scopes.scopeFor(tabId).exists(billingProvider)) {
            BillingNotifier& billing = scopes.scopeFor(tabId).read(billingProvider);
            if (billing.state().editingInvoiceId)
                billing.resetToNewInvoice();
        }
    }
    // Choosing the dashboard or the customers fetches them again, also while they are on show.
    if (navIndex == NavigationIndex::dashboard)
        refreshDashboard();
    if (navIndex == NavigationIndex::customers)
        reloadCustomers();
    m_container.read(navigationIndexProvider).setState(navIndex);
}

void MainShellScreen::performRestart()
{
    // The application-wide holders that the restart renews carry its tag.
    m_container.discard(Lifetime::restart);
    // Every tab's forms start afresh, and the signed-in view is built anew; the tabs, the navigation
    // index and the sign-in stay.
    m_container.invalidate(tabScopesProvider);
    m_container.read(appRestartProvider).update([](int& count) { ++count; });
}

void MainShellScreen::confirmSignOut()
{
    auto* dialog = new QDialog(window());
    dialog->setObjectName(QStringLiteral("signOutDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Sign Out"));
    dialog->setModal(true);
    dialog->setStyleSheet(QStringLiteral("QDialog { background: white; }"));
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);
    auto* title = new QLabel(QStringLiteral("Sign Out"), dialog);
    QFont titleFont(QStringLiteral("Inter"));
    titleFont.setPixelSize(18);
    titleFont.setWeight(QFont::Bold);
    title->setFont(titleFont);
    auto* text = new QLabel(QStringLiteral("Are you sure you want to sign out?"), dialog);
    column->addWidget(title);
    column->addWidget(text);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    cancel->setObjectName(QStringLiteral("signOutCancel"));
    auto* confirm = new QPushButton(QStringLiteral("Sign Out"), dialog);
    confirm->setObjectName(QStringLiteral("signOutConfirm"));
    confirm->setStyleSheet(QStringLiteral("QPushButton { background: " CSS_ERROR "; color: white; border: none;"
                                          " border-radius: 8px; padding: 8px 18px; font-weight: 600; }")
                           + AppTheme::disabledButtonRules());
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    connect(confirm, &QPushButton::clicked, dialog, [this, dialog] {
        dialog->accept();
        m_container.read(navigationIndexProvider).setState(NavigationIndex::dashboard);
        m_container.read(authProvider).logout();
    });
    dialog->show();
}

void MainShellScreen::openNotifications()
{
    if (m_notifications) {
        m_notifications->raise();
        m_notifications->activateWindow();
        return;
    }
    auto* screen = new NotificationScreen(m_container);
    m_notifications = PageWindow::open(screen, QStringLiteral("Notifications"), this);
    connect(screen, &NotificationScreen::backRequested, m_notifications, &QWidget::close);
}

void MainShellScreen::closeWindow()
{
    // With an update ready, the installer tool installs it at exit.
    closeWindowInstallingUpdate(m_updates->holder(), window());
}

} // namespace kelvora

// The shell inside the real root view: which changes of the sign-in keep every tab's unfinished work.

#include "app/web_update_wrapper.h"
#include "providers/api_config_provider.h"
#include "providers/tab_scopes.h"
#include "providers/tabs_provider.h"
#include "screens/main_shell_screen.h"
#include "screens/shell/title_bar.h"
#include "screens/shell/workspace.h"
#include "features/invoices/screens/invoice_list_screen.h"
#include "features/invoices/widgets/invoice_list_header.h"

#include "providers/auth_provider.h"
#include "providers/navigation_provider.h"
#include "providers/shared_preferences_provider.h"
#include "services/heartbeat_service.h"
#include "services/secret_store.h"
#include "widgets/app_sidebar.h"
#include "support/settle.h"
#include "support/await.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace kelvora;
using kelvora::testing::await;

namespace {

// One tab's half-made work. Tests compare both its address and its text: the same address proves
// the instance survived, and an empty text after a rebuild proves a new one was made.
struct DraftForm {
    QString text;
};
const Provider<DraftForm> draftFormProvider{"draftForm", [](Ref&) { return std::make_unique<DraftForm>(); },
                                            Lifetime::perTab};

// Every sign-in below passes this same base URL, so only the token differs between them.
const QString server = QStringLiteral("http://127.0.0.1:9");

} // namespace

class TestSignedInView : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // The container is given the preferences by reference and the view is given the container, so
    // each must outlive the one declared after it.
    std::unique_ptr<Preferences> prefs;
    std::unique_ptr<ProviderContainer> root;
    std::unique_ptr<WebUpdateWrapper> view;

    // Looked up anew on each call, because a restart or a sign-out replaces the view's child. Null
    // means that no shell is up, which the tests use as the sign of being signed out.
    MainShellScreen* shell() const
    {
        QWidget* child = view->currentChild();
        return child ? child->findChild<MainShellScreen*>() : nullptr;
    }
    // Goes from the tab's place to its id and then to its scope. The read builds the form if the
    // scope has none yet, so the tab at that place must already be open.
    DraftForm& formOf(int place)
    {
        const QString id = root->read(tabsProvider).state().tabs.at(place).id;
        return root->read(tabScopesProvider).scopeFor(id).read(draftFormProvider);
    }
    // Two tabs with half-made work; returns the two instances.
    std::pair<DraftForm*, DraftForm*> startWork()
    {
        // A fresh container starts with one tab, so place 1 exists only after this call.
        root->read(tabsProvider).openNewTab();
        formOf(0).text = QStringLiteral("half-made sale");
        formOf(1).text = QStringLiteral("half-made purchase");
        return {&formOf(0), &formOf(1)};
    }

private Q_SLOTS:
    void init()
    {
        ApiConfig config;
        config.baseUrl = server;
        config.token = QStringLiteral("abc");
        prefs = std::make_unique<Preferences>(dir.filePath(QStringLiteral("prefs.ini")), std::make_shared<MemorySecretStore>());
        // The token is put in through the override before the view is built, so the root view
        // comes up with the shell at once and no test has to sign in first.
        root = std::make_unique<ProviderContainer>(std::vector<Override>{
            overrideProvider(apiConfigProvider, [config](Ref&) { return std::make_unique<ApiConfigNotifier>(config); }),
            overrideSharedPreferences(*prefs)});
        view = std::make_unique<WebUpdateWrapper>(*root);
        view->resize(1280, 800);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        QVERIFY(shell());
    }
    // Released from user to used: the view still refers to the container, and the container to the
    // preferences.
    void cleanup()
    {
        view.reset();
        root.reset();
        prefs.reset();
    }

    void theShellStartsTheHeartbeat()
    {
        // Existence is asked first because a read would build the service itself and hide a shell
        // that never started it.
        QTRY_VERIFY(root->exists(heartbeatServiceProvider));
        QVERIFY(root->read(heartbeatServiceProvider).isRunning());
    }

    // The invoice list is the screen of its index, over the tab's scope; "New" hands over to the counter.
    void theInvoiceListOpensInItsTab()
    {
        root->read(navigationIndexProvider).setState(NavigationIndex::invoices);
        const QString id = root->read(tabsProvider).state().activeTab().id;
        InvoiceListScreen* list = nullptr;
        QTRY_VERIFY(list = qobject_cast<InvoiceListScreen*>(shell()->workspace()->screenOf(id)));
        // Waits only for the loading to end, so a load that fails passes here as well as one that
        // succeeds.
        QTRY_VERIFY_WITH_TIMEOUT(!list->list().state().isLoading, 15000);
        QTest::mouseClick(list->header()->newButton(), Qt::LeftButton);
        QCOMPARE(root->read(navigationIndexProvider).state(), NavigationIndex::billing);
    }

    void signOutAsksFirst()
    {
        // A screen other than the dashboard, so that cancelling can be seen to keep the index and
        // confirming to reset it.
        root->read(navigationIndexProvider).setState(NavigationIndex::reports);
        auto* button = shell()->sidebar()->findChild<QToolButton*>(QStringLiteral("signOutButton"));
        QVERIFY(button);

        button->click();
        // Looked for straight after the click with no wait: the click has to return while the
        // dialog is still open.
        auto* dialog = view->window()->findChild<QDialog*>(QStringLiteral("signOutDialog"));
        QVERIFY(dialog);
        dialog->findChild<QPushButton*>(QStringLiteral("signOutCancel"))->click();
        QVERIFY(root->read(apiConfigProvider).state().hasToken());
        QCOMPARE(root->read(navigationIndexProvider).state(), NavigationIndex::reports);

        button->click();
        QTRY_VERIFY(dialog = view->window()->findChild<QDialog*>(QStringLiteral("signOutDialog")));
        dialog->findChild<QPushButton*>(QStringLiteral("signOutConfirm"))->click();
        QTRY_VERIFY(!root->read(apiConfigProvider).state().hasToken());
        QCOMPARE(root->read(navigationIndexProvider).state(), NavigationIndex::dashboard);
        QTRY_VERIFY(!shell());
        QVERIFY(!root->read(heartbeatServiceProvider).isRunning());

        // The next sign-in's shell starts it again.
        root->read(apiConfigProvider).setAuthenticated(server, QStringLiteral("again"));
        QTRY_VERIFY(shell());
        QTRY_VERIFY(root->read(heartbeatServiceProvider).isRunning());
    }

    void aTokenRefreshKeepsEveryTabsWork()
    {
        auto [first, second] = startWork();

        root->read(apiConfigProvider).setAuthenticated(server, QStringLiteral("renewed"));
        kelvora::testing::settleEvents();  // whatever the renewal would rebuild has been rebuilt

        QVERIFY(shell());
        // The addresses are compared before the texts are read through the old pointers; a
        // replaced form ends the test here, not in a read of freed memory.
        QCOMPARE(&formOf(0), first);
        QCOMPARE(&formOf(1), second);
        QCOMPARE(first->text, QStringLiteral("half-made sale"));
        QCOMPARE(second->text, QStringLiteral("half-made purchase"));
    }

    void theRestartGivesFreshForms()
    {
        startWork();
        // A copy, so the state from before the restart can be compared with the one after it.
        const TabsState tabs = root->read(tabsProvider).state();
        MainShellScreen* before = shell();
        before->titleBar()->restartButton()->click();
        QTRY_VERIFY(shell() && shell() != before);

        // The same ids remain, so formOf reaches the same two tabs, but their scopes are new and
        // each read builds an empty form.
        QCOMPARE(root->read(tabsProvider).state(), tabs);
        QCOMPARE(formOf(0).text, QString());
        QCOMPARE(formOf(1).text, QString());
        // The new shell's workspace shows the tabs again, built in the new scopes.
        QTRY_VERIFY(shell()->findChildren<QWidget*>(QStringLiteral("workspacePage")).size() == 2);
    }

    void signingOutAndInAgainGivesOneFreshTab()
    {
        startWork();
        // The guarded pointer turns null when the page is destroyed, which the wait after the
        // logout relies on. With no page, value(0) gives null and the next check fails cleanly.
        QPointer<QWidget> oldPage = shell()->findChildren<QWidget*>(QStringLiteral("workspacePage")).value(0);
        QVERIFY(oldPage);
        await(root->read(authProvider).logout());
        QTRY_VERIFY(!shell());
        QTRY_VERIFY(!oldPage);
        // Asked with exists, since a read would build the scopes again. It also has to come before
        // the next formOf, which does build them.
        QVERIFY(!root->exists(tabScopesProvider));
        root->read(apiConfigProvider).setAuthenticated(server, QStringLiteral("next user"));
        QTRY_VERIFY(shell());
        QCOMPARE(root->read(tabsProvider).state().tabs.size(), 1);
        QCOMPARE(formOf(0).text, QString());
        QTRY_COMPARE(shell()->findChildren<QWidget*>(QStringLiteral("workspacePage")).size(), 1);
    }
};

QTEST_MAIN(TestSignedInView)
#include "tst_signed_in_view.moc"

// The whole signed-in window against the stand-in server: pages over the window (a challan's
// reconciliation, an invoice being edited on the counter) and the dialogs over them end with the
// signed-in screens, when the server refuses to renew the sign-in and the client signs out on its own,
// at a restart and at a sign-out from the sidebar. They acted on holders the sign-out discards: a click
// on one left open once ended the program.

#include "services/client_fixture.h"

#include "app/web_update_wrapper.h"
#include "core/container/provider_container.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_window.h"
#include "features/billing/screens/billing_screen.h"
#include "features/challans/screens/reconcile_screen.h"
#include "providers/auth_provider.h"
#include "screens/main_shell_screen.h"
#include "services/api_client.h"
#include "support/api_outcome.h"
#include "support/await.h"
#include "support/settle.h"
#include "support/whole_window.h"
#include "widgets/confirm_dialog.h"
#include "widgets/page_window.h"

#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace kelvora;
using kelvora::testing::await;
using kelvora::testing::FaultMode;
using kelvora::testing::ServerFault;
using kelvora::testing::TestServer;

class TestPagesAtSignOut : public QObject, public kelvora::testing::WholeWindow {
    Q_OBJECT

    QTemporaryDir dataHome; // the tenants' local databases of this run

    struct Open {
        QPointer<PageWindow> reconcile;
        QPointer<PageWindow> edit;
        QPointer<QDialog> question; // over the edit page
    };

    // A reconciliation page and an invoice edit page over the window, a question over the second.
    Open openPages()
    {
        Open open;
        ProviderContainer& root = *f->container;
        open.reconcile = PageWindow::open(new ReconcileScreen(root, QStringLiteral("challan-1")),
                                          QStringLiteral("Reconcile Challan"), shell());
        const json line{{"drugId", "med-1"}, {"medicineName", "Dolo 650"}, {"quantity", 1}, {"unitPrice", 10.0},
                        {"mrp", 12.0}, {"gstPercent", 12.0}, {"batchNumber", "B42"}, {"saleUnit", "Strip"}};
        auto* edit = new BillingScreen(root, json{{"id", "inv-1"}, {"invoiceNumber", "INV-1"}, {"items", json::array({line})}});
        open.edit = PageWindow::open(edit, QStringLiteral("Edit Invoice"), open.reconcile);
        open.question = ConfirmDialog::launch({QStringLiteral("Discard?"), QStringLiteral("Discard the changes?"),
                                               QStringLiteral("Discard")},
                                              [] {}, edit);
        return open;
    }

    static bool allGone(const Open& open) { return !open.reconcile && !open.edit && !open.question; }

private Q_SLOTS:
    void initTestCase() { prepareApplication(dataHome); }

    void init()
    {
        QVERIFY2(openWindow(), qPrintable(f->server.log()));
        QVERIFY(signIn(TestServer::kAdminEmail));
        QTRY_VERIFY(shell());
    }
    void cleanup()
    {
        QVERIFY(kelvora::testing::settleNetwork());
        closeWindow();
    }

    // The server refuses to renew the sign-in (its refresh token was spent elsewhere): the client signs
    // out by itself, and the pages, the question over them and the old screens are gone at once.
    void aRefusedRenewalEndsThePages()
    {
        const Open open = openPages();
        QVERIFY(open.reconcile && open.edit && open.question);
        QVERIFY(open.edit->isVisible() && open.question->isVisible());
        QVERIFY(kelvora::testing::settleNetwork());

        json used = json::object();
        used["refreshToken"] = f->session->refreshToken()->toStdString();
        QCOMPARE(f->server.sendJson("POST", QStringLiteral("/api/auth/refresh"), used).status, 200);
        ServerFault expired;
        expired.path = QStringLiteral("/api/store-settings");
        expired.mode = FaultMode::Unauthorized;
        QVERIFY(f->server.addFault(expired));
        const auto outcome = await(kelvora::testing::capture(f->container->read(httpClientProvider).get(ApiPath("/api/store-settings"))));
        QVERIFY(outcome.error);
        QVERIFY(!f->apiConfig().state().hasToken());
        // Nothing of them can be clicked any more, from the moment the sign-out has happened.
        QVERIFY(!open.edit || (!open.edit->isVisible() && !open.edit->isEnabled()));
        QVERIFY(!open.question || !open.question->isVisible());
        kelvora::testing::settleEvents();
        QVERIFY(allGone(open));
        QVERIFY(!shell());
        QVERIFY(kelvora::testing::settleNetwork());
    }

    // A sign-out and a restart end them the same way.
    void aSignOutOrARestartEndsThePages_data()
    {
        QTest::addColumn<bool>("restart");
        QTest::newRow("sign-out") << false;
        QTest::newRow("restart") << true;
    }
    void aSignOutOrARestartEndsThePages()
    {
        QFETCH(bool, restart);
        const Open open = openPages();
        QVERIFY(kelvora::testing::settleNetwork());
        if (restart)
            shell()->performRestart();
        else
            await(f->container->read(authProvider).logout());
        kelvora::testing::settleEvents();
        QVERIFY(allGone(open));
        if (restart)
            QTRY_VERIFY(shell()); // the signed-in screens anew
    }
};

QTEST_MAIN(TestPagesAtSignOut)
#include "tst_pages_at_sign_out.moc"

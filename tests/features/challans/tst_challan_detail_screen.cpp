// The outgoing challan's detail page against the stand-in server: what it shows, Print under the
// store's own settings (loaded first when they are not yet), Cancel and Delete with their questions,
// and failures shown instead of passing in silence. With KELVORA_GRAB_DIR set, a picture of the page.

#include "features/challans/providers/challan_list_provider.h"
#include "features/challans/screens/challan_detail_screen.h"
#include "features/settings/providers/settings_provider.h"
#include "services/api_client.h"
#include "support/fake_print_facility.h"
#include "support/settle.h"
#include "support/signed_in_api.h"
#include "support/shown.h"
#include "support/test_server.h"
#include "support/toasts.h"
#include "support/widget_fit.h"
#include "widgets/confirm_dialog.h"
#include "widgets/load_state_stack.h"
#include "widgets/pdf_print_facility.h"
#include "../../services/pdf/pdf_text.h"

#include "widgets/page_window.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QTest>
#include <QToolButton>

using namespace kelvora;
using namespace kelvora::testing;

// Opens the detail page on challans that the tests create on the server, clicks its tool buttons
// and checks labels, toasts, print jobs and the server's own answer. The container replaces two
// things, the HTTP client and the print facility, so the page and its providers run as they are
// while printed PDFs land in jobs. Confirm questions are answered in advance through
// ConfirmDialog::setNextAnswer. An action usually goes: set the fault or the answer, click, settle
// the network, then check.
class TestChallanDetailScreen : public QObject {
    Q_OBJECT

    TestServer server;
    QString token;
    // Each FakePrintFacility writes here through a pointer, so the list must outlive the
    // containers, which are locals of the tests. init empties it, so a count in one test does not
    // include another's jobs.
    std::vector<PrintedJob> jobs;

    // A fresh container for each test, so the store settings start unloaded.
    std::unique_ptr<ProviderContainer> makeScope()
    {
        return std::make_unique<ProviderContainer>(std::vector<Override>{
            httpClientOn(server, token),
            overrideProvider(pdfPrintFacilityProvider,
                             [this](Ref&) -> std::unique_ptr<PdfPrintFacility> { return std::make_unique<FakePrintFacility>(&jobs); })});
    }

    // Each call posts a new challan and returns its id, so a test may cancel or delete its own
    // without touching another's. The second item leaves out the HSN code and the discount, which
    // covers lines without them.
    QString makeChallan(const QString& recipient)
    {
        const json body{{"recipientName", ss(recipient)}, {"recipientState", "Maharashtra"}, {"transportMode", "Road"},
                        {"vehicleNumber", "MH01 AB 1234"}, {"reasonForTransport", "Branch Transfer"}, {"notes", ""},
                        {"challanDate", "2027-01-02T03:04:05.000Z"},
                        {"items", json::array({json{{"medicineName", "Dolo 650"}, {"hsnCode", "3004"}, {"quantity", 2.5},
                                                    {"unitPrice", 50.0}, {"gstPercent", 12.0}, {"tradeDiscountPct", 10.0}},
                                               json{{"medicineName", "Azee 500"}, {"quantity", 1}, {"unitPrice", 100.0},
                                                    {"gstPercent", 5.0}}})}};
        const auto reply = server.sendJson("POST", QStringLiteral("/api/challan"), body, token);
        return qs(reply.json()["id"].get<std::string>());
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(server.start(), qPrintable(server.log()));
        token = server.accessToken(TestServer::kAdminEmail);
    }
    void init()
    {
        QVERIFY(server.resetControls());
        jobs.clear();
    }
    // Takes back an answer that was set but never used, as when a test fails before its question
    // comes up; otherwise it would answer a question in the next test.
    void cleanup() { ConfirmDialog::setNextAnswer(std::nullopt); }

    void showsTheChallanAndPrintsUnderTheStoresName()
    {
        const QString id = makeChallan(QStringLiteral("City Clinic"));
        auto scope = makeScope();
        ChallanDetailScreen screen(*scope, id);
        screen.resize(900, 760);
        QVERIFY(showActive(screen));
        QVERIFY(settleNetwork());
        // The body switches between pages; this makes sure that the content is up before its
        // labels are read.
        QCOMPARE(named<LoadStateStack>(&screen, "challanDetailBody")->page(), LoadStateStack::Page::Content);
        QVERIFY(named<QLabel>(&screen, "challanNumber")->text().startsWith(QLatin1String("DC-")));
        // A state without a code still shows its brackets; a quantity of 2.5 shows as 3.
        QCOMPARE(named<QLabel>(&screen, "recipientCard_State")->text(), QStringLiteral("Maharashtra ()"));
        QVERIFY(!named<QLabel>(&screen, "notesCard_Notes")); // empty notes: no card
        auto* lines = named<QAbstractItemView>(&screen, "challanLines");
        // Only the display rounds. The grand total below still counts 2.5 units.
        QCOMPARE(lines->model()->index(0, 4).data().toString(), QStringLiteral("3"));
        // Dolo: 2.5 × 50 = 125, less 10% is 112.50, plus 12% is 126. Azee: 100 plus 5% is 105.
        // Together 231. With the rounded 3 units the total would be 256.20.
        QCOMPARE(named<QLabel>(&screen, "total_Grand Total")->text(), QStringLiteral("₹231.00"));
        saveGrab(&screen, QStringLiteral("challan_detail"));

        // The settings are not loaded yet: Print loads them and prints under the store's own name.
        QTest::mouseClick(named<QToolButton>(&screen, "challanPrint"), Qt::LeftButton);
        // Two steps are waited for here: the settings request that the click sets off and the
        // printing that follows it.
        QVERIFY(settleNetwork());
        QCOMPARE(jobs.size(), size_t(1));
        const QString number = named<QLabel>(&screen, "challanNumber")->text();
        QCOMPARE(jobs[0].name, QStringLiteral("Challan_") + number);
        // The pages are joined into one text, so the checks do not depend on which page holds a
        // phrase.
        const QString text = flat(pdfPages(jobs[0].pdf).join(QLatin1Char(' ')));
        // Read only after printing, when the settings have been loaded; the container starts
        // without them, so settings could not be followed through the pointer before that.
        const QString store = scope->read(storeSettingsProvider).state().settings->name;
        // The name must not be empty, because contains() is true for an empty string and the check
        // would then prove nothing.
        QVERIFY2(!store.isEmpty() && text.contains(store), qPrintable(text.left(300)));
        QVERIFY(!text.contains(QLatin1String("DEMO PHARMACY")));
        QVERIFY(text.contains(QLatin1String("DELIVERY CHALLAN")));
    }

    // Opened as a page over the list, the detail leaves by its back arrow and tells its opener.
    void backArrowClosesThePage()
    {
        const QString id = makeChallan(QStringLiteral("Ward 9"));
        auto scope = makeScope();
        // A bare widget plays the part of the list. The page is opened with it as parent, which is
        // how findChild reaches it below.
        QWidget opener;
        opener.resize(900, 760);
        QVERIFY(showActive(opener));
        int closed = 0;
        ChallanDetailScreen::open(*scope, id, &opener, [&closed] { ++closed; });
        QVERIFY(settleNetwork());
        auto* page = opener.findChild<PageWindow*>();
        QVERIFY(page && page->isVisible());
        auto* back = named<QToolButton>(page, "challanDetailBack");
        QVERIFY(back && back->isVisible());
        QCOMPARE(back->toolTip(), QStringLiteral("Back"));
        QTest::mouseClick(back, Qt::LeftButton);
        // Closing may take some turns of the event loop, so the count is polled. It must be
        // exactly 1: the opener is told once.
        QTRY_COMPARE(closed, 1);
        // A closed page may be deleted or merely hidden, and either will do.
        QTRY_VERIFY(!opener.findChild<PageWindow*>() || !opener.findChild<PageWindow*>()->isVisible());
    }

    void settingsThatCannotLoadPrintNothing()
    {
        const QString id = makeChallan(QStringLiteral("Ward 2"));
        auto scope = makeScope();
        ChallanDetailScreen screen(*scope, id);
        QVERIFY(showActive(screen));
        QVERIFY(settleNetwork());
        // Added after the challan has loaded, so the page is complete and only the settings
        // request made by Print can fail.
        ServerFault down;
        down.path = QStringLiteral("/api/store-settings");
        down.status = 503;
        down.body = R"({"message":"Settings are being moved"})";
        down.count = -1;
        QVERIFY(server.addFault(down));
        QTest::mouseClick(named<QToolButton>(&screen, "challanPrint"), Qt::LeftButton);
        QVERIFY(settleNetwork());
        // No job at all, rather than a challan printed under some other name.
        QVERIFY(jobs.empty());
        // The user sees the server's own message, not a general one.
        QVERIFY(toasts().contains(QStringLiteral("Settings are being moved")));
        QVERIFY(server.clearFaults());
    }

    void cancelAndDeleteAskAndShowFailures()
    {
        const QString id = makeChallan(QStringLiteral("Ward 3"));
        auto scope = makeScope();
        ChallanDetailScreen screen(*scope, id);
        QVERIFY(showActive(screen));
        QVERIFY(settleNetwork());

        // Answered No: nothing is sent.
        ConfirmDialog::setNextAnswer(false);
        QTest::mouseClick(named<QToolButton>(&screen, "challanCancel"), Qt::LeftButton);
        QVERIFY(settleNetwork());
        // Read from the same provider as the page uses, to show that the No left the challan as it
        // was.
        QVERIFY(scope->read(challanDetailProvider(id)).state().challan->isActive());

        // A refused cancel is said, not passed over.
        QVERIFY(server.addFault(ServerFault::answer(QStringLiteral("/api/challan/"), 409, R"({"message":"Already delivered"})", QStringLiteral("PATCH"))));
        ConfirmDialog::setNextAnswer(true);
        QTest::mouseClick(named<QToolButton>(&screen, "challanCancel"), Qt::LeftButton);
        QVERIFY(settleNetwork());
        QVERIFY(toasts().contains(QStringLiteral("Already delivered")));
        // The refused challan is still active, so Cancel must stay on offer for another try.
        QVERIFY(named<QToolButton>(&screen, "challanCancel")->isVisible());

        // The same click again, with no fault lifted in between: the refusal answered one request,
        // and this one reaches the server.
        ConfirmDialog::setNextAnswer(true);
        QTest::mouseClick(named<QToolButton>(&screen, "challanCancel"), Qt::LeftButton);
        QVERIFY(settleNetwork());
        QCOMPARE(named<QLabel>(&screen, "challanStatus")->text(), QStringLiteral("Cancelled"));
        // A cancelled challan can no longer be changed, printed or deleted, so all four buttons
        // go. The button's name is passed as the failure message to tell which one stayed.
        for (const char* action : {"challanEdit", "challanPrint", "challanCancel", "challanDelete"})
            QVERIFY2(!named<QToolButton>(&screen, action)->isVisible(), action);

        // A failed delete is said too.
        const QString other = makeChallan(QStringLiteral("Ward 5"));
        ChallanDetailScreen second(*scope, other);
        QVERIFY(showActive(second));
        QVERIFY(settleNetwork());
        // The body is empty, so there is no message to pass on, and the toast falls back to the
        // status code.
        QVERIFY(server.addFault(ServerFault::answer(QStringLiteral("/api/challan/"), 404, {}, QStringLiteral("DELETE"))));
        ConfirmDialog::setNextAnswer(true);
        QTest::mouseClick(named<QToolButton>(&second, "challanDelete"), Qt::LeftButton);
        QVERIFY(settleNetwork());
        QVERIFY(toasts().contains(QStringLiteral("Server error 404")));
        // Asked of the server directly: the challan is still there after the failed delete.
        QCOMPARE(server.send("GET", QStringLiteral("/api/challan/") + other, {}, token).status, 200);
    }

    void failedLoadShowsItsMessage()
    {
        auto scope = makeScope();
        // No challan is created under this id, so the load itself fails without any fault being
        // set.
        ChallanDetailScreen screen(*scope, QStringLiteral("no-such-challan"));
        QVERIFY(showActive(screen));
        QVERIFY(settleNetwork());
        auto* body = named<LoadStateStack>(&screen, "challanDetailBody");
        QCOMPARE(body->page(), LoadStateStack::Page::Error);
        QCOMPARE(body->errorLabel()->text(), QStringLiteral("Challan not found"));
        // With no challan loaded there is nothing to print, so the button must not show beside the
        // error.
        QVERIFY(!named<QToolButton>(&screen, "challanPrint")->isVisible());
    }
};

QTEST_MAIN(TestChallanDetailScreen)
#include "tst_challan_detail_screen.moc"

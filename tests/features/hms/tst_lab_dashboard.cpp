// The laboratory against the stand-in server, by keyboard where a technician would use it: an order
// picked from the queue, its specimen collected (the collector offered is the signed-in user), two
// values typed and saved with Enter, then verified with the verifier "System"; a word sent as typed
// and the server's refusal shown, a text result kept where the test takes text; a failure on the second of
// three results; the walk-in order starting with the first patient; and the report, printed as a
// PDF under the hospital's own name with "PRELIMINARY" until every result is verified. With
// KELVORA_GRAB_DIR set, pictures of the dashboard, the walk-in dialog, the report and its PDF page are
// saved there.

#include "core/date_text.h"
#include "core/theme/app_theme.h"
#include "core/json_readers.h"
#include "features/hms/screens/lab_dashboard_screen.h"
#include "features/hms/screens/lab_report_screen.h"
#include "features/hms/screens/lab_walk_in_dialog.h"
#include "features/hms/widgets/lab_queue.h"
#include "features/settings/providers/settings_provider.h"
#include "hms_rig.h"
#include "providers/session_service_provider.h"
#include "services/pdf/pdf_text.h"
#include "support/fake_print_facility.h"
#include "support/mnemonic_marks.h"
#include "support/settle.h"
#include "support/shown.h"
#include "support/toasts.h"
#include "support/widget_fit.h"
#include "widgets/load_state_stack.h"
#include "widgets/page_window.h"

#include <QComboBox>
#include <algorithm>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

using namespace kelvora;
using namespace kelvora::testing;

namespace {

const QString kNoEncounter = QStringLiteral("00000000-0000-0000-0000-000000000000");

// Closes visible top-level dialogs and nothing else: the screens are locals of their tests and go
// with them.
void closePages()
{
    // topLevelWidgets() returns a list by value, so closing a dialog does not disturb the loop.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isVisible())
            dialog->close();
    // Lets the events posted by the closing run before the next test opens windows of its own.
    settleEvents();
}

} // namespace

class TestLabDashboard : public QObject {
    Q_OBJECT

    HospitalRig rig;
    // Filled by the fake print facility, which holds this vector's address. It gathers jobs for
    // the whole run, so a test that counts jobs clears it just before it prints.
    std::vector<PrintedJob> jobs;

    HmsService& service() { return rig.container->read(hmsServiceProvider); }

    // Asks the server's test list for the id behind a readable code, so no test has to know ids.
    // An unknown code gives an empty string, which newOrder() would pass on as an id.
    QString testId(const char* code)
    {
        const json tests = rig.get(QStringLiteral("/api/hms/lab/tests"));
        // value() with a text default yields a std::string, so this compares the characters and
        // not two pointers.
        for (const json& t : tests["data"])
            if (t.value("testCode", "") == code)
                return QString::fromStdString(t.value("id", ""));
        return {};
    }

    // Creates the order directly on the server, past any screen, so it must run before the screen
    // under test loads its queue. Callers count on the results coming back in the order of the
    // codes: with {"BIO-01", "HEM-01"}, results[0] is the sugar.
    QString newOrder(const char* patient, std::vector<const char*> codes)
    {
        json ids = json::array();
        for (const char* c : codes)
            ids.push_back(testId(c).toStdString());
        const json order = rig.post(QStringLiteral("/api/hms/lab/orders"), {{"patientId", patient}, {"encounterId", kNoEncounter.toStdString()},
                                                                             {"orderingDoctorId", "doc-1"}, {"testMasterIds", ids}});
        return readString(order, "id");
    }

    // Picks the order's row of the queue by keyboard.
    void pick(LabDashboardScreen& screen, const QString& orderId)
    {
        auto* view = screen.findChild<QListView*>(QStringLiteral("labQueue"));
        // The row is looked up by order id because other tests' orders may stand in the same
        // queue.
        for (int row = 0; row < screen.queue()->rowCount(); ++row)
            if (screen.queue()->orderAt(row).id == orderId) {
                view->setFocus();
                // Return acts on the current row, so the row is made current first. The index
                // comes straight from the queue, which therefore has to be the view's own model; a
                // proxy between them would need the index mapped.
                view->setCurrentIndex(screen.queue()->index(row));
                QTest::keyClick(view, Qt::Key_Return);
                return;
            }
        // QFAIL records the failure and returns from pick() alone, not from the test that called
        // it.
        QFAIL("the order is not in the queue");
    }

private Q_SLOTS:
    // Runs once before the tests. The print facility is overridden as the container starts, so a
    // click on Print puts a job into the list instead of reaching a printer.
    void initTestCase()
    {
        QVERIFY2(rig.start({overrideProvider(pdfPrintFacilityProvider,
                                             [this](Ref&) -> std::unique_ptr<PdfPrintFacility> { return std::make_unique<FakePrintFacility>(&jobs); })}),
                 qPrintable(rig.server.log()));
        StoredSession session;
        session.userFullName = QStringLiteral("Meera Iyer");
        // The name goes into the rig's preferences before any screen exists; the collection dialog
        // later offers it as the collector.
        SessionService(*rig.prefs).saveSession(session);
    }
    // Runs before each test. failureOnTheSecondOfThree() plants a server fault and does not take
    // it back itself, so the next test depends on this reset.
    void init() { rig.server.resetControls(); }
    // Runs after a failed test too, so a dialog left open by an early return is not there for the
    // next test's shownTopLevel() to find.
    void cleanup() { closePages(); }

    // Takes one order through its whole life: pending, SampleCollected, values stored, Verified.
    // Each step needs the one before it, and selectedOrder() is asked anew after each action
    // because a reload brings in new data.
    void collectSaveVerifyByKeyboard()
    {
        const QString orderId = newOrder("pat-6", {"BIO-01", "HEM-01"});
        LabDashboardScreen screen(*rig.container);
        screen.resize(1366, 768);
        QVERIFY(showActive(screen));
        // The queue arrives over the network; without this wait pick() would search an empty list.
        QVERIFY(settleNetwork());
        saveGrab(screen, QStringLiteral("lab-1366"));
        pick(screen, orderId);
        QVERIFY(screen.selectedOrder() && screen.selectedOrder()->id == orderId);
        QCOMPARE(screen.findChild<QLabel*>(QStringLiteral("labPatientName"))->text(), QStringLiteral("Kavya Reddy"));

        // The collection: the dialog offers the signed-in user as collector.
        screen.findChild<QPushButton*>(QStringLiteral("labCollect"))->click();
        // click() has to return with the dialog still open. A dialog run by exec() would hold the
        // test inside the click.
        auto* dialog = shownTopLevel<QDialog>(QStringLiteral("collectSpecimenDialog"));
        QVERIFY(dialog);
        QCOMPARE(dialog->findChild<QLineEdit*>(QStringLiteral("collectBy"))->text(), QStringLiteral("Meera Iyer"));
        // Return in the collector's field accepts the dialog, with no click on a button.
        QTest::keyClick(dialog->findChild<QLineEdit*>(QStringLiteral("collectBy")), Qt::Key_Return);
        QVERIFY(settleNetwork());
        QVERIFY(toasts().contains(QStringLiteral("Specimen Sample Logged: Specimen collection recorded. Order marked as in-processing.")));
        QCOMPARE(screen.selectedOrder()->status, QStringLiteral("SampleCollected"));
        // findChild() finds hidden children as well, so a null result means that the button is
        // gone, not just out of sight.
        QVERIFY(!screen.findChild<QPushButton*>(QStringLiteral("labCollect")));

        // Two values, Enter in the second: both saved, then offered for verification.
        const auto results = screen.selectedOrder()->results;
        // The fields are named after result ids. The results were copied out of the selected
        // order, so the ids stay usable after the save has reloaded it.
        auto* first = screen.findChild<QLineEdit*>(QStringLiteral("labResult_") + results[0].id);
        auto* second = screen.findChild<QLineEdit*>(QStringLiteral("labResult_") + results[1].id);
        // The blanks around 142 are deliberate: the stored value compared below is "142", so the
        // save has to trim what was typed.
        QTest::keyClicks(first, QStringLiteral(" 142 "));
        QTest::keyClicks(second, QStringLiteral("Normal"));
        // Return in one field saves the whole order; the toast counts 2 results, not 1.
        QTest::keyClick(second, Qt::Key_Return);
        QVERIFY(settleNetwork());
        QVERIFY(toasts().contains(QStringLiteral("Results Saved: 2 laboratory test results updated successfully.")));
        QCOMPARE(screen.selectedOrder()->results[0].resultValue, QStringLiteral("142"));
        QVERIFY(screen.findChild<QPushButton*>(QStringLiteral("labVerify_") + results[0].id));

        // One verified on its own, the other by "Authorize All": both sent with the verifier "System".
        screen.findChild<QPushButton*>(QStringLiteral("labVerify_") + results[0].id)->click();
        QVERIFY(settleNetwork());
        // One result is still unverified at this point, which leaves this button something to do.
        screen.findChild<QPushButton*>(QStringLiteral("labAuthorizeAll"))->click();
        QVERIFY(settleNetwork());
        QVERIFY(toasts().contains(QStringLiteral("All Completed Results Verified: All completed diagnostics in this order have been authorized.")));
        // The verifier is read from the server's report, so the check covers what was sent and not
        // what the screen believes.
        const json report = rig.get(QStringLiteral("/api/hms/lab/orders/") + orderId + QStringLiteral("/report"));
        // Verification carries the fixed name "System" even though Meera Iyer is signed in; only
        // the collection uses the user's name.
        QCOMPARE(readString(report["results"][0], "verifiedBy"), QStringLiteral("System"));
        QCOMPARE(readString(report["results"][1], "verifiedBy"), QStringLiteral("System"));
        QCOMPARE(screen.selectedOrder()->status, QStringLiteral("Verified"));
        // Tab 3 is where a Verified order belongs, yet the selection is dropped: changing the tab
        // clears it even when the order is listed there.
        screen.setTab(3);
        QVERIFY(!screen.selectedOrder());
    }

    // The client sends a typed result whatever its form; the server decides. The stand-in refuses a word
    // for a test of a numeric range, and the refusal is shown with the fields kept.
    void aResultIsSentAsTypedAndTheServerDecides()
    {
        const QString orderId = newOrder("pat-1", {"BIO-01", "PAT-01"});
        LabDashboardScreen screen(*rig.container);
        screen.resize(1366, 768);
        QVERIFY(showActive(screen));
        QVERIFY(settleNetwork());
        pick(screen, orderId);
        const auto results = screen.selectedOrder()->results;
        auto* sugar = screen.findChild<QLineEdit*>(QStringLiteral("labResult_") + results[0].id);
        auto* urine = screen.findChild<QLineEdit*>(QStringLiteral("labResult_") + results[1].id);
        // Forgets the requests made while loading, so that the count below covers the save alone.
        rig.server.clearRequestCounts();
        QTest::keyClicks(urine, QStringLiteral("Pale yellow, clear"));
        // Removes earlier toasts; startsWith() below looks at the first one, which has to come
        // from this save.
        closeDialogsAndToasts();
        sugar->setText(QStringLiteral("abc"));
        screen.findChild<QPushButton*>(QStringLiteral("labSaveResults"))->click();
        QVERIFY(settleNetwork());
        // Two values were waiting and one request went out. The refusal of the sugar, sent first,
        // ended the save before the urine's turn.
        QCOMPARE(rig.server.requestCount(QStringLiteral("/api/hms/lab/results/")), 1);
        // This would be the client's own refusal; its absence shows that the word really went to
        // the server.
        QVERIFY(!toasts().join(QLatin1Char('\n')).contains(QStringLiteral("Results Not Saved")));
        QVERIFY2(toasts().join(QLatin1Char('\n')).startsWith(QStringLiteral("Failed to Submit Results: ")),
                 qPrintable(toasts().join(QLatin1Char('\n'))));
        // A failed save does not reload the order, so both fields keep their text for another try.
        QCOMPARE(sugar->text(), QStringLiteral("abc"));
        QCOMPARE(urine->text(), QStringLiteral("Pale yellow, clear"));
        // A number goes, with the text result beside it.
        sugar->setText(QStringLiteral("< 40"));
        // Both values go this time, since the urine result was never sent in the first attempt. "<
        // 40" passes for the numeric test although it is not a bare number.
        screen.findChild<QPushButton*>(QStringLiteral("labSaveResults"))->click();
        QVERIFY(settleNetwork());
        QVERIFY(toasts().contains(QStringLiteral("Results Saved: 2 laboratory test results updated successfully.")));
        const json stored = rig.get(QStringLiteral("/api/hms/lab/orders/") + orderId);
        QCOMPARE(readString(stored["results"][0], "resultValue"), QStringLiteral("< 40"));
        QCOMPARE(readString(stored["results"][1], "resultValue"), QStringLiteral("Pale yellow, clear"));
    }

    // An action's reload shows its order again only while the user stays on it: another order picked
    // meanwhile stays picked, with what was typed into it.
    void aReloadYieldsToTheOrderPickedMeanwhile()
    {
        const QString collected = newOrder("pat-3", {"BIO-01"});
        const QString typedInto = newOrder("pat-4", {"HEM-01"});
        LabDashboardScreen screen(*rig.container);
        screen.resize(1366, 768);
        QVERIFY(showActive(screen));
        QVERIFY(settleNetwork());
        pick(screen, collected);
        screen.findChild<QPushButton*>(QStringLiteral("labCollect"))->click();
        auto* dialog = shownTopLevel<QDialog>(QStringLiteral("collectSpecimenDialog"));
        QVERIFY(dialog);
        // There is deliberately no settleNetwork() after this key. The collection's reply must
        // still be outstanding when the next order is picked, or the race under test would not
        // happen.
        QTest::keyClick(dialog->findChild<QLineEdit*>(QStringLiteral("collectBy")), Qt::Key_Return);
        // Before the collection's reply (and its reload) the user goes on to the other order and types.
        pick(screen, typedInto);
        QCOMPARE(screen.selectedOrder()->id, typedInto);
        const QString resultId = screen.selectedOrder()->results.front().id;
        auto* field = screen.findChild<QLineEdit*>(QStringLiteral("labResult_") + resultId);
        QTest::keyClicks(field, QStringLiteral("13.5"));
        // Only now do the collection's reply and the reload that follows it come in, with the
        // other order open and half filled.
        QVERIFY(settleNetwork());
        QVERIFY(toasts().contains(QStringLiteral("Specimen Sample Logged: Specimen collection recorded. Order marked as in-processing.")));
        QCOMPARE(screen.selectedOrder()->id, typedInto);
        // Compares pointers: the field must be the very same widget. One rebuilt with the same
        // name would have lost the unsaved text.
        QCOMPARE(screen.findChild<QLineEdit*>(QStringLiteral("labResult_") + resultId), field);
        QCOMPARE(field->text(), QStringLiteral("13.5"));
        // The queue was read again: the collected order stands in its new state.
        QString status;
        // Searched by id because the reload may have moved the row. If the order is missing the
        // status stays empty and the comparison fails.
        for (int row = 0; row < screen.queue()->rowCount(); ++row)
            if (screen.queue()->orderAt(row).id == collected)
                status = screen.queue()->orderAt(row).status;
        QCOMPARE(status, QStringLiteral("SampleCollected"));
    }

    // A save sends its results one after another in order and stops at the first failure. The
    // first value stays stored, the second fails and the third is never sent.
    void failureOnTheSecondOfThree()
    {
        const QString orderId = newOrder("pat-2", {"BIO-01", "BIO-02", "END-01"});
        LabDashboardScreen screen(*rig.container);
        QVERIFY(showActive(screen));
        QVERIFY(settleNetwork());
        pick(screen, orderId);
        const auto results = screen.selectedOrder()->results;
        // Gives the three results the values 80, 81 and 82, so that each can be recognised in the
        // checks below.
        for (int i = 0; i < 3; ++i)
            screen.findChild<QLineEdit*>(QStringLiteral("labResult_") + results[size_t(i)].id)->setText(QString::number(80 + i));
        // The fault is tied to the second result's own path, so the first is answered as usual.
        // The message in its body is what the toast must show.
        rig.server.addFault(ServerFault::answer(QStringLiteral("/api/hms/lab/results/") + results[1].id, 500, R"({"message":"Analyser offline"})"));
        rig.server.clearRequestCounts();
        // "Save & Update Results", and every other text of the screen, shows its "&" as itself.
        QCOMPARE(testing::mnemonicMarks(&screen), QStringList());
        screen.findChild<QPushButton*>(QStringLiteral("labSaveResults"))->click();
        QVERIFY(settleNetwork());
        QVERIFY(toasts().contains(QStringLiteral("Failed to Submit Results: Analyser offline")));
        QCOMPARE(rig.server.requestCount(QStringLiteral("/api/hms/lab/results/") + results[2].id), 0);
        QCOMPARE(rig.server.requestCount(QStringLiteral("/api/hms/lab/orders/pending")), 0); // no reload
        // The saving state must end on failure too, or the user could not try again.
        QVERIFY(!screen.isSaving());
        // The value that was never sent is still in its field, because nothing reloaded the order.
        QCOMPARE(screen.findChild<QLineEdit*>(QStringLiteral("labResult_") + results[2].id)->text(), QStringLiteral("82"));
        const json report = rig.get(QStringLiteral("/api/hms/lab/orders/") + orderId + QStringLiteral("/report"));
        // The value sent before the failure stays on the server; a partial save is not rolled
        // back.
        QCOMPARE(readString(report["results"][0], "resultValue"), QStringLiteral("80"));
        QCOMPARE(readString(report["results"][2], "resultValue"), QString());
    }

    // In the window at 1280x800 the lab screen has 860 pixels beside the two navigation columns: a
    // verified order's inspector shows its specimen line and every column of its findings within that
    // width (no sideways scrolling), each text whole or cut with "..." and shown whole in its tooltip.
    void theInspectorFitsBesideTheNavigationAt1280()
    {
        // In the application's own theme and fonts, as the window shows it; the other tests keep Qt's.
        struct Themed {
            // These initialisers run before the constructor's body, so they hold the look from
            // before the theme was applied.
            QPalette palette = qApp->palette();
            QFont font = qApp->font();
            QString styleSheet = qApp->styleSheet();
            Themed() { AppTheme::registerScreenFonts(); AppTheme::apply(*qApp); }
            // Restores the look on every way out, a failed check included. Being declared first,
            // the guard is destroyed last, after the window and the screen.
            ~Themed() { qApp->setStyleSheet(styleSheet); qApp->setFont(font); qApp->setPalette(palette); }
        } themed;
        const QString orderId = newOrder("pat-1", {"PAT-01", "HEM-01"});
        // A page of the window, given the room beside the navigation whatever it would ask for alone.
        QWidget window;
        window.resize(860, 736);
        // Declared after the window, so it is destroyed first and leaves its parent in time. The
        // other way round, the window would delete a child that lives on the stack.
        LabDashboardScreen screen(*rig.container);
        screen.setParent(&window);
        // As a child the screen gets exactly this rectangle; as a top-level window it could be
        // widened to its own minimum size and hide an overflow.
        screen.setGeometry(0, 0, 860, 736);
        QVERIFY(showActive(window));
        QVERIFY(settleNetwork());
        pick(screen, orderId);
        screen.findChild<QPushButton*>(QStringLiteral("labCollect"))->click();
        auto* dialog = shownTopLevel<QDialog>(QStringLiteral("collectSpecimenDialog"));
        QVERIFY(dialog);
        auto* collector = dialog->findChild<QLineEdit*>(QStringLiteral("collectBy"));
        // setText() replaces the signed-in user's name that the dialog offered; typing would have
        // added to it.
        collector->setText(QStringLiteral("Ravi Kumar"));
        QTest::keyClick(collector, Qt::Key_Return);
        QVERIFY(settleNetwork());
        const auto results = screen.selectedOrder()->results;
        screen.findChild<QLineEdit*>(QStringLiteral("labResult_") + results[0].id)->setText(QStringLiteral("Normal"));
        screen.findChild<QLineEdit*>(QStringLiteral("labResult_") + results[1].id)->setText(QStringLiteral("13.5"));
        screen.findChild<QPushButton*>(QStringLiteral("labSaveResults"))->click();
        QVERIFY(settleNetwork());
        screen.findChild<QPushButton*>(QStringLiteral("labAuthorizeAll"))->click();
        QVERIFY(settleNetwork());
        QCOMPARE(screen.selectedOrder()->status, QStringLiteral("Verified"));
        // Lets pending layout work finish before widths are measured and the picture is taken.
        settleEvents();
        closeDialogsAndToasts();
        saveGrab(window, QStringLiteral("lab-1280-verified"));
        auto* inspector = screen.findChild<QWidget*>(QStringLiteral("labInspector"));
        QVERIFY(inspector);
        // A maximum of 0 means that the contents are no wider than the visible area, so there is
        // nothing to scroll sideways.
        for (QScrollArea* findings : inspector->findChildren<QScrollArea*>())
            QCOMPARE(findings->horizontalScrollBar()->maximum(), 0);
        QCOMPARE(clippedTexts(inspector), QStringList());
        auto* specimen = screen.findChild<QLabel*>(QStringLiteral("labCollectedText"));
        QVERIFY(specimen);
        // Only the fixed start is compared, as what follows depends on when the test runs.
        QVERIFY(specimen->text().startsWith(QStringLiteral("Specimen Collected: ")));
    }

    // Opens the dialog, ticks one test, changes the patient and creates the order, watching when
    // the Create button may be pressed.
    void walkInStartsWithTheFirstPatient()
    {
        LabDashboardScreen screen(*rig.container);
        screen.resize(1024, 768);
        QVERIFY(showActive(screen));
        QVERIFY(settleNetwork());
        saveGrab(screen, QStringLiteral("lab-1024"));
        screen.findChild<QPushButton*>(QStringLiteral("labNewWalkIn"))->click();
        // The dialog's choices have to arrive before its first patient and its tests can be
        // checked.
        QVERIFY(settleNetwork());
        auto* dialog = shownTopLevel<WalkInOrderDialog>(QStringLiteral("walkInDialog"));
        QVERIFY(dialog);
        auto* patient = dialog->findChild<QComboBox*>(QStringLiteral("walkInPatient"));
        auto* create = dialog->findChild<QPushButton*>(QStringLiteral("walkInCreate"));
        QCOMPARE(patient->currentIndex(), 0);
        QVERIFY2(!create->isEnabled(), "no order without a test");
        dialog->setTicked(testId("BIO-01"), true);
        QVERIFY(create->isEnabled());
        // Choosing another patient must not drop the ticked test, so the button stays enabled.
        patient->setCurrentIndex(1);
        QVERIFY(create->isEnabled());
        // The button carries the running total, here the price of BIO-01 alone.
        QCOMPARE(create->text(), QStringLiteral("Create Order (₹120)"));
        saveGrab(*dialog, QStringLiteral("lab-walk-in"));
        // Taken just before the click and compared as a difference, because the list may hold
        // orders from other tests.
        const int before = int(rig.container->read(hmsProvider).state().pendingLabOrders.size());
        create->click();
        QVERIFY(settleNetwork());
        QVERIFY(!shownTopLevel<WalkInOrderDialog>(QStringLiteral("walkInDialog")));
        QVERIFY(toasts().contains(QStringLiteral("Lab Order Created: Walk-in laboratory diagnostic order created successfully.")));
        QCOMPARE(int(rig.container->read(hmsProvider).state().pendingLabOrders.size()), before + 1);
    }

    // Prepares an order of which only the first result has a value and a verifier. The report must
    // therefore read PRELIMINARY, on the screen and in the PDF alike.
    void reportPrintsUnderTheHospitalsName()
    {
        const QString orderId = newOrder("pat-3", {"BIO-01", "HEM-01"});
        const json order = rig.get(QStringLiteral("/api/hms/lab/orders/") + orderId);
        const QString sugar = readString(order["results"][0], "id");
        rig.server.sendJson("PUT", QStringLiteral("/api/hms/lab/results/") + sugar, {{"resultValue", "142"}}, rig.token);
        // The value is stored first and verified second, the order a technician would follow.
        rig.server.sendJson("PUT", QStringLiteral("/api/hms/lab/results/") + sugar + QStringLiteral("/verify"), {{"verifiedBy", "Meera Iyer"}}, rig.token);

        LabReportScreen screen(*rig.container, orderId);
        screen.resize(1024, 900);
        QVERIFY(showActive(screen));
        QVERIFY(settleNetwork());
        QVERIFY(screen.report());
        QCOMPARE(screen.findChild<QLabel*>(QStringLiteral("labReportOrderId"))->text(), QStringLiteral("Order ID: ") + orderId.left(8).toUpper());
        QCOMPARE(screen.findChild<QLabel*>(QStringLiteral("labReportStatus"))->text(), QStringLiteral("Report Status: PRELIMINARY"));
        // The first result's verifier; the order's day on the local clock.
        QCOMPARE(screen.findChild<QLabel*>(QStringLiteral("labReportVerifier"))->text(), QStringLiteral("Meera Iyer"));
        // The expected day goes through the same local conversion, so the check holds in whatever
        // time zone the test runs.
        const QString orderedDay = localText(*parseIsoDateTime(readString(order, "orderedAt")), QStringLiteral("yyyy-MM-dd"));
        QVERIFY(std::ranges::any_of(screen.findChildren<QLabel*>(),
                                    [&](QLabel* l) { return l->text() == QStringLiteral("Ordered At: ") + orderedDay; }));
        saveGrab(screen, QStringLiteral("lab-report"));

        jobs.clear();
        screen.findChild<QToolButton*>(QStringLiteral("labReportPrint"))->click();
        QVERIFY(settleNetwork());
        QCOMPARE(jobs.size(), size_t(1));
        QCOMPARE(jobs[0].name, QStringLiteral("Lab_Report_") + readString(order["patient"], "mrn"));
        // The pages are joined into one text, so the checks do not depend on where a page breaks.
        const QString text = flat(pdfPages(jobs[0].pdf).join(QLatin1Char(' ')));
        QVERIFY2(text.contains(QStringLiteral("LABORATORY INVESTIGATION REPORT")), qPrintable(text));
        QVERIFY(text.contains(orderId.left(8).toUpper()));
        // The sugar's 142 is the only value in the order, so this judgement can come from it
        // alone.
        QVERIFY(text.contains(QStringLiteral("ABNORMAL")));
        QVERIFY(text.contains(QStringLiteral("PRELIMINARY")));
        QVERIFY(text.contains(QStringLiteral("Meera Iyer")));
        QVERIFY(text.contains(QStringLiteral("Ordered: ") + orderedDay));
        QVERIFY(!text.contains(QStringLiteral("KELVORA SUPER SPECIALITY")));
        const QString hospital = rig.container->read(storeSettingsProvider).state().settings->name;
        // The name is checked for being empty first, since contains() is true for an empty string
        // and would prove nothing.
        QVERIFY(!hospital.isEmpty() && text.contains(hospital));
        keepPdf(jobs[0].pdf, QStringLiteral("lab-report"));
    }

    // An order the server does not know turns the page to its error state, with the server's own
    // message in the text. The print button still exists but is hidden, as there is no report to
    // print.
    void reportFailuresSayWhy()
    {
        LabReportScreen missing(*rig.container, QStringLiteral("no-such-order"));
        QVERIFY(showActive(missing));
        QVERIFY(settleNetwork());
        auto* body = missing.findChild<LoadStateStack*>(QStringLiteral("labReportBody"));
        QCOMPARE(body->page(), LoadStateStack::Page::Error);
        QCOMPARE(body->errorLabel()->text(), QStringLiteral("Error loading report: Exception: Lab order not found"));
        QVERIFY(!missing.findChild<QToolButton*>(QStringLiteral("labReportPrint"))->isVisible());
    }
};

// The Q_OBJECT class is defined in this .cpp, so the moc output is included after it; without that
// include the program would not link.
QTEST_MAIN(TestLabDashboard)
#include "tst_lab_dashboard.moc"

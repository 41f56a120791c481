// The lab test master against the stand-in server: counters and categories, search and chips (a blank
// search sends no `q`; of two overlapping loads the newer is shown), the test form (checks, an exact edit
// price, the body sent) and the panel form (the price filled once from the first tests), savings badges
// and deletes. With KELVORA_GRAB_DIR set, pictures of the table, cards, panels and forms are saved there.

#include "features/hms/screens/lab_test_dialogs.h"
#include "features/hms/screens/lab_test_master_screen.h"
#include "features/hms/widgets/hms_form_parts.h"
#include "features/hms/widgets/hms_kpi_card.h"
#include "features/hms/widgets/hms_screen_parts.h"
#include "hms_rig.h"
#include "support/settle.h"
#include "support/shown.h"
#include "support/toasts.h"
#include "widgets/confirm_dialog.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

using namespace kelvora;
using namespace kelvora::testing;

namespace {

// The messages under a form's fields, in their order.
QStringList messages(QWidget* form)
{
    // findChildren walks the object tree, so the order is the one in which the fields were added
    // to the form. Fields without a message are skipped, which lets a test compare the whole list:
    // a field that wrongly complains fails the comparison just as a missing message does.
    QStringList out;
    for (LabelledField* f : form->findChildren<LabelledField*>())
        if (!f->message().isEmpty())
            out << f->message();
    return out;
}

} // namespace

// One server and one screen serve the whole class, and Qt Test runs the slots in the order they
// are declared. Later slots build on what earlier ones stored: testForm creates CRP-02 (30 tests
// become 31), panelForm creates a panel (3 become 4), and deletes removes both again. Moving a
// slot, or running deletes alone, breaks the expected counts.
class TestLabTestMasterScreen : public QObject {
    Q_OBJECT

    HospitalRig rig;
    // Built in initTestCase, because it needs the service of a rig that has started. Members are
    // destroyed in reverse order, so the screen goes before the rig whose container supplied its
    // service.
    std::unique_ptr<LabTestMasterScreen> screen;

    HmsService& service() { return rig.container->read(hmsServiceProvider); }

    const LabTestMasterDto* testCoded(const QString& code)
    {
        // The pointer leads into the screen's list, so it holds only until that list is loaded
        // again; testForm copies the record before it saves. The result is null when no loaded
        // test has the code. The callers dereference it at once, so the category filter and the
        // search must be clear when they ask.
        for (const LabTestMasterDto& t : screen->tests())
            if (t.testCode == code)
                return &t;
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        // When initTestCase fails, Qt Test skips the test functions, so none of them runs with a
        // null screen. The server's log becomes the failure message.
        QVERIFY2(rig.start(), qPrintable(rig.server.log()));
        screen = std::make_unique<LabTestMasterScreen>(service());
        screen->resize(1366, 820);
        QVERIFY(showActive(*screen));
        // Waits for the first load, whose data the first test function reads without waiting
        // again.
        QVERIFY(settleNetwork());
    }

    void cleanup()
    {
        // A failed QVERIFY or QCOMPARE leaves the test function at once, so tidying at the end of
        // a function could be skipped. Qt Test calls cleanup after a failed function too. Tests
        // and panels already stored stay for the next function.
        closeDialogsAndToasts();
        rig.server.resetControls();
    }

    void countersAndCategories()
    {
        QCOMPARE(int(screen->tests().size()), 30);
        QCOMPARE(int(screen->panels().size()), 3);
        QCOMPARE(screen->categories().size(), 8);
        QCOMPARE(screen->categories().first(), QStringLiteral("Biochemistry"));
        QCOMPARE(screen->findChild<KpiCard*>(QStringLiteral("labKpiTests"))->value(), QStringLiteral("30"));
        QCOMPARE(screen->findChild<KpiCard*>(QStringLiteral("labKpiCategories"))->value(), QStringLiteral("8"));
        // Only the rupee sign is compared, so the figure behind it may change with the catalogue's
        // prices.
        QCOMPARE(screen->findChild<KpiCard*>(QStringLiteral("labKpiPrice"))->value().left(1), QStringLiteral("₹"));
        saveGrab(*screen, QStringLiteral("lab_master_table"));
        screen->findChild<QToolButton*>(QStringLiteral("labMasterGridView"))->click();
        QVERIFY(screen->gridView());
        saveGrab(*screen, QStringLiteral("lab_master_cards"));
        // Back to the table, which aSmallWindowScrollsToTheTable measures next.
        screen->findChild<QToolButton*>(QStringLiteral("labMasterTableView"))->click();

        // The add button and the view buttons follow the tab.
        auto* add = screen->findChild<QPushButton*>(QStringLiteral("labMasterAdd"));
        screen->setTab(1);
        QCOMPARE(add->text(), QStringLiteral("Add Health Panel"));
        QVERIFY(!screen->findChild<QToolButton*>(QStringLiteral("labMasterGridView"))->isVisible());
        // Two panels cost less than their tests; the check-up costs more and shows no saving.
        settleEvents();
        // findChildren also returns hidden badges, so finding one proves nothing. isVisibleTo
        // tells whether the badge would show whenever the screen does, and each true adds 1 to the
        // sum: with three panels and two savings the result is 2.
        int savings = 0;
        for (QLabel* badge : screen->findChildren<QLabel*>(QStringLiteral("labPanelSaving")))
            savings += badge->isVisibleTo(screen.get());
        QCOMPARE(savings, 2);
        saveGrab(*screen, QStringLiteral("lab_master_panels"));
        screen->setTab(0);
        QCOMPARE(add->text(), QStringLiteral("Add Diagnostic Test"));
    }

    // In the smallest window the header, the counters and the filters take the height: the page scrolls
    // to a table that still shows a few rows. A large window has room for all without scrolling.
    void aSmallWindowScrollsToTheTable()
    {
        auto* page = screen->findChild<QScrollArea*>(QStringLiteral("labMasterPage"));
        auto* table = screen->findChild<QAbstractItemView*>(QStringLiteral("labMasterTable"));
        QVERIFY(page && table);
        screen->resize(688, 536); // what the hospital's rail leaves of a 960 x 600 window
        settleEvents();
        QVERIFY2(table->viewport()->height() >= 3 * 54, qPrintable(QString::number(table->viewport()->height())));
        // With margins of zero the page scrolls just far enough for the table. The check below
        // maps the table's corner into the viewport's coordinates and wants the whole rectangle
        // inside, so the table must also be no taller than the viewport.
        page->ensureWidgetVisible(table, 0, 0);
        settleEvents();
        const QRect shown(table->mapTo(page->viewport(), QPoint()), table->size());
        QVERIFY(page->viewport()->rect().contains(shown));
        // The size set in initTestCase again, for this check and for the functions that follow. A
        // scroll bar maximum of 0 means that there is nothing to scroll.
        screen->resize(1366, 820);
        settleEvents();
        QCOMPARE(page->verticalScrollBar()->maximum(), 0);
    }

    void searchAndChips()
    {
        auto* search = screen->findChild<QLineEdit*>(QStringLiteral("labMasterSearch"));
        search->setFocus();
        QTest::keyClicks(search, QStringLiteral("   "));
        QTest::keyClick(search, Qt::Key_Return);
        QVERIFY(settleNetwork());
        QCOMPARE(int(screen->tests().size()), 30); // the stand-in refuses a blank `q`: none was sent
        QVERIFY(toasts().isEmpty());

        search->clear();
        QTest::keyClicks(search, QStringLiteral("bio-0"));
        QCOMPARE(int(screen->tests().size()), 30); // typing loads nothing
        screen->findChild<QPushButton*>(QStringLiteral("labMasterApply"))->click();
        QVERIFY(settleNetwork());
        // The codes are in capitals, such as BIO-07, so nine hits for the lower-case text show
        // that the search ignores letter case.
        QCOMPARE(int(screen->tests().size()), 9);
        QCOMPARE(search->text(), QStringLiteral("bio-0"));
        // Emptying the field by keys loads at once, without Return or the Apply button, whereas
        // typing a text waits for one of them.
        QTest::keyClick(search, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(search, Qt::Key_Backspace); // emptied: everything again
        QVERIFY(settleNetwork());
        QCOMPARE(int(screen->tests().size()), 30);

        screen->chooseCategory(QStringLiteral("Serology"));
        QVERIFY(settleNetwork());
        QCOMPARE(int(screen->tests().size()), 3);
        // The chip in force pressed again clears the filter.
        auto* chips = screen->findChild<FilterChips*>(QStringLiteral("labMasterChip"));
        chips->chip(QStringLiteral("Serology"))->click();
        QVERIFY(settleNetwork());
        // No filter is an empty optional in the screen, while the chip row names the same state
        // allCategories. Both must change together.
        QVERIFY(!screen->category());
        QCOMPARE(screen->findChild<FilterChips*>(QStringLiteral("labMasterChip"))->current(), LabTestMasterScreen::allCategories);
        QCOMPARE(int(screen->tests().size()), 30);

        // A slow answer to an older load never replaces the newer one.
        ServerFault slow;
        slow.path = QStringLiteral("/api/hms/lab/tests");
        slow.mode = FaultMode::Delay;
        slow.delayMs = 600;
        slow.method = QStringLiteral("GET");
        rig.server.addFault(slow);
        // The first load is held for 600 ms, so it is still under way when the second begins. Were
        // its late answer taken, the list would hold the 3 Serology tests instead of the 2 of
        // Immunology. The dropped load must not leave the screen marked as loading either.
        screen->chooseCategory(QStringLiteral("Serology"));
        screen->chooseCategory(QStringLiteral("Immunology"));
        QVERIFY(settleNetwork());
        QCOMPARE(int(screen->tests().size()), 2);
        QCOMPARE(*screen->category(), QStringLiteral("Immunology"));
        QVERIFY(!screen->isLoading());
        // The filter is lifted because testForm looks up BIO-07 and counts the unfiltered list.
        screen->chooseCategory(LabTestMasterScreen::allCategories);
        QVERIFY(settleNetwork());
    }

    void testForm()
    {
        // A new test: every check, then the body as typed.
        screen->showTestDialog();
        auto* form = shownTopLevel<LabTestDialog>(QStringLiteral("labTestDialog"));
        QVERIFY(form);
        QCOMPARE(form->chosenCategory(), QStringLiteral("Biochemistry"));
        // The category is already chosen in a new form, so an empty save gives three messages and
        // none for the category.
        form->saveButton()->click();
        QCOMPARE(messages(form), (QStringList{"Code required", "Test name is required", "Price required"}));
        QTest::keyClicks(form->code(), QStringLiteral(" CRP-02 "));
        QTest::keyClicks(form->name(), QStringLiteral("hs-CRP"));
        // A negative price is a number and still gets the message for an invalid one. The messages
        // for code and name are gone, since both are now filled.
        QTest::keyClicks(form->price(), QStringLiteral("-5"));
        form->saveButton()->click();
        QCOMPARE(messages(form), QStringList{QStringLiteral("Valid number")});
        saveGrab(*form, QStringLiteral("lab_test_dialog_messages"));
        QCOMPARE(rig.server.requestCount(QStringLiteral("/api/hms/lab/tests"), "POST"), 0);
        form->price()->setText(QStringLiteral("480.5"));
        form->category()->setCurrentIndex(form->category()->findText(QStringLiteral("Immunology")));
        // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user.
        // Emitting it by hand lets the form treat the change as such a choice.
        emit form->category()->activated(form->category()->currentIndex());
        form->saveButton()->click();
        QVERIFY(settleNetwork());
        const auto bodies = rig.server.requestBodies(QStringLiteral("/api/hms/lab/tests"), "POST");
        QCOMPARE(bodies->size(), 1);
        // The comparison is byte for byte, so the order of the keys counts. The code was typed
        // with blanks around it and is sent trimmed, the price goes as a number, and the two
        // fields left empty go as empty strings.
        QCOMPARE(bodies->first(), QByteArray(R"({"testCode":"CRP-02","testName":"hs-CRP","category":"Immunology","price":480.5,"normalRange":"","unit":""})"));
        QVERIFY(toasts().contains(QStringLiteral("Test Created: Diagnostic test \"hs-CRP\" saved to master catalog.")));
        QCOMPARE(int(screen->tests().size()), 31);

        // An edit starts from the stored price exactly, and saving untouched sends it back unchanged.
        const LabTestMasterDto sgot = *testCoded(QStringLiteral("BIO-07"));
        screen->showTestDialog(sgot);
        form = shownTopLevel<LabTestDialog>(QStringLiteral("labTestDialog"));
        // A price rounded for display would read 250 here, and an untouched save would then
        // overwrite 249.6 with it.
        QCOMPARE(form->price()->text(), QStringLiteral("249.6"));
        saveGrab(*form, QStringLiteral("lab_test_dialog_edit"));
        form->saveButton()->click();
        QVERIFY(settleNetwork());
        const auto put = rig.server.requestBodies(QStringLiteral("/api/hms/lab/tests/") + sgot.id, "PUT");
        QCOMPARE(put->size(), 1);
        QVERIFY(put->first().contains(R"("price":249.6)"));
        QVERIFY(toasts().last().startsWith(QStringLiteral("Test Updated: ")));

        // A refused save keeps the form as typed.
        rig.server.addFault(ServerFault::answer(QStringLiteral("/api/hms/lab/tests/") + sgot.id, 409, R"({"message":"Code in use"})", "PUT",
                                                "application/json"));
        screen->showTestDialog(sgot);
        form = shownTopLevel<LabTestDialog>(QStringLiteral("labTestDialog"));
        form->name()->setText(QStringLiteral("AST"));
        form->saveButton()->click();
        // Checked before settleNetwork, while the request is still open; afterwards the answer has
        // already put the check mark back.
        QVERIFY(form->saveButton()->icon().isNull()); // the spinner in place of the check mark
        QVERIFY(settleNetwork());
        QVERIFY(form->isVisible());
        QCOMPARE(form->name()->text(), QStringLiteral("AST"));
        QVERIFY(form->saveButton()->isEnabled());
        QVERIFY(!form->saveButton()->icon().isNull()); // its check mark back where the spinner turned
        QVERIFY(toasts().contains(QStringLiteral("Save Failed: Code in use")));
    }

    void panelForm()
    {
        screen->showPanelDialog();
        auto* form = shownTopLevel<LabPanelDialog>(QStringLiteral("labPanelDialog"));
        QVERIFY(form);
        QVERIFY(!form->saveButton()->isEnabled());
        const QString tsh = testCoded(QStringLiteral("END-02"))->id;   // 300
        const QString urea = testCoded(QStringLiteral("BIO-06"))->id;  // 200
        form->setChecked(tsh, true);
        QCOMPARE(form->price()->text(), QStringLiteral("300"));
        // The second test leaves the price at 300, since it is no longer empty. The summary alone
        // follows the selection: 300 + 200 = 500.
        form->setChecked(urea, true);
        QCOMPARE(form->price()->text(), QStringLiteral("300"));
        QCOMPARE(form->summary()->text(), QStringLiteral("2 tests (Sum: ₹500)"));
        QTest::keyClicks(form->search(), QStringLiteral("end-02"));
        QCOMPARE(form->candidates()->count(), 1);
        QCOMPARE(form->candidates()->item(0)->checkState(), Qt::Checked);
        saveGrab(*form, QStringLiteral("lab_panel_dialog"));
        form->setChecked(tsh, false);
        // The search still lists END-02 alone, so BIO-06 is unchecked while out of sight. The
        // selection therefore goes by test id and not by the rows shown.
        form->setChecked(urea, false);
        QVERIFY(!form->saveButton()->isEnabled());
        QCOMPARE(form->price()->text(), QStringLiteral("300"));
        // Checking the 200 rupee test first does not fill the price anew: it kept 300 through the
        // empty selection, and the body below sends 300.0.
        form->setChecked(urea, true);
        form->setChecked(tsh, true);
        QTest::keyClicks(form->code(), QStringLiteral("THY-U"));
        QTest::keyClicks(form->name(), QStringLiteral("Thyroid and Urea"));
        form->saveButton()->click();
        QVERIFY(settleNetwork());
        const auto bodies = rig.server.requestBodies(QStringLiteral("/api/hms/lab/panels"), "POST");
        QCOMPARE(bodies->size(), 1);
        QCOMPARE(bodies->first(), QStringLiteral(R"({"panelCode":"THY-U","panelName":"Thyroid and Urea","price":300.0,"testIds":["%1","%2"]})")
                                      .arg(urea, tsh)
                                      .toUtf8());
        QVERIFY(toasts().contains(QStringLiteral("Panel Created: Diagnostic panel package saved successfully.")));
        QCOMPARE(int(screen->panels().size()), 4);
    }

    void deletes()
    {
        // A copy, since the screen's list changes once the panel is deleted.
        const LabPanelDto panel = screen->panels().back();
        // The answer to the confirmation is set ahead of each delete. With a no, the request must
        // not leave the screen.
        ConfirmDialog::setNextAnswer(false);
        screen->deletePanel(panel);
        QVERIFY(settleNetwork());
        QCOMPARE(rig.server.requestCount(QStringLiteral("/api/hms/lab/panels"), "DELETE"), 0);

        rig.server.addFault(ServerFault::answer(QStringLiteral("/api/hms/lab/panels/") + panel.id, 409,
                                                R"({"message":"Panel is on open orders"})", "DELETE", "application/json"));
        ConfirmDialog::setNextAnswer(true);
        screen->deletePanel(panel);
        QVERIFY(settleNetwork());
        QVERIFY(toasts().contains(QStringLiteral("Delete Failed: Panel is on open orders")));
        QCOMPARE(int(screen->panels().size()), 4);

        ConfirmDialog::setNextAnswer(true);
        screen->deletePanel(panel);
        QVERIFY(settleNetwork());
        QVERIFY(toasts().contains(QStringLiteral("Panel Package Deleted: Diagnostic panel package removed successfully.")));
        QCOMPARE(int(screen->panels().size()), 3);

        ConfirmDialog::setNextAnswer(true);
        // CRP-02 is the test that testForm created, so the count returns from 31 to 30.
        screen->deleteTest(*testCoded(QStringLiteral("CRP-02")));
        QVERIFY(settleNetwork());
        QVERIFY(toasts().contains(QStringLiteral("Test Deactivated: Diagnostic test removed from active catalog.")));
        QCOMPARE(int(screen->tests().size()), 30);
    }
};

QTEST_MAIN(TestLabTestMasterScreen)
#include "tst_lab_test_master_screen.moc"

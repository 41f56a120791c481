// The department list over the stand-in server: figures, the five chips and the search over the demo
// departments; a department created with its code suggested from the name and a head doctor chosen from
// the active doctors; an edit saved untouched keeps a head doctor the list does not offer; a refused
// save keeps the form; a double press of a department's switch sends one request; a refused
// deactivation keeps the question, an accepted one marks it inactive. Pictures of the grid, the table
// and the form.

#include "core/theme/app_theme.h"
#include "features/hms/screens/department_dialog.h"
#include "features/hms/screens/department_management_screen.h"
#include "features/hms/widgets/hms_kpi_card.h"
#include "features/hms/widgets/hms_screen_parts.h"
#include "features/hms/widgets/master_list_frame.h"
#include "hms_rig.h"
#include "support/settle.h"
#include "support/shown.h"
#include "support/toasts.h"
#include "widgets/load_state_stack.h"
#include "widgets/text_table.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace kelvora;
using namespace kelvora::testing;

namespace {

// Finds the form among the application's top-level windows. Hidden ones are passed over, since a
// closed dialog may still exist for a while, so a null result means that no form is open. The
// tests use that to prove a save closed it.
DepartmentDialog* openForm()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<DepartmentDialog*>(w); d && d->isVisible())
            return d;
    return nullptr;
}

// The cast accepts any QDialog, so the object name is what tells the question apart from other
// open dialogs.
QDialog* openQuestion()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible() && d->objectName() == QStringLiteral("departmentDeactivateDialog"))
            return d;
    return nullptr;
}

} // namespace

// One rig, started once, serves all slots in declaration order. The slot that expects the demo's
// exact figures comes first, ahead of those that create, edit or switch departments. Later slots
// compare stored departments through the server's own list, besides what the screen shows.
class TestHmsDepartments : public QObject {
    Q_OBJECT

    HospitalRig rig;

    // Asks the server directly and not the screen, so a check on the result proves what was
    // stored. It suits text fields such as id and code: a missing field counts as empty text, but
    // a value of another type cannot be read as a string. No match gives a null json.
    json departmentOnServer(const QString& field, const QString& value)
    {
        for (const json& d : rig.get(QStringLiteral("/api/hms/departments")))
            if (d.value(field.toStdString(), "") == value.toStdString())
                return d;
        return json();
    }

    // shown() holds indices into departments(), and the result is a position within shown(). With
    // shown() equal to {2, 4} and the id found at departments()[4], the row is 1. Chips, the
    // search and a reload can change it, so look it up again after any of them. A department that
    // is filtered out gives -1.
    int rowOf(DepartmentManagementScreen& screen, const QString& id)
    {
        for (size_t i = 0; i < screen.shown().size(); ++i)
            if (screen.departments()[size_t(screen.shown()[i])].id == id)
                return int(i);
        return -1;
    }

    // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the signal
    // is emitted by hand to make the form react as it would to a click.
    void choose(QComboBox* box, int index)
    {
        box->setCurrentIndex(index);
        Q_EMIT box->activated(index);
    }

    // Reads a figure by the number in its object name. Figure 0 counts the departments, 2 those
    // with a head and 3 the inactive ones.
    QString figure(DepartmentManagementScreen& screen, int i)
    {
        return screen.findChild<KpiCard*>(QStringLiteral("departmentFigure%1").arg(i))->value();
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(rig.start(), qPrintable(rig.server.log())); }
    void init() { rig.server.resetControls(); }
    // Qt Test runs this after a failed slot as well, so a dialog left open there is not mistaken
    // by openForm() for the next slot's own.
    void cleanup() { closeDialogsAndToasts(); }

    void figuresChipsAndViews()
    {
        DepartmentManagementScreen screen(*rig.container);
        screen.resize(1200, 800);
        QVERIFY(showActive(screen));
        QVERIFY(settleNetwork());
        QCOMPARE(screen.frame()->body()->page(), LoadStateStack::Page::Content);
        // The figures have to agree with each other: 5 and 1 inactive make the 6 departments, and
        // so do 4 with a head and the 2 unassigned in the caption.
        QCOMPARE(figure(screen, 0), QStringLiteral("6"));
        QCOMPARE(figure(screen, 1), QStringLiteral("5"));
        QCOMPARE(figure(screen, 2), QStringLiteral("4"));
        QCOMPARE(figure(screen, 3), QStringLiteral("1"));
        QCOMPARE(screen.findChild<KpiCard*>(QStringLiteral("departmentFigure2"))->subCaption(), QStringLiteral("2 unassigned"));
        saveGrab(screen, QStringLiteral("hms_departments_grid"));

        screen.statusChips()->chip(QStringLiteral("HOD Unassigned"))->click();
        QCOMPARE(int(screen.shown().size()), 2); // Orthopedics, Radiology
        // The figures describe the whole list and do not follow the chip: 2 departments are shown,
        // yet the total stays 6.
        QCOMPARE(figure(screen, 0), QStringLiteral("6"));
        // The search works within the chosen chip, taking its two departments down to one.
        QTest::keyClicks(screen.searchField(), QStringLiteral("RAD"));
        QCOMPARE(int(screen.shown().size()), 1);
        screen.searchField()->setText(QStringLiteral("no such unit"));
        QVERIFY(screen.frame()->resetButton()->isVisibleTo(&screen));
        // One press undoes both filters, the text as well as the chip, which brings back all 6
        // departments.
        screen.frame()->resetButton()->click();
        QCOMPARE(screen.statusChips()->current(), QStringLiteral("All"));
        QCOMPARE(int(screen.shown().size()), 6);

        screen.frame()->tableViewButton()->click();
        const TextTableModel* table = screen.frame()->tableModel();
        QCOMPARE(table->rowCount(), 6);
        // The table lists the departments in the order of shown(), so the row found for the grid
        // is valid here too.
        const int orthopedics = rowOf(screen, QStringLiteral("dep-orth"));
        // Without a head, column 2 says so in words and column 3 holds a dash in place of an empty
        // cell.
        QCOMPARE(table->cell(orthopedics, 2).text, QStringLiteral("Unassigned"));
        QCOMPARE(table->cell(orthopedics, 3).text, QStringLiteral("—"));
        QCOMPARE(table->cell(rowOf(screen, QStringLiteral("dep-card")), 2).text, QStringLiteral("Rajesh Iyer"));
        saveGrab(screen, QStringLiteral("hms_departments_table"));
        screen.frame()->cardViewButton()->click();
        // The same screen is narrowed while it is open, so this covers laying it out again and not
        // just building it small.
        screen.resize(720, 800);
        QCOMPARE(screen.findChild<KpiCard*>(QStringLiteral("departmentFigure3"))->caption(), QStringLiteral("Inactive"));
        saveGrab(screen, QStringLiteral("hms_departments_720"));
    }

    // The code follows the name's first three letters while the field is empty; only active doctors
    // are offered as head; a code the server refuses keeps the form.
    void createWithSuggestedCodeAndHead()
    {
        DepartmentManagementScreen screen(*rig.container);
        screen.resize(1200, 800);
        QVERIFY(showActive(screen));
        QVERIFY(settleNetwork());
        // The form has to open without blocking: the click must return before openForm() can look
        // for it.
        QTest::mouseClick(screen.addButton(), Qt::LeftButton);
        DepartmentDialog* form = openForm();
        QVERIFY(form);
        // Settled a second time for whatever the form itself requests on opening, since the list
        // of doctors is examined further down.
        QVERIFY(settleNetwork());
        // The message is read straight after the click, without waiting for the network: an empty
        // name is caught in the form.
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        QCOMPARE(form->findChild<QLabel*>(QStringLiteral("departmentNameError"))->text(), QStringLiteral("Department name is required"));

        // Two letters are too few for a suggestion. The blank and the ampersand are skipped, so it
        // is the L that completes GIL, and -01 is appended. The rest of the name leaves the code
        // alone, because the field is no longer empty.
        QTest::keyClicks(form->nameField(), QStringLiteral("GI"));
        QCOMPARE(form->codeField()->text(), QString());
        QTest::keyClicks(form->nameField(), QStringLiteral(" & L"));
        QCOMPARE(form->codeField()->text(), QStringLiteral("GIL-01"));
        QTest::keyClicks(form->nameField(), QStringLiteral("iver Unit"));
        QCOMPARE(form->codeField()->text(), QStringLiteral("GIL-01"));

        QComboBox* head = form->headBox();
        QCOMPARE(head->findData(QStringLiteral("doc-4")), -1); // Arjun Rao is inactive
        const int vikram = head->findData(QStringLiteral("doc-7"));
        // Strictly above 0, because entry 0 is the one for no head and -1 would mean not found.
        QVERIFY(vikram > 0);
        QCOMPARE(head->itemText(vikram), QStringLiteral("Vikram Singh (Orthopedics & Joint Replacement)"));
        choose(head, vikram);
        QVERIFY(form->headClear()->isVisible());
        saveGrab(*form, QStringLiteral("hms_department_dialog"));

        // A code taken by another department: refused, the form stays with everything typed.
        form->codeField()->setText(QStringLiteral("car-01"));
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        // The button is locked as soon as the request leaves and released after the refusal, so
        // one press cannot turn into two saves while the user can still correct the form and
        // retry.
        QVERIFY(!form->saveButton()->isEnabled());
        QVERIFY(settleNetwork());
        // Comparing the pointers shows that the very same dialog stayed open, and not a fresh one
        // that lost what was typed.
        QCOMPARE(openForm(), form);
        QVERIFY(form->saveButton()->isEnabled());
        // The code was entered as car-01, yet the refusal names CAR-01: a difference in capitals
        // does not make a code a new one.
        QVERIFY(toasts().contains(QStringLiteral("Failed to Save Department: The code CAR-01 is already used by Cardiology & Vascular Sciences")));

        form->codeField()->clear();
        // Typed key by key, where the field itself is expected to turn the letters into capitals.
        QTest::keyClicks(form->codeField(), QStringLiteral("gil-01"));
        QCOMPARE(form->codeField()->text(), QStringLiteral("GIL-01"));
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        QVERIFY(settleNetwork());
        QVERIFY(!openForm());
        QVERIFY(toasts().contains(QStringLiteral("Department Created: GI & Liver Unit has been saved successfully.")));
        const json created = departmentOnServer(QStringLiteral("code"), QStringLiteral("GIL-01"));
        QVERIFY(created["name"] == json("GI & Liver Unit"));
        QVERIFY(created["headDoctorId"] == json("doc-7"));
        QVERIFY(created["isActive"] == json(true));
        // The 6 demo departments and the new one: the screen has taken in the save without being
        // reopened.
        QCOMPARE(figure(screen, 0), QStringLiteral("7"));
    }

    // With the application's look, the fields keep their height when a check's message shows under one
    // (the message's line is kept while hidden): the form does not move under the pointer.
    void fieldsKeepTheirHeightWhenAMessageShows()
    {
        AppTheme::registerScreenFonts();
        // Set before the screen and form are built, so that their first layout already uses the
        // styled sizes that are measured below.
        qApp->setStyleSheet(AppTheme::lightTheme().styleSheet);
        DepartmentManagementScreen screen(*rig.container);
        screen.resize(1200, 800);
        QVERIFY(showActive(screen));
        QVERIFY(settleNetwork());
        QTest::mouseClick(screen.addButton(), Qt::LeftButton);
        DepartmentDialog* form = openForm();
        QVERIFY(form);
        QVERIFY(settleNetwork());
        QLineEdit* name = form->nameField();
        const int height = name->height();
        // The starting height must be the field's natural one. A field squeezed from the outset
        // could keep its height and still look wrong.
        QCOMPARE(height, name->sizeHint().height());
        // Measured in the form's coordinates, so a move of the window itself would not count as a
        // shift.
        const QPoint codeAt = form->codeField()->mapTo(form, QPoint());
        const QSize formSize = form->size();
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        QVERIFY(form->findChild<QLabel*>(QStringLiteral("departmentNameError"))->isVisible());
        settleEvents(); // the form laid out again with the message shown
        QCOMPARE(name->height(), height);
        QCOMPARE(form->codeField()->height(), height);
        QCOMPARE(form->codeField()->mapTo(form, QPoint()), codeAt);
        QCOMPARE(form->size(), formSize);
        form->reject();
        // The style sheet belongs to the application and not to this screen, so it is taken off
        // again for the slots that follow.
        qApp->setStyleSheet(QString());
    }

    // A head doctor who is no longer offered (inactive) stays the department's head through an
    // untouched edit; choosing the unassigned entry sends none.
    void editKeepsAHeadNotOffered()
    {
        // The head is assigned through the server because the form does not offer doc-4. It is
        // done before the screen is built, so the screen's first load already has it.
        const json put = rig.server.sendJson("PUT", QStringLiteral("/api/hms/departments/dep-orth"),
                                             {{"name", "Orthopedics & Joint Replacement"}, {"code", "ORT-01"}, {"headDoctorId", "doc-4"}, {"isActive", true}},
                                             rig.token).json();
        QVERIFY(put["headDoctorId"] == json("doc-4"));
        DepartmentManagementScreen screen(*rig.container);
        screen.resize(1200, 800);
        QVERIFY(showActive(screen));
        QVERIFY(settleNetwork());
        // On a department's card, action 0 is the switch, 1 opens the edit form and 2 asks about
        // deactivation.
        screen.frame()->grid()->chooseAction(rowOf(screen, QStringLiteral("dep-orth")), 1);
        DepartmentDialog* form = openForm();
        QVERIFY(form);
        QVERIFY(settleNetwork());
        // The box has no entry for doc-4 and so shows no selection, while headDoctorId() still
        // answers with it. Reading the head from the box alone would drop it on save.
        QCOMPARE(form->headBox()->currentIndex(), -1);
        QCOMPARE(form->headDoctorId().value_or(QString()), QStringLiteral("doc-4"));
        // The cursor goes to the end first, so the typed text is added to the name instead of
        // replacing a selection or landing inside it.
        QTest::keyClick(form->nameField(), Qt::Key_End);
        QTest::keyClicks(form->nameField(), QStringLiteral(" Centre")); // editing never suggests a code
        QCOMPARE(form->codeField()->text(), QStringLiteral("ORT-01"));
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        QVERIFY(settleNetwork());
        QVERIFY(!openForm());
        QVERIFY(toasts().contains(QStringLiteral("Department Updated: Orthopedics & Joint Replacement Centre has been saved successfully.")));
        QVERIFY(departmentOnServer(QStringLiteral("id"), QStringLiteral("dep-orth"))["headDoctorId"] == json("doc-4"));

        // The row is looked up afresh, as the list may have changed with the save.
        screen.frame()->grid()->chooseAction(rowOf(screen, QStringLiteral("dep-orth")), 1);
        form = openForm();
        QVERIFY(form);
        QVERIFY(settleNetwork());
        // Choosing entry 0 differs from having no selection: index -1 kept the stored head, index
        // 0 clears it, and the server then holds null.
        choose(form->headBox(), 0); // "— Unassigned (No HOD) —"
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        QVERIFY(settleNetwork());
        QVERIFY(departmentOnServer(QStringLiteral("id"), QStringLiteral("dep-orth"))["headDoctorId"].is_null());
    }

    void switchOnceAndDeactivate()
    {
        DepartmentManagementScreen screen(*rig.container);
        screen.resize(1200, 800);
        QVERIFY(showActive(screen));
        QVERIFY(settleNetwork());
        // Counting starts here, so requests made earlier do not enter the counts below.
        rig.server.clearRequestCounts();
        const int obstetrics = rowOf(screen, QStringLiteral("dep-obg"));
        screen.frame()->grid()->chooseAction(obstetrics, 0);
        // Pressed again before the network is settled, while the first request is still under way.
        // Settling in between would make this a second, legitimate switch back to active.
        screen.frame()->grid()->chooseAction(obstetrics, 0);
        QVERIFY(settleNetwork());
        QCOMPARE(rig.server.requestCount(QStringLiteral("/api/hms/departments/dep-obg/toggle-status"), QStringLiteral("PUT")), 1);
        QVERIFY(departmentOnServer(QStringLiteral("id"), QStringLiteral("dep-obg"))["isActive"] == json(false));
        QVERIFY(toasts().contains(QStringLiteral("Status Updated: Obstetrics & Gynecology is now Inactive.")));
        // The one inactive department of the demo and the one just switched off.
        QCOMPARE(figure(screen, 3), QStringLiteral("2"));

        // The table's switch is locked the same way.
        screen.frame()->tableViewButton()->click();
        const int pediatrics = rowOf(screen, QStringLiteral("dep-ped"));
        // Column 5 holds the row's actions. Its signal is emitted directly, as a press on the
        // first of them would do.
        const QModelIndex actions = screen.frame()->tableModel()->index(pediatrics, 5);
        Q_EMIT screen.frame()->table()->actionChosen(actions, 0);
        Q_EMIT screen.frame()->table()->actionChosen(actions, 0);
        QVERIFY(settleNetwork());
        QCOMPARE(rig.server.requestCount(QStringLiteral("/api/hms/departments/dep-ped/toggle-status"), QStringLiteral("PUT")), 1);
        screen.frame()->cardViewButton()->click();

        screen.frame()->grid()->chooseAction(rowOf(screen, QStringLiteral("dep-gen")), 2);
        QDialog* question = openQuestion();
        QVERIFY(question);
        // This answer serves one DELETE: the second press below succeeds although the fault is not
        // removed in between.
        rig.server.addFault(ServerFault::answer(QStringLiteral("/api/hms/departments/"), 409, R"({"message":"Doctors are still assigned"})",
                                                "DELETE", "application/json"));
        auto* confirm = question->findChild<QPushButton*>(QStringLiteral("departmentDeactivateConfirm"));
        QTest::mouseClick(confirm, Qt::LeftButton);
        QVERIFY(settleNetwork());
        // The refused question is still the same dialog, which is why the confirm button found
        // earlier can be pressed again.
        QCOMPARE(openQuestion(), question);
        QVERIFY(toasts().contains(QStringLiteral("Deactivation Error: Doctors are still assigned")));
        QTest::mouseClick(confirm, Qt::LeftButton);
        QVERIFY(settleNetwork());
        QVERIFY(!openQuestion());
        QVERIFY(toasts().contains(QStringLiteral("Department Deactivated: General Medicine has been moved to inactive status.")));
        // Deactivating sends a DELETE, yet the department stays in the server's list and is merely
        // marked inactive.
        QVERIFY(departmentOnServer(QStringLiteral("id"), QStringLiteral("dep-gen"))["isActive"] == json(false));
    }
};

QTEST_MAIN(TestHmsDepartments)
#include "tst_hms_departments.moc"

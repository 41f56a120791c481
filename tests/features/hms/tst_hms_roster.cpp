// The doctor roster over the stand-in server: figures, search, filters and both views of the demo
// roster; a doctor registered by the keyboard (a fee that is no number refused as "Invalid number"
// before anything is sent); an edit saved untouched keeps a fee of 499.5 and a department the list no longer
// offers; the unassigned department clears both the department's id and its name; a double press of a
// doctor's switch sends one request; a refused deactivation keeps the question with the server's reason.
// Pictures of the grid at the widths where its layout turns, the table and the form.

#include "features/hms/screens/staff_dialog.h"
#include "features/hms/screens/staff_management_screen.h"
#include "features/hms/widgets/figure_row.h"
#include "features/hms/widgets/hms_kpi_card.h"
#include "features/hms/widgets/master_list_frame.h"
#include "hms_rig.h"
#include "support/settle.h"
#include "support/shown.h"
#include "support/toasts.h"
#include "widgets/load_state_stack.h"
#include "widgets/text_table.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace kelvora;
using namespace kelvora::testing;

namespace {

StaffDialog* openForm()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<StaffDialog*>(w); d && d->isVisible())
            return d;
    return nullptr;
}

QDialog* openQuestion()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible() && d->objectName() == QStringLiteral("doctorDeactivateDialog"))
            return d;
    return nullptr;
}

QString errorUnder(QWidget* form, const char* name)
{
    auto* label = form->findChild<QLabel*>(QString::fromLatin1(name));
    return label && label->isVisibleTo(form) ? label->text() : QString();
}

} // namespace

class TestHmsRoster : public QObject {
    Q_OBJECT

    HospitalRig rig;

    json doctorOnServer(const QString& id)
    {
        for (const json& d : rig.get(QStringLiteral("/api/hms/staff/doctors")))
            if (d.value("id", "") == id.toStdString())
                return d;
        return json();
    }

    int rowOf(StaffManagementScreen& screen, const QString& id)
    {
        for (size_t i = 0; i < screen.shown().size(); ++i)
            if (screen.doctors()[size_t(screen.shown()[i])].id == id)
                return int(i);
        return -1;
    }

    void choose(QComboBox* box, int index)
    {
        box->setCurrentIndex(index);
        Q_EMIT box->activated(index);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(rig.start(), qPrintable(rig.server.log())); }
    void init() { rig.server.resetControls(); }
    void cleanup() { closeDialogsAndToasts(); }

    void rosterFiguresFiltersAndViews()
    {
        StaffManagementScreen screen(*rig.container);
        screen.resize(1200, 800);
        QVERIFY(showActive(screen));
        QCOMPARE(screen.frame()->body()->page(), LoadStateStack::Page::Loading);
        QVERIFY(settleNetwork());
        QCOMPARE(screen.frame()->body()->page(), LoadStateStack::Page::Content);
        const auto figure = [&screen](int i) { return screen.findChild<KpiCard*>(QStringLiteral("staffFigure%1").arg(i))->value(); };
        QCOMPARE(figure(0), QStringLiteral("12"));
        QCOMPARE(figure(1), QStringLiteral("10"));
        QCOMPARE(figure(2), QStringLiteral("2"));
        QCOMPARE(figure(3), QStringLiteral("6"));
        // Every department is a filter, the inactive one too.
        QCOMPARE(screen.departmentBox()->count(), 7);
        QCOMPARE(screen.departmentBox()->itemText(2), QStringLiteral("CAR-01 - Cardiology & Vascular Sciences"));

        // "car": specialties, department codes and names ("Emergency & Trauma Care" too); the figures
        // stay those of the whole roster.
        QTest::keyClicks(screen.searchField(), QStringLiteral("car"));
        QCOMPARE(int(screen.shown().size()), 3);
        QCOMPARE(figure(0), QStringLiteral("12"));
        screen.searchField()->clear();
        choose(screen.departmentBox(), 2);
        QCOMPARE(int(screen.shown().size()), 2); // Rajesh Iyer, Sanjay Kulkarni
        screen.statusBox()->setCurrentIndex(2);
        QCOMPARE(int(screen.shown().size()), 0);
        QVERIFY(screen.frame()->resetButton()->isVisibleTo(&screen));
        screen.frame()->resetButton()->click();
        QCOMPARE(int(screen.shown().size()), 12);
        QCOMPARE(screen.departmentBox()->currentIndex(), 0);
        QCOMPARE(screen.statusBox()->currentIndex(), 0);

        screen.frame()->tableViewButton()->click();
        const TextTableModel* table = screen.frame()->tableModel();
        QCOMPARE(table->rowCount(), 12);
        const int harish = rowOf(screen, QStringLiteral("doc-9"));
        const int fatima = rowOf(screen, QStringLiteral("doc-8"));
        const int karthik = rowOf(screen, QStringLiteral("doc-11"));
        QCOMPARE(table->cell(harish, 1).text, QStringLiteral("General")); // no department
        QCOMPARE(table->cell(fatima, 3).text, QStringLiteral("—"));     // no licence
        QCOMPARE(table->cell(karthik, 4).text, QStringLiteral("₹500")); // 499.5, whole rupees
        saveGrab(screen, QStringLiteral("hms_roster_table"));
        screen.frame()->cardViewButton()->click();

        for (const int width : {749 + 40, 750 + 40, 699 + 40, 700 + 40, 1100 + 40}) {
            // Again until it takes, as a drag goes on: a toolbar on one line holds the window at its
            // least width until it has taken two lines.
            for (int step = 0; step < 5 && screen.width() != width; ++step) {
                screen.resize(width, 800);
                settleEvents();
            }
            QCOMPARE(screen.width(), width);
            // Narrow, the view and register buttons take a line of their own under the search.
            const bool below = screen.registerButton()->mapTo(&screen, QPoint()).y() > screen.searchField()->mapTo(&screen, QPoint()).y();
            QCOMPARE(below, width < 1000);
            saveGrab(screen, QStringLiteral("hms_roster_%1").arg(width - 40));
        }
        // Turned back to one row of figures, the toolbar comes up under them (it kept the two rows'
        // height).
        settleEvents();
        QVERIFY(screen.frame()->figures()->isWide());
        FigureRow* figures = screen.frame()->figures();
        const int gap = screen.searchField()->mapTo(&screen, QPoint()).y() - figures->mapTo(&screen, QPoint(0, figures->height())).y();
        QVERIFY2(gap < 30, qPrintable(QString::number(gap)));
    }

    // Register Doctor by the keyboard: the fields in Tab order, the department by the arrows; a fee
    // that is no number is refused before anything is sent.
    void registerByKeyboard()
    {
        StaffManagementScreen screen(*rig.container);
        screen.resize(1200, 800);
        QVERIFY(showActive(screen));
        QVERIFY(settleNetwork());
        rig.server.clearRequestCounts();
        screen.registerButton()->setFocus();
        QTest::keyClick(screen.registerButton(), Qt::Key_Space);
        StaffDialog* form = openForm();
        QVERIFY(form);
        QVERIFY(settleNetwork());
        QCOMPARE(QApplication::focusWidget(), form->firstNameField());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Kavya"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Rao"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form->departmentBox());
        // Unassigned, General Medicine, then Cardiology: its name replaces the general specialty.
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(form->departmentBox(), Qt::Key_Down);
        QCOMPARE(form->specialtyField()->text(), QStringLiteral("Cardiology & Vascular Sciences"));
        QCOMPARE(form->department().id.value_or(QString()), QStringLiteral("dep-card"));
        QVERIFY(form->departmentClear()->isVisible());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); // the department's clear button
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form->specialtyField());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral(" KMC-50001 "));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form->feeField());
        form->feeField()->selectAll();
        QTest::keyClicks(form->feeField(), QStringLiteral("3OO"));
        saveGrab(*form, QStringLiteral("hms_roster_dialog"));
        QTest::keyClick(form->feeField(), Qt::Key_Return);
        QCOMPARE(errorUnder(form, "doctorFeeError"), QStringLiteral("Invalid number"));
        QVERIFY(settleNetwork());
        QCOMPARE(rig.server.requestCount(QStringLiteral("/api/hms/staff/doctors"), QStringLiteral("POST")), 0);
        QCOMPARE(openForm(), form);

        form->feeField()->selectAll();
        QTest::keyClicks(form->feeField(), QStringLiteral("350.75"));
        QTest::keyClick(form->feeField(), Qt::Key_Return);
        QVERIFY(settleNetwork());
        QVERIFY(!openForm());
        QCOMPARE(rig.server.requestCount(QStringLiteral("/api/hms/staff/doctors"), QStringLiteral("POST")), 1);
        QCOMPARE(rig.server.requestCount(QStringLiteral("/api/hms/staff/doctors"), QStringLiteral("GET")), 1); // the reload
        QVERIFY(toasts().contains(QStringLiteral("Doctor Registered: Dr. Kavya Rao has been saved.")));
        QCOMPARE(screen.doctors().size(), size_t(13));
        const HmsDoctorDto& kavya = screen.doctors().back();
        QCOMPARE(kavya.fullName, QStringLiteral("Kavya Rao"));
        QCOMPARE(kavya.departmentId.value_or(QString()), QStringLiteral("dep-card"));
        QCOMPARE(kavya.specialty, QStringLiteral("Cardiology & Vascular Sciences"));
        QCOMPARE(kavya.licenseNumber.value_or(QString()), QStringLiteral("KMC-50001"));
        QCOMPARE(kavya.standardConsultationFee, 350.75);
        QVERIFY(kavya.isActive);
    }

    // An untouched edit sends the fee as stored and a department the list does not offer (inactive)
    // unchanged; the unassigned entry clears both the department's id and its name.
    void editsKeepFeeAndDepartment()
    {
        StaffManagementScreen screen(*rig.container);
        screen.resize(1200, 800);
        QVERIFY(showActive(screen));
        QVERIFY(settleNetwork());

        screen.frame()->grid()->chooseAction(rowOf(screen, QStringLiteral("doc-10")), 1);
        StaffDialog* form = openForm();
        QVERIFY(form);
        QVERIFY(settleNetwork());
        QCOMPARE(form->departmentBox()->currentIndex(), -1); // Radiology is inactive: not offered
        QCOMPARE(form->departmentBox()->findData(QStringLiteral("dep-rad")), -1);
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        QVERIFY(settleNetwork());
        QVERIFY(!openForm());
        json neha = doctorOnServer(QStringLiteral("doc-10"));
        QVERIFY(neha["departmentId"] == json("dep-rad"));
        QVERIFY(toasts().contains(QStringLiteral("Doctor Profile Updated: Dr. Neha Joshi has been saved.")));

        screen.frame()->grid()->chooseAction(rowOf(screen, QStringLiteral("doc-11")), 1);
        form = openForm();
        QVERIFY(form);
        QVERIFY(settleNetwork());
        QCOMPARE(form->feeField()->text(), QStringLiteral("499.5"));
        QCOMPARE(form->departmentBox()->currentData().toString(), QStringLiteral("dep-ped"));
        choose(form->departmentBox(), 0); // "— Unassigned / General Unit —"
        QVERIFY(!form->departmentClear()->isVisible());
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        QVERIFY(settleNetwork());
        const json karthik = doctorOnServer(QStringLiteral("doc-11"));
        QVERIFY(karthik["departmentId"].is_null());
        QVERIFY(karthik["departmentName"].is_null());
        QCOMPARE(karthik["standardConsultationFee"].get<double>(), 499.5);
        QVERIFY(karthik["specialty"] == json("Pediatrics & Neonatology"));
    }

    void switchOnceAndRefusedDeactivation()
    {
        StaffManagementScreen screen(*rig.container);
        screen.resize(1200, 800);
        QVERIFY(showActive(screen));
        QVERIFY(settleNetwork());
        rig.server.clearRequestCounts();
        const int vikram = rowOf(screen, QStringLiteral("doc-7"));
        screen.frame()->grid()->chooseAction(vikram, 0);
        screen.frame()->grid()->chooseAction(vikram, 0);
        QVERIFY(settleNetwork());
        QCOMPARE(rig.server.requestCount(QStringLiteral("/api/hms/staff/doctors/doc-7/deactivate"), QStringLiteral("PUT")), 1);
        QVERIFY(doctorOnServer(QStringLiteral("doc-7"))["isActive"] == json(false));
        QVERIFY(toasts().contains(QStringLiteral("Status Updated: Vikram Singh is now Inactive.")));
        // Shown inactive now: the switch activates.
        screen.frame()->grid()->chooseAction(rowOf(screen, QStringLiteral("doc-7")), 0);
        QVERIFY(settleNetwork());
        QCOMPARE(rig.server.requestCount(QStringLiteral("/api/hms/staff/doctors/doc-7/activate"), QStringLiteral("PUT")), 1);
        QVERIFY(toasts().contains(QStringLiteral("Status Updated: Vikram Singh is now Active.")));

        // Priya Sharma heads General Medicine: the server refuses, and the question stays.
        screen.frame()->grid()->chooseAction(rowOf(screen, QStringLiteral("doc-1")), 2);
        QDialog* question = openQuestion();
        QVERIFY(question);
        QTest::mouseClick(question->findChild<QPushButton*>(QStringLiteral("doctorDeactivateConfirm")), Qt::LeftButton);
        QVERIFY(settleNetwork());
        QCOMPARE(openQuestion(), question);
        QVERIFY(toasts().contains(QStringLiteral("Deactivation Error: Priya Sharma is head of General Medicine: appoint another head first")));
        QVERIFY(doctorOnServer(QStringLiteral("doc-1"))["isActive"] == json(true));
    }

    // A roster that cannot be loaded shows the failure and Retry asks again.
    void failedLoadAndRetry()
    {
        rig.server.addFault(ServerFault::answer(QStringLiteral("/api/hms/staff/doctors"), 503, R"({"message":"Roster offline"})", "GET",
                                                "application/json"));
        StaffManagementScreen screen(*rig.container);
        QVERIFY(showActive(screen));
        QVERIFY(settleNetwork());
        QCOMPARE(screen.frame()->body()->page(), LoadStateStack::Page::Error);
        auto* retry = screen.findChild<QPushButton*>(QStringLiteral("staffRetry"));
        QVERIFY(retry);
        retry->click();
        QVERIFY(settleNetwork());
        QCOMPARE(screen.frame()->body()->page(), LoadStateStack::Page::Content);
    }
};

QTEST_MAIN(TestHmsRoster)
#include "tst_hms_roster.moc"

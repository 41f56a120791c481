// The doctor's desk against the stand-in server, by keyboard where a doctor would use it: the hub's
// groups and banner, Start Consult opening the desk on a new encounter, Ctrl+S in a note area posting the
// note, End Encounter closing it and the hub reloading; and the mends: refusals shown as failures, a
// failed close keeping the desk, an unchanged note sending nothing while the same vitals again are a
// second record, Finalize saving changed lines first, Esc with unsaved tabs asking first, a test
// ticked while a lab order is sent kept for the next one, vital signs that cannot be read refused with
// their field's message, and the appointment's doctor on the note, the prescription and the lab order
// (named by the record, the lab queue and the printed report). With KELVORA_GRAB_DIR set, pictures of the hub and the desk's
// tabs at 1366 and 1024 px are saved there.

#include "core/widgets/app_notification.h"
#include "features/hms/logic/lab_rules.h"
#include "features/hms/screens/doctor_desk_hub_screen.h"
#include "features/hms/screens/doctor_desk_screen.h"
#include "features/hms/services/lab_report_pdf.h"
#include "hms_rig.h"
#include "services/pdf/pdf_text.h"
#include "support/mock_clock.h"
#include "support/settle.h"
#include "support/shown.h"
#include "support/toasts.h"
#include "widgets/confirm_dialog.h"
#include "widgets/load_state_stack.h"
#include "widgets/page_window.h"
#include "widgets/text_table.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace kelvora;
using namespace kelvora::testing;
using namespace std::chrono_literals;

namespace {

// Gives the first visible page window whose screen is a doctor's desk, or null when there is none.
// The tests use it both ways: to reach the desk the hub has just opened, and to prove that a desk
// has gone. The visibility check matters because a closed window can stay among the top-level
// widgets until it is deleted.
PageWindow* openDeskPage()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* page = qobject_cast<PageWindow*>(w); page && page->isVisible() && qobject_cast<DoctorDeskScreen*>(page->screen()))
            return page;
    return nullptr;
}

// Called from cleanup(), so a desk page left open by a test that stopped halfway is not found by
// openDeskPage() in the next one.
void closePages()
{
    // The list is taken once before the loop, so closing pages inside it does not change what is
    // being walked.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* page = qobject_cast<PageWindow*>(w); page && page->isVisible()) {
            if (auto* desk = qobject_cast<DoctorDeskScreen*>(page->screen()))
                desk->close(); // the desk closing itself is never asked about
            page->close();
        }
    // Lets the events posted by the closes run now rather than in the middle of the next test.
    settleEvents();
}

// Builds the least that grouping needs: a status, and a token from which the id is made, so token
// 4 gets the id "a4". The other fields keep their defaults.
HmsAppointmentDto appointment(const char* status, int token)
{
    HmsAppointmentDto a;
    a.id = QStringLiteral("a%1").arg(token);
    a.status = QString::fromLatin1(status);
    a.tokenNumber = token;
    return a;
}

} // namespace

// One rig, and so one server, serves all the test functions, and what a test books or saves there
// is still present for those after it. For that reason the tests book appointments of their own,
// look rows up by id, and clear the request counts before checking totals.
class TestDoctorDesk : public QObject {
    Q_OBJECT

    HospitalRig rig;

    HmsService& service() { return rig.container->read(hmsServiceProvider); }

    // A new appointment of today for a demo patient, and its encounter.
    std::pair<QString, QString> newEncounter(const char* patientId)
    {
        const json booked = rig.post(QStringLiteral("/api/hms/opd/appointments"),
                                     {{"patientId", patientId}, {"doctorId", "doc-1"},
                                      {"scheduledTime", QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString()}});
        const QString appointmentId = readString(booked, "id");
        const json encounter = rig.post(QStringLiteral("/api/hms/clinical/encounters"), {{"appointmentId", appointmentId.toStdString()}});
        // The appointment's id comes first and the encounter's second. The encounter can only be
        // posted after the booking, since its body carries the appointment's id.
        return {appointmentId, readString(encounter, "id")};
    }

private Q_SLOTS:
    // When this check fails, Qt Test runs none of the test functions, and the server's log is
    // printed as the reason.
    void initTestCase() { QVERIFY2(rig.start(), qPrintable(rig.server.log())); }
    // Qt Test calls this before each test function, which keeps the controls one test sets on the
    // shared server from reaching the next.
    void init() { rig.server.resetControls(); }
    // Runs after each test function, also when a failed QVERIFY has made it return early.
    void cleanup()
    {
        // Drops an answer that no dialog has taken. Otherwise a test that stopped before its
        // question appeared would answer a question in a later test.
        ConfirmDialog::setNextAnswer(std::nullopt);
        closePages();
    }

    // Needs no server: group() is called directly on a hand-made day, and the tokens tell which
    // appointment went where.
    void groupsByExactStatus()
    {
        const std::vector<HmsAppointmentDto> day{appointment("Scheduled", 1), appointment("InConsultation", 2), appointment("scheduled", 3),
                                                 appointment("CheckedIn", 4), appointment("Cancelled", 5), appointment("Completed", 6),
                                                 appointment("InConsultation", 7)};
        const auto g = DoctorDeskHubScreen::group(day);
        // Reduces a group to its tokens in list order, so the comparisons below check the order
        // inside a group as well as its members.
        const auto tokens = [](const std::vector<HmsAppointmentDto>& list) {
            QList<int> t;
            for (const auto& a : list)
                t << a.tokenNumber;
            return t;
        };
        // Scheduled and CheckedIn both count as waiting. Token 3, with a lower-case "scheduled",
        // and token 5, which is cancelled, appear in none of the three lists.
        QCOMPARE(tokens(g.waiting), (QList<int>{1, 4}));
        QCOMPARE(tokens(g.consulting), (QList<int>{2, 7}));
        QCOMPARE(tokens(g.completed), (QList<int>{6}));
    }

    // Follows one consultation from the hub's waiting queue to the closed encounter. The steps
    // build on each other: the desk opened by the Return key is the one that saves the notes and
    // is ended, and the note counts run on from one step to the next.
    void startConsultByKeyboardThenNoteAndEnd()
    {
        // A waiting appointment of its own; its row in the waiting queue.
        const json booked = rig.post(QStringLiteral("/api/hms/opd/appointments"),
                                     {{"patientId", "pat-6"}, {"doctorId", "doc-1"},
                                      {"scheduledTime", QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString()}});
        const QString id = readString(booked, "id");
        // Created before the hub so that the hub's refresh timer runs on this clock. It starts at
        // the real present because the appointment above is booked for now and has to be in
        // today's list.
        MockClock clock(QDateTime::currentDateTime());
        // The 30 seconds are the hub's refresh interval; the clock is advanced by the same amount
        // further down to bring about one reload.
        DoctorDeskHubScreen hub(rig.container->read(hmsProvider), service(), 30s);
        hub.resize(1366, 768);
        QVERIFY(showActive(hub));
        // The list has to be loaded before the pictures are taken and before a row can be looked
        // for.
        QVERIFY(settleNetwork());
        saveGrab(hub, QStringLiteral("hub-1366"));
        hub.resize(1024, 768);
        saveGrab(hub, QStringLiteral("hub-1024"));

        auto* waiting = hub.findChild<TextTableView*>(QStringLiteral("hubWaitingList"));
        auto* model = static_cast<TextTableModel*>(waiting->model());
        int row = -1;
        // Groups the provider's appointments with the hub's own function, so the index found is
        // the row in the waiting list. The row is searched by id because appointments booked by
        // other tests may be waiting too.
        const auto groups = DoctorDeskHubScreen::group(rig.container->read(hmsProvider).state().todayAppointments);
        for (size_t i = 0; i < groups.waiting.size(); ++i)
            if (groups.waiting[i].id == id)
                row = int(i);
        // Still -1 when the new appointment did not reach the waiting group; stopping here avoids
        // reading a cell of a row that does not exist.
        QVERIFY(row >= 0);
        // Column 2 holds the row's actions, and a waiting appointment offers this single one.
        QCOMPARE(model->cell(row, 2).actions, QStringList{QStringLiteral("Start Consult")});
        rig.server.clearRequestCounts();
        waiting->setFocus();
        // The current cell is in column 1, not in the action column, so this also shows that
        // Return starts the consultation without the action cell being selected.
        waiting->setCurrentIndex(model->index(row, 1));
        QTest::keyClick(waiting, Qt::Key_Return);
        QVERIFY(settleNetwork());
        // The counts were cleared just before the key press, so this one request is the encounter
        // started by it.
        QCOMPARE(rig.server.requestCount(QStringLiteral("/api/hms/clinical/encounters"), QStringLiteral("POST")), 1);
        PageWindow* page = openDeskPage();
        QVERIFY(page);
        auto* desk = qobject_cast<DoctorDeskScreen*>(page->screen());
        QVERIFY(!desk->encounterId().isEmpty());
        QCOMPARE(desk->findChild<LoadStateStack*>(QStringLiteral("deskBody"))->page(), LoadStateStack::Page::Content);

        // The timer goes on while the desk covers the hub.
        const int loadsBefore = rig.server.requestCount(QStringLiteral("/api/hms/opd/appointments/today"), QStringLiteral("GET"));
        // Exactly one interval passes, hence one more load than before. The check is relative
        // because the hub may already have loaded the list since the counts were cleared.
        clock.advance(30s);
        QVERIFY(settleNetwork());
        QCOMPARE(rig.server.requestCount(QStringLiteral("/api/hms/opd/appointments/today"), QStringLiteral("GET")), loadsBefore + 1);

        // Ctrl+S inside a note area saves the note: the six keys, the appointment's doctor.
        desk->findChild<QTabWidget*>(QStringLiteral("deskTabs"))->setCurrentIndex(DoctorDeskScreen::notesTab);
        auto* subjective = desk->findChild<QPlainTextEdit*>(QStringLiteral("noteSubjective"));
        // The notes tab is made current first, since a widget on a hidden tab cannot take the
        // keyboard focus.
        subjective->setFocus();
        QTest::keyClicks(subjective, QStringLiteral("Fever for two days"));
        auto* assessment = desk->findChild<QPlainTextEdit*>(QStringLiteral("noteAssessment"));
        assessment->setFocus();
        QTest::keyClicks(assessment, QStringLiteral("Viral fever"));
        // Pressed in the assessment although the subjective area was changed too: one save carries
        // the whole note, whichever area has the focus.
        QTest::keyClick(assessment, Qt::Key_S, Qt::ControlModifier);
        QVERIFY(settleNetwork());
        const auto bodies = rig.server.requestBodies(QStringLiteral("/api/hms/clinical/notes"), QStringLiteral("POST"));
        // The first half guards the dereference: without recorded bodies there is nothing to look
        // into, and the test stops here instead of crashing below.
        QVERIFY(bodies && bodies->size() == 1);
        const json note = json::parse(bodies->front().toStdString());
        QStringList keys;
        for (const auto& [key, value] : note.items())
            keys << QString::fromStdString(key);
        // Compared as a list, so the order of the keys is fixed as well as their names. The
        // objective and the plan are expected although nothing was typed into them.
        QCOMPARE(keys, (QStringList{"encounterId", "doctorId", "subjective", "objective", "assessment", "plan"}));
        QCOMPARE(readString(note, "doctorId"), QStringLiteral("doc-1"));
        QCOMPARE(readString(note, "assessment"), QStringLiteral("Viral fever"));
        QVERIFY(toasts().contains(QStringLiteral("Notes Saved: Clinical notes have been saved to encounter.")));
        // Saving by shortcut leaves the cursor where it was, so the doctor can go on typing.
        QVERIFY(assessment->hasFocus());

        // Ctrl+S again without a change sends the note again; two presses while one save runs send one.
        QTest::keyClick(assessment, Qt::Key_S, Qt::ControlModifier);
        QVERIFY(settleNetwork());
        // The note count is a running total since the Return key: one from the first save, and now
        // a second for the same text.
        QCOMPARE(rig.server.requestCount(QStringLiteral("/api/hms/clinical/notes"), QStringLiteral("POST")), 2);
        QVERIFY(!toasts().contains(QStringLiteral("No Changes: The clinical note is as last saved.")));
        // There is no settling between these two presses, so the second arrives while the first
        // request is still on its way. The total then goes from 2 to 3, not to 4.
        QTest::keyClick(assessment, Qt::Key_S, Qt::ControlModifier);
        QTest::keyClick(assessment, Qt::Key_S, Qt::ControlModifier);
        QVERIFY(settleNetwork());
        QCOMPARE(rig.server.requestCount(QStringLiteral("/api/hms/clinical/notes"), QStringLiteral("POST")), 3);

        // End Encounter: the close is sent, the desk goes, the hub loads today's list again.
        const int loads = rig.server.requestCount(QStringLiteral("/api/hms/opd/appointments/today"), QStringLiteral("GET"));
        // The number of loads is taken right before this click, and the mock clock is not advanced
        // afterwards, so the extra load checked below comes from the desk closing and not from the
        // timer.
        QTest::mouseClick(desk->findChild<QPushButton*>(QStringLiteral("deskEnd")), Qt::LeftButton);
        QVERIFY(settleNetwork());
        QCOMPARE(rig.server.requestCount(QStringLiteral("/api/hms/clinical/encounters/"), QStringLiteral("PUT")), 1);
        QVERIFY(!openDeskPage());
        QVERIFY(toasts().contains(QStringLiteral("Encounter Closed: Patient consultation encounter closed successfully.")));
        QCOMPARE(rig.server.requestCount(QStringLiteral("/api/hms/opd/appointments/today"), QStringLiteral("GET")), loads + 1);
    }

    // The desk is shown here as a window of its own, without hub or page, so its own visibility
    // tells whether it closed.
    void failedCloseKeepsTheDesk()
    {
        const auto [appointmentId, encounterId] = newEncounter("pat-2");
        DoctorDeskScreen desk(service(), encounterId);
        QVERIFY(showActive(desk));
        QVERIFY(settleNetwork());
        // The fault has to be in place before the click, and its path names this very encounter's
        // close, which leaves the loading of the desk untouched.
        rig.server.addFault(ServerFault::answer(QStringLiteral("/api/hms/clinical/encounters/") + encounterId + QStringLiteral("/close"),
                                                500, R"({"message":"Ward system down"})"));
        desk.findChild<QPushButton*>(QStringLiteral("deskEnd"))->click();
        QVERIFY(settleNetwork());
        QVERIFY(desk.isVisible());
        // The busy state has to end after a failure too. If it stayed on, the doctor could not try
        // the close again, as the second half of this test does.
        QVERIFY(!desk.isSaving());
        QVERIFY(desk.findChild<QPushButton*>(QStringLiteral("deskEnd"))->isEnabled());
        // filter() matches part of a toast's text, and the size check makes sure the failure was
        // reported once and not twice.
        QVERIFY(toasts().filter(QStringLiteral("Error Closing Encounter: Ward system down")).size() == 1);

        // A refusal (4xx) is a failure too, never "Encounter Closed".
        rig.server.addFault(ServerFault::answer(QStringLiteral("/api/hms/clinical/encounters/") + encounterId + QStringLiteral("/close"),
                                                409, R"({"message":"Already closed"})"));
        desk.findChild<QPushButton*>(QStringLiteral("deskEnd"))->click();
        QVERIFY(settleNetwork());
        QVERIFY(desk.isVisible());
        // The refusal's text is checked whole: for this 409 the server's message is shown with
        // "Exception: " in front of it.
        QVERIFY(toasts().contains(QStringLiteral("Error Closing Encounter: Exception: Already closed")));
    }

    void sameVitalsAgainAreASecondRecordAndEndAsksNothing()
    {
        const auto [appointmentId, encounterId] = newEncounter("pat-3");
        // Stored before the desk is built, so the desk loads this record and starts with its
        // fields filled.
        rig.post(QStringLiteral("/api/hms/clinical/vitals"), {{"encounterId", encounterId.toStdString()}, {"heartRate", 70}, {"weightKg", 70.0}});
        DoctorDeskScreen desk(service(), encounterId);
        desk.resize(1366, 768);
        QVERIFY(showActive(desk));
        QVERIFY(settleNetwork());
        saveGrab(desk, QStringLiteral("desk-vitals-1366"));
        auto* weight = desk.findChild<QLineEdit*>(QStringLiteral("vitalsWeight"));
        // A weight is shown with one decimal even when it is whole, while the heart rate next to
        // it is shown as a plain whole number.
        QCOMPARE(weight->text(), QStringLiteral("70.0"));
        QCOMPARE(desk.findChild<QLineEdit*>(QStringLiteral("vitalsHeartRate"))->text(), QStringLiteral("70"));
        // The same values measured again: a record of their own.
        rig.server.clearRequestCounts();
        desk.findChild<QPushButton*>(QStringLiteral("deskSaveVitals"))->click();
        QVERIFY(settleNetwork());
        // Compared byte for byte: the weight stays 70.0 and is not shortened to 70, and the blood
        // pressure and temperature, left blank, have no key at all.
        const QByteArray same = QByteArray("{\"encounterId\":\"") + encounterId.toUtf8() + "\",\"heartRate\":70,\"weightKg\":70.0}";
        auto bodies = rig.server.requestBodies(QStringLiteral("/api/hms/clinical/vitals"), QStringLiteral("POST"));
        QVERIFY(bodies && bodies->size() == 1);
        QCOMPARE(bodies->front(), same);
        QVERIFY(toasts().contains(QStringLiteral("Vitals Saved: Patient vital signs have been successfully updated.")));

        // A changed weight is named as the tab's unsaved change, and saved as a record of its own.
        weight->setText(QStringLiteral("71"));
        // Typing alone marks the tab. The earlier save of the same values does not hide the new
        // difference between 70.0 and 71.
        QCOMPARE(desk.unsavedTabs(), QStringList{QStringLiteral("Vitals")});
        desk.findChild<QPushButton*>(QStringLiteral("deskSaveVitals"))->click();
        QVERIFY(settleNetwork());
        bodies = rig.server.requestBodies(QStringLiteral("/api/hms/clinical/vitals"), QStringLiteral("POST"));
        QVERIFY(bodies && bodies->size() == 2);
        // The whole record is sent, not just the change: the heart rate goes along again, and the
        // typed "71" is sent as 71.0.
        QCOMPARE(bodies->back(), QByteArray("{\"encounterId\":\"") + encounterId.toUtf8() + "\",\"heartRate\":70,\"weightKg\":71.0}");
        // A successful save makes the saved values the new starting point for finding unsaved
        // changes.
        QVERIFY(desk.unsavedTabs().isEmpty());

        // End Encounter asks nothing and saves nothing, unsaved changes or not: the close is sent.
        weight->setText(QStringLiteral("72"));
        desk.findChild<QPushButton*>(QStringLiteral("deskEnd"))->click();
        QVERIFY(settleNetwork());
        QCOMPARE(rig.server.requestCount(QStringLiteral("/api/hms/clinical/encounters/"), QStringLiteral("PUT")), 1);
        // Still the two records from before; the 72 typed just before the close was not posted.
        QCOMPARE(rig.server.requestBodies(QStringLiteral("/api/hms/clinical/vitals"), QStringLiteral("POST"))->size(), qsizetype(2));
    }

    void unreadableVitalsAreRefusedWithTheirMessage()
    {
        const auto [appointmentId, encounterId] = newEncounter("pat-4");
        DoctorDeskScreen desk(service(), encounterId);
        QVERIFY(showActive(desk));
        QVERIFY(settleNetwork());
        rig.server.clearRequestCounts();
        // One bad entry: the field's object name, what is typed into it, and the whole message
        // expected. The message is read as UTF-8 because of the degree sign.
        struct Case {
            const char* field;
            const char* typed;
            const char* message;
        };
        const Case cases[] = {
            {"vitalsHeartRate", "seventy-two", "Heart rate must be a whole number of beats per minute, e.g. 72."},
            {"vitalsHeartRate", "72.5", "Heart rate must be a whole number of beats per minute, e.g. 72."},
            {"vitalsTemperature", "warm", "Temperature must be a number in °F, e.g. 98.6."},
            {"vitalsWeight", "heavy", "Weight must be a number in kg, e.g. 70.5."},
        };
        // The two lists go together by index, so field i is filled with good[i].
        const QStringList fields{"vitalsBloodPressure", "vitalsHeartRate", "vitalsTemperature", "vitalsWeight"};
        const QStringList good{"120/80", "72", "98.6", "70.5"};
        for (const Case& c : cases) {
            // Removes the previous case's toast, because the check below expects the list of
            // toasts to hold this case's message and nothing else.
            closeDialogsAndToasts();
            // Every field gets a readable value first, so the one overwritten next is the single
            // reason for the refusal.
            for (int i = 0; i < fields.size(); ++i)
                desk.findChild<QLineEdit*>(fields[i])->setText(good[i]);
            auto* field = desk.findChild<QLineEdit*>(QString::fromLatin1(c.field));
            field->setText(QString::fromUtf8(c.typed));
            desk.findChild<QPushButton*>(QStringLiteral("deskSaveVitals"))->click();
            QVERIFY(settleNetwork());
            // Stays at zero through all the cases, since the counts are not cleared between them:
            // a refusal happens before anything is sent.
            QCOMPARE(rig.server.requestCount(QStringLiteral("/api/hms/clinical/vitals"), QStringLiteral("POST")), 0);
            QCOMPARE(toasts(), QStringList{QStringLiteral("Vitals Not Saved: ") + QString::fromUtf8(c.message)});
            // The focus moves to the field at fault. The typed text is printed on failure, to tell
            // which case it was.
            QVERIFY2(field->hasFocus(), c.typed);
            QCOMPARE(field->text(), QString::fromUtf8(c.typed)); // kept for the correction
            // A refused save must not leave the desk busy, or the next case's click would have no
            // effect.
            QVERIFY(!desk.isSaving());
        }
        // Corrected, every value is sent; blood pressure as typed and numbers of any size.
        desk.findChild<QLineEdit*>(QStringLiteral("vitalsWeight"))->setText(QStringLiteral("70.5"));
        desk.findChild<QLineEdit*>(QStringLiteral("vitalsBloodPressure"))->setText(QStringLiteral("abc"));
        desk.findChild<QLineEdit*>(QStringLiteral("vitalsHeartRate"))->setText(QStringLiteral("500"));
        desk.findChild<QLineEdit*>(QStringLiteral("vitalsTemperature"))->setText(QStringLiteral("-40"));
        desk.findChild<QPushButton*>(QStringLiteral("deskSaveVitals"))->click();
        QVERIFY(settleNetwork());
        const auto bodies = rig.server.requestBodies(QStringLiteral("/api/hms/clinical/vitals"), QStringLiteral("POST"));
        // One body in all, so none of the refused attempts above was sent late.
        QVERIFY(bodies && bodies->size() == 1);
        // The pressure goes out as the text "abc", the heart rate as a whole number, and the
        // temperature typed as -40 as the decimal -40.0.
        QCOMPARE(bodies->front(), QByteArray("{\"encounterId\":\"") + encounterId.toUtf8()
                                      + "\",\"bloodPressure\":\"abc\",\"heartRate\":500,\"temperature\":-40.0,\"weightKg\":70.5}");
        QVERIFY(toasts().contains(QStringLiteral("Vitals Saved: Patient vital signs have been successfully updated.")));
    }

    // Follows the doctor's id from the booking through the three requests the desk sends, then
    // reads the name back from the record, the queue and the report.
    void theAppointmentsDoctorWritesAndOrders()
    {
        // Booked with Dr. Rajesh Iyer (doc-2), not the doctor of the other tests.
        const json booked = rig.post(QStringLiteral("/api/hms/opd/appointments"),
                                     {{"patientId", "pat-6"}, {"doctorId", "doc-2"},
                                      {"scheduledTime", QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString()}});
        // Made by hand because newEncounter() books with doc-1, and this test needs a different
        // doctor to show that the id comes from the appointment.
        const QString encounterId =
            readString(rig.post(QStringLiteral("/api/hms/clinical/encounters"), {{"appointmentId", readString(booked, "id").toStdString()}}), "id");
        {
            // The inner block destroys this desk before the next one is built, so the name checked
            // later comes from what the server returns and not from this desk's state.
            DoctorDeskScreen desk(service(), encounterId);
            QVERIFY(showActive(desk));
            QVERIFY(settleNetwork());
            rig.server.clearRequestCounts();
            desk.findChild<QTabWidget*>(QStringLiteral("deskTabs"))->setCurrentIndex(DoctorDeskScreen::notesTab);
            desk.findChild<QPlainTextEdit*>(QStringLiteral("noteAssessment"))->setPlainText(QStringLiteral("Stable angina"));
            desk.findChild<QPushButton*>(QStringLiteral("deskSaveNotes"))->click();
            QVERIFY(settleNetwork());
            const auto notes = rig.server.requestBodies(QStringLiteral("/api/hms/clinical/notes"), QStringLiteral("POST"));
            QVERIFY(notes && notes->size() == 1);
            QCOMPARE(readString(json::parse(notes->front().toStdString()), "doctorId"), QStringLiteral("doc-2"));

            desk.addLine(json{{"drugName", "Aspirin"}});
            desk.findChild<QPushButton*>(QStringLiteral("deskSavePrescription"))->click();
            QVERIFY(settleNetwork());
            const auto rx = rig.server.requestBodies(QStringLiteral("/api/hms/prescriptions"), QStringLiteral("POST"));
            QVERIFY(rx && rx->size() == 1);
            QCOMPARE(readString(json::parse(rx->front().toStdString()), "doctorId"), QStringLiteral("doc-2"));

            // Checked before the first entry is used, since indexing an empty catalogue would be
            // undefined.
            QVERIFY(!desk.labCatalogue().empty());
            desk.tick(desk.labCatalogue()[0], true);
            desk.findChild<QPushButton*>(QStringLiteral("deskSubmitLab"))->click();
            QVERIFY(settleNetwork());
            const auto orders = rig.server.requestBodies(QStringLiteral("/api/hms/lab/orders"), QStringLiteral("POST"));
            QVERIFY(orders && orders->size() == 1);
            // The lab order names the doctor under a key of its own, unlike the note and the
            // prescription, which use "doctorId".
            QCOMPARE(readString(json::parse(orders->front().toStdString()), "orderingDoctorId"), QStringLiteral("doc-2"));
        }

        // The record opened again names the doctor on the note.
        DoctorDeskScreen again(service(), encounterId);
        QVERIFY(showActive(again));
        QVERIFY(settleNetwork());
        auto* note = again.findChild<QFrame*>(QStringLiteral("deskNote0"));
        QVERIFY(note);
        QStringList texts;
        // Collects the text of each label inside the note's frame, so the check does not depend on
        // where in the frame the name stands. On failure the texts are printed, separated by bars.
        for (const QLabel* label : note->findChildren<QLabel*>())
            texts << label->text();
        QVERIFY2(texts.contains(QStringLiteral("Rajesh Iyer")), qPrintable(texts.join(QLatin1Char('|'))));

        // The lab queue's row and the printed report name them too.
        std::optional<LabOrderDto> ordered;
        // Orders from other tests can be pending as well, so the one wanted is found by its
        // encounter.
        for (const json& o : rig.get(QStringLiteral("/api/hms/lab/orders/pending")))
            if (readString(o, "encounterId") == encounterId)
                ordered = LabOrderDto::fromJson(o);
        QVERIFY(ordered);
        // The queue's wording puts "Dr. " before the name; the report's facts below carry the name
        // without it.
        QCOMPARE(hms::orderingDoctor(*ordered), QStringLiteral("Dr. Rajesh Iyer"));
        const hms::LabReportFacts facts = hms::LabReportFacts::read(rig.get(QStringLiteral("/api/hms/lab/orders/") + ordered->id + QStringLiteral("/report")));
        QCOMPARE(facts.doctor, QStringLiteral("Rajesh Iyer"));
        // The pages are joined into one text, so the check holds on whichever page the doctor is
        // printed.
        const QString printed = flat(pdfPages(hms::buildLabReportPdf(facts, {})).join(QLatin1Char(' ')));
        QVERIFY2(printed.contains(QStringLiteral("Doctor: Rajesh Iyer")), qPrintable(printed));
    }

    // Shows the two ways out of a page with unsaved lines: Escape goes through the close guard and
    // its question, the back arrow does not ask.
    void closingThePageWithUnsavedLinesAsks()
    {
        const auto [appointmentId, encounterId] = newEncounter("pat-5");
        QWidget opener;
        QVERIFY(showActive(opener));
        auto* desk = new DoctorDeskScreen(service(), encounterId);
        PageWindow* page = PageWindow::open(desk, QStringLiteral("Doctor Desk"), &opener);
        // The guard passes the decision to the desk, which knows whether lines are unsaved. This
        // test opens the page itself, so it has to install the guard itself too.
        page->setCloseGuard([desk] { return desk->mayLeave(); });
        QVERIFY(settleNetwork());
        desk->addLine(json{{"drugName", "Amoxicillin"}});
        // Set before the page is rejected, because the answer has to be waiting when the dialog
        // comes up. "No" keeps the page, "yes" further down lets it go.
        ConfirmDialog::setNextAnswer(false);
        page->reject(); // Escape
        settleEvents();
        QVERIFY(page->isVisible());
        ConfirmDialog::setNextAnswer(true);
        page->reject();
        QVERIFY(settleNetwork());
        QVERIFY(!openDeskPage());

        // The back arrow leaves at once, unsaved lines or not, and closes nothing on the server.
        auto* again = new DoctorDeskScreen(service(), encounterId);
        // Held by a guarded pointer, which turns null if the window is deleted when it closes.
        QPointer<PageWindow> second = PageWindow::open(again, QStringLiteral("Doctor Desk"), &opener);
        second->setCloseGuard([again] { return again->mayLeave(); });
        QVERIFY(settleNetwork());
        again->addLine(json{{"drugName", "Amoxicillin"}});
        rig.server.clearRequestCounts();
        // No answer is prepared for this click, since no question is expected.
        QTest::mouseClick(again->findChild<QPushButton*>(QStringLiteral("deskBack")), Qt::LeftButton);
        QVERIFY(settleNetwork());
        QVERIFY(!openDeskPage());
        // Leaving by the arrow sends no close, so the encounter stays open on the server.
        QCOMPARE(rig.server.requestCount(QStringLiteral("/api/hms/clinical/encounters/"), QStringLiteral("PUT")), 0);
    }

    // Runs through the life of a prescription and then the lab orders on one desk. The request
    // counts are cleared once, after the medication is added, so the totals below add up from
    // there.
    void prescriptionSaveAndFinalize()
    {
        const auto [appointmentId, encounterId] = newEncounter("pat-1");
        DoctorDeskScreen desk(service(), encounterId);
        desk.resize(1024, 768);
        QVERIFY(showActive(desk));
        QVERIFY(settleNetwork());
        auto* tabs = desk.findChild<QTabWidget*>(QStringLiteral("deskTabs"));
        tabs->setCurrentIndex(DoctorDeskScreen::prescriptionTab);
        // The tab is made current first; on a hidden tab the button would count as invisible
        // anyway and the check would prove nothing. Finalize is not offered before a prescription
        // has been saved.
        QVERIFY(!desk.findChild<QPushButton*>(QStringLiteral("deskFinalize"))->isVisible());

        // The Add Medication dialog by keyboard.
        desk.findChild<QPushButton*>(QStringLiteral("deskAddMedication"))->click();
        // The click returns while the dialog is still open, so the test can look the dialog up and
        // type into it.
        auto* dialog = shownTopLevel<QDialog>(QStringLiteral("addMedicationDialog"));
        QVERIFY(dialog);
        QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("medDrugName")), QStringLiteral("Paracetamol"));
        QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("medDosage")), QStringLiteral("500mg"));
        dialog->findChild<QPushButton*>(QStringLiteral("medOk"))->click();
        settleEvents();
        saveGrab(desk, QStringLiteral("desk-prescription-1024"));
        rig.server.clearRequestCounts();
        // "Save Draft" on the Lab Orders tab saves the prescription and orders nothing.
        tabs->setCurrentIndex(DoctorDeskScreen::labTab);
        desk.findChild<QPushButton*>(QStringLiteral("deskSaveDraft"))->click();
        QVERIFY(settleNetwork());
        QCOMPARE(rig.server.requestCount(QStringLiteral("/api/hms/prescriptions"), QStringLiteral("POST")), 1);
        QCOMPARE(rig.server.requestCount(QStringLiteral("/api/hms/lab/orders")), 0);
        QVERIFY(desk.prescriptionId().has_value());
        // Copied because the desk replaces its id with each save. The ids of successive saves are
        // compared below to show that each created a new prescription.
        const QString once = *desk.prescriptionId();
        // Saved again unchanged: a second prescription, and the id names it.
        desk.findChild<QPushButton*>(QStringLiteral("deskSaveDraft"))->click();
        QVERIFY(settleNetwork());
        QCOMPARE(rig.server.requestCount(QStringLiteral("/api/hms/prescriptions"), QStringLiteral("POST")), 2);
        QVERIFY(toasts().contains(QStringLiteral("Prescription Saved: Prescription draft saved successfully.")));
        const QString first = *desk.prescriptionId();
        QVERIFY(first != once);

        // A changed line list: Finalize saves it first, then finalizes the new one.
        desk.removeLine(0);
        tabs->setCurrentIndex(DoctorDeskScreen::prescriptionTab);
        // No save button is pressed after the line was removed, so the third post comes from
        // Finalize itself.
        desk.findChild<QPushButton*>(QStringLiteral("deskFinalize"))->click();
        QVERIFY(settleNetwork());
        QCOMPARE(rig.server.requestCount(QStringLiteral("/api/hms/prescriptions"), QStringLiteral("POST")), 3);
        QVERIFY(*desk.prescriptionId() != first);
        // The path carries the new id, which shows that the save's answer was received before the
        // finalize request went out. Sent at the same time, it would have had to name the older
        // prescription.
        QCOMPARE(rig.server.requestCount(QStringLiteral("/api/hms/prescriptions/") + *desk.prescriptionId() + QStringLiteral("/finalize")), 1);
        QVERIFY(toasts().contains(QStringLiteral("Prescription Finalized: Prescription finalized and ready for pharmacy dispensing.")));
        // Unchanged since: Finalize again posts no prescription.
        desk.findChild<QPushButton*>(QStringLiteral("deskFinalize"))->click();
        QVERIFY(settleNetwork());
        // The lines are as last saved, so the total stays at 3.
        QCOMPARE(rig.server.requestCount(QStringLiteral("/api/hms/prescriptions"), QStringLiteral("POST")), 3);

        // Lab orders: ticked in order, submitted, the selection emptied.
        QVERIFY(!desk.labCatalogue().empty());
        desk.tick(desk.labCatalogue()[0], true);
        // Entry 1 is passed over on purpose: the second id in the order must then be that of
        // catalogue entry 2, which shows that the ids follow the ticks and not the first places in
        // the catalogue.
        desk.tick(desk.labCatalogue()[2], true);
        desk.findChild<QPushButton*>(QStringLiteral("deskSubmitLab"))->click();
        QVERIFY(settleNetwork());
        const auto orders = rig.server.requestBodies(QStringLiteral("/api/hms/lab/orders"), QStringLiteral("POST"));
        QVERIFY(orders && orders->size() == 1);
        const json order = json::parse(orders->front().toStdString());
        QCOMPARE(readString(order, "orderingDoctorId"), QStringLiteral("doc-1"));
        QCOMPARE(readString(order, "encounterId"), encounterId);
        QCOMPARE(QString::fromStdString(order["testMasterIds"][1].get<std::string>()), desk.labCatalogue()[2].id);
        QVERIFY(desk.selectedTests().empty());

        // A test ticked while the order is on its way stays ticked, and the next order carries it alone.
        desk.tick(desk.labCatalogue()[0], true);
        desk.findChild<QPushButton*>(QStringLiteral("deskSubmitLab"))->click();
        // Ticked without settling after the click, so the order is still on its way. Emptying the
        // whole selection when the answer comes would lose this tick; only the test that was sent
        // may be taken out.
        desk.tick(desk.labCatalogue()[1], true);
        QVERIFY(settleNetwork());
        QCOMPARE(desk.selectedTests().size(), size_t(1));
        QCOMPARE(desk.selectedTests().front().id, desk.labCatalogue()[1].id);
        desk.findChild<QPushButton*>(QStringLiteral("deskSubmitLab"))->click();
        QVERIFY(settleNetwork());
        const auto later = rig.server.requestBodies(QStringLiteral("/api/hms/lab/orders"), QStringLiteral("POST"));
        // Counts the order submitted earlier too: index 0 is that one with two tests, index 1
        // carries the first of these ticks and index 2 the late one.
        QVERIFY(later && later->size() == 3);
        QVERIFY(json::parse((*later)[1].toStdString())["testMasterIds"] == json::array({desk.labCatalogue()[0].id.toStdString()}));
        QVERIFY(json::parse((*later)[2].toStdString())["testMasterIds"] == json::array({desk.labCatalogue()[1].id.toStdString()}));
        QVERIFY(desk.selectedTests().empty());
        tabs->setCurrentIndex(DoctorDeskScreen::labTab);
        desk.tick(desk.labCatalogue()[1], true);
        // The tick just before makes the picture show a selected test, as the last order has
        // emptied the selection.
        saveGrab(desk, QStringLiteral("desk-lab-1024"));
    }

    void failedLoadShowsRetry()
    {
        const auto [appointmentId, encounterId] = newEncounter("pat-4");
        // Registered before the desk is built, so that its first load meets the failure. Creating
        // the encounter is already done by then.
        rig.server.addFault(ServerFault::answer(QStringLiteral("/api/hms/clinical/encounters/") + encounterId, 500, R"({"message":"History down"})"));
        DoctorDeskScreen desk(service(), encounterId);
        QVERIFY(showActive(desk));
        QVERIFY(settleNetwork());
        auto* body = desk.findChild<LoadStateStack*>(QStringLiteral("deskBody"));
        QCOMPARE(body->page(), LoadStateStack::Page::Error);
        QCOMPARE(body->errorLabel()->text(), QStringLiteral("Error loading encounter: History down"));
        // A history that cannot be loaded does not keep the doctor from ending the encounter.
        QVERIFY(desk.findChild<QPushButton*>(QStringLiteral("deskEnd"))->isEnabled());
        // The fault was used up by the first load, so the same request now succeeds and the body
        // changes from the error page to the content.
        desk.findChild<QPushButton*>(QStringLiteral("deskRetry"))->click();
        QVERIFY(settleNetwork());
        QCOMPARE(body->page(), LoadStateStack::Page::Content);
        QCOMPARE(desk.findChild<QLabel*>(QStringLiteral("deskHistoryEmpty"))->text(), QStringLiteral("No patient history found."));
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc output is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestDoctorDesk)
#include "tst_doctor_desk.moc"

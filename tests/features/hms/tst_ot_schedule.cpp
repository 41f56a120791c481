// The theatre board against the stand-in server, in India's time zone: a surgery picked for 09:30 is
// sent as 04:00 UTC and shown at 09:30 again; a refused scheduling keeps the dialog with what was typed;
// a missing time sends nothing; a cancelled surgery leaves the board; a failed load of another theatre
// empties the board; the theatre field and the quick switch. With KELVORA_GRAB_DIR set, pictures of the board at 1366 and 1024 px are saved there.

#include "features/hms/screens/ot_schedule_screen.h"
#include "features/hms/widgets/hms_screen_parts.h"
#include "features/hms/logic/hms_texts.h"
#include "widgets/load_state_stack.h"
#include "hms_rig.h"
#include "support/settle.h"
#include "support/shown.h"
#include "support/toasts.h"

#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QLocale>
#include <QTest>
#include <QTimeEdit>

#include <ctime>

using namespace kelvora;
using namespace kelvora::testing;

// The server is shared by all the functions, while those that need a screen build their own. What
// one function schedules stays on the server for the next, so the demo day of OT-1 that the later
// functions count must survive the earlier ones.
class TestOtSchedule : public QObject {
    Q_OBJECT

    HospitalRig rig;

    HmsService& service() { return rig.container->read(hmsServiceProvider); }

    // The columns are numbered as columnOf gives them: 0 scheduled, 1 in progress, 2 completed.
    // The heading's text carries the number of surgeries in brackets.
    static QString heading(OTScheduleScreen& s, int column) { return s.findChild<QLabel*>(QStringLiteral("otHeading%1").arg(column))->text(); }

    // Asked of the server, so the tests do not depend on the number it gave the patient.
    QString mrnOf(const char* patientId) { return readString(rig.get(QStringLiteral("/api/hms/opd/patients/") + QLatin1String(patientId)), "mrn"); }

    // The surgeon of that id, chosen in the dialog's list of the roster.
    void chooseSurgeon(ScheduleSurgeryDialog* dialog, const char* doctorId)
    {
        // The list shows the name with its title and may go on after it, hence the match on the
        // beginning. The roster must have loaded before this is called, or findText gives -1. A
        // failed QVERIFY2 leaves only this helper: the test is marked as failed, but the caller
        // runs on.
        const QString name = readString(rig.get(QStringLiteral("/api/hms/staff/doctors/") + QLatin1String(doctorId)), "fullName");
        const int index = dialog->surgeonBox()->findText(hms::doctorTitle(name), Qt::MatchStartsWith);
        QVERIFY2(index >= 0, qPrintable(name));
        dialog->surgeonBox()->setCurrentIndex(index);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The zone comes before the server starts and before any time is made. India is 5 hours 30
        // minutes ahead of UTC, and the expected times below rest on that.
        qputenv("TZ", "Asia/Kolkata");
        tzset();
        QVERIFY2(rig.start(), qPrintable(rig.server.log()));
    }
    // Runs before each test function, so a fault left unused by one cannot strike the next.
    void init() { rig.server.resetControls(); }

    void statusesToColumns()
    {
        const QStringList statuses{"Scheduled", "InProgress", "Completed", "Cancelled", "inprogress", "Postponed"};
        // -1 means that the board has no column for the status. That holds for a cancelled
        // surgery, for an unknown status, and for "inprogress", since the comparison minds letter
        // case.
        const int columns[] = {0, 1, 2, -1, -1, -1};
        for (int i = 0; i < statuses.size(); ++i)
            QCOMPARE(OTScheduleScreen::columnOf(statuses[i]), columns[i]);
    }

    void scheduleInLocalTimeAndKeepTheDialogOnFailure()
    {
        OTScheduleScreen screen(service());
        screen.resize(1366, 768);
        QVERIFY(showActive(screen));
        QVERIFY(settleNetwork());
        saveGrab(screen, QStringLiteral("ot-1366"));
        // Chosen before the dialog is opened, because the dialog takes its theatre from the
        // screen.
        screen.chooseTheatre(QStringLiteral("OT-3"));
        QVERIFY(settleNetwork());

        ScheduleSurgeryDialog* dialog = screen.showScheduleDialog();
        QCOMPARE(dialog->findChild<QLineEdit*>(QStringLiteral("otTheatreId"))->text(), QStringLiteral("OT-3"));
        // The dialog loads patients and surgeons after it opens. An MRN typed or a surgeon looked
        // up before that would find nothing.
        QVERIFY(settleNetwork());
        QTest::keyClicks(dialog->patientBox()->lineEdit(), mrnOf("pat-1"));
        QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("otSurgeryName")), QStringLiteral("Hernia Repair"));
        chooseSurgeon(dialog, "doc-1");
        // Counted from the current date, so the surgery lies in the future whenever the test runs.
        const QDate day = QDate::currentDate().addDays(2);
        dialog->setDate(day);

        // No time yet: nothing is sent.
        rig.server.clearRequestCounts();
        dialog->findChild<QPushButton*>(QStringLiteral("otSchedule"))->click();
        QVERIFY(settleNetwork());
        QVERIFY(toasts().contains(QStringLiteral("Date & Time Required: Please select surgery date and start time.")));
        QCOMPARE(rig.server.requestCount(QStringLiteral("/api/hms/ot/surgeries")), 0);

        // The time from its picker, opened over the dialog.
        dialog->findChild<QPushButton*>(QStringLiteral("otPickTime"))->click();
        // The click has returned although the picker is still open, which is what lets the test
        // set the time and press OK from here.
        auto* picker = dialog->findChild<QDialog*>(QStringLiteral("otTimePicker"));
        QVERIFY(picker && picker->isVisible());
        picker->findChild<QTimeEdit*>(QStringLiteral("otTimeEdit"))->setTime(QTime(9, 30));
        picker->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        // The picked time in the short form of the user's locale.
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("otTimeText"))->text(), QLocale().toString(QTime(9, 30), QLocale::ShortFormat));

        // Refused: the dialog stays with every field as typed.
        rig.server.addFault(ServerFault::answer(QStringLiteral("/api/hms/ot/surgeries"), 409, R"({"message":"Theatre is booked"})"));
        dialog->findChild<QPushButton*>(QStringLiteral("otSchedule"))->click();
        QVERIFY(settleNetwork());
        QVERIFY(toasts().contains(QStringLiteral("Scheduling Failed: Theatre is booked")));
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->findChild<QLineEdit*>(QStringLiteral("otSurgeryName"))->text(), QStringLiteral("Hernia Repair"));

        dialog->findChild<QPushButton*>(QStringLiteral("otSchedule"))->click();
        QVERIFY(settleNetwork());
        const auto bodies = rig.server.requestBodies(QStringLiteral("/api/hms/ot/surgeries"), QStringLiteral("POST"));
        // The refused request is recorded as well, so there are two bodies and the accepted one is
        // the last.
        QVERIFY(bodies && bodies->size() == 2);
        const json sent = json::parse(bodies->back().toStdString());
        // 09:30 less 5:30 is 04:00 on the same day, so the date is unchanged. A start before 05:30
        // would fall on the previous day in UTC.
        QCOMPARE(readString(sent, "scheduledStartTime"), day.toString(Qt::ISODate) + QStringLiteral("T04:00:00.000Z"));
        QCOMPARE(readString(sent, "encounterId"), QStringLiteral("DUMMY-ENC"));
        QCOMPARE(readString(sent, "patientId"), QStringLiteral("pat-1"));
        QCOMPARE(readString(sent, "primarySurgeonId"), QStringLiteral("doc-1"));
        QVERIFY(toasts().contains(QStringLiteral("Surgery Scheduled: Surgical procedure successfully scheduled.")));
        QCOMPARE(screen.surgeries().size(), size_t(1));
        const QString id = screen.surgeries().front().id;
        // The board's label is named after the surgery's id and uses a 12-hour clock, unlike the
        // dialog's label, which follows the locale.
        QCOMPARE(screen.findChild<QLabel*>(QStringLiteral("otTime_") + id)->text(), QStringLiteral("09:30 AM"));
        QCOMPARE(heading(screen, 0), QStringLiteral("Scheduled (1)"));

        // Cancelled: off the board, in place, without a reload.
        rig.server.clearRequestCounts();
        screen.updateStatus(screen.surgeries().front(), QStringLiteral("Cancelled"));
        QVERIFY(settleNetwork());
        QCOMPARE(rig.server.requestCount(QStringLiteral("/api/hms/ot/theatres")), 0);
        QCOMPARE(heading(screen, 0), QStringLiteral("Scheduled (0)"));
        // findChild finds hidden widgets too, so a null result means that the card's label is gone
        // and not merely out of sight.
        QVERIFY(!screen.findChild<QLabel*>(QStringLiteral("otTime_") + id));
    }

    // The patient by a part of the name or by MRN, the surgeon from the active roster; a text that names no
    // one patient sends nothing. A completed surgery is not set back.
    void patientByNameOrMrnSurgeonFromTheRoster()
    {
        const json offDuty = rig.post(QStringLiteral("/api/hms/staff/doctors"),
                                      {{"firstName", "Retired"}, {"lastName", "Surgeon"}, {"specialty", "General Surgery"}, {"isActive", false}});
        OTScheduleScreen screen(service());
        QVERIFY(showActive(screen));
        QVERIFY(settleNetwork());
        ScheduleSurgeryDialog* dialog = screen.showScheduleDialog();
        QVERIFY(dialog->isLoading());
        QVERIFY(settleNetwork());
        QVERIFY(!dialog->isLoading());
        QComboBox* surgeons = dialog->surgeonBox();
        QVERIFY(surgeons->count() > 0);
        // No surgeon is chosen beforehand, so one has to be picked before anything can be sent.
        QCOMPARE(surgeons->currentIndex(), -1);
        QCOMPARE(surgeons->findText(QStringLiteral("Retired Surgeon"), Qt::MatchContains), -1);

        // A part of a name narrows the matches; it names no patient yet, so nothing is sent.
        QLineEdit* typed = dialog->patientBox()->lineEdit();
        QTest::keyClicks(typed, QStringLiteral("menon"));
        QCompleter* matches = dialog->patientBox()->completer();
        // The typed text is the second part of the name and in lower case, so the completer
        // matches inside the text and ignores letter case.
        QCOMPARE(matches->completionCount(), 1);
        QVERIFY(matches->currentCompletion().startsWith(QStringLiteral("Lakshmi Menon (MRN: ")));
        QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("otSurgeryName")), QStringLiteral("Appendectomy"));
        chooseSurgeon(dialog, "doc-2");
        dialog->setDate(QDate::currentDate().addDays(1));
        // Surgeon, date and time are all set, which leaves the unnamed patient as the one reason
        // for not sending, although the message speaks of the surgeon too.
        dialog->setTime(QTime(11, 0));
        rig.server.clearRequestCounts();
        dialog->findChild<QPushButton*>(QStringLiteral("otSchedule"))->click();
        QVERIFY(settleNetwork());
        QCOMPARE(rig.server.requestCount(QStringLiteral("/api/hms/ot/surgeries")), 0);
        QVERIFY(toasts().contains(QStringLiteral("Patient & Surgeon Required: Please choose the patient (by name or MRN) and the surgeon.")));

        // The match chosen, or the whole name or the MRN typed in any letter case: that patient.
        const struct {
            QString text;
            // The completion is read while "menon" is still in the field, before the loop puts
            // other texts there. The MRN is turned to lower case to show that letter case does not
            // matter.
            const char* patient;
        } ways[] = {{matches->currentCompletion(), "pat-2"}, {QStringLiteral("lakshmi menon"), "pat-2"}, {mrnOf("pat-3").toLower(), "pat-3"}};
        for (const auto& way : ways) {
            // setText chooses nothing from the completer, so the patient has to be found from the
            // text alone. The last entry stays in the field, which is why the body sent afterwards
            // names pat-3.
            typed->setText(way.text);
            const std::optional<HmsPatientDto> chosen = dialog->chosenPatient();
            QVERIFY2(chosen && chosen->id == QLatin1String(way.patient), qPrintable(way.text));
        }
        dialog->findChild<QPushButton*>(QStringLiteral("otSchedule"))->click();
        QVERIFY(settleNetwork());
        const auto bodies = rig.server.requestBodies(QStringLiteral("/api/hms/ot/surgeries"), QStringLiteral("POST"));
        QVERIFY(bodies && bodies->size() == 1);
        const json sent = json::parse(bodies->front().toStdString());
        QCOMPARE(readString(sent, "patientId"), QStringLiteral("pat-3"));
        QCOMPARE(readString(sent, "primarySurgeonId"), QStringLiteral("doc-2"));
        QVERIFY(toasts().contains(QStringLiteral("Surgery Scheduled: Surgical procedure successfully scheduled.")));

        // The stand-in takes no surgeon outside the active roster.
        const auto refused = [this](const json& surgeon) {
            return rig.server.sendJson("POST", QStringLiteral("/api/hms/ot/surgeries"),
                                       {{"operationTheatreId", "OT-1"}, {"patientId", "pat-1"}, {"encounterId", "DUMMY-ENC"},
                                        {"primarySurgeonId", surgeon}, {"surgeryName", "Biopsy"},
                                        {"scheduledStartTime", "2030-01-01T04:00:00.000Z"}},
                                       rig.token)
                .status;
        };
        QCOMPARE(refused("no-such-doctor"), 400);
        QCOMPARE(refused(offDuty["id"]), 400);

        // Completed: the status dialog offers no other status, and neither the screen nor the stand-in sets it back.
        SurgeryDto surgery;
        // The surgery is found by the name just sent, as the body carries no id. The copy starts
        // without an id, so the check after the loop fails if nothing matched.
        for (const SurgeryDto& s : screen.surgeries())
            if (readString(sent, "surgeryName") == s.surgeryName)
                surgery = s;
        QVERIFY(!surgery.id.isEmpty());
        screen.updateStatus(surgery, QStringLiteral("Completed"));
        QVERIFY(settleNetwork());
        // surgery is a copy and still has its old status, so it is read again after the update.
        // The attempt to set it back below must start from a record that says "Completed".
        for (const SurgeryDto& s : screen.surgeries())
            if (s.id == surgery.id)
                surgery = s;
        QCOMPARE(surgery.status, QStringLiteral("Completed"));
        screen.findChild<QPushButton*>(QStringLiteral("otUpdate_") + surgery.id)->click();
        auto* statuses = shownTopLevel<QDialog>(QStringLiteral("otStatusDialog"));
        QVERIFY(statuses);
        QVERIFY(statuses->findChild<QLabel*>(QStringLiteral("otStatusDone")));
        // Nothing leads out of "Completed": the three other statuses keep their buttons, but
        // disabled.
        for (const char* status : {"Scheduled", "InProgress", "Cancelled"})
            QVERIFY(!statuses->findChild<QPushButton*>(QStringLiteral("otStatus") + QLatin1String(status))->isEnabled());
        statuses->close();
        rig.server.clearRequestCounts();
        // Called directly, past the disabled buttons, to show that the screen itself sends
        // nothing. The request made by hand after it shows that the server refuses the step too,
        // with 409.
        screen.updateStatus(surgery, QStringLiteral("Scheduled"));
        QVERIFY(settleNetwork());
        QCOMPARE(rig.server.requestCount(QStringLiteral("/api/hms/ot/surgeries/"), QStringLiteral("PUT")), 0);
        QCOMPARE(rig.server.sendJson("PUT", QStringLiteral("/api/hms/ot/surgeries/") + surgery.id + QStringLiteral("/status"),
                                     {{"status", "Scheduled"}}, rig.token).status, 409);
    }

    // A failed load of the theatre shown keeps its surgeries on the board; a failed load of another
    // theatre empties it, so no theatre's surgeries stand under another's name.
    void aFailedLoadOfAnotherTheatreEmptiesTheBoard()
    {
        OTScheduleScreen screen(service());
        screen.resize(1024, 768);
        QVERIFY(showActive(screen));
        QVERIFY(settleNetwork());
        QCOMPARE(screen.selectedTheatre(), QStringLiteral("OT-1"));
        const size_t shown = screen.surgeries().size();
        QVERIFY(shown > 0); // the demo day of OT-1
        auto* board = screen.findChild<LoadStateStack*>();
        QVERIFY(board);
        // The path stops before the theatre's id, so the same fault serves for OT-1 and for OT-3.
        // It is added once before each load, as one answer uses it up.
        const ServerFault away = ServerFault::answer(QStringLiteral("/api/hms/ot/theatres/"), 503,
                                                     R"({"message":"Theatres are away"})", QStringLiteral("GET"));

        QVERIFY(rig.server.addFault(away));
        screen.findChild<QPushButton*>(QStringLiteral("otLoad"))->click();
        QVERIFY(settleNetwork());
        // Loading the same theatre again failed, so the board keeps its surgeries and stays on the
        // content page. What it shows is older, but still belongs to the theatre named.
        QCOMPARE(screen.surgeries().size(), shown);
        QCOMPARE(board->page(), LoadStateStack::Page::Content);
        QCOMPARE(heading(screen, 1), QStringLiteral("In-Progress (1)"));

        QVERIFY(rig.server.addFault(away));
        screen.chooseTheatre(QStringLiteral("OT-3"));
        QVERIFY(settleNetwork());
        // The selection moves to OT-3 although its load failed. Keeping the old surgeries would
        // put those of OT-1 under that name, so the list is emptied and the error page takes the
        // board's place.
        QCOMPARE(screen.selectedTheatre(), QStringLiteral("OT-3"));
        QVERIFY(screen.surgeries().empty());
        QCOMPARE(board->page(), LoadStateStack::Page::Error);
        QVERIFY2(board->errorLabel()->text().startsWith(QStringLiteral("Error: ")), qPrintable(board->errorLabel()->text()));
    }

    void theatreFieldAndQuickSwitch()
    {
        OTScheduleScreen screen(service());
        screen.resize(1024, 768);
        QVERIFY(showActive(screen));
        QVERIFY(settleNetwork());
        saveGrab(screen, QStringLiteral("ot-1024"));
        QCOMPARE(heading(screen, 1), QStringLiteral("In-Progress (1)")); // the demo day of OT-1
        auto* field = screen.findChild<QLineEdit*>(QStringLiteral("otTheatreField"));
        auto* chips = screen.findChild<FilterChips*>(QStringLiteral("otChip"));
        field->clear();
        // Loading with an empty field leaves OT-1 selected and its chip marked, and the field is
        // not filled in again.
        screen.findChild<QPushButton*>(QStringLiteral("otLoad"))->click();
        QVERIFY(settleNetwork());
        QCOMPARE(screen.selectedTheatre(), QStringLiteral("OT-1"));
        QCOMPARE(field->text(), QString());
        QCOMPARE(chips->current(), QStringLiteral("OT-1 (Main General)"));
        QTest::keyClicks(field, QStringLiteral("OT-3"));
        QTest::keyClick(field, Qt::Key_Return);
        QVERIFY(settleNetwork());
        // The chip's label holds the id and a name, while the field holds the id alone; the chip
        // is still found and marked.
        QCOMPARE(chips->current(), QStringLiteral("OT-3 (Orthopedics)"));
        field->setText(QStringLiteral("Cath Lab"));
        QTest::keyClick(field, Qt::Key_Return);
        QVERIFY(settleNetwork());
        // A theatre without a chip can be entered as well. No chip is marked then, so the row does
        // not go on naming OT-3 over another theatre's board.
        QCOMPARE(chips->current(), QString());
        QVERIFY(screen.surgeries().empty());
    }
};

QTEST_MAIN(TestOtSchedule)
#include "tst_ot_schedule.moc"

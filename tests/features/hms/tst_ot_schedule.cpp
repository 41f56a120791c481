// The theatre board against the stand-in server, in India's time zone: a surgery picked for 09:30 is
// sent as 04:00 UTC and shown at 09:30 again; a refused scheduling keeps the dialog with what was typed;
// a missing time sends nothing; a cancelled surgery leaves the board; the theatre field and the quick
// switch. With KELVORA_GRAB_DIR set, pictures of the board at 1366 and 1024 px are saved there.

#include "features/hms/screens/ot_schedule_screen.h"
#include "features/hms/widgets/hms_screen_parts.h"
#include "hms_rig.h"
#include "support/settle.h"
#include "support/shown.h"
#include "support/toasts.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>

#include <ctime>

using namespace kelvora;
using namespace kelvora::testing;

class TestOtSchedule : public QObject {
    Q_OBJECT

    HospitalRig rig;

    HmsService& service() { return rig.container->read(hmsServiceProvider); }

    static QString heading(OTScheduleScreen& s, int column) { return s.findChild<QLabel*>(QStringLiteral("otHeading%1").arg(column))->text(); }

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("TZ", "Asia/Kolkata");
        tzset();
        QVERIFY2(rig.start(), qPrintable(rig.server.log()));
    }
    void init() { rig.server.resetControls(); }

    void statusesToColumns()
    {
        const QStringList statuses{"Scheduled", "InProgress", "Completed", "Cancelled", "inprogress", "Postponed"};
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
        grabTo(screen, QStringLiteral("ot-1366"));
        screen.chooseTheatre(QStringLiteral("OT-3"));
        QVERIFY(settleNetwork());

        ScheduleSurgeryDialog* dialog = screen.showScheduleDialog();
        QCOMPARE(dialog->findChild<QLineEdit*>(QStringLiteral("otTheatreId"))->text(), QStringLiteral("OT-3"));
        QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("otPatientId")), QStringLiteral("pat-1"));
        QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("otSurgeryName")), QStringLiteral("Hernia Repair"));
        QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("otSurgeonId")), QStringLiteral("doc-1"));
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
        auto* picker = dialog->findChild<QDialog*>(QStringLiteral("otTimePicker"));
        QVERIFY(picker && picker->isVisible());
        picker->findChild<QTimeEdit*>(QStringLiteral("otTimeEdit"))->setTime(QTime(9, 30));
        picker->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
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
        QVERIFY(bodies && bodies->size() == 2);
        const json sent = json::parse(bodies->back().toStdString());
        QCOMPARE(readString(sent, "scheduledStartTime"), day.toString(Qt::ISODate) + QStringLiteral("T04:00:00.000Z"));
        QCOMPARE(readString(sent, "encounterId"), QStringLiteral("DUMMY-ENC"));
        QVERIFY(toasts().contains(QStringLiteral("Surgery Scheduled: Surgical procedure successfully scheduled.")));
        QCOMPARE(screen.surgeries().size(), size_t(1));
        const QString id = screen.surgeries().front().id;
        QCOMPARE(screen.findChild<QLabel*>(QStringLiteral("otTime_") + id)->text(), QStringLiteral("09:30 AM"));
        QCOMPARE(heading(screen, 0), QStringLiteral("Scheduled (1)"));

        // Cancelled: off the board, in place, without a reload.
        rig.server.clearRequestCounts();
        screen.updateStatus(screen.surgeries().front(), QStringLiteral("Cancelled"));
        QVERIFY(settleNetwork());
        QCOMPARE(rig.server.requestCount(QStringLiteral("/api/hms/ot/theatres")), 0);
        QCOMPARE(heading(screen, 0), QStringLiteral("Scheduled (0)"));
        QVERIFY(!screen.findChild<QLabel*>(QStringLiteral("otTime_") + id));
    }

    void theatreFieldAndQuickSwitch()
    {
        OTScheduleScreen screen(service());
        screen.resize(1024, 768);
        QVERIFY(showActive(screen));
        QVERIFY(settleNetwork());
        grabTo(screen, QStringLiteral("ot-1024"));
        QCOMPARE(heading(screen, 1), QStringLiteral("In-Progress (1)")); // the demo day of OT-1
        auto* field = screen.findChild<QLineEdit*>(QStringLiteral("otTheatreField"));
        auto* chips = screen.findChild<FilterChips*>(QStringLiteral("otChip"));
        field->clear();
        screen.findChild<QPushButton*>(QStringLiteral("otLoad"))->click();
        QVERIFY(settleNetwork());
        QCOMPARE(screen.selectedTheatre(), QStringLiteral("OT-1"));
        QCOMPARE(field->text(), QString());
        QCOMPARE(chips->current(), QStringLiteral("OT-1 (Main General)"));
        QTest::keyClicks(field, QStringLiteral("OT-3"));
        QTest::keyClick(field, Qt::Key_Return);
        QVERIFY(settleNetwork());
        QCOMPARE(chips->current(), QStringLiteral("OT-3 (Orthopedics)"));
        field->setText(QStringLiteral("Cath Lab"));
        QTest::keyClick(field, Qt::Key_Return);
        QVERIFY(settleNetwork());
        QCOMPARE(chips->current(), QString());
        QVERIFY(screen.surgeries().empty());
    }
};

QTEST_MAIN(TestOtSchedule)
#include "tst_ot_schedule.moc"

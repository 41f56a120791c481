// The nursing station: which beds are inpatients, the "Admitted" column and the admissions of today, the
// table over the stand-in server's wards, and forms that say they cannot store anything instead of
// claiming they did. With KELVORA_GRAB_DIR set, a picture of the station is saved there.

#include "features/hms/screens/nursing_dashboard_screen.h"
#include "features/hms/widgets/hms_kpi_card.h"
#include "hms_rig.h"
#include "support/settle.h"
#include "support/shown.h"
#include "support/toasts.h"
#include "widgets/text_table.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <ctime>

using namespace kelvora;
using namespace kelvora::hms;
using namespace kelvora::testing;

namespace {

BedDto bed(const QString& status, std::optional<QString> patient)
{
    // The status serves as the bed number too, which tells the beds of a list apart. An empty
    // optional stands for a bed without a patient's name.
    BedDto b;
    b.bedNumber = status;
    b.status = status;
    b.patientName = std::move(patient);
    return b;
}

} // namespace

// The first functions check plain logic on beds built by hand. The last one starts a server of its
// own, so nothing stored there reaches the others.
class TestNursingStation : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Set before any local time is made: the rows of admitted_data are local times, and the
        // one given in UTC is "Today" only in a zone far enough ahead. tzset makes the C library
        // read the variable again.
        qputenv("TZ", "Asia/Kolkata");
        tzset();
    }

    void inpatients()
    {
        WardDto a;
        a.name = QStringLiteral("A");
        // Both conditions are needed: "Occupied" without a name is no inpatient, nor is a name
        // left on a bed that is being cleaned or is available. Letter case does not matter, as
        // "OCCUPIED" and "occupied" both count. That leaves Ravi and Sita, in the order of the
        // wards.
        a.beds = {bed(QStringLiteral("OCCUPIED"), QStringLiteral("Ravi")), bed(QStringLiteral("Occupied"), std::nullopt),
                  bed(QStringLiteral("Cleaning"), QStringLiteral("Old")), bed(QStringLiteral("Available"), QStringLiteral("Old"))};
        WardDto b;
        b.name = QStringLiteral("B");
        b.beds = {bed(QStringLiteral("occupied"), QStringLiteral("Sita"))};
        const std::vector<Inpatient> found = activeInpatients({a, b});
        QCOMPARE(int(found.size()), 2);
        QCOMPARE(found[0].wardName, QStringLiteral("A"));
        QCOMPARE(*found[1].bed.patientName, QStringLiteral("Sita"));
    }

    void admitted_data()
    {
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<QString>("text");
        // A fixed day, handed to the functions under test, keeps the expected texts independent of
        // the clock.
        const QDate today(2026, 3, 10);
        QTest::newRow("none") << QDateTime() << "—";
        QTest::newRow("this morning") << QDateTime(today, QTime(0, 30)) << "Today";
        // 20:00 UTC on the 9th is already the 10th in India.
        QTest::newRow("late UTC is today here") << QDateTime(today.addDays(-1), QTime(20, 0), Qt::UTC) << "Today";
        // Calendar days are counted, not spans of 24 hours: 23:00 on the 9th is one day ago as
        // soon as the 10th begins, an hour later.
        QTest::newRow("yesterday") << QDateTime(today.addDays(-1), QTime(23, 0)) << "1 day ago";
        QTest::newRow("three days") << QDateTime(today.addDays(-3), QTime(9, 0)) << "3 days ago";
    }

    void admitted()
    {
        QFETCH(QDateTime, when);
        QFETCH(QString, text);
        // The invalid QDateTime of the row "none" becomes an empty optional, the form in which a
        // bed carries no admission date.
        const std::optional<QDateTime> moment = when.isValid() ? std::optional(when) : std::nullopt;
        QCOMPARE(admittedText(moment, QDate(2026, 3, 10)), text);
        std::vector<Inpatient> one{{QStringLiteral("W"), BedDto{}}};
        one[0].bed.admittedDate = moment;
        // The same moment goes through the count of today's admissions, so the column and the
        // count cannot disagree about what today is.
        QCOMPARE(admittedOn(one, QDate(2026, 3, 10)), text == QLatin1String("Today") ? 1 : 0);
    }

    void stationOverTheServer()
    {
        HospitalRig rig;
        QVERIFY2(rig.start(), qPrintable(rig.server.log()));
        NursingDashboardScreen screen(rig.container->read(hmsProvider));
        screen.resize(1200, 720);
        QVERIFY(showActive(screen));
        QVERIFY(settleNetwork());
        // The number comes from the screen itself, so the table and the counter are checked
        // against each other and not against a fixed size of the demo data.
        const int rows = int(screen.inpatients().size());
        QVERIFY(rows >= 2);
        QCOMPARE(screen.table()->rowCount(), rows);
        QCOMPARE(screen.findChild<KpiCard*>(QStringLiteral("nursingKpiPatients"))->value(), QString::number(rows));
        QCOMPARE(screen.table()->cell(0, 4).text.endsWith(QStringLiteral("days ago")), true); // the demo's nine-day stay
        saveGrab(screen, QStringLiteral("nursing_station"));

        screen.showVitalsDialog(QStringLiteral("G-101"), QStringLiteral("Sunita Devi"));
        auto* vitals = shownTopLevel<VitalsDialog>(QStringLiteral("vitalsDialog"));
        QVERIFY(vitals);
        // Every opening starts from the same four values.
        const QStringList filled{QStringLiteral("120/80"), QStringLiteral("72"), QStringLiteral("98.6"), QStringLiteral("98")};
        for (int i = 0; i < 4; ++i)
            QCOMPARE(vitals->field(i)->text(), filled[i]);
        // With the text selected, the typed 88 replaces 72 instead of being added to it.
        vitals->field(1)->selectAll();
        vitals->field(1)->setFocus();
        QTest::keyClicks(vitals->field(1), QStringLiteral("88"));
        vitals->findChild<QPushButton*>(QStringLiteral("vitalsDialogSave"))->click();
        QVERIFY(toasts().contains(QStringLiteral("Not Saved: Nursing entries are not stored yet.")));
        QVERIFY(vitals->isVisible());
        QCOMPARE(vitals->field(1)->text(), QStringLiteral("88"));
        saveGrab(*vitals, QStringLiteral("nursing_vitals"));
        vitals->close();

        screen.showNotesDialog(QStringLiteral("G-101"), QStringLiteral("Sunita Devi"));
        auto* note = shownTopLevel<NursingNoteDialog>(QStringLiteral("nursingNoteDialog"));
        // The toast of the vitals form may still be showing, so the number is compared before and
        // after; an empty list cannot be expected.
        const int before = int(toasts().size());
        QTest::keyClicks(note->note(), QStringLiteral("   "));
        note->findChild<QPushButton*>(QStringLiteral("nursingNoteDialogSave"))->click();
        QCOMPARE(int(toasts().size()), before); // a blank note does nothing
        note->close();
        // Lets the events left by closing the dialogs run while the screen and the rig still
        // exist.
        settleEvents();
    }
};

QTEST_MAIN(TestNursingStation)
#include "tst_nursing_station.moc"

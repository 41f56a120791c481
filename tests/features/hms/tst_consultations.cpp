// Consultations under way and ended, against the stand-in server: the first patient in consultation is
// the hub's banner and is resumed from it; an
// encounter ended from a desk the queue opened leaves the queue's "In Consultation" column (the queue
// asks again once the desk has gone), and a closed encounter opens read-only: nothing can be saved,
// ordered or ended again.

#include "features/hms/screens/appointment_queue_screen.h"
#include "features/hms/screens/doctor_desk_hub_screen.h"
#include "features/hms/screens/doctor_desk_screen.h"
#include "hms_rig.h"
#include "support/mnemonic_marks.h"
#include "support/settle.h"
#include "support/shown.h"
#include "widgets/load_state_stack.h"
#include "widgets/page_window.h"
#include "widgets/text_table.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QTest>

using namespace kelvora;
using namespace kelvora::testing;
using namespace std::chrono_literals;

namespace {

// Gives the desk in the first visible page window that holds one, or null. Hidden windows are
// passed over, so a page that is closed but not yet deleted does not count as open; the tests also
// use the null to check that a desk has gone. The caller does not own the result.
DoctorDeskScreen* openDesk()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* page = qobject_cast<PageWindow*>(w); page && page->isVisible())
            if (auto* desk = qobject_cast<DoctorDeskScreen*>(page->screen()))
                return desk;
    return nullptr;
}

void closePages()
{
    // topLevelWidgets() returns its own list, so closing windows does not change the one being
    // walked.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* page = qobject_cast<PageWindow*>(w); page && page->isVisible()) {
            if (auto* desk = qobject_cast<DoctorDeskScreen*>(page->screen()))
                desk->close();
            page->close();
        }
    // Events queued by the closing get their turn here, before the next test starts.
    settleEvents();
}

} // namespace

// One rig serves every test, so appointments booked by one are still on the server for the next.
// That is why the tests ask for at least two consultations or look up their own ids, and why the
// order of the slots matters for the last one.
class TestConsultations : public QObject {
    Q_OBJECT

    HospitalRig rig;

    HmsService& service() { return rig.container->read(hmsServiceProvider); }

    // A new appointment of today for a demo patient, its encounter opened and the appointment in consultation.
    std::pair<QString, QString> inConsultation(const char* patientId)
    {
        // The three requests build on each other: the booking gives the id that both the encounter
        // and the status change need. The time is now, which puts the appointment among today's.
        // The pair returned is the appointment's id first, then the encounter's.
        const json booked = rig.post(QStringLiteral("/api/hms/opd/appointments"),
                                     {{"patientId", patientId}, {"doctorId", "doc-1"},
                                      {"scheduledTime", QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString()}});
        const QString appointmentId = readString(booked, "id");
        const json encounter = rig.post(QStringLiteral("/api/hms/clinical/encounters"), {{"appointmentId", appointmentId.toStdString()}});
        rig.server.sendJson("PUT", QStringLiteral("/api/hms/opd/appointments/") + appointmentId + QStringLiteral("/status"),
                            {{"status", "InConsultation"}}, rig.token);
        return {appointmentId, readString(encounter, "id")};
    }

private Q_SLOTS:
    // If the server does not start, Qt Test runs none of the tests, and the message carries the
    // server's log.
    void initTestCase() { QVERIFY2(rig.start(), qPrintable(rig.server.log())); }
    // Runs after each test, a failed one too, so openDesk() cannot find a desk left over from an
    // earlier test.
    void cleanup() { closePages(); }

    // Two patients in consultation: the count says 2, the in-cabin banner shows the first in list order
    // and resumes it; the hub has three tabs (waiting, completed, lookup) and lists the other nowhere.
    void theFirstPatientInConsultationIsInTheBanner()
    {
        // Both are in consultation before the hub is built, so its first load already finds them.
        const auto [firstAppointment, firstEncounter] = inConsultation("pat-4");
        const auto [secondAppointment, secondEncounter] = inConsultation("pat-6");
        DoctorDeskHubScreen hub(rig.container->read(hmsProvider), service(), 30s);
        hub.resize(1280, 800);
        QVERIFY(showActive(hub));
        QVERIFY(settleNetwork());

        // The expected order comes from the same state the hub was given, put through the hub's
        // own grouping, so the test does not assume which patient is first.
        const auto consulting = DoctorDeskHubScreen::group(rig.container->read(hmsProvider).state().todayAppointments).consulting;
        QVERIFY(consulting.size() >= 2);
        auto* tabs = hub.findChild<QTabWidget*>(QStringLiteral("hubTabs"));
        QCOMPARE(tabs->count(), 3);
        QVERIFY(tabs->tabText(DoctorDeskHubScreen::waitingTab).startsWith(QStringLiteral("Today's Waiting Queue (")));
        QVERIFY(tabs->tabText(DoctorDeskHubScreen::completedTab).startsWith(QStringLiteral("Completed Consultations (")));
        QCOMPARE(tabs->tabText(DoctorDeskHubScreen::lookupTab), QStringLiteral("Patient Medical Lookup"));
        QVERIFY(!hub.findChild<TextTableView*>(QStringLiteral("hubConsultingList")));
        // An appointment can come without its patient, and the banner then shows this text in
        // place of a name.
        const QString firstName = consulting.front().patient ? consulting.front().patient->fullName : QStringLiteral("Unknown Patient");
        QCOMPARE(hub.findChild<QLabel*>(QStringLiteral("hubBannerName"))->text(), firstName);
        QString expected;
        // The front of the list may be an appointment this test did not book. Its encounter is
        // then unknown, expected stays empty, and the check below goes no further than that a desk
        // opened.
        for (const auto& [appointment, encounter] : {std::pair{firstAppointment, firstEncounter}, std::pair{secondAppointment, secondEncounter}})
            if (consulting.front().id == appointment)
                expected = encounter;
        auto* open = hub.findChild<QPushButton*>(QStringLiteral("hubBannerAction"));
        QVERIFY(open);
        QCOMPARE(open->text(), QStringLiteral("Open EMR Desk"));
        open->click();
        QVERIFY(settleNetwork());
        DoctorDeskScreen* desk = openDesk();
        QVERIFY(desk);
        if (!expected.isEmpty())
            QCOMPARE(desk->encounterId(), expected);
    }

    // The tabs' labels, counts included, may not fit one line in the smallest window: a tab that does
    // not fit takes a second line instead of hiding behind arrows, and each still opens its tab.
    void theTabsTakeASecondLineInASmallWindow()
    {
        DoctorDeskHubScreen hub(rig.container->read(hmsProvider), service(), 30s);
        hub.resize(1280, 800);
        QVERIFY(showActive(hub));
        QVERIFY(settleNetwork());
        auto* tabs = hub.findChild<QTabWidget*>(QStringLiteral("hubTabs"));
        auto* card = hub.findChild<QWidget*>(QStringLiteral("hubTabsCard"));
        // Each tab has a push button named after its index, "hubTab" and the number. The buttons
        // and the tab widget have to agree, which the end of this test checks in both directions.
        auto choice = [&](int tab) { return hub.findChild<QPushButton*>(QStringLiteral("hubTab%1").arg(tab)); };
        const int waiting = int(DoctorDeskHubScreen::group(rig.container->read(hmsProvider).state().todayAppointments).waiting.size());
        QCOMPARE(choice(DoctorDeskHubScreen::waitingTab)->text(), QStringLiteral("Today's Waiting Queue (%1)").arg(waiting));
        for (const QSize size : {QSize(1280, 800), QSize(688, 536)}) {
            // The same hub is resized rather than built anew, so the buttons must be laid out
            // again while it is showing.
            hub.resize(size);
            settleEvents();
            // Buttons on one line share the same top edge, so the number of different values is
            // the number of lines.
            QSet<int> lines;
            for (int tab = 0; tab < tabs->count(); ++tab) {
                QPushButton* b = choice(tab);
                QVERIFY(b->isVisible());
                // The button's corner is moved into the card's coordinates, and its whole
                // rectangle must lie inside; a button cut off at the edge fails even though it
                // counts as visible.
                QVERIFY2(card->rect().contains(QRect(b->mapTo(card, QPoint()), b->size())), qPrintable(b->text()));
                // No button may be narrower than it asks to be, or its label would be squeezed
                // instead of moved to a second line.
                QVERIFY(b->width() >= b->sizeHint().width());
                lines << b->mapTo(card, QPoint()).y();
            }
            // Only the wide window is held to one line. Whether the small one needs two depends on
            // the font, so there it is enough that each button fits.
            if (size.width() == 1280)
                QCOMPARE(lines.size(), 1);
        }
        // First from button to page, then from page to button: a click changes the current tab,
        // and a tab changed in code moves the checked button.
        QTest::mouseClick(choice(DoctorDeskHubScreen::lookupTab), Qt::LeftButton);
        QCOMPARE(tabs->currentIndex(), int(DoctorDeskHubScreen::lookupTab));
        QVERIFY(hub.findChild<QLineEdit*>(QStringLiteral("hubSearch"))->isVisible());
        tabs->setCurrentIndex(DoctorDeskHubScreen::completedTab);
        QVERIFY(choice(DoctorDeskHubScreen::completedTab)->isChecked());
        QVERIFY(!choice(DoctorDeskHubScreen::lookupTab)->isChecked());
    }

    void anEndedEncounterLeavesTheQueueAndOpensReadOnly()
    {
        const auto [appointmentId, encounterId] = inConsultation("pat-2");
        // The queue is built once the appointment is in consultation, so its first load already
        // offers the resume button, named after the appointment's id.
        AppointmentQueueScreen queue(rig.container->read(hmsProvider), service(), 30s);
        queue.resize(1280, 800);
        QVERIFY(showActive(queue));
        QVERIFY(settleNetwork());
        auto* resume = queue.findChild<QPushButton*>(QStringLiteral("queueResume_") + appointmentId);
        QVERIFY(resume);
        resume->click();
        QVERIFY(settleNetwork());
        DoctorDeskScreen* desk = openDesk();
        QVERIFY(desk);
        // The desk must have picked up the encounter opened above, not started another for the
        // same appointment.
        QCOMPARE(desk->encounterId(), encounterId);
        // Ending closes the desk's window, so the pointer is not used again after this click.
        QTest::mouseClick(desk->findChild<QPushButton*>(QStringLiteral("deskEnd")), Qt::LeftButton);
        QVERIFY(settleNetwork());
        QVERIFY(!openDesk());
        // The queue asked again: the appointment is completed and offers no resume.
        settleEvents();
        QVERIFY(!queue.findChild<QPushButton*>(QStringLiteral("queueResume_") + appointmentId));
        // The card is still there, so the missing button means the appointment's state changed and
        // not that it dropped out of the queue.
        QVERIFY(queue.findChild<QWidget*>(QStringLiteral("queueCard_") + appointmentId));

        // Opened again, the closed encounter can be read and not changed.
        DoctorDeskScreen closed(service(), encounterId);
        QVERIFY(showActive(closed));
        QVERIFY(settleNetwork());
        // Checked first, so that the disabled controls below are those of a loaded encounter and
        // not of a page still loading or failed.
        QCOMPARE(closed.findChild<LoadStateStack*>(QStringLiteral("deskBody"))->page(), LoadStateStack::Page::Content);
        QVERIFY(closed.isClosed());
        QVERIFY(closed.findChild<QLabel*>(QStringLiteral("deskClosedNotice"))->isVisible());
        // The name is also the failure message, as the loop would otherwise not tell which button
        // was enabled.
        for (const char* name : {"deskSaveDraft", "deskEnd", "deskSaveVitals", "deskSaveNotes", "deskAddMedication", "deskSubmitLab"})
            QVERIFY2(!closed.findChild<QPushButton*>(QString::fromLatin1(name))->isEnabled(), name);
        auto* weight = closed.findChild<QLineEdit*>(QStringLiteral("vitalsWeight"));
        QVERIFY(!weight->isEnabled());
        // Loading this desk and ending the encounter sent requests of their own; from here only
        // what the next steps send is counted.
        rig.server.clearRequestCounts();
        closed.findChild<QTabWidget*>(QStringLiteral("deskTabs"))->setFocus();
        // Disabled buttons do not stop the shortcut or a direct call, so saving and ending are
        // tried by those ways too, and each has to refuse by itself.
        QTest::keyClick(&closed, Qt::Key_S, Qt::ControlModifier);
        closed.saveEncounter();
        closed.endEncounter();
        // Waiting before counting gives a request that was sent after all the time to reach the
        // server.
        QVERIFY(settleNetwork());
        QCOMPARE(rig.server.requestCount(QStringLiteral("/api/hms/clinical/vitals"), QStringLiteral("POST")), 0);
        QCOMPARE(rig.server.requestCount(QStringLiteral("/api/hms/clinical/encounters/"), QStringLiteral("PUT")), 0);
        QVERIFY(closed.unsavedTabs().isEmpty());
    }

    // With nobody in the cabin the banner calls the next patient; its button shows its "&" as written.
    // (Last: it ends every consultation of the day.)
    void theNextInQueueBannerShowsItsButtonAsWritten()
    {
        // The server is asked for today's list, so consultations left by the earlier tests are
        // ended along with any others. One left over would keep the banner on that patient.
        for (const json& a : rig.get(QStringLiteral("/api/hms/opd/appointments/today")))
            if (readString(a, "status") == QLatin1String("InConsultation"))
                rig.server.sendJson("PUT", QStringLiteral("/api/hms/opd/appointments/") + readString(a, "id") + QStringLiteral("/status"),
                                    {{"status", "Completed"}}, rig.token);
        // A new booking makes sure somebody is waiting, or the banner would have no one to call.
        rig.post(QStringLiteral("/api/hms/opd/appointments"),
                 {{"patientId", "pat-4"}, {"doctorId", "doc-1"},
                  {"scheduledTime", QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString()}});
        DoctorDeskHubScreen hub(rig.container->read(hmsProvider), service(), 30s);
        hub.resize(1280, 800);
        QVERIFY(showActive(hub));
        QVERIFY(settleNetwork());
        // Makes sure the hub sees an empty cabin; otherwise the button would be the one that
        // reopens a desk.
        QVERIFY(DoctorDeskHubScreen::group(rig.container->read(hmsProvider).state().todayAppointments).consulting.empty());
        auto* call = hub.findChild<QPushButton*>(QStringLiteral("hubBannerAction"));
        QVERIFY(call);
        // Qt takes a single "&" in a button's text as the mark of a shortcut letter and does not
        // draw it, so the text is compared as it appears on screen and not as it is stored.
        QCOMPARE(testing::shownText(call->text()), QStringLiteral("Call Patient & Consult"));
        // The same holds for the rest of the hub: no text in it may turn an "&" into a shortcut
        // mark by accident.
        QCOMPARE(testing::mnemonicMarks(&hub), QStringList());
    }
};

// These tests show real widgets, so they need the full application object that this macro creates.
QTEST_MAIN(TestConsultations)
#include "tst_consultations.moc"

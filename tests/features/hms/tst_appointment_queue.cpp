// The day's queue against the stand-in server: which column and counter each status goes to, calling
// the next patient in (one encounter, the doctor desk of its id, the card moved once the status reply
// lands), the refresh on the clock and its end with the screen, and what a missing encounter shows.
// With KELVORA_GRAB_DIR set, pictures of the queue at 1280 and 799 px are saved there.

#include "core/widgets/app_notification.h"
#include "features/hms/screens/appointment_queue_screen.h"
#include "support/widget_fit.h"
#include "support/mock_clock.h"
#include "support/settle.h"
#include "support/toasts.h"
#include "support/signed_in_api.h"
#include "widgets/page_window.h"
#include "support/await.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace kelvora;
using namespace kelvora::testing;
using namespace std::chrono_literals;

namespace {

// The doctor desk pages open, by the encounter id they were opened with.
QStringList openDesks()
{
    QStringList ids;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* page = qobject_cast<PageWindow*>(w); page && page->isVisible() && page->screen()
                                                       && page->screen()->objectName() == QStringLiteral("doctorDeskScreen"))
            ids << page->screen()->property("encounterId").toString();
    return ids;
}

void closeDesks()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* page = qobject_cast<PageWindow*>(w))
            page->close();
    settleEvents();
}

} // namespace

class TestAppointmentQueue : public QObject {
    Q_OBJECT

    TestServer server;
    std::unique_ptr<SignedInApi> client;
    std::unique_ptr<HmsService> service;
    std::unique_ptr<HmsNotifier> hms;

    // A new appointment of today for a demo patient, straight on the server.
    QString bookToday(const char* patientId)
    {
        CreateAppointmentRequest req;
        req.patientId = QString::fromLatin1(patientId);
        req.doctorId = QStringLiteral("doc-1");
        req.scheduledTime = QDateTime::currentDateTime();
        const auto booked = await(service->createAppointment(req));
        return booked.isSuccess() ? booked.data().id : QString();
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(server.start(), qPrintable(server.log()));
        client = std::make_unique<SignedInApi>(server, TestServer::kHospitalAdminEmail);
        service = std::make_unique<HmsService>(*client->api);
    }
    void init()
    {
        server.resetControls();
        hms = std::make_unique<HmsNotifier>(*service);
    }
    void cleanup() { closeDesks(); }

    void statusesToColumnsAndCounters()
    {
        const QStringList statuses{"Scheduled", "CheckedIn", "InConsultation", "Completed", "Cancelled", "NoShow"};
        const int columns[] = {0, 0, 1, 2, -1, -1};
        std::vector<HmsAppointmentDto> day;
        for (int i = 0; i < statuses.size(); ++i) {
            QCOMPARE(AppointmentQueueScreen::columnOf(statuses[i]), columns[i]);
            HmsAppointmentDto a;
            a.status = statuses[i];
            day.push_back(a);
        }
        const auto c = AppointmentQueueScreen::count(day);
        QCOMPARE(c.total, 6);
        QCOMPARE(c.waiting, 2);
        QCOMPARE(c.inConsultation, 1);
        QCOMPARE(c.completed, 1);
    }

    void callNextStartsOneEncounterAndOpensTheDesk()
    {
        const QString id = bookToday("pat-4");
        QVERIFY(!id.isEmpty());
        MockClock clock(QDateTime::currentDateTime());
        AppointmentQueueScreen screen(*hms, *service, 5s);
        screen.resize(1280, 800);
        screen.show();
        QVERIFY(settleNetwork());
        auto* start = screen.findChild<QPushButton*>(QStringLiteral("queueStart_") + id);
        QVERIFY(start);
        saveGrab(screen, QStringLiteral("queue-1280"));
        server.clearRequestCounts();

        start->setFocus();
        QTest::keyClick(start, Qt::Key_Space);
        QVERIFY(settleNetwork());
        QCOMPARE(server.requestCount(QStringLiteral("/api/hms/clinical/encounters"), QStringLiteral("POST")), 1);
        const auto timeline = await(service->getPatientTimeline(QStringLiteral("pat-4")));
        QString encounterId;
        for (const json& e : timeline.data())
            if (readString(e, "appointmentId") == id)
                encounterId = readString(e, "id");
        QVERIFY(!encounterId.isEmpty());
        QCOMPARE(openDesks(), QStringList{encounterId});
        // The card stands in "In Consultation" now, with its resume and complete buttons.
        QVERIFY(!screen.findChild<QPushButton*>(QStringLiteral("queueStart_") + id));
        QVERIFY(screen.findChild<QPushButton*>(QStringLiteral("queueResume_") + id));

        // "Resume Consult" finds the same encounter through the timeline.
        closeDesks();
        screen.findChild<QPushButton*>(QStringLiteral("queueResume_") + id)->click();
        QVERIFY(settleNetwork());
        QCOMPARE(openDesks(), QStringList{encounterId});
    }

    void theRefreshRunsOnTheClockUntilTheScreenGoes()
    {
        MockClock clock(QDateTime::currentDateTime());
        auto screen = std::make_unique<AppointmentQueueScreen>(*hms, *service, 5s);
        screen->show();
        QVERIFY(settleNetwork());
        server.clearRequestCounts();
        clock.advance(4s);
        QVERIFY(settleNetwork());
        QCOMPARE(server.requestCount(QStringLiteral("/api/hms/opd/appointments/today")), 0);
        clock.advance(1s);
        QVERIFY(settleNetwork());
        QCOMPARE(server.requestCount(QStringLiteral("/api/hms/opd/appointments/today")), 1);
        // A booking made elsewhere shows after the next tick.
        const QString id = bookToday("pat-6");
        clock.advance(5s);
        QVERIFY(settleNetwork());
        QVERIFY(screen->findChild<QPushButton*>(QStringLiteral("queueStart_") + id));
        screen.reset();
        server.clearRequestCounts();
        clock.advance(30s);
        QVERIFY(settleNetwork());
        QCOMPARE(server.requestCount(QStringLiteral("/api/hms/opd/appointments/today")), 0);
    }

    void missingEncountersAreNamed()
    {
        const QString id = bookToday("pat-2");
        AppointmentQueueScreen screen(*hms, *service);
        screen.resize(799, 800);
        screen.show();
        QVERIFY(settleNetwork());
        QVERIFY(!screen.boardIsWide());
        saveGrab(screen, QStringLiteral("queue-799"));

        server.addFault(ServerFault::answer(QStringLiteral("/api/hms/clinical/encounters"), 200, R"({"id":42})", "POST", "application/json"));
        screen.findChild<QPushButton*>(QStringLiteral("queueStart_") + id)->click();
        QVERIFY(settleNetwork());
        QVERIFY(toasts().contains(QStringLiteral("Consultation Error: The new encounter has no id")));
        QVERIFY(openDesks().isEmpty());
        QVERIFY(screen.findChild<QPushButton*>(QStringLiteral("queueStart_") + id)); // still waiting

        // Put in consultation without an encounter: resuming finds none.
        QVERIFY(await(hms->updateAppointmentStatus(id, AppointmentStatus::inConsultation)));
        screen.findChild<QPushButton*>(QStringLiteral("queueResume_") + id)->click();
        QVERIFY(settleNetwork());
        QVERIFY(toasts().contains(QStringLiteral("Not Found: Active encounter not found for this appointment.")));
    }

    // A patient named in markup is shown by name: nothing is loaded from the "picture", and the queue opens.
    void aPatientNamedInMarkupIsShownByName()
    {
        CreatePatientRequest patient;
        patient.firstName = QStringLiteral("<img src=\"/dev/zero\">");
        patient.lastName = QStringLiteral("<b>Rao</b>");
        patient.dateOfBirth = QDateTime(QDate(1990, 1, 1), QTime(0, 0), Qt::UTC);
        patient.phoneNumber = QStringLiteral("9000000009");
        patient.emergencyContactName = QStringLiteral("<table><tr><td>x");
        const auto registered = await(service->registerPatient(patient));
        QVERIFY(registered.isSuccess());
        CreateAppointmentRequest req;
        req.patientId = registered.data().id;
        req.doctorId = QStringLiteral("doc-1");
        req.scheduledTime = QDateTime::currentDateTime();
        QVERIFY(await(service->createAppointment(req)).isSuccess());

        AppointmentQueueScreen screen(*hms, *service);
        screen.resize(1280, 800);
        screen.show();
        QVERIFY(settleNetwork());
        const QString shown = QStringLiteral("Patient: ") + registered.data().fullName;
        QVERIFY(registered.data().fullName.contains(QStringLiteral("<img")));
        QLabel* line = nullptr;
        for (QLabel* label : screen.findChildren<QLabel*>())
            if (label->text() == shown)
                line = label;
        QVERIFY(line);
        QVERIFY(line->isVisible());
        QCOMPARE(line->textFormat(), Qt::PlainText);
    }

    // A card's Cancel or Complete refused before anything is sent (an id no request can name): the error
    // comes back inside the button's own click and the cards are drawn anew, the clicked one after the
    // click (deleting it at once ended the program).
    void aCardsActionRefusedAtOnce_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("cancel") << QStringLiteral("queueCancel_..");
        QTest::newRow("complete") << QStringLiteral("queueComplete_..");
    }
    void aCardsActionRefusedAtOnce()
    {
        QFETCH(QString, button);
        server.addFault(ServerFault::answer(
            QStringLiteral("/api/hms/opd/appointments/today"), 200,
            R"([{"id":"..","patientId":"pat-1","tokenNumber":7,"status":"InConsultation","scheduledTime":"2026-01-05T04:00:00.000Z"}])",
            {}, "application/json"));
        AppointmentQueueScreen screen(*hms, *service);
        screen.resize(1280, 800);
        screen.show();
        QVERIFY(settleNetwork());
        const QPointer<QPushButton> clicked = screen.findChild<QPushButton*>(button);
        QVERIFY(clicked);
        QTest::mouseClick(clicked, Qt::LeftButton);
        QVERIFY(hms->state().error.has_value());
        settleEvents();
        QVERIFY(!clicked); // the old card is gone, a new one stands in its place
        QVERIFY(screen.findChild<QPushButton*>(button));
        QCOMPARE(server.requestCount(QStringLiteral("/api/hms/opd/appointments/"), QStringLiteral("PUT")), 0);
    }

    void anEmptyDayOrAFailedLoad()
    {
        server.addFault(ServerFault::answer(QStringLiteral("/api/hms/opd/appointments/today"), 500, R"({"message":"Queue offline"})", {}, "application/json"));
        AppointmentQueueScreen screen(*hms, *service);
        screen.show();
        QVERIFY(settleNetwork());
        QCOMPARE(screen.findChild<QLabel*>(QStringLiteral("queueError"))->text(), QStringLiteral("Error: Queue offline"));
    }
};

QTEST_MAIN(TestAppointmentQueue)
#include "tst_appointment_queue.moc"

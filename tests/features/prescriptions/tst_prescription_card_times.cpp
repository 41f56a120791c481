// A prescription card's day and time of upload, as the card paints them: on the machine's clock. The
// server writes the moment in UTC; at 20:00 UTC it is already the next day at 01:30 in India and still
// the same afternoon in New York, so a time or a day read on the UTC clock fails in either run.

#include "features/prescriptions/models/prescription_response.h"
#include "features/prescriptions/widgets/prescription_cards.h"
#include "support/shown.h"
#include "support/widget_fit.h"

#include <QTest>
#include <QTimeZone>

using namespace kelvora;
using json = nlohmann::ordered_json;

class TestPrescriptionCardTimes : public QObject {
    Q_OBJECT
private slots:
    void theCardShowsTheLocalDayAndTime_data()
    {
        QTest::addColumn<QString>("uploadedAt"); // as the server sends it
        QTest::addColumn<QString>("indiaDay");
        QTest::addColumn<QString>("indiaTime");
        QTest::addColumn<QString>("newYorkDay");
        QTest::addColumn<QString>("newYorkTime");
        QTest::newRow("evening in UTC, the next night in India")
            << QStringLiteral("2026-03-05T20:00:00.000Z") << QStringLiteral("06 Mar 2026") << QStringLiteral("01:30 AM")
            << QStringLiteral("05 Mar 2026") << QStringLiteral("03:00 PM");
        QTest::newRow("just after midnight in UTC, the evening before in New York")
            << QStringLiteral("2026-03-06T02:15:00.000Z") << QStringLiteral("06 Mar 2026") << QStringLiteral("07:45 AM")
            << QStringLiteral("05 Mar 2026") << QStringLiteral("09:15 PM");
    }
    void theCardShowsTheLocalDayAndTime()
    {
        QFETCH(QString, uploadedAt);
        const QByteArray zone = QTimeZone::systemTimeZoneId();
        const bool india = QTimeZone::systemTimeZone().offsetFromUtc(QDateTime::currentDateTimeUtc()) == 19800;
        const bool newYork = zone == "America/New_York";
        if (!india && !newYork)
            QSKIP("run in India's zone or in New York's");
        QFETCH(QString, indiaDay);
        QFETCH(QString, indiaTime);
        QFETCH(QString, newYorkDay);
        QFETCH(QString, newYorkTime);

        PrescriptionListModel model(QStringLiteral("http://127.0.0.1:1"));
        model.show({PrescriptionResponse::fromJson(json{{"id", "rx-1"},
                                                        {"customerName", "Ravi Kumar"},
                                                        {"imageUrl", ""},
                                                        {"uploadedAt", uploadedAt.toStdString()}})},
                   false);
        PrescriptionListView view(&model);
        view.resize(700, 300);
        QVERIFY(testing::showActive(view));
        QStringList painted;
        for (const testing::PaintedText& run : testing::paintedTexts(view.viewport()))
            painted << run.text;
        const QString joined = painted.join(QLatin1Char('|'));
        QVERIFY2(painted.contains(india ? indiaDay : newYorkDay), qPrintable(joined));
        QVERIFY2(painted.contains(india ? indiaTime : newYorkTime), qPrintable(joined));
    }
};

QTEST_MAIN(TestPrescriptionCardTimes)
#include "tst_prescription_card_times.moc"

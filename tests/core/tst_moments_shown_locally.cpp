// Moments the server writes in UTC, shown on the machine's clock, never as the server's text gives
// them. Each row is one place with the reading it uses: the customer history's sale and prescription
// times and a patient's encounter titles, the customer card's "Since", the price history's purchase day and sale time, a doctor's note
// day on the encounter desk, and the time of day on the appointment queue's cards and the doctor desk
// hub. The stored moments fall on another day in UTC than in India (20:00Z) or than in New York
// (02:00Z), so a reading of the UTC text fails in either run.

#include "core/date_text.h"
#include "core/json_readers.h"
#include "features/hms/logic/hms_texts.h"

#include <QTest>
#include <QTimeZone>

#include <functional>

using namespace kelvora;

namespace {

using Shown = std::function<QString(const QDateTime&)>;

Shown pattern(const QString& format)
{
    return [format](const QDateTime& moment) { return localText(moment, format); };
}

// How each place writes a moment.
Shown placeShows(const QString& place)
{
    if (place == QLatin1String("moment and time")) // the customer history, a patient's encounter titles
        return [](const QDateTime& moment) { return dateTime12h(moment); };
    if (place == QLatin1String("customer card"))
        return pattern(QStringLiteral("dd MMM yyyy"));
    if (place == QLatin1String("price history: purchase day"))
        return pattern(QStringLiteral("MMM dd, yyyy"));
    if (place == QLatin1String("price history: sale"))
        return pattern(QStringLiteral("MMM dd, yyyy hh:mm AP"));
    if (place == QLatin1String("encounter desk: note day"))
        return pattern(QStringLiteral("yyyy-MM-dd"));
    return [](const QDateTime& moment) { return hms::timeOfDay(moment); }; // queue cards, desk hub
}

} // namespace

class TestMomentsShownLocally : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        const QByteArray zone = QTimeZone::systemTimeZoneId();
        if (zone != "Asia/Kolkata" && zone != "America/New_York")
            QSKIP("run in India's zone or in New York's");
    }

    void onTheLocalClock_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("india");
        QTest::addColumn<QString>("newYork");
        const QString evening = QStringLiteral("2026-03-04T20:00:00.000Z"); // the next day in India
        const QString night = QStringLiteral("2026-03-05T02:00:00.000Z");   // the day before in New York
        QTest::newRow("customer history, encounter title, evening") << "moment and time" << evening << "05 Mar 2026, 01:30 AM"
                                                   << "04 Mar 2026, 03:00 PM";
        QTest::newRow("customer history, encounter title, night") << "moment and time" << night << "05 Mar 2026, 07:30 AM"
                                                 << "04 Mar 2026, 09:00 PM";
        QTest::newRow("customer card, evening") << "customer card" << evening << "05 Mar 2026" << "04 Mar 2026";
        QTest::newRow("customer card, night") << "customer card" << night << "05 Mar 2026" << "04 Mar 2026";
        QTest::newRow("purchase day, evening") << "price history: purchase day" << evening << "Mar 05, 2026"
                                               << "Mar 04, 2026";
        QTest::newRow("purchase day, night") << "price history: purchase day" << night << "Mar 05, 2026"
                                             << "Mar 04, 2026";
        QTest::newRow("sale, evening") << "price history: sale" << evening << "Mar 05, 2026 01:30 AM"
                                       << "Mar 04, 2026 03:00 PM";
        QTest::newRow("note day, evening") << "encounter desk: note day" << evening << "2026-03-05" << "2026-03-04";
        QTest::newRow("note day, night") << "encounter desk: note day" << night << "2026-03-05" << "2026-03-04";
        QTest::newRow("time of day, evening") << "time of day" << evening << "1:30 AM" << "3:00 PM";
        QTest::newRow("time of day, night") << "time of day" << night << "7:30 AM" << "9:00 PM";
    }
    void onTheLocalClock()
    {
        QFETCH(QString, place);
        QFETCH(QString, stored);
        QFETCH(QString, india);
        QFETCH(QString, newYork);
        const std::optional<QDateTime> moment = parseIsoDateTime(stored);
        QVERIFY(moment && moment->isValid());
        const bool inIndia = QTimeZone::systemTimeZoneId() == "Asia/Kolkata";
        QCOMPARE(placeShows(place)(*moment), inIndia ? india : newYork);
    }
};

QTEST_GUILESS_MAIN(TestMomentsShownLocally)
#include "tst_moments_shown_locally.moc"

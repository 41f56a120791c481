// Reading a supplier bill into the purchase form: the staged progress on the test's clock, the outcome
// by confidence, failures, the verified lines put in place, and the bill's date.

#include "features/purchase/purchase_form_fakes.h"

#include "features/purchase/providers/purchase_scan_steps.h"
#include "support/mock_clock.h"
#include "support/await.h"

#include <QtTest>

#include <chrono>
#include <cmath>

using namespace kelvora;
using namespace std::chrono_literals;
using kelvora::test::FakePurchaseServices;
using kelvora::test::Gate;
using kelvora::testing::MockClock;
using kelvora::testing::await;

namespace {

// Runs a purchase form over fake services on a mock clock, so that a scan lasting seconds plays
// out in steps the test chooses. A scan test sets the reply first, with a gate or a delay where
// timing matters, then starts the scan without awaiting it, advances the clock past the first tick
// and awaits the answer last. The recognised bill stays in the form's state until verified lines
// are put in place, after which its number and date are expected in the form. The pending count
// test at the end needs no clock.
OcrExtractResponse bill(double confidence, int lines, std::optional<QString> method = QStringLiteral("vision"))
{
    OcrExtractResponse reply;
    reply.confidence = confidence;
    reply.extractionMethod = method;
    OcrInvoiceData data;
    // The lines keep their default values, because the tests here look only at how many there are.
    data.items.resize(lines);
    data.invoiceNumber = QStringLiteral("A/123");
    reply.invoiceData = data;
    return reply;
}

// What the scan showed, one entry per state change while it ran.
struct Shown {
    // Counted from the start of the scan, not from the start of the clock.
    std::chrono::milliseconds at;
    double progress;
    QString stage;
};

} // namespace

class PurchaseScanTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theProgressFollowsTheClock()
    {
        // Declared before the form, so the clock is in place when the start time is read and
        // outlives the form's timers.
        MockClock clock;
        FakePurchaseServices services;
        // The gate holds the answer back until it is opened, which lets the ticks run their whole
        // course first.
        services.scanGate = std::make_shared<Gate>();
        services.scanReply = Success{bill(0.9, 3)};
        PurchaseFormNotifier form(services.sources());
        const auto start = Clock::elapsed();
        QList<Shown> shown;
        // Connected before the scan starts, so entry 0 is the scan's opening state and the easing
        // steps begin at entry 1.
        connect(&form, &StateNotifierBase::changed, this, [&] {
            shown.append({Clock::elapsed() - start, form.state().scanProgress, form.state().scanStage});
        });
        auto scanning = form.scanInvoice(QStringLiteral("/bills/march.pdf"));
        // The call runs up to its first wait before it returns, so the form is already scanning
        // with no clock time spent.
        QVERIFY(form.state().isScanning);
        QCOMPARE(form.state().scanStage, QStringLiteral("Preparing file..."));

        // The two easings: five steps of 60 ms each, and only then the upload.
        clock.advance(599ms);
        QVERIFY(services.scannedPaths.isEmpty());
        clock.advance(1ms);
        QCOMPARE(services.scannedPaths, QStringList{"/bills/march.pdf"});
        QList<double> eased;
        // Rounded to two decimals because summed fractions are seldom exact. The first easing
        // climbs to 0.05 in steps of 0.01, the second from there to 0.15 in steps of 0.02.
        for (const Shown& s : shown.mid(1, 10))
            eased << std::round(s.progress * 100) / 100;
        QCOMPARE(eased, (QList<double>{0.01, 0.02, 0.03, 0.04, 0.05, 0.07, 0.09, 0.11, 0.13, 0.15}));
        // Entries 1 to 5 belong to the first easing and 6 to 10 to the second, so these two are
        // the last entry of each.
        QCOMPARE(shown.at(5).stage, QStringLiteral("Preparing file..."));
        QCOMPARE(shown.at(10).stage, QStringLiteral("Uploading bill..."));
        QCOMPARE(form.state().scanStage, QStringLiteral("AI is analyzing your bill..."));

        // Ticks every 500 ms: the stage moves on at ticks 5, 9, 15, 22 and 31.
        const int before = int(shown.size());
        // 45 s has room for 90 ticks of 500 ms, but only 60 may change the state. The last comes
        // at 600 + 60 × 500 = 30600 ms.
        clock.advance(45s);
        QList<int> stageChangesAt;
        QString last = QStringLiteral("AI is analyzing your bill...");
        const QList<Shown> ticks = shown.mid(before);
        QCOMPARE(ticks.size(), 60); // then the display rests
        for (int tick = 0; tick < ticks.size(); ++tick) {
            // Index 0 is the tick at 1100 ms, so the first stage change, at index 5, falls at 600
            // + 6 × 500 = 3600 ms.
            QCOMPARE(ticks.at(tick).at, 600ms + 500ms * (tick + 1));
            if (ticks.at(tick).stage != last)
                stageChangesAt << tick;
            last = ticks.at(tick).stage;
        }
        QCOMPARE(stageChangesAt, (QList<int>{5, 9, 15, 22, 31}));
        QCOMPARE(ticks.at(0).progress, 0.15);
        // The display stops at 0.85 however long the answer takes; only a finished scan brings it
        // to 1.0.
        QVERIFY(qAbs(ticks.at(59).progress - 0.85) < 0.0001);
        QCOMPARE(ticks.at(59).stage, QStringLiteral("Almost done..."));
        QVERIFY(form.state().isScanning);

        // The clock is not advanced after this, so the answer alone has to end the scan once the
        // display rests.
        services.scanGate->open(); // the answer after 45 s
        QVERIFY(await(std::move(scanning)));
        QVERIFY(!form.state().isScanning);
        QCOMPARE(form.state().scanProgress, 1.0);
        QCOMPARE(*form.state().successMessage, QStringLiteral("Extracted 3 items (90% confidence) via vision"));
        QCOMPARE(*form.state().lastOcrResult->invoiceNumber, QStringLiteral("A/123"));
    }

    void aQuickAnswerWaitsForTheFirstTick()
    {
        MockClock clock;
        FakePurchaseServices services;
        services.scanReply = Success{bill(0.75, 2)};
        // Less than one 500 ms tick, so the answer is in hand before the display has ticked once
        // and the scan has to hold it back.
        services.scanTakes = 100ms;
        PurchaseFormNotifier form(services.sources());
        auto scanning = form.scanInvoice(QStringLiteral("bill.png"));
        clock.advance(1099ms); // the answer came at 700 ms; the first tick is at 1100 ms
        QVERIFY(form.state().isScanning);
        clock.advance(1ms);
        QVERIFY(!form.state().isScanning);
        QVERIFY(await(std::move(scanning)));
    }

    void theOutcomeFollowsTheConfidence_data()
    {
        QTest::addColumn<double>("confidence");
        QTest::addColumn<bool>("hasMethod");
        QTest::addColumn<QString>("stage");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("success");
        // Below 0.5 the text goes out as an error message and there is no success message. An
        // empty column stands for an absent message.
        QTest::newRow("0.49") << 0.49 << true << "Done — low confidence"
                              << "⚠ Low confidence (49%) — extracted 2 items via vision. Please review ALL fields carefully before saving."
                              << "";
        // Both limits belong to the band above them: 0.5 already gives the review wording, and 0.7
        // already counts as done without a warning.
        QTest::newRow("0.5") << 0.5 << true << "Done — review recommended" << ""
                             << "Extracted 2 items (50% confidence) via vision. Some fields may need correction.";
        QTest::newRow("0.7") << 0.7 << true << "Done!" << "" << "Extracted 2 items (70% confidence) via vision";
        QTest::newRow("0.826 rounds to 83") << 0.826 << true << "Done!" << "" << "Extracted 2 items (83% confidence) via vision";
        QTest::newRow("no confidence, no method") << 0.0 << false << "Done — low confidence"
                                                  << "⚠ Low confidence (0%) — extracted 2 items via unknown. Please review ALL fields carefully before saving."
                                                  << "";
    }
    void theOutcomeFollowsTheConfidence()
    {
        QFETCH(double, confidence);
        QFETCH(bool, hasMethod);
        QFETCH(QString, stage);
        QFETCH(QString, error);
        QFETCH(QString, success);
        // The rule is called directly first, because the stage text is compared only here; the run
        // through the form below compares the messages.
        const auto outcome = purchase_scan::finishByConfidence(confidence, 2, hasMethod ? std::optional<QString>("vision") : std::nullopt);
        QCOMPARE(outcome.stage, stage);
        QCOMPARE(outcome.errorMessage.value_or(QString()), error);
        QCOMPARE(outcome.successMessage.value_or(QString()), success);

        // Through the holder: even a low confidence answers yes, so the bill is shown for checking.
        MockClock clock;
        FakePurchaseServices services;
        services.scanReply = Success{bill(confidence, 2, hasMethod ? std::optional<QString>("vision") : std::nullopt)};
        PurchaseFormNotifier form(services.sources());
        auto scanning = form.scanInvoice(QStringLiteral("bill.png"));
        // Enough for the 600 ms of easing and the first tick at 1100 ms, after which an immediate
        // answer can end the scan.
        clock.advance(2s);
        QVERIFY(await(std::move(scanning)));
        // The state keeps the confidence unrounded: 0.826 stays 0.826 although the message says
        // 83%.
        QCOMPARE(form.state().scanConfidence, confidence);
        QCOMPARE(form.state().errorMessage.value_or(QString()), error);
        QCOMPARE(form.state().successMessage.value_or(QString()), success);
        QVERIFY(form.state().lastOcrResult);
    }

    void failedReadings_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("error");
        QTest::newRow("server") << "failure" << "OCR service took too long. Please try again.";
        // The call itself succeeds here, but the reply carries no bill, which the form has to
        // treat as a failure.
        QTest::newRow("no bill") << "empty" << "No data extracted from invoice";
        // A raised error gets a prefix before its own text, while a failure returned by the
        // service is shown word for word.
        QTest::newRow("raised") << "throws" << "Unexpected error: disk on fire";
    }
    void failedReadings()
    {
        QFETCH(QString, kind);
        QFETCH(QString, error);
        MockClock clock;
        FakePurchaseServices services;
        if (kind == "failure")
            services.scanReply = Failure(error);
        if (kind == "empty")
            services.scanReply = Success{OcrExtractResponse{}};
        services.scanThrows = kind == "throws";
        PurchaseFormNotifier form(services.sources());
        form.setNotes(QStringLiteral("kept"));
        auto scanning = form.scanInvoice(QStringLiteral("bill.png"));
        clock.advance(2s);
        QVERIFY(!await(std::move(scanning)));
        QVERIFY(!form.state().isScanning);
        // A failed scan takes the progress back to 0 from the 0.15 or more it had reached.
        QCOMPARE(form.state().scanProgress, 0.0);
        QVERIFY(form.state().scanStage.isEmpty());
        QCOMPARE(*form.state().errorMessage, error);
        QVERIFY(!form.state().lastOcrResult);
    }

    void aHolderDisposedDuringTheReadingAnswersNo()
    {
        MockClock clock;
        FakePurchaseServices services;
        services.scanGate = std::make_shared<Gate>();
        services.scanReply = Success{bill(0.9, 1)};
        auto form = std::make_unique<PurchaseFormNotifier>(services.sources());
        auto scanning = form->scanInvoice(QStringLiteral("bill.png"));
        // Past the first tick with the gate still shut, so the form is destroyed while the scan is
        // both ticking and waiting for its answer.
        clock.advance(3s);
        form.reset();
        // Gives a tick that was still due the chance to fire after the form has gone, before the
        // answer arrives as well.
        clock.advance(1s);
        services.scanGate->open();
        QVERIFY(!await(std::move(scanning)));
        // The abandoned scan must not leave a timer behind on the clock.
        QCOMPARE(clock.pendingTimers(), 0);
    }

    void billDates_data()
    {
        QTest::addColumn<QString>("parsed");
        QTest::addColumn<QString>("printed");
        QTest::addColumn<QDate>("date"); // null: the purchase date stays
        QTest::newRow("server's date wins") << "2024-03-15" << "01/01/2023" << QDate(2024, 3, 15);
        // A server date that can't be read falls back to the printed one, where the two-digit year
        // 24 means 2024.
        QTest::newRow("server's date unreadable") << "soon" << "15/03/24" << QDate(2024, 3, 15);
        QTest::newRow("dots") << "" << "15.03.2024" << QDate(2024, 3, 15);
        QTest::newRow("dashes, one-digit month") << "" << "15-3-2024" << QDate(2024, 3, 15);
        QTest::newRow("two parts") << "" << "03/2024" << QDate();
        // The year 2000 is refused in both spellings, so an unread year of 00 can't become a
        // purchase date.
        QTest::newRow("year 2000") << "" << "15/03/2000" << QDate();
        QTest::newRow("year 00") << "" << "15/03/00" << QDate();
        QTest::newRow("day 0") << "" << "00/03/2024" << QDate();
        // A day the month doesn't have is refused, not rolled over into March.
        QTest::newRow("31 February") << "" << "31/02/2024" << QDate();
        // The day comes first: this is day 12 of month 13 and must not be turned round into 13
        // December.
        QTest::newRow("month 13") << "" << "12/13/2024" << QDate();
        QTest::newRow("29 February of a leap year") << "" << "29/02/2024" << QDate(2024, 2, 29);
        QTest::newRow("words") << "" << "15/Mar/2024" << QDate();
    }
    void billDates()
    {
        QFETCH(QString, parsed);
        QFETCH(QString, printed);
        QFETCH(QDate, date);
        FakePurchaseServices services;
        OcrExtractResponse reply = bill(0.9, 1);
        // An empty column means the server sent no date at all, not an empty text.
        reply.invoiceData->invoiceDateParsed = parsed.isEmpty() ? std::nullopt : std::optional<QString>(parsed);
        reply.invoiceData->invoiceDate = printed;
        services.scanReply = Success{reply};
        MockClock clock;
        PurchaseFormNotifier form(services.sources());
        // The time of 10:00 tells the outcomes apart: a date taken from the bill starts at
        // midnight, while a date left alone keeps its hour.
        const QDateTime typed(QDate(2025, 6, 1), QTime(10, 0));
        form.setPurchaseDate(typed);
        auto scanning = form.scanInvoice(QStringLiteral("bill.png"));
        clock.advance(2s);
        QVERIFY(await(std::move(scanning)));
        form.replaceItemsFromVerification({blankPurchaseLine()});
        QCOMPARE(form.state().purchaseDate, date.isNull() ? typed : date.startOfDay());
    }

    void verifiedLinesReplaceTheFormsLines()
    {
        MockClock clock;
        FakePurchaseServices services;
        services.scanReply = Success{bill(0.9, 2)};
        PurchaseFormNotifier form(services.sources());
        form.setInvoiceReference(QStringLiteral("typed"));
        form.setNotes(QStringLiteral("keep me"));
        // The added lines give the form more than it started with, so the check fails if verified
        // lines are appended instead of replacing them.
        form.addItem();
        form.addItem();
        auto scanning = form.scanInvoice(QStringLiteral("bill.png"));
        clock.advance(2s);
        QVERIFY(await(std::move(scanning)));
        const PurchaseLines verified{blankPurchaseLine(), blankPurchaseLine()};
        form.replaceItemsFromVerification(verified);
        // The elements are pointers, so equality asks for the very same line objects, not for
        // copies with equal fields.
        QVERIFY(form.state().items == verified);
        QCOMPARE(form.state().invoiceReference, QStringLiteral("A/123"));
        QCOMPARE(form.state().notes, QStringLiteral("keep me"));
        // The bill is used up by the first replacement. The second one below depends on this: a
        // bill still held would put A/123 over the newly typed reference.
        QVERIFY(!form.state().lastOcrResult);

        // Without a recognised bill (or with an empty number) the reference stays; no lines gives a blank one.
        form.setInvoiceReference(QStringLiteral("typed again"));
        form.replaceItemsFromVerification({});
        QCOMPARE(form.state().items.size(), std::size_t(1));
        QCOMPARE(form.state().invoiceReference, QStringLiteral("typed again"));
    }

    void thePendingCountIsRefreshed()
    {
        FakePurchaseServices services;
        PurchaseFormNotifier form(services.sources());
        // Set after the form took its sources, so the fake has to read the count when it is asked,
        // not when it is wired up.
        services.pendingCount = Success{4};
        await(form.refreshPendingOcrCount());
        QCOMPARE(form.state().pendingOcrCount, 4);
        services.pendingCountUnreadable = true;
        await(form.refreshPendingOcrCount());
        QCOMPARE(form.state().pendingOcrCount, 4); // a failed refresh leaves it
    }
};

// The form's state needs no widgets, so the tests run on a core application without a display.
QTEST_GUILESS_MAIN(PurchaseScanTest)
#include "tst_purchase_scan.moc"

// What a medicine card and an alerts drawer entry show of a record: the one status badge, whether the
// Allow Billing switch is offered, the arrangement on either side of a 400 pixel content width and where
// a click lands; the drawer's expiry line and colour, its bar and its stock lines. With KELVORA_GRAB_DIR
// set, cards at content widths of 399 and 400 pixels are pictured there.

#include "features/inventory/widgets/inventory_alerts_drawer.h"
#include "features/inventory/widgets/medicine_cards.h"
#include "core/clock_transitions.h"
#include "support/mock_clock.h"
#include "support/widget_fit.h"

#include <QtTest>

using namespace kelvora;
using namespace kelvora::testing;
using namespace std::chrono_literals;

namespace {

// Builds the record through fromJson rather than by setting fields, so the tests read it as a
// server reply would be read. The three flags are passed apart from the stock and nothing ties
// them together: stock -2 can come with isLowStock false. The id is "m-1" on each call and the
// minimum stock is 10.
MedicineListItemDto medicine(double stock, bool expired, bool low, bool expiring)
{
    json record{{"id", "m-1"}, {"name", "Dolo 650"}, {"stockQuantity", stock}, {"isExpired", expired},
                {"isLowStock", low}, {"isExpiringSoon", expiring}, {"sellingPrice", 28.5}, {"mrpPrice", 32.0}, {"purchasePrice", 20.0}, {"unit", "Strip"},
                {"genericName", "Paracetamol"}, {"categoryName", "Tablets"}, {"manufacturerName", "Micro Labs"},
                {"supplierName", "MedSupply"}, {"rackNumber", "4"}, {"rackRow", "B"}, {"minStockLevel", 10},
                {"expiryDate", "2027-03-01T00:00:00Z"}};
    return MedicineListItemDto::fromJson(record);
}

} // namespace

// QtTest runs each private slot as a test, and a slot ending in _data supplies the rows for its
// namesake. The class has no fields, so a test builds its own model, view and clock and passes
// nothing on to the next.
class TestInventoryCards : public QObject {
    Q_OBJECT

private slots:
    void badgeAndAllowBilling_data()
    {
        QTest::addColumn<double>("stock");
        QTest::addColumn<bool>("expired");
        QTest::addColumn<bool>("low");
        QTest::addColumn<bool>("expiring");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<bool>("switchOffered");
        // One badge is shown even when several flags are set: expired goes before low, and low
        // before expiring, as the next row shows. Here the switch is offered because of the
        // expiry, although 3 are in stock.
        QTest::newRow("expired and low") << 3.0 << true << true << false << "Expired" << true;
        QTest::newRow("low and expiring") << 3.0 << false << true << true << "Low Stock" << false;
        QTest::newRow("expiring") << 30.0 << false << false << true << "Expiring" << false;
        QTest::newRow("nothing") << 30.0 << false << false << false << "" << false;
        // The switch turns on the exact stock: 0 offers it, while half a unit, in the next row, is
        // still stock and does not.
        QTest::newRow("stock 0") << 0.0 << false << true << false << "Low Stock" << true;
        QTest::newRow("stock 0.5") << 0.5 << false << true << false << "Low Stock" << false;
        // The badge follows the flags and the switch follows the number: with no flag set there is
        // no badge, yet stock -2 still offers the switch.
        QTest::newRow("stock below 0") << -2.0 << false << false << false << "" << true;
        QTest::newRow("expired with stock") << 80.0 << true << false << false << "Expired" << true;
    }

    void badgeAndAllowBilling()
    {
        QFETCH(double, stock);
        QFETCH(bool, expired);
        QFETCH(bool, low);
        QFETCH(bool, expiring);
        QFETCH(QString, badge);
        QFETCH(bool, switchOffered);
        const MedicineListItemDto m = medicine(stock, expired, low, expiring);
        // No badge is an empty optional, compared below as an empty string; Qt holds a null
        // QString equal to "".
        const std::optional<MedicineBadge> shown = medicineBadge(m);
        QCOMPARE(shown ? shown->text : QString(), badge);
        QCOMPARE(offersAllowBilling(m), switchOffered);
    }

    void arrangementAndParts()
    {
        // Content width 400 (a row of 460): one row; 399: two.
        for (int content : {399, 400}) {
            // Works back from the content width to the row width by adding the margin and padding
            // of both sides, 60 pixels together, so 399 gives a row of 459. The next line checks
            // that contentWidth takes the same amount off again.
            const QRect row(0, 0, content + 2 * MedicineCardDelegate::outerMargin + 2 * MedicineCardDelegate::padding, 300);
            QCOMPARE(MedicineCardDelegate::contentWidth(row.width()), content);
            const MedicineCardGeometry g = MedicineCardDelegate::geometry(row, false, true, true);
            QCOMPARE(g.oneRow, content >= 400);
            // One row: the buttons beside the figures; two: under them.
            QCOMPARE(g.edit.top() > g.price.bottom(), content < 400);
            // Delete is the rightmost button, so this catches a row of buttons that runs into the
            // card's right padding at either width.
            QVERIFY(g.remove.right() <= g.card.right() - MedicineCardDelegate::padding);
            QCOMPARE(g.partAt(g.toggle.center()), MedicineCardPart::AllowBilling);
            QCOMPARE(g.partAt(g.history.center()), MedicineCardPart::History);
            QCOMPARE(g.partAt(g.edit.center()), MedicineCardPart::Edit);
            QCOMPARE(g.partAt(g.remove.center()), MedicineCardPart::Delete);
            // The price is no control, so a click there falls through to the card itself.
            QCOMPARE(g.partAt(g.price.center()), MedicineCardPart::Card);
            // The second argument of geometry decides on the checkbox; with false its rectangle is
            // empty.
            QVERIFY(g.checkbox.isEmpty());
        }
        // Without History there is no button (nor its gap), and without the switch no switch.
        const QRect row(0, 0, 800, 300);
        // The arguments after the row stand for the checkbox, History and the switch. The two
        // geometries differ in History alone, so any shift of Edit below would come from that
        // button.
        const MedicineCardGeometry with = MedicineCardDelegate::geometry(row, true, true, false);
        const MedicineCardGeometry without = MedicineCardDelegate::geometry(row, true, false, false);
        QVERIFY(without.history.isEmpty() && without.toggle.isEmpty());
        QCOMPARE(without.edit, with.edit);
        QCOMPARE(with.partAt(with.checkbox.center()), MedicineCardPart::Checkbox);
    }

    void theListTakesTheArrangementOfItsWidth()
    {
        auto rows = std::make_shared<std::vector<MedicineListItemDto>>();
        rows->push_back(medicine(0, true, true, false));
        rows->push_back(medicine(5, false, true, true));
        rows->push_back(medicine(50, false, false, false));
        MedicineListModel model;
        model.show(rows, {QStringLiteral("m-1")}, false);
        MedicineListView view(&model);
        view.delegate()->setWithHistory(true);
        view.setStyleSheet(QStringLiteral("QListView { background: #F5F7FA; }"));
        // A scroll bar would take its width from the viewport, and the cards would then be laid
        // out for less than the 459 or 460 pixels under test.
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        for (int content : {399, 400}) {
            view.resize(content + 60, 560);
            view.show();
            QVERIFY(QTest::qWaitForWindowExposed(&view));
            QCOMPARE(view.viewport()->width(), content + 60);
            // The same view is resized from 459 to 460 between the passes, so a row height kept
            // from the narrower layout would show up here.
            QCOMPARE(view.visualRect(model.index(1)).height(), MedicineCardDelegate::rowHeight(content + 60));
            QCOMPARE(view.cardGeometry(0).oneRow, content >= 400);
            saveGrab(&view, QStringLiteral("medicine_cards_%1").arg(content));
        }
    }

    void selectionTurnsOverTwoHundredMilliseconds()
    {
        // Declared first, so the mock clock is in place before the model and its transitions are
        // made and is destroyed after them.
        MockClock clock;
        auto rows = std::make_shared<std::vector<MedicineListItemDto>>();
        for (const char* id : {"m-1", "m-2"}) {
            rows->push_back(medicine(50, false, false, false));
            // medicine() gives each record the id "m-1". The selection goes by id, so the second
            // card needs its own or both would turn together.
            rows->back().id = QString::fromLatin1(id);
        }
        MedicineListModel model;
        MedicineListView view(&model);
        view.resize(900, 500);
        model.show(rows, {}, true);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // A point inside the first card's frame, clear of its content: white unselected, the tint selected.
        const QPoint inside = view.cardGeometry(0).card.topLeft() + QPoint(6, 30);
        // Grabs the viewport afresh on each call and uses the red channel as the measure: 255 is
        // white, and it falls as the tint comes in.
        const auto red = [&] { return qRed(view.viewport()->grab().toImage().pixel(inside)); };
        QCOMPARE(red(), 255);
        QSignalSpy steps(model.selectionTransitions(), &ClockTransitions::stepped);

        model.show(rows, {QStringLiteral("m-1")}, true);
        // The selection has been set but no time has passed, so the card still stands at its
        // starting look instead of jumping.
        QCOMPARE(model.selectionAmount(0), 0.0);
        clock.advance(100ms);
        // 100 of 200 milliseconds gives exactly 0.5, and the card that was not selected stays at
        // 0.
        QCOMPARE(model.selectionAmount(0), 0.5);
        QCOMPARE(model.selectionAmount(1), 0.0);
        QVERIFY(steps.count() >= 5); // the view is asked to repaint on each frame
        const int halfway = red();
        // Checks the painted colour and not just the model's figure: half way it must lie strictly
        // between 243 and 255.
        QVERIFY2(halfway < 255 && halfway > 243, qPrintable(QString::number(halfway)));
        clock.advance(100ms);
        QCOMPARE(model.selectionAmount(0), 1.0);
        QVERIFY(red() < halfway);
        // Once arrived, the frames stop.
        clock.advance(ClockTransitions::frame);
        QVERIFY(!model.selectionTransitions()->isMoving());
        // A list at rest must leave no timer running, or it would go on waking the application for
        // nothing.
        QCOMPARE(clock.pendingTimers(), 0);

        // Cleared half way back, it turns again from where it stood, not from either end.
        model.show(rows, {}, true);
        clock.advance(100ms);
        QCOMPARE(model.selectionAmount(0), 0.5);
        model.show(rows, {QStringLiteral("m-1")}, true);
        QCOMPARE(model.selectionAmount(0), 0.5);
        clock.advance(50ms);
        // The new turn takes the full 200 milliseconds for the remaining half: 0.5 + 0.5 × 50 /
        // 200 = 0.625. Keeping the first turn's speed would give 0.75. The 150 milliseconds that
        // follow complete it.
        QCOMPARE(model.selectionAmount(0), 0.625);
        clock.advance(150ms);
        QCOMPARE(model.selectionAmount(0), 1.0);
        clock.advance(ClockTransitions::frame);
        QCOMPARE(clock.pendingTimers(), 0);
    }

    void aCardIsPaintedAgainWhenWhatItShowsChanges()
    {
        // Cards on show are kept as painted between frames: a repaint of the same list gives the same
        // pixels, while newer records, a selection, the focus or another width give the new look.
        MockClock clock;
        // Makes a new vector on each call, so the model is handed a different rows object even
        // when the records have equal values.
        const auto list = [](double stock) {
            auto rows = std::make_shared<std::vector<MedicineListItemDto>>();
            rows->push_back(medicine(stock, false, false, false));
            return MedicineRows(rows);
        };
        MedicineListModel model;
        MedicineListView view(&model);
        view.setFocusPolicy(Qt::NoFocus); // no card is the focused one until the end
        view.resize(700, 400);
        model.show(list(50), {}, true);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // The list laid out as the event loop would before the window paints.
        const auto picture = [&] {
            view.doItemsLayout();
            return view.viewport()->grab().toImage();
        };
        const QImage first = picture();
        QCOMPARE(picture(), first);

        model.show(list(0), {}, true); // no stock: the Allow Billing switch comes
        const QImage noStock = picture();
        QVERIFY(noStock != first);
        QVERIFY(!view.cardGeometry(0).toggle.isEmpty());
        // Reads the same point in both pictures, where the switch now stands and the first picture
        // had none, so the difference is known to include the switch itself.
        QVERIFY(noStock.pixel(view.cardGeometry(0).toggle.center()) != first.pixel(view.cardGeometry(0).toggle.center()));

        model.show(list(0), {QStringLiteral("m-1")}, true);
        // Goes one frame beyond the transition so that the picture shows the settled colour and
        // not a mixture.
        clock.advance(MedicineListModel::selectionChange + ClockTransitions::frame);
        const QImage selected = picture();
        QVERIFY(selected != noStock);
        model.show(list(0), {}, true);
        clock.advance(MedicineListModel::selectionChange + ClockTransitions::frame);
        // After deselecting, the picture must match the earlier one pixel for pixel, so no trace
        // of the tint may stay behind in a kept card.
        QCOMPARE(picture(), noStock);

        view.setFocusPolicy(Qt::StrongFocus);
        view.setFocus();
        // The focused look needs both the view to have the focus and a current card.
        view.setCurrentIndex(model.index(0));
        QVERIFY(picture() != noStock);

        view.resize(520, 400);
        QCOMPARE(view.viewport()->grab().width(), 520);
        // Both pictures are cut to 520 by 150 because QImages of different sizes are unequal
        // whatever they show.
        QVERIFY(picture().copy(0, 0, 520, 150) != noStock.copy(0, 0, 520, 150));
        // 520 less the 60 pixels of margin and padding leaves 460, still above 400, so the
        // arrangement has not changed with the width.
        QVERIFY(view.cardGeometry(0).oneRow);
    }

    void expiryLine_data()
    {
        QTest::addColumn<qint64>("hoursAhead"); // -1000000: no expiry
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("red");
        const QDateTime now(QDate(2026, 12, 18), QTime(10, 0));
        // Writes the expected date in the C locale, so the month names are English whatever the
        // machine's language.
        const auto in = [&](qint64 hours) {
            return QLocale::c().toString(now.addSecs(hours * 3600).date(), QStringLiteral("dd MMM yyyy"));
        };
        // Part days are dropped: 36 hours are 1.5 days and read "1 days", while the date is that
        // of the real moment, 19 Dec 2026.
        QTest::newRow("36 hours") << qint64(36) << QStringLiteral("Expires in 1 days (%1)").arg(in(36)) << true;
        QTest::newRow("30 days") << qint64(30 * 24) << QStringLiteral("Expires in 30 days (%1)").arg(in(720)) << true;
        // The colour changes between 30 and 31 days: 30 is still red, 31 is not.
        QTest::newRow("31 days") << qint64(31 * 24) << QStringLiteral("Expires in 31 days (%1)").arg(in(744)) << false;
        // Ten hours past is less than a whole day, which rounds toward zero and reads as today;
        // the next row's 50 hours make 2 whole days and read as expired.
        QTest::newRow("10 hours past") << qint64(-10) << QStringLiteral("Expires today") << true;
        QTest::newRow("50 hours past") << qint64(-50) << QStringLiteral("Expired 2 days ago") << true;
        QTest::newRow("no expiry") << qint64(-1000000) << QString() << false;
    }

    void expiryLine()
    {
        QFETCH(qint64, hoursAhead);
        QFETCH(QString, text);
        QFETCH(bool, red);
        const QDateTime now(QDate(2026, 12, 18), QTime(10, 0));
        const std::optional<QDateTime> expiry =
            hoursAhead == -1000000 ? std::nullopt : std::optional(now.addSecs(hoursAhead * 3600));
        // The present moment is passed in, so the result does not depend on the day the test runs.
        const ExpiryStatus status = expiryStatus(expiry, now);
        QCOMPARE(status.text, text);
        QCOMPARE(status.red, red);
    }

    void barsAndStockLines()
    {
        // The fill is stock over minimum, held between 0 and 1: 5 of 10 gives 0.5, 15 of 10 is cut
        // to 1 and -3 is raised to 0. A minimum of 0 gives an empty bar instead of a division by
        // zero.
        QCOMPARE(lowStockFill(0, 10), 0.0);
        QCOMPARE(lowStockFill(15, 10), 1.0);
        QCOMPARE(lowStockFill(5, 10), 0.5);
        QCOMPARE(lowStockFill(-3, 10), 0.0);
        QCOMPARE(lowStockFill(5, 0), 0.0);

        MedicineListItemDto m = medicine(0, false, true, false);
        // The 10 is the minimum set in medicine(). This line writes a whole stock without
        // decimals, whereas the expiring line below writes 12 as "12.0".
        QCOMPARE(lowStockFigures(m), QStringLiteral("Stock: 0 / 10 min"));
        m.stockQuantity = 12;
        // With no unit the line keeps the space that would come before it, which is why the
        // expected text ends in one.
        m.unit.reset();
        QCOMPARE(expiringStockLine(m), QStringLiteral("Stock: 12.0 "));
        m.stockQuantity = 12.5;
        m.unit = QStringLiteral("Strip");
        QCOMPARE(expiringStockLine(m), QStringLiteral("Stock: 12.5 Strip"));
    }
};

// Starts a full application object, which the widgets above need. The moc output is included below
// it because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestInventoryCards)
#include "tst_inventory_cards.moc"

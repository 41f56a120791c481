// The stock adjustments screen over the stand-in server: empty at first with its way to the sheet; the
// sheet used by keyboard (its messages, the medicine found by name, the type, quantity and reason) until
// "Stock adjustment recorded" and the medicine's stock moved on the server; a damage above the stock is
// sent (the server holds that rule); a refusal leaves the sheet as typed, shown only by the screen's
// error view when no row is listed, and the paging goes on; the sheet modal at the foot of the screen
// (the list behind takes no click or focus), one at a time, closed by Esc; the chips; and the holder
// gone once screen and sheet have gone. With KELVORA_GRAB_DIR set, the sheet with its messages and the
// listed adjustments are pictured there.

#include "core/number_text.h"
#include "inventory_rig.h"

#include "features/inventory/providers/stock_adjustment_provider.h"
#include "features/inventory/screens/stock_adjustment_screen.h"
#include "features/inventory/widgets/add_adjustment_sheet.h"
#include "features/inventory/widgets/stock_adjustment_list.h"
#include "support/await.h"
#include "support/mock_clock.h"
#include "support/settle.h"
#include "support/shown.h"
#include "support/widget_fit.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>

using namespace kelvora;
using namespace kelvora::testing;
using namespace std::chrono_literals;

class TestStockAdjustmentScreen : public QObject {
    Q_OBJECT

    InventoryRig rig;
    std::unique_ptr<MockClock> clock;

    template <class T = QWidget>
    static T* in(QWidget* root, const QString& name)
    {
        return root->findChild<T*>(name);
    }

    static QString message(QWidget* sheet, const QString& name)
    {
        auto* label = in<QLabel>(sheet, name);
        return label && label->isVisible() ? label->text() : QString();
    }

    std::unique_ptr<StockAdjustmentScreen> showScreen()
    {
        auto screen = std::make_unique<StockAdjustmentScreen>(*rig.container);
        screen->resize(900, 760);
        [&] { QVERIFY(showActive(*screen)); }();
        [&] { QVERIFY(settleNetwork()); }();
        return screen;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(rig.start(), qPrintable(rig.server.log()));
        QVERIFY(rig.generateMedicines(60));
        clock = std::make_unique<MockClock>();
        rig.makeContainer();
    }

    void emptyThenRecordedByKeyboard()
    {
        auto screen = showScreen();
        QVERIFY(in<QLabel>(screen.get(), QStringLiteral("stockAdjustmentsEmpty"))->isVisible());
        QCOMPARE(in<QLabel>(screen.get(), QStringLiteral("stockAdjustmentsEmpty"))->text(),
                 QStringLiteral("No stock adjustments yet"));
        QTest::mouseClick(in<QPushButton>(screen.get(), QStringLiteral("createFirstAdjustment")), Qt::LeftButton);
        AddAdjustmentSheet* sheet = screen->sheet();
        QVERIFY(sheet && sheet->isVisible());
        QCOMPARE(sheet->chosenType(), StockAdjustmentType::manualCorrection);
        // In the screen's own window, at its foot, the search field ready for typing.
        QCOMPARE(sheet->window(), screen.get());
        QCOMPARE(sheet->geometry().bottom(), screen->rect().bottom());
        QCOMPARE(QApplication::focusWidget(), in<QLineEdit>(sheet, QStringLiteral("adjustmentMedicineSearch")));

        // Submitted empty: a message under each field, nothing sent.
        auto* search = in<QLineEdit>(sheet, QStringLiteral("adjustmentMedicineSearch"));
        search->setFocus();
        QTest::keyClick(search, Qt::Key_Return);
        QVERIFY(settleNetwork());
        QCOMPARE(message(sheet, QStringLiteral("adjustmentMedicineError")), QStringLiteral("Please select a medicine"));
        QCOMPARE(message(sheet, QStringLiteral("adjustmentQuantityError")), QStringLiteral("Required"));
        QCOMPARE(message(sheet, QStringLiteral("adjustmentReasonError")), QStringLiteral("Reason is required"));
        QCOMPARE(rig.server.requestCount(QStringLiteral("/api/stockadjustment"), QStringLiteral("POST")), 0);

        auto* quantity = in<QLineEdit>(sheet, QStringLiteral("adjustmentQuantity"));
        auto* reason = in<QPlainTextEdit>(sheet, QStringLiteral("adjustmentReason"));
        for (const QString& typed : {QStringLiteral("0"), QStringLiteral("0.00"), QStringLiteral(".")}) {
            quantity->clear();
            QTest::keyClicks(quantity, typed);
            QTest::keyClick(quantity, Qt::Key_Return);
            QCOMPARE(message(sheet, QStringLiteral("adjustmentQuantityError")), QStringLiteral("Must be > 0"));
        }
        QTest::keyClicks(reason, QStringLiteral("   "));
        QTest::keyClick(quantity, Qt::Key_Return);
        QCOMPARE(message(sheet, QStringLiteral("adjustmentReasonError")), QStringLiteral("Reason is required"));
        saveGrab(sheet, QStringLiteral("stock_adjustment_sheet_errors"));

        // One letter hides the hits at once; two search 300 ms after the last key.
        const QString name = QString::fromStdString(rig.get(QStringLiteral("/api/medicine?page=1&pageSize=1"))["items"][0]["name"]);
        search->setFocus();
        QTest::keyClicks(search, name.left(1));
        QVERIFY(!sheet->hitList()->isVisible());
        QTest::keyClicks(search, name.mid(1, 3));
        clock->advance(299ms);
        QVERIFY(settleNetwork());
        QVERIFY(!sheet->hitList()->isVisible());
        clock->advance(1ms);
        QVERIFY(settleNetwork());
        QVERIFY(sheet->hitList()->isVisible());
        QTest::keyClick(search, Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), sheet->hitList());
        QTest::keyClick(sheet->hitList(), Qt::Key_Return);
        QVERIFY(sheet->chosenMedicine());
        const QString medicineId = sheet->chosenMedicine()->id;
        QVERIFY(!sheet->hitList()->isVisible());
        QCOMPARE(search->text(), sheet->chosenMedicine()->name);

        auto* damage = in<QPushButton>(sheet, QStringLiteral("adjustmentTypeDamage"));
        damage->setFocus();
        QTest::keyClick(damage, Qt::Key_Space);
        QCOMPARE(sheet->chosenType(), StockAdjustmentType::damage);
        reason->clear();
        QTest::keyClicks(reason, QStringLiteral("Broken in transit"));
        const double before = rig.get(QStringLiteral("/api/medicine/") + medicineId)["stockQuantity"].get<double>();
        // More damaged than is in stock is sent as typed; a refusal keeps the sheet as it was, and with no
        // row listed the screen's error view says it.
        QVERIFY(rig.server.addFault(ServerFault::answer(QStringLiteral("/api/stockadjustment"), 400,
                                                        R"({"message":"Not enough stock"})", QStringLiteral("POST"))));
        quantity->clear();
        QTest::keyClicks(quantity, formatQuantity(before + 500));
        QTest::keyClick(quantity, Qt::Key_Return);
        QVERIFY(settleNetwork());
        QCOMPARE(message(sheet, QStringLiteral("adjustmentQuantityError")), QString());
        QCOMPARE(rig.server.requestCount(QStringLiteral("/api/stockadjustment"), QStringLiteral("POST")), 1);
        QVERIFY(sheet->isVisible());
        QCOMPARE(quantity->text(), formatQuantity(before + 500));
        QVERIFY(!toastMessages().contains(QStringLiteral("Failed to add adjustment")));
        auto* errorView = in<QLabel>(screen.get(), QStringLiteral("stockAdjustmentsError"));
        QVERIFY(errorView && errorView->isVisible());
        QCOMPARE(errorView->text(), QStringLiteral("Failed to add adjustment"));
        QVERIFY(rig.server.clearRequestCounts());
        quantity->clear();
        QTest::keyClicks(quantity, QStringLiteral("2.5"));
        QTest::keyClick(quantity, Qt::Key_Return);
        QVERIFY(settleNetwork());
        QVERIFY(toastMessages().contains(QStringLiteral("Stock adjustment recorded")));
        QVERIFY(!screen->sheet() || !screen->sheet()->isVisible());
        QCOMPARE(rig.get(QStringLiteral("/api/medicine/") + medicineId)["stockQuantity"].get<double>(), before - 2.5);
        const auto bodies = rig.server.requestBodies(QStringLiteral("/api/stockadjustment"), QStringLiteral("POST"));
        QVERIFY(bodies && bodies->size() == 1);
        QCOMPARE(QString::fromUtf8(bodies->front()),
                 QStringLiteral(R"({"medicineId":"%1","type":2,"quantity":2.5,"reason":"Broken in transit","referenceNumber":""})")
                     .arg(medicineId));

        // The list shows it; the chips narrow it.
        QCOMPARE(screen->listModel()->adjustmentCount(), 1);
        QCOMPARE(signedQuantity(screen->listModel()->adjustment(0)), QStringLiteral("-2.5"));
        QCOMPARE(screen->listModel()->adjustment(0).previousStock, before);
        QTest::mouseClick(in<QPushButton>(screen.get(), QStringLiteral("adjustmentChipCorrection")), Qt::LeftButton);
        QCOMPARE(in<QLabel>(screen.get(), QStringLiteral("stockAdjustmentsEmpty"))->text(), QStringLiteral("No Correction adjustments"));
        QTest::mouseClick(in<QPushButton>(screen.get(), QStringLiteral("adjustmentChipAll")), Qt::LeftButton);
        QCOMPARE(screen->listModel()->adjustmentCount(), 1);
        saveGrab(screen.get(), QStringLiteral("stock_adjustments"));

        // A refusal while rows are listed shows nothing more: the sheet keeps what was typed, the rows stay,
        // no page is said to have failed.
        QTest::mouseClick(in<QPushButton>(screen.get(), QStringLiteral("newAdjustment")), Qt::LeftButton);
        const QPointer<AddAdjustmentSheet> again = screen->sheet();
        QVERIFY(again && again->isVisible());
        Medicine chosen;
        chosen.id = medicineId;
        chosen.name = QStringLiteral("Chosen");
        again->chooseMedicine(chosen);
        QTest::keyClicks(in<QLineEdit>(again, QStringLiteral("adjustmentQuantity")), QStringLiteral("3"));
        QTest::keyClicks(in<QPlainTextEdit>(again, QStringLiteral("adjustmentReason")), QStringLiteral("Count"));
        QVERIFY(rig.server.addFault(ServerFault::answer(QStringLiteral("/api/stockadjustment"), 400,
                                                        R"({"message":"Stock cannot go below zero"})", QStringLiteral("POST"))));
        const int toastsBefore = int(toastMessages().size());
        again->submit();
        QVERIFY(settleNetwork());
        QCOMPARE(int(toastMessages().size()), toastsBefore);
        QVERIFY(again->isVisible());
        QCOMPARE(in<QLineEdit>(again, QStringLiteral("adjustmentQuantity"))->text(), QStringLiteral("3"));
        QVERIFY(in<QPushButton>(again, QStringLiteral("adjustmentSubmit"))->isEnabled());
        QVERIFY(!in<QWidget>(screen.get(), QStringLiteral("adjustmentsPageFailed"))->isVisible());
        QCOMPARE(screen->listModel()->adjustmentCount(), 1);

        // The sheet is modal: a click on a chip behind it changes nothing, and the focus stays in it.
        auto* chip = in<QPushButton>(screen.get(), QStringLiteral("adjustmentChipPurchase"));
        QTest::mouseClick(screen.get(), Qt::LeftButton, {}, chip->mapTo(screen.get(), chip->rect().center()));
        QVERIFY(!rig.container->read(stockAdjustmentProvider).state().activeFilter);
        QCOMPARE(screen->listModel()->adjustmentCount(), 1);
        screen->list()->setFocus();
        QVERIFY(again->isAncestorOf(QApplication::focusWidget()));
        // Asked again, the open sheet is the one shown, with what was typed, the focus on its first field.
        QCOMPARE(screen->showAddAdjustmentSheet(), again.data());
        QCOMPARE(screen->sheet(), again);
        QCOMPARE(screen->findChildren<AddAdjustmentSheet*>().size(), 1);
        QCOMPARE(in<QLineEdit>(again, QStringLiteral("adjustmentQuantity"))->text(), QStringLiteral("3"));
        QCOMPARE(QApplication::focusWidget(), in<QLineEdit>(again, QStringLiteral("adjustmentQuantity")));
        saveGrab(screen.get(), QStringLiteral("stock_adjustments_with_sheet"));

        // Esc closes the sheet alone; the screen stays.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!again || !again->isVisible());
        QVERIFY(screen->isVisible());
        QVERIFY(rig.container->exists(stockAdjustmentProvider));

        // Closing the screen with its sheet open lets the holder go.
        screen->showAddAdjustmentSheet();
        QVERIFY(screen->sheet()->isVisible());
        screen.reset();
        QVERIFY(!rig.container->exists(stockAdjustmentProvider));
    }

    // A later page that fails keeps the rows and waits for Retry (it is not asked again after every
    // frame); Refresh reads the list again while it holds rows.
    void aFailedLaterPageWaitsForRetryAndRefreshReadsAgain()
    {
        const std::string medicineId = rig.get(QStringLiteral("/api/medicine?page=1&pageSize=1"))["items"][0]["id"];
        const auto record = [&](const char* reason) {
            const nlohmann::ordered_json body{{"medicineId", medicineId}, {"type", 0}, {"quantity", 1}, {"reason", reason},
                                              {"referenceNumber", ""}};
            const int status = rig.server.sendJson("POST", QStringLiteral("/api/stockadjustment"), body, rig.token).status;
            return status == 200 || status == 201;
        };
        for (int i = 0; i < 55; ++i)
            QVERIFY(record("Counted"));
        auto screen = showScreen();
        QCOMPARE(screen->listModel()->adjustmentCount(), 50);
        const QString path = QStringLiteral("/api/stockadjustment");

        ServerFault down = ServerFault::answer(path, 503, R"({"message":"Adjustments offline"})", QStringLiteral("GET"));
        down.count = -1;
        QVERIFY(rig.server.addFault(down));
        QVERIFY(rig.server.clearRequestCounts());
        auto* bar = screen->list()->verticalScrollBar();
        bar->setValue(bar->maximum());
        QVERIFY(settleNetwork());
        for (int frame = 0; frame < 5; ++frame) {
            screen->repaint();
            QVERIFY(settleNetwork());
        }
        QCOMPARE(rig.server.requestCount(path, QStringLiteral("GET")), 1);
        QCOMPARE(screen->listModel()->adjustmentCount(), 50);
        auto* retry = in<QPushButton>(screen.get(), QStringLiteral("adjustmentsPageRetry"));
        QVERIFY(retry && retry->isVisible());

        QVERIFY(rig.server.clearFaults());
        retry->click();
        QVERIFY(settleNetwork());
        QVERIFY(screen->listModel()->adjustmentCount() > 50);
        QVERIFY(!retry->isVisible());

        QVERIFY(record("Newest count"));
        in<QPushButton>(screen.get(), QStringLiteral("adjustmentsRefresh"))->click();
        QVERIFY(settleNetwork());
        QCOMPARE(screen->listModel()->adjustment(0).reason, QStringLiteral("Newest count"));
        screen->list()->verticalScrollBar()->setValue(0);
        in<QPushButton>(screen.get(), QStringLiteral("adjustmentsRefresh"))->click();
        QVERIFY(settleNetwork());
        QCOMPARE(screen->listModel()->adjustmentCount(), 50);

        // A refused adjustment stops no paging: the rows stay, no page is said to have failed, and the
        // list's end still asks for the next page.
        QVERIFY(rig.server.addFault(ServerFault::answer(path, 400, R"({"message":"No"})", QStringLiteral("POST"))));
        AddStockAdjustmentRequest refused;
        refused.medicineId = QString::fromStdString(medicineId);
        refused.type = StockAdjustmentType::damage;
        refused.quantity = 1;
        refused.reason = QStringLiteral("Broken");
        QVERIFY(!await(rig.container->read(stockAdjustmentProvider).addAdjustment(refused)));
        QVERIFY(settleNetwork());
        QVERIFY(!in<QWidget>(screen.get(), QStringLiteral("adjustmentsPageFailed"))->isVisible());
        QVERIFY(rig.server.clearRequestCounts());
        screen->list()->verticalScrollBar()->setValue(screen->list()->verticalScrollBar()->maximum());
        QVERIFY(settleNetwork());
        QCOMPARE(rig.server.requestCount(path, QStringLiteral("GET")), 1);
        QVERIFY(screen->listModel()->adjustmentCount() > 50);
    }
};

QTEST_MAIN(TestStockAdjustmentScreen)
#include "tst_stock_adjustment_screen.moc"

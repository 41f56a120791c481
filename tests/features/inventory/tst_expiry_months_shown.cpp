// A stored expiry shown as a month on the counter and in the stock dialogs: the billing search's
// details panel, its batch lines and the quick update dialog read it on India's calendar (an expiry typed as 06/28 in
// India is stored "2028-05-31T18:30:00.000Z"), so a save that keeps it writes back the stored moment
// and the dialog's date picker starts in that month. Run in India's zone and once west of UTC.

#include "core/json_readers.h"
#include "features/inventory/widgets/quick_inventory_update_dialog.h"
#include "features/premium_pos_search/widgets/pos_search_details_panel.h"
#include "features/premium_pos_search/widgets/pos_search_results_model.h"
#include "models/medicine_row.h"
#include "support/settle.h"
#include "support/shown.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace kelvora;
using namespace kelvora::testing;

class TestExpiryMonthsShown : public QObject {
    Q_OBJECT
private slots:
    void theMonthAsTyped_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("yearMonth"); // the details panel: yyyy-MM
        QTest::addColumn<QString>("monthYear"); // the quick update dialog: MM/yyyy
        QTest::addColumn<QString>("batchLine"); // the search's batch line
        QTest::newRow("06/28 typed in India") << "2028-05-31T18:30:00.000Z" << "2028-06" << "06/2028" << "Exp: 2028-06-01";
        QTest::newRow("08/28 typed in India") << "2028-07-31T18:30:00.000Z" << "2028-08" << "08/2028" << "Exp: 2028-08-01";
        QTest::newRow("03/29 typed in India") << "2029-02-28T18:30:00Z" << "2029-03" << "03/2029" << "Exp: 2029-03-01";
        QTest::newRow("a day without a zone") << "2027-04-30" << "2027-04" << "04/2027" << "Exp: 2027-04-30";
    }
    void theMonthAsTyped()
    {
        QFETCH(QString, stored);
        QFETCH(QString, yearMonth);
        QFETCH(QString, monthYear);
        QFETCH(QString, batchLine);

        PosSearchDetailsPanel panel;
        MedicineRow batch;
        batch.name = QStringLiteral("Dolo 650");
        batch.batchNumber = QStringLiteral("B1");
        batch.expiryDate = stored;
        panel.showDetails(batch);
        auto* expiry = panel.findChild<QLabel*>(QStringLiteral("detailsExpiry"));
        QVERIFY(expiry);
        QCOMPARE(expiry->text(), yearMonth);

        PremiumPosSearchState found;
        found.groupedResults.push_back(ProductGroup{batch.name, QString(), false, 10, {batch, batch}, std::nullopt});
        found.selectedIndex = found.expandedIndex = 0;
        PosSearchResultsModel lines;
        lines.show(found, false);
        QCOMPARE(lines.rowCount(), 3);
        QCOMPARE(lines.index(1).data(PosSearchResultsModel::SubRole).toString(), batchLine);

        std::vector<json> sent;
        QuickInventoryUpdateDialog::Sources sources;
        sources.patch = [&sent](QString, json body) -> QCoro::Task<Result<json>> {
            sent.push_back(body);
            co_return Success{json::object()};
        };
        sources.storeLocally = [](json) -> QCoro::Task<void> { co_return; };
        QWidget window;
        window.resize(600, 500);
        QVERIFY(showActive(window));
        auto* dialog = new QuickInventoryUpdateDialog(
            json{{"id", "m1"}, {"name", "Dolo 650"}, {"stockQuantity", 10}, {"batchNumber", "B1"}, {"expiryDate", ss(stored)}},
            sources, &window);
        dialog->show();
        auto* button = dialog->findChild<QPushButton*>(QStringLiteral("quickUpdateExpiry"));
        QVERIFY(button);
        QCOMPARE(button->text(), monthYear);
        // Saved untouched, the stored expiry goes back as it was, never a month earlier.
        dialog->save();
        QVERIFY(settleNetwork());
        QCOMPARE(sent.size(), size_t(1));
        const std::optional<QDateTime> back = parseIsoDateTime(QString::fromStdString(sent[0]["expiryDate"].get<std::string>()));
        QVERIFY(back);
        QCOMPARE(back->toMSecsSinceEpoch(), parseIsoDateTime(stored)->toMSecsSinceEpoch());
        delete dialog;
    }
};

QTEST_MAIN(TestExpiryMonthsShown)
#include "tst_expiry_months_shown.moc"

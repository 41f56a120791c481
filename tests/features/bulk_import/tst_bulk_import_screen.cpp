// The settings' "Bulk Import" tab against the stand-in: a kind chosen, its template saved through the
// save dialog, a 100-row CSV with five bad rows imported as a job followed once a second (its progress
// and its outcome shown, the rejected rows listed, the medicines stored, the local stock refreshed), and
// the type cards in two rows of two on a narrow window.

#include "../inventory/inventory_rig.h"
#include "core/clock.h"
#include "features/bulk_import/providers/bulk_import_provider.h"
#include "features/bulk_import/screens/bulk_import_screen.h"
#include "support/fake_save_file_dialog.h"
#include "support/mock_clock.h"
#include "support/settle.h"
#include "support/shown.h"
#include "support/widget_fit.h"
#include "widgets/text_table.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace kelvora;
using namespace kelvora::testing;
using namespace std::chrono_literals;

namespace {

// The container owns its dialog; the test keeps the fake it looks at.
class ForwardingSaveDialog : public SaveFileDialog {
public:
    explicit ForwardingSaveDialog(FakeSaveFileDialog& fake) : m_fake(fake) {}
    QCoro::Task<QString> ask(Request request, QWidget* parent) override { return m_fake.ask(std::move(request), parent); }

private:
    FakeSaveFileDialog& m_fake;
};

} // namespace

class TestBulkImportScreen : public QObject {
    Q_OBJECT

    InventoryRig rig;

private slots:
    void initTestCase() { QVERIFY(rig.start()); }

    void templateSavedAndAJobFollowedToItsEnd()
    {
        MockClock clock;
        FakeSaveFileDialog saver;
        QString picked;
        // The live holder, the file dialog answered by the test.
        rig.makeContainer(false, {overrideProvider(saveFileDialogProvider,
                                                   [&saver](Ref&) { return std::unique_ptr<SaveFileDialog>(new ForwardingSaveDialog(saver)); }),
                                  overrideProvider(bulkImportProvider, [&picked](Ref& ref) {
                                      BulkImportNotifier::Sources s = BulkImportNotifier::liveSources(ref);
                                      s.pickFile = [&picked] { return picked; };
                                      return std::make_unique<BulkImportNotifier>(std::move(s));
                                  })});
        ProviderContainer& root = *rig.container;

        auto* screen = new BulkImportScreen(root);
        screen->resize(1280, 900);
        QVERIFY(showActive(*screen));
        auto* actions = screen->findChild<QPushButton*>(QStringLiteral("importDownload"));
        QVERIFY(!actions->isVisible()); // nothing but the heading, the text and the cards
        screen->typeCard(QStringLiteral("medicine"))->click();
        QVERIFY(actions->isVisible());
        QVERIFY(!screen->findChild<QPushButton*>(QStringLiteral("importUpload"))->isVisible());

        // The template, saved where the dialog says.
        QTemporaryDir dir;
        saver.answer = dir.filePath(QStringLiteral("medicine_import_template.xlsx"));
        actions->click();
        QVERIFY(settleNetwork());
        QCOMPARE(saver.asked.size(), size_t(1));
        QCOMPARE(saver.asked[0].title, QStringLiteral("Save Template"));
        QCOMPARE(saver.asked[0].fileName, QStringLiteral("medicine_import_template.xlsx"));
        QCOMPARE(saver.asked[0].extension, QStringLiteral("xlsx"));
        QVERIFY(saver.asked[0].folder.endsWith(QStringLiteral("Desktop")));
        QFile saved(saver.answer);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QVERIFY(saved.readAll().startsWith("PK"));
        QCOMPARE(screen->holder().state().statusMessage, QStringLiteral("Template saved successfully"));

        // 100 rows, five of them bad.
        QByteArray csv = "name,batchNumber,mrpPrice,stockQuantity,gstPercent\n";
        for (int i = 0; i < 100; ++i) {
            const QByteArray mrp = i % 20 == 7 ? "twelve" : QByteArray::number(20 + i);
            csv += "Imported " + QByteArray::number(i) + ",IM-" + QByteArray::number(i) + "," + mrp + ",10,12\n";
        }
        picked = dir.filePath(QStringLiteral("stock.csv"));
        QFile file(picked);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(csv);
        file.close();
        screen->findChild<QPushButton*>(QStringLiteral("importChoose"))->click();
        QCOMPARE(screen->findChild<QLabel*>(QStringLiteral("importFileChip"))->toolTip(), QStringLiteral("stock.csv"));

        QVERIFY(rig.server.clearRequestCounts());
        screen->findChild<QPushButton*>(QStringLiteral("importUpload"))->click();
        QVERIFY(settleNetwork());
        QVERIFY(screen->holder().state().isUploading);
        QVERIFY(screen->findChild<QWidget*>(QStringLiteral("importProcessing"))->isVisible());
        QStringList shown;
        for (int i = 0; i < 10 && screen->holder().state().isUploading; ++i) {
            clock.advance(1s);
            QVERIFY(settleNetwork());
            shown << screen->findChild<QLabel*>(QStringLiteral("importStatus"))->text();
        }
        QVERIFY2(shown.contains(QStringLiteral("Processing: 40 rows processed...")), qPrintable(shown.join(" | ")));
        QCOMPARE(shown.back(), QStringLiteral("Import Completed: 95 of 100 rows imported successfully"));
        QCOMPARE(screen->findChild<QLabel*>(QStringLiteral("importSummarySuccessCount"))->text(), QStringLiteral("95"));
        QCOMPARE(screen->findChild<QLabel*>(QStringLiteral("importSummaryErrorsCount"))->text(), QStringLiteral("5"));
        auto* table = screen->findChild<TextTableView*>(QStringLiteral("importErrorTable"));
        QCOMPARE(table->model()->rowCount(), 5);
        QCOMPARE(table->model()->index(0, 0).data().toString(), QStringLiteral("9")); // row 8 of the data, after the headings
        QCOMPARE(table->model()->index(0, 1).data().toString(), QStringLiteral("mrpPrice"));
        QVERIFY(!screen->findChild<QLabel*>(QStringLiteral("importSkippedNote"))->isVisible());
        const auto stored = rig.server.send("GET", QStringLiteral("/api/medicine?search=Imported&pageSize=200"), {}, rig.token);
        QCOMPARE(stored.json()["total"].get<int>(), 95);
        // The local stock is asked for afresh.
        QVERIFY(settleNetwork());
        QVERIFY(rig.server.requestCount(QStringLiteral("/api/medicine"), QStringLiteral("GET")) >= 1);

        settleEvents();
        saveGrab(screen, QStringLiteral("bulk_import_1280"));
        screen->resize(449 + 48, 900);
        QVERIFY(screen->isTwoByTwo());
        screen->resize(450 + 48, 900);
        QVERIFY(!screen->isTwoByTwo());
        screen->resize(449, 1100);
        settleEvents();
        saveGrab(screen, QStringLiteral("bulk_import_449"));
        // Nothing of the page is wider than the window: its rows wrap.
        QVERIFY(screen->typeCard(QStringLiteral("customer"))->geometry().right() < 449);
        QVERIFY(screen->findChild<QPushButton*>(QStringLiteral("importUpload"))->mapTo(screen, QPoint(0, 0)).x() < 449);
        delete screen;
    }
};

QTEST_MAIN(TestBulkImportScreen)
#include "tst_bulk_import_screen.moc"

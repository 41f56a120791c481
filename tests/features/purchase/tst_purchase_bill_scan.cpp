// A supplier bill read into the purchase entry page over the stand-in server: the file picked through a
// scripted answer, the staged progress in the app bar stepped on the test clock, the verification page
// with the bill's two PDF pages beside the grid, a column remapped, a row deleted and a cell corrected
// before "Confirm & Add to Purchase" replaces the typed lines and fills the bill's number and date.
// A low-confidence reading still opens the verification page, and cancelling it keeps the form as it
// was. With KELVORA_GRAB_DIR set, the verification page is pictured at 1400 and 900 pixels.

#include "features/purchase/purchase_server_rig.h"
#include "features/purchase/screens/purchase_entry_screen.h"
#include "features/purchase/screens/scan_verification_screen.h"
#include "features/purchase/widgets/purchase_header_card.h"
#include "features/purchase/widgets/scan_verify_model.h"
#include "features/purchase/widgets/verify_column_picker.h"
#include "core/widgets/app_notification.h"
#include "support/mock_clock.h"
#include "support/settle.h"
#include "support/shown.h"
#include "support/widget_fit.h"
#include "widgets/page_images_view.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace kelvora;
using namespace kelvora::testing;
using namespace std::chrono_literals;

namespace {

// A bill of `pages` A4 pages with a line of text on each.
void writePdf(const QString& path, int pages)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&writer);
    for (int p = 0; p < pages; ++p) {
        if (p > 0)
            writer.newPage();
        painter.setFont(QFont(QStringLiteral("Sans"), 24));
        painter.drawText(QRect(0, 0, writer.width(), writer.height() / 4), Qt::AlignCenter,
                         QStringLiteral("MedSupply Distributors - page %1").arg(p + 1));
    }
}

ScanVerificationScreen* verificationOnScreen()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible())
            continue;
        if (auto* screen = w->findChild<ScanVerificationScreen*>())
            return screen;
    }
    return nullptr;
}

void clickCell(QTableView* grid, int row, int column)
{
    const QRect cell = grid->visualRect(grid->model()->index(row, column));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
}

} // namespace

class TestPurchaseBillScan : public QObject {
    Q_OBJECT

    test::PurchaseServerRig rig;
    QTemporaryDir files;

    PurchaseFormNotifier::Sources sources() { return rig.formSources(); }
    static PurchaseEntryScreen::Deps deps(PurchaseFormNotifier& form) { return test::entryDeps(form); }

    // Three typed lines and a reference, as a user has them before scanning.
    static void typeThreeLines(PurchaseFormNotifier& form)
    {
        form.state().items.front()->itemName = QStringLiteral("Typed 1");
        form.addItem();
        form.addItem();
        form.state().items[1]->itemName = QStringLiteral("Typed 2");
        form.state().items[2]->itemName = QStringLiteral("Typed 3");
        form.setInvoiceReference(QStringLiteral("OLD-REF"));
        form.setPurchaseDate(QDateTime(QDate(2025, 1, 20), QTime(10, 0)));
        form.notifyItemChanged();
    }

    // Runs the staged progress until the server's answer is handled, checking what the app bar shows.
    void runScan(MockClock& clock, PurchaseEntryScreen& screen)
    {
        QVERIFY(screen.scanProgressBar()->isVisible());
        QVERIFY(!screen.scanButton()->isVisible());
        QCOMPARE(screen.scanStageLabel()->text(), QStringLiteral("Preparing file..."));
        clock.advance(60ms);
        QCOMPARE(screen.scanProgressBar()->value(), 10);
        clock.advance(240ms);
        QCOMPARE(screen.scanProgressBar()->value(), 50);
        clock.advance(300ms);
        QCOMPARE(screen.scanStageLabel()->text(), QStringLiteral("AI is analyzing your bill..."));
        QCOMPARE(screen.scanProgressBar()->value(), 150);
        QCOMPARE(screen.scanProgressBar()->width(), 120);
        QVERIFY(settleNetwork()); // the server has answered; the next tick takes it
        QVERIFY(screen.scanProgressBar()->isVisible());
        clock.advance(500ms);
        QVERIFY(settleNetwork());
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(files.isValid());
        QVERIFY2(rig.start(), qPrintable(rig.server.log()));
    }
    void init() { rig.server.resetControls(); }

    void twoPagePdfVerifiedAndApplied()
    {
        const QString bill = files.filePath(QStringLiteral("clean_bill.pdf"));
        writePdf(bill, 2);
        MockClock clock;
        PurchaseFormNotifier form(sources());
        QVERIFY(settleNetwork());
        PurchaseEntryScreen screen(deps(form), std::nullopt); // a new purchase: the form starts afresh
        typeThreeLines(form);
        screen.resize(1400, 900);
        QVERIFY(showActive(screen));
        QVERIFY(screen.scanButton()->isVisible());
        QVERIFY(!screen.scanProgressBar()->isVisible());
        int picks = 0;
        screen.setFilePicker([&](const FileQuestion&) {
            ++picks;
            return QStringList{bill};
        });

        QTest::mouseClick(screen.scanButton(), Qt::LeftButton);
        QCOMPARE(picks, 1);
        QVERIFY(settleNetwork()); // the file is read off the UI thread
        runScan(clock, screen);
        QVERIFY(!form.state().isScanning);
        QVERIFY(screen.scanButton()->isVisible());

        ScanVerificationScreen* verify = verificationOnScreen();
        QVERIFY(verify);
        QCOMPARE(verify->titleLabel()->text(), QStringLiteral("Verify Scan - MedSupply Distributors"));
        QVERIFY(settleNetwork()); // the PDF's pages are drawn off the UI thread
        QVERIFY(verify->billReady());
        QVERIFY(verify->isSideBySide());
        QVERIFY(!verify->tabs()->isVisible());
        QCOMPARE(verify->shownBill(), static_cast<QWidget*>(verify->billView()));
        QCOMPARE(verify->billView()->pages().size(), 2);
        // A4 at 200 dots per inch.
        QVERIFY(qAbs(verify->billView()->pages().first().width() - 1654) <= 1);
        QVERIFY(verify->billPanel()->isVisible() && verify->itemsPanel()->isVisible());
        QVERIFY(verify->billPanel()->width() * 3 / 2 - verify->itemsPanel()->width() <= 2);
        QCOMPARE(verify->heading()->text(), QStringLiteral("Extracted 3 Items"));
        QCOMPARE(verify->validLabel()->text(), QStringLiteral("3 valid items"));
        saveGrab(verify->window(), QStringLiteral("scan-verification-1400"));

        // "Pack" remapped to "Skip" from its header.
        QTableView* grid = verify->grid();
        QHeaderView* header = grid->horizontalHeader();
        const int pack = ScanVerifyModel::kFirstDataColumn + 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(pack) + 10, header->height() / 2));
        auto* picker = shownTopLevel<VerifyColumnPicker>(QStringLiteral("columnPicker"));
        QVERIFY(picker);
        auto* skip = picker->findChild<QPushButton*>(QStringLiteral("VerifyFieldType.skip"));
        QVERIFY(skip);
        QTest::mouseClick(skip, Qt::LeftButton);
        settleEvents();
        QCOMPARE(grid->model()->headerData(pack, Qt::Horizontal).toString(), QStringLiteral("Skip ▾"));

        // The second row deleted by its cross: the numbers and the counts follow.
        clickCell(grid, 1, ScanVerifyModel::kDeleteColumn);
        QCOMPARE(verify->heading()->text(), QStringLiteral("Extracted 2 Items"));
        QCOMPARE(grid->model()->index(1, 0).data().toString(), QStringLiteral("2"));
        QCOMPARE(grid->model()->index(1, 1).data().toString(), QStringLiteral("Benadryl Cough Syrup"));

        // The first row's name emptied as typed: the count drops at once, and comes back with a name.
        const int name = ScanVerifyModel::kFirstDataColumn;
        clickCell(grid, 0, name);
        auto* editor = grid->viewport()->findChild<QLineEdit*>();
        QVERIFY(editor && editor->isVisible());
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Delete);
        QCOMPARE(verify->validLabel()->text(), QStringLiteral("1 valid items"));
        QTest::keyClicks(editor, QStringLiteral("Dolo 650 Tab"));
        QCOMPARE(verify->validLabel()->text(), QStringLiteral("2 valid items"));

        // At 900 pixels the two panels are tabs, the bill first.
        verify->window()->resize(900, 800);
        settleEvents();
        QVERIFY(!verify->isSideBySide());
        QVERIFY(verify->tabs()->isVisible());
        QVERIFY(verify->billPanel()->isVisible());
        QVERIFY(!verify->itemsPanel()->isVisible());
        saveGrab(verify->window(), QStringLiteral("scan-verification-900-bill"));
        verify->tabs()->setCurrentIndex(1);
        QVERIFY(verify->itemsPanel()->isVisible());
        QVERIFY(!verify->billPanel()->isVisible());
        saveGrab(verify->window(), QStringLiteral("scan-verification-900-items"));

        QTest::mouseClick(verify->confirmButton(), Qt::LeftButton);
        settleEvents();
        QVERIFY(!verificationOnScreen());
        const PurchaseFormState& s = form.state();
        QCOMPARE(s.items.size(), size_t(2));
        QCOMPARE(s.items[0]->itemName, QStringLiteral("Dolo 650 Tab"));
        QCOMPARE(s.items[0]->quantity, 20.0);
        QCOMPARE(s.items[0]->unitCost, 24.5);
        QCOMPARE(s.items[0]->expiryDate->date(), QDate(2026, 12, 1));
        QVERIFY(!s.items[0]->packSize); // its column was skipped
        QCOMPARE(s.items[1]->itemName, QStringLiteral("Benadryl Cough Syrup"));
        QCOMPARE(s.invoiceReference, QStringLiteral("MSD/2425/0187"));
        QCOMPARE(screen.header()->referenceText(), QStringLiteral("MSD/2425/0187"));
        QCOMPARE(s.purchaseDate.date(), QDate(2025, 3, 5));
        QVERIFY(!s.lastOcrResult);
    }

    void lowConfidenceOpensVerificationAndCancelKeepsTheForm()
    {
        const QString bill = files.filePath(QStringLiteral("low_confidence.png"));
        QImage photo(300, 400, QImage::Format_RGB32);
        photo.fill(Qt::white);
        QVERIFY(photo.save(bill));
        MockClock clock;
        PurchaseFormNotifier form(sources());
        QVERIFY(settleNetwork());
        PurchaseEntryScreen screen(deps(form), std::nullopt);
        typeThreeLines(form);
        const PurchaseLines before = form.state().items;
        screen.resize(480, 800);
        QVERIFY(showActive(screen));
        QVERIFY(screen.isCompact());
        QVERIFY(screen.compactScanButton()->isVisible());
        QVERIFY(!screen.scanButton()->isVisible());
        screen.setFilePicker([&](const FileQuestion&) { return QStringList{bill}; });

        QTest::mouseClick(screen.compactScanButton(), Qt::LeftButton);
        QVERIFY(settleNetwork());
        QCOMPARE(screen.scanProgressBar()->width(), 50);
        QVERIFY(screen.scanStageLabel()->width() <= 80);
        clock.advance(600ms);
        QVERIFY(settleNetwork());
        clock.advance(500ms);
        QVERIFY(settleNetwork());
        QVERIFY(form.state().errorMessage);
        QVERIFY(form.state().errorMessage->startsWith(QStringLiteral("⚠ Low confidence (46%)")));

        ScanVerificationScreen* verify = verificationOnScreen();
        QVERIFY(verify);
        QVERIFY(verify->billReady());
        QCOMPARE(verify->billView()->pages().size(), 1);
        QVERIFY(!verify->isSideBySide());
        // The second line has no name: it shows, but does not count.
        QCOMPARE(verify->heading()->text(), QStringLiteral("Extracted 2 Items"));
        QCOMPARE(verify->validLabel()->text(), QStringLiteral("1 valid items"));
        QTest::mouseClick(verify->cancelButton(), Qt::LeftButton);
        settleEvents();
        QVERIFY(!verificationOnScreen());
        QCOMPARE(form.state().items, before);
        QCOMPARE(form.state().invoiceReference, QStringLiteral("OLD-REF"));
        QCOMPARE(form.state().purchaseDate.date(), QDate(2025, 1, 20));
        QVERIFY(form.state().lastOcrResult);
    }

    void nothingPickedOrAFileGone()
    {
        MockClock clock;
        PurchaseFormNotifier form(sources());
        QVERIFY(settleNetwork());
        PurchaseEntryScreen screen(deps(form), std::nullopt);
        screen.resize(1000, 800);
        QVERIFY(showActive(screen));
        const int scansBefore = rig.server.requestCount(QStringLiteral("/api/ocr/scan"));

        screen.setFilePicker([](const FileQuestion&) { return QStringList(); });
        screen.pickAndScanInvoice();
        QVERIFY(settleNetwork());
        QVERIFY(!form.state().isScanning);

        const int snacks = AppNotification::shownSnackBars().size();
        screen.setFilePicker([this](const FileQuestion&) { return QStringList{files.filePath(QStringLiteral("gone.pdf"))}; });
        screen.pickAndScanInvoice();
        QVERIFY(settleNetwork());
        QCOMPARE(AppNotification::shownSnackBars().size(), snacks + 1);
        QCOMPARE(AppNotification::shownSnackBars().last(), QStringLiteral("File not found"));
        QVERIFY(!form.state().isScanning);
        QCOMPARE(rig.server.requestCount(QStringLiteral("/api/ocr/scan")), scansBefore);
    }
};

QTEST_MAIN(TestPurchaseBillScan)
#include "tst_purchase_bill_scan.moc"

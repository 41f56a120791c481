// The invoice list screen with its queue and PDF work connected, over the stand-in server: a failed
// sale's chip opens its dialog and a retry goes through once the server takes it, the sync button, the
// cloud download from the menu, a bulk PDF of five chosen rows that ends selection mode, and a PDF saved
// through the desktop's dialog before another card is viewed.

#include "services/local_db/sync_fixture.h"
#include "support/settle.h"
#include "support/widget_fit.h"

#include "core/widgets/app_notification.h"
#include "features/invoices/screens/invoice_list_screen.h"
#include "features/invoices/widgets/invoice_card_delegate.h"
#include "features/invoices/widgets/invoice_list_header.h"
#include "features/invoices/widgets/invoice_list_model.h"
#include "features/invoices/widgets/invoice_list_view.h"
#include "features/invoices/widgets/invoice_pdf_export.h"
#include "features/invoices/widgets/invoice_sync_actions.h"
#include "features/invoices/widgets/sync_details_dialog.h"
#include "features/settings/models/settings_models.h"
#include "providers/navigation_provider.h"
#include "widgets/pdf_share.h"
#include "widgets/progress_dialog.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

using namespace kelvora;
using namespace kelvora::test;
using kelvora::testing::ServerFault;
using kelvora::testing::settleEvents;

namespace {

// Drives an invoice list screen by mouse against a test server and a local store, and checks what
// the user would see. Each test makes its own rig, prepares queued sales, server faults or another
// PDF target, and only then opens the screen, because opening seeds the server, joins the sync and
// PDF actions to the screen and waits for the first load. After that, clicks go to parts of
// painted cards, and results are read back from dialogs, snack bars, the list state or the text of
// the PDF. Work that runs asynchronously is polled up to this limit in milliseconds.
constexpr int kWaitMs = 20000;

// Keeps each shared PDF with its file name in memory and reports success at once, so an export
// runs to its end without a dialog and the test can read the bytes.
struct FakeShare : PdfShare {
    QList<QPair<QByteArray, QString>> files;
    QCoro::Task<bool> share(QByteArray bytes, QString fileName, QWidget*) override
    {
        files.append({std::move(bytes), std::move(fileName)});
        co_return true;
    }
};

// Extracts the text by writing the bytes to a temporary file and running the pdftotext tool on it,
// with "-" sending the result to standard output. A failed write, or a tool that isn't installed,
// gives an empty string, so the caller's search for a number then fails.
QString pdfText(const QByteArray& pdf)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("f.pdf")));
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size())
        return {};
    // Closing flushes the buffered bytes; the other process could otherwise read a truncated file.
    file.close();
    QProcess run;
    run.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file.fileName(), QStringLiteral("-")});
    run.waitForFinished(30000);
    return QString::fromUtf8(run.readAllStandardOutput());
}

// Makes the server answer posted invoices with 422 and a JSON message, the same text the details
// dialog is later expected to show. The fault outlasts one request: the first send and the first
// retry both meet it, until clearFaults().
ServerFault refuseSales()
{
    ServerFault refuse;
    refuse.path = QStringLiteral("/api/invoice");
    refuse.method = QStringLiteral("POST");
    refuse.status = 422;
    refuse.body = R"({"message":"Batch B77 has expired"})";
    refuse.contentType = "application/json";
    refuse.count = -1;
    return refuse;
}

// The screen is declared last and so destroyed first, while the filter, navigation and share
// objects it was given still exist.
struct WiredRig : SyncRig {
    TextController filter{QStringLiteral("All")};
    NavigationIndexController navigation{NavigationIndex::invoices};
    FakeShare share;
    // Read once, inside open(), so a test that wants another target must set it before that call.
    PdfShare* shareUsed = &share; // the desktop's save dialog where a test puts it here
    std::unique_ptr<InvoiceListScreen> screen;

    // Seeds the demo invoices before the screen exists, so the first load already finds them.
    // Sales a test queues beforehand appear in that load too.
    void open(bool demo)
    {
        if (demo && server.send("POST", QStringLiteral("/__test/invoice/demo?tenant=greenlife")).status != 200)
            QFAIL("no demo invoices");
        // The edit and preview pages are plain labels here, and the preview's text is what a test
        // later searches for. The null pointer takes the connectivity notifier's place, so no
        // regained connection starts a sync or reload during these tests.
        InvoiceListScreen::Deps deps{InvoiceListState::liveSources(*invoices, *db, *sync), filter, &navigation, nullptr,
                                     [this](QString id) { return invoices->getInvoiceById(std::move(id)); }, [] {},
                                     [](json) -> QWidget* { return new QLabel(QStringLiteral("Edit Invoice")); },
                                     [](json) -> QWidget* { return new QLabel(QStringLiteral("Invoice Preview")); }};
        screen = std::make_unique<InvoiceListScreen>(std::move(deps));
        // Both action objects get the screen as parent, which ties their lifetime to it; the bare
        // screen pointer captured below relies on that.
        auto* syncActions = new InvoiceSyncActions(
            InvoiceSyncActions::Deps{*sync, *db, *invoices, screen->list(),
                                     [s = screen.get()](json row) { return s->editInPage(std::move(row)); }},
            screen.get());
        // The shop's settings are given inline instead of being loaded; the name in them is the
        // one the bulk PDF test looks for in the document.
        auto* pdf = new InvoicePdfExport(
            InvoicePdfExport::Deps{*invoices, *shareUsed,
                                   [] { return std::optional(StoreSettingsResponse::fromJson({{"name", "GreenLife Pharmacy"}})); }},
            screen.get());
        screen->connectActions(syncActions, pdf);
        screen->resize(1100, 800);
        screen->show();
        QTRY_VERIFY_WITH_TIMEOUT(settled(), kWaitMs);
    }

    bool settled() const { return !screen->list().state().isLoading; }

    // Searches only the visible rows, so a sale hidden by the filter gives -1 just like one that
    // isn't loaded.
    int rowOf(const QString& queueId) const
    {
        for (int i = 0; i < screen->model()->visibleCount(); ++i)
            if (readString(screen->model()->row(i), "localId") == queueId)
                return i;
        return -1;
    }

    // The member pointer picks which rectangle of the card to hit, for example
    // &InvoiceCardGeometry::chip, and the click lands at its centre in viewport coordinates.
    // Nothing scrolls here, so the row must already be in view.
    void click(int row, QRect InvoiceCardGeometry::*part)
    {
        QTest::mouseClick(screen->listView()->viewport(), Qt::LeftButton, {},
                          (screen->listView()->cardGeometry(row).*part).center());
    }
};

QPushButton* button(QWidget* in, const char* name)
{
    return in->findChild<QPushButton*>(QString::fromLatin1(name));
}

} // namespace

class InvoiceListActionsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void failedRowRetriedFromItsChip()
    {
        WiredRig rig;
        const QString id = rig.queueSale(QStringLiteral("Dolo 650"));
        QVERIFY(rig.server.addFault(refuseSales()));
        // Sent once before the screen opens, so the list loads a sale that has already failed and
        // its chip leads to the failure dialog.
        QVERIFY(await(rig.sync->syncSingleInvoice(id)).isFailure());
        rig.open(false);
        const int row = rig.rowOf(id);
        QVERIFY(row >= 0);
        QCOMPARE(rig.screen->header()->findChild<QLabel*>(QStringLiteral("invoiceSyncBadge"))->text(), QStringLiteral("1"));

        rig.click(row, &InvoiceCardGeometry::chip);
        // A guarded pointer, because the dialog may be deleted when the retry succeeds; the last
        // wait accepts either a deleted or a hidden dialog.
        QPointer<SyncDetailsDialog> dialog = rig.screen->findChild<SyncDetailsDialog*>();
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(dialog->heading(), QStringLiteral("Invoice Sync Failed"));
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("syncDetailsMessage"))->text(), QStringLiteral("Batch B77 has expired"));
        testing::saveGrab(dialog, QStringLiteral("invoice-sync-details-dialog"));

        QTest::mouseClick(button(dialog, "syncDetailsRetry"), Qt::LeftButton);
        // The server still refuses, so the retry must end with the dialog open and its heading
        // unchanged.
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->isRetrying(), kWaitMs);
        QCOMPARE(dialog->heading(), QStringLiteral("Invoice Sync Failed"));
        QVERIFY(dialog->isVisible());

        QVERIFY(rig.server.clearFaults());
        QTest::mouseClick(button(dialog, "syncDetailsRetry"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog || !dialog->isVisible(), kWaitMs);
        QCOMPARE(AppNotification::shownSnackBars().last(),
                 QStringLiteral("✅ Invoice T1-INV-100001 synced to server successfully!"));
        QTRY_VERIFY_WITH_TIMEOUT(rig.settled() && rig.screen->list().state().pendingSyncCount == 0, kWaitMs);
        // Holds in both valid outcomes: the local row is gone from the list, or it is still there
        // but no longer counts as unsynced.
        QCOMPARE(rig.rowOf(id) >= 0 && invoice_list::isUnsynced(rig.screen->model()->row(rig.rowOf(id))), false);
    }

    void syncButtonAndCloudDownload()
    {
        WiredRig rig;
        rig.queueSale(QStringLiteral("Pan 40"));
        rig.queueSale(QStringLiteral("Shelcal"));
        QVERIFY(rig.server.addFault(refuseSales()));
        rig.open(true);
        // Earlier messages stay in the list, so the sync's own two are compared from this position
        // on.
        const qsizetype before = AppNotification::shownSnackBars().size();
        auto* syncButton = rig.screen->header()->findChild<QWidget*>(QStringLiteral("invoiceSyncButton"));
        QTest::mouseClick(syncButton, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(AppNotification::shownSnackBars().size() >= before + 2, kWaitMs);
        QCOMPARE(AppNotification::shownSnackBars().mid(before),
                 (QStringList{"🔄 Syncing 2 offline invoice(s) and inventory...", "⚠️ Partial Sync: 2 invoice(s) still pending."}));
        // Both sales were refused, so the reload after the sync must still count two waiting.
        QTRY_VERIFY_WITH_TIMEOUT(rig.settled() && rig.screen->list().state().pendingSyncCount == 2, kWaitMs);
        QCOMPARE(rig.screen->header()->findChild<QLabel*>(QStringLiteral("invoiceSyncBadge"))->text(), QStringLiteral("2"));

        // The menu's download: 120 server invoices kept locally, behind its dialog.
        rig.screen->header()->findChild<QAction*>(QStringLiteral("invoiceDownloadAll"))->trigger();
        QPointer<ProgressDialog> progress = rig.screen->findChild<ProgressDialog*>();
        QVERIFY(progress && progress->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!progress || !progress->isVisible(), kWaitMs);
        QCOMPARE(AppNotification::shownSnackBars().last(), QStringLiteral("✅ Cloud invoices downloaded successfully!"));
        // 120 copies and 2 waiting sales make 122; the expected 22 is what remains after the first
        // 100.
        QCOMPARE(await(rig.db->getAllInvoices(QString(), 100)).size(), std::size_t(22)); // 120 copies and 2 waiting
    }

    void bulkPdfOfFiveRowsEndsSelection()
    {
        WiredRig rig;
        rig.open(true);
        QWidget* viewport = rig.screen->listView()->viewport();
        const QPoint first = rig.screen->listView()->cardGeometry(0).card.center();
        // A context menu event counts as a long press: it starts selection mode with row 0. The
        // four clicks that follow add rows 1 to 4, which makes "PDF (5)".
        QContextMenuEvent hold(QContextMenuEvent::Mouse, first, viewport->mapToGlobal(first));
        QApplication::sendEvent(viewport, &hold);
        for (int row = 1; row < 5; ++row)
            rig.click(row, &InvoiceCardGeometry::card);
        QCOMPARE(rig.screen->selectionBar()->pdfButton()->text(), QStringLiteral("PDF (5)"));
        // Collected before the export starts, since finishing it ends selection mode and the
        // chosen rows would be lost.
        QStringList numbers;
        for (const json& row : rig.screen->selectedRows())
            numbers << readString(row, "invoiceNumber");

        QTest::mouseClick(rig.screen->selectionBar()->pdfButton(), Qt::LeftButton);
        ProgressDialog* progress = rig.screen->findChild<ProgressDialog*>();
        QVERIFY(progress);
        // Begins with the text already on show, which was set before the connection below existed.
        // Later updates are added only when the text differs from the last one, so repeated
        // signals don't lengthen the list.
        QStringList lines{progress->detail()};
        connect(progress, &ProgressDialog::updated, progress, [&] {
            if (lines.last() != progress->detail())
                lines << progress->detail();
        });
        // One file for all five rows, not one for each.
        QTRY_COMPARE_WITH_TIMEOUT(rig.share.files.size(), 1, kWaitMs);
        QCOMPARE(lines, (QStringList{"Fetching invoice 0 of 5", "Fetching invoice 1 of 5", "Fetching invoice 2 of 5",
                                     "Fetching invoice 3 of 5", "Fetching invoice 4 of 5", "Fetching invoice 5 of 5",
                                     "Generating invoice 5 of 5"}));
        QVERIFY(!rig.screen->selection().active);
        QVERIFY(!rig.screen->selectionBar()->isVisible());
        const QString text = pdfText(rig.share.files[0].first);
        for (const QString& number : numbers)
            QVERIFY2(text.contains(number), qPrintable(number));
        QVERIFY(text.contains(QStringLiteral("GreenLife Pharmacy")));
    }

    // A card's PDF saved through the desktop's own dialog, then another card viewed: the file is the
    // invoice's, and the list goes on working after the save's work is done.
    void pdfSavedThroughTheDialogThenAnotherInvoiceViewed()
    {
        WiredRig rig;
        SaveDialogPdfShare desktop;
        rig.shareUsed = &desktop;
        rig.open(true);
        QVERIFY(rig.screen->model()->visibleCount() >= 2);
        const QString number = readString(rig.screen->model()->row(0), "invoiceNumber");
        rig.click(0, &InvoiceCardGeometry::pdf);
        QFileDialog* dialog = nullptr;
        // The dialog appears only after asynchronous work, so the condition looks it up again on
        // every poll and stores what it finds.
        QTRY_VERIFY_WITH_TIMEOUT((dialog = rig.screen->findChild<QFileDialog*>()) && dialog->isVisible(), kWaitMs);
        // The file under the name the dialog offers, in a folder of the test's.
        QTemporaryDir dir;
        // Only the folder changes; the offered file name is kept, and the checks below confirm
        // both.
        dialog->setDirectory(dir.path());
        const QString target = dialog->selectedFiles().value(0);
        QCOMPARE(QFileInfo(target).absolutePath(), QDir(dir.path()).absolutePath());
        QVERIFY2(QFileInfo(target).fileName().endsWith(QStringLiteral(".pdf")), qPrintable(target));
        // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so the
        // file dialog's own version still runs.
        static_cast<QDialog*>(dialog)->accept();
        // A new QFileInfo on each poll avoids a cached size, and waiting for more than zero bytes
        // skips the moment when the file exists but is empty.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(target).size() > 0, kWaitMs);
        // Lets the events left over from the save run before the list is used again.
        settleEvents();
        QFile saved(target);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QVERIFY2(pdfText(saved.readAll()).contains(number), qPrintable(number));

        rig.click(1, &InvoiceCardGeometry::view);
        // Searches every top-level widget, because the preview opens as a window of its own, and
        // counts only a label that is visible.
        QTRY_VERIFY_WITH_TIMEOUT(([] {
                                     for (QWidget* top : QApplication::topLevelWidgets())
                                         for (QLabel* label : top->findChildren<QLabel*>())
                                             if (label->isVisible() && label->text() == QStringLiteral("Invoice Preview"))
                                                 return true;
                                     return false;
                                 }()),
                                 kWaitMs);
        settleEvents();
    }
};

QTEST_MAIN(InvoiceListActionsTest)
#include "tst_invoice_list_actions.moc"

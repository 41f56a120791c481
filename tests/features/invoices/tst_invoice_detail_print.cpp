// Print from the invoice detail: with a dot-matrix printer named, the raw page is shown first and sent
// to the spooler only on "Print Now", named after the invoice; the spooler's refusal stays 5 seconds.
// With KELVORA_GRAB_DIR set, a picture of the raw preview is saved there.

#include "services/local_db/sync_fixture.h"
#include "support/widget_fit.h"
#include "support/mock_clock.h"
#include "support/settle.h"

#include "core/widgets/app_notification.h"
#include "core/widgets/snack_bar.h"
#include "features/invoices/screens/invoice_detail_screen.h"
#include "features/invoices/widgets/raw_print_preview_dialog.h"
#include "services/printing/raw_printer.h"

#include <QApplication>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTextEdit>
#include <QtTest>

using namespace kelvora;
using namespace kelvora::test;
using kelvora::testing::MockClock;
using kelvora::testing::settleNetwork;
using kelvora::testing::saveGrab;

namespace {

// Takes the place of the real spooler: it keeps what it was given and answers as the test has
// arranged, so no printer is needed.
struct FakeSpooler : RawPrinter {
    struct Job {
        QString printer;
        QByteArray bytes;
        QString name;
    };
    QList<Job> jobs;
    // Empty means the job is taken; a text is the reason for refusing it, which the screen puts
    // after "Failed to print: ".
    std::optional<QString> refusal;
    std::optional<QString> printRawBlocking(const QString& printer, const QByteArray& bytes, const QString& name) override
    {
        // Recorded before the answer, so a refused job is counted as well. The refused row depends
        // on this when it expects one job.
        jobs.append({printer, bytes, name});
        return refusal;
    }
};

// The raw preview now on screen, or null. Hidden previews are passed over, so one that has been
// answered no longer counts and the loop in cleanup() can end.
RawPrintPreviewDialog* openPreview()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<RawPrintPreviewDialog*>(w); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

// The snack bar is looked for as a direct child of the window that holds the widget, not inside
// the widget itself. A hidden one gives null, so "timed out" and "never shown" read alike; the
// test first checks that it is there.
SnackBar* snackBar(QWidget* in)
{
    auto* bar = in->window()->findChild<SnackBar*>(QStringLiteral("snackBar"), Qt::FindDirectChildrenOnly);
    return bar && bar->isVisible() ? bar : nullptr;
}

// Printer type and name reach the screen as functions that read these members when called. A test
// can therefore change printers on an open screen, and the rig must outlive the screen because the
// functions hold its address.
struct PrintRig : SyncRig {
    FakeSpooler spooler;
    QString printerType = QStringLiteral("dotmatrix");
    QString printerName = QStringLiteral("Counter DMP");

    std::unique_ptr<InvoiceDetailScreen> open(json invoice)
    {
        auto screen = std::make_unique<InvoiceDetailScreen>(
            InvoiceDetailScreen::Deps{
                .invoices = *invoices,
                .rawPrinter = &spooler,
                .printerType = [this] { return printerType; },
                .printerName = [this] { return printerName; },
            },
            std::move(invoice));
        screen->resize(1280, 800);
        screen->show();
        return screen;
    }

    // An invoice with its line but no id, so the screen has all it needs and nothing to fetch from
    // the server.
    static json invoice(const char* number)
    {
        return {{"invoiceNumber", number},
                {"customerName", "Asha Verma"},
                {"items", json::array({{{"medicineName", "Amoxicillin 250"}, {"quantity", 3.0}, {"unitPrice", 25.0},
                                        {"gstPercent", 12.0}, {"mrp", 30.0}}})}};
    }
};

} // namespace

// Each test presses the same Print button and then follows one of two roads: the raw preview and
// the fake spooler for "dotmatrix", the system print dialog for "laser". Jobs in the spooler and
// new snack bars tell which road was taken and how it ended.
class InvoiceDetailPrintTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs after each row, so that a preview left open by a failed check is not taken for the next
    // row's.
    void cleanup()
    {
        while (RawPrintPreviewDialog* d = openPreview())
            d->reject();
        QVERIFY(settleNetwork());
    }

    void rawPreviewThenSpooler_data()
    {
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("message");
        // A null text leaves the fake's refusal unset, so the job is taken.
        QTest::newRow("taken") << QString() << "Sent to Counter DMP";
        QTest::newRow("refused") << "Printer 'Counter DMP' not found" << "Failed to print: Printer 'Counter DMP' not found";
    }
    void rawPreviewThenSpooler()
    {
        QFETCH(QString, refusal);
        QFETCH(QString, message);
        PrintRig rig;
        // In place before the snack bar appears, since its lifetime is measured on this clock
        // below.
        MockClock clock;
        if (!refusal.isEmpty())
            rig.spooler.refusal = refusal;
        auto screen = rig.open(PrintRig::invoice("T1-INV-000042"));
        QVERIFY(settleNetwork());
        screen->findChild<QPushButton*>(QStringLiteral("invoicePrint"))->click();
        QVERIFY(settleNetwork());
        RawPrintPreviewDialog* preview = openPreview();
        QVERIFY(preview);
        QCOMPARE(preview->windowTitle(), QStringLiteral("Dot Matrix Print Preview (Raw Text)"));
        QVERIFY(preview->sheet()->toPlainText().contains(QStringLiteral("Amoxicillin 250")));
        // Without wrapping, a long line of the raw page stays one line, so the preview keeps the
        // page's own rows.
        QCOMPARE(preview->sheet()->lineWrapMode(), QTextEdit::NoWrap);
        // Nothing reaches the spooler before the answer.
        QVERIFY(rig.spooler.jobs.isEmpty());
        if (refusal.isEmpty())
            saveGrab(preview, QStringLiteral("invoice-raw-preview"));
        preview->printButton()->click();
        QVERIFY(settleNetwork());
        // One job in both rows: a refusal is not followed by another attempt.
        QCOMPARE(rig.spooler.jobs.size(), 1);
        QCOMPARE(rig.spooler.jobs[0].printer, QStringLiteral("Counter DMP"));
        QCOMPARE(rig.spooler.jobs[0].name, QStringLiteral("Invoice_T1-INV-000042"));
        QVERIFY(rig.spooler.jobs[0].bytes.startsWith("\x1b@")); // the page's reset, as the printer takes it
        SnackBar* bar = snackBar(screen.get());
        QVERIFY(bar);
        QCOMPARE(bar->text(), message);
        // A refusal stays five seconds, the news of a job taken four.
        const auto shown = refusal.isEmpty() ? std::chrono::milliseconds(4000) : std::chrono::milliseconds(5000);
        QCOMPARE(bar->background(), refusal.isEmpty() ? SnackColors::green : SnackColors::red);
        // Stops one millisecond short, at 3999 or 4999, where the bar must still be there; the
        // last millisecond then has to remove it. Together the two steps fix the time exactly.
        clock.advance(shown - std::chrono::milliseconds(1));
        QVERIFY(snackBar(screen.get()));
        clock.advance(std::chrono::milliseconds(1));
        QVERIFY(!snackBar(screen.get()));
    }

    // One job name on both roads, "Invoice_" and the number as it is: the spooler's job and the system
    // dialog's document alike.
    void bothRoadsNameTheJobAlike()
    {
        // The number contains slashes on purpose: a job name, unlike a file name, keeps them.
        PrintRig rig;
        auto screen = rig.open(PrintRig::invoice("INV/2425/0007"));
        QVERIFY(settleNetwork());
        auto* print = screen->findChild<QPushButton*>(QStringLiteral("invoicePrint"));
        print->click();
        QVERIFY(settleNetwork());
        QVERIFY(openPreview());
        openPreview()->printButton()->click();
        QVERIFY(settleNetwork());
        QCOMPARE(rig.spooler.jobs.size(), 1);
        QCOMPARE(rig.spooler.jobs[0].name, QStringLiteral("Invoice_INV/2425/0007"));

        // The same screen is used again without being reopened; the type is read when Print is
        // pressed, so the next press takes the system road.
        rig.printerType = QStringLiteral("laser");
        const int before = AppNotification::shownSnackBars().size();
        print->click();
        QPrintDialog* dialog = nullptr;
        // Polled, because the dialog may come up some time after the press. The assignment inside
        // the condition leaves the pointer ready for the checks below.
        QTRY_VERIFY((dialog = screen->findChild<QPrintDialog*>()) && dialog->isVisible());
        QCOMPARE(dialog->printer()->docName(), QStringLiteral("Invoice_INV/2425/0007"));
        dialog->reject();
        QVERIFY(settleNetwork());
        // Still the one job from the first road: the system dialog sends nothing to the raw
        // spooler.
        QCOMPARE(rig.spooler.jobs.size(), 1);
        QCOMPARE(AppNotification::shownSnackBars().size(), before); // turned down: nothing said
    }

    // A document that cannot be printed through the system dialog says so, with the reason.
    void aSystemPrintThatFailsSaysWhy()
    {
        PrintRig rig;
        rig.printerType = QStringLiteral("laser");
        json invoice = PrintRig::invoice("T1-INV-000043");
        // A text where a number belongs keeps the document from being made, so the failure comes
        // before a dialog could open, as checked below.
        invoice["items"][0]["quantity"] = "lots";
        auto screen = rig.open(invoice);
        QVERIFY(settleNetwork());
        const int before = AppNotification::shownSnackBars().size();
        screen->findChild<QPushButton*>(QStringLiteral("invoicePrint"))->click();
        QVERIFY(settleNetwork());
        QVERIFY(!screen->findChild<QPrintDialog*>());
        // Drops the messages recorded before the press, so exactly one new message is demanded.
        const QStringList shown = AppNotification::shownSnackBars().mid(before);
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown[0].startsWith(QStringLiteral("Failed to print: ")), qPrintable(shown[0]));
        // Only that some reason follows the prefix is checked; its wording is left open.
        QVERIFY(shown[0].size() > QStringLiteral("Failed to print: ").size());
    }

    // The counterpart of rawPreviewThenSpooler: the preview opens as usual, but cancelling it
    // leaves the spooler empty and shows no message. The invoice has only a localId, so a missing
    // number doesn't stop the preview.
    void cancelSendsNothing()
    {
        PrintRig rig;
        auto screen = rig.open(json{{"localId", "local_inv_5f1c"}, {"items", PrintRig::invoice("x")["items"]}});
        QVERIFY(settleNetwork());
        screen->findChild<QPushButton*>(QStringLiteral("invoicePrint"))->click();
        QVERIFY(settleNetwork());
        QVERIFY(openPreview());
        const int before = AppNotification::shownSnackBars().size();
        openPreview()->cancelButton()->click();
        QVERIFY(settleNetwork());
        QVERIFY(rig.spooler.jobs.isEmpty());
        QCOMPARE(AppNotification::shownSnackBars().size(), before);
    }
};

QTEST_MAIN(InvoiceDetailPrintTest)
#include "tst_invoice_detail_print.moc"

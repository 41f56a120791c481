// PDF files from the invoice list: which copy of an invoice is printed, whose store header it carries,
// the file's name, and the bulk file with its progress; the files are read back with pdftotext.

#include "services/local_db/sync_fixture.h"
#include "support/settle.h"

#include "core/widgets/app_notification.h"
#include "features/invoices/services/invoice_pdf_inputs.h"
#include "features/invoices/widgets/invoice_pdf_export.h"
#include "features/settings/models/settings_models.h"
#include "widgets/pdf_share.h"
#include "widgets/progress_dialog.h"

#include <QFileDialog>
#include <QProcess>
#include <QStandardPaths>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

using namespace kelvora;
using namespace kelvora::test;
using kelvora::testing::settleEvents;
using kelvora::testing::ServerFault;

namespace {

// Takes the place of the save dialog in the exporter's tests: it keeps what was handed over, in
// call order, and opens nothing.
struct FakeShare : PdfShare {
    struct File {
        QByteArray bytes;
        QString name;
    };
    QList<File> files;
    bool saved = true; // false: the user turns the save down
    QCoro::Task<bool> share(QByteArray bytes, QString fileName, QWidget*) override
    {
        // Recorded before the answer is given, so a save turned down (`saved` false) still leaves
        // its file in `files`.
        files.append({std::move(bytes), std::move(fileName)});
        co_return saved;
    }
};

// The text of a PDF as pdftotext reads it.
QString pdfText(const QByteArray& pdf)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f.pdf"));
    QFile file(path);
    // An open failure or a short write gives an empty text, so a search for an expected word fails
    // instead of reading half a PDF.
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size())
        return {};
    // Closing flushes the bytes to disk; pdftotext is another process and would otherwise see an
    // incomplete file.
    file.close();
    QProcess run;
    // The last "-" sends the text to standard output, where it is read below. The program must be
    // on the PATH; if it can't start, the text is empty.
    run.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    run.waitForFinished(30000);
    return QString::fromUtf8(run.readAllStandardOutput());
}

// One invoice line. The MRP is always 5 above the unit price: line("Azithral 500", 2, 120) has an
// mrp of 125.
json line(const char* name, double quantity, double price)
{
    return {{"medicineName", name}, {"quantity", quantity}, {"unitPrice", price}, {"gstPercent", 12.0}, {"mrp", price + 5}};
}

// Only the name varies. No drug licence is given, which is why the expected headers below end in
// an empty field unless the invoice brings its own.
StoreSettingsResponse settings(const char* name)
{
    return StoreSettingsResponse::fromJson(
        {{"name", name}, {"address", "12 MG Road"}, {"gstNumber", "29SETTINGS1Z5"}, {"foodLicenceNumber", "FSSAI-77"}});
}

// A sync rig with an exporter on top, wired to the fake share and a visible view. The tests look
// for the progress dialog among the children of that view.
struct ExportRig : SyncRig {
    QWidget view;
    FakeShare share;
    std::optional<StoreSettingsResponse> storeSettings = settings("Settings Store Name");
    InvoicePdfExport* exporter = nullptr;

    ExportRig()
    {
        view.resize(900, 600);
        view.show();
        // The settings are read through the lambda when it is called, not copied here. It captures
        // `this`, so the rig has to stay where it was built.
        exporter = new InvoicePdfExport(InvoicePdfExport::Deps{*invoices, share, [this] { return storeSettings; }}, &view);
    }

    // A server invoice with its own number and lines; the list row of it, without its lines. `extra`: what
    // a tenant's server sends with the invoice besides (its store's name): the stand-in keeps none of it,
    // so the invoice is fetched once with it added.
    json serverInvoice(const QString& number, const json& lines, const json& extra = json::object())
    {
        const json body{{"invoiceNumber", number.toStdString()}, {"items", lines}, {"paymentMode", "Cash"}};
        json created = server.sendJson("POST", QStringLiteral("/api/invoice"), body, token).json();
        // With extras, the stored invoice is read back, the extras are merged over it, and the
        // fake server is told to answer the next GET of that path with the result. This read
        // counts as a request too, so a test that counts requests clears the counts afterwards.
        if (!extra.empty()) {
            const QString path = QStringLiteral("/api/invoice/") + QString::fromStdString(created.value("id", ""));
            json sent = server.send("GET", path, {}, token).json();
            sent.update(extra);
            if (!server.addFault(ServerFault::answer(path, 200, QByteArray::fromStdString(sent.dump()), QStringLiteral("GET"))))
                return json();
        }
        // The lines are taken out of the row, so a medicine name found in the PDF can only have
        // come from the server's copy.
        created.erase("items");
        created["syncStatus"] = "synced";
        return created;
    }
};

// Flattens a header in the column order of storeHeader_data, so that one comparison covers all
// five fields and a failure names the index that differs.
QStringList storeFields(const StoreHeader& h)
{
    return {h.name, h.address, h.gstNumber, h.foodLicenceNumber, h.drugLicence};
}

} // namespace

class InvoicePdfExportTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row gives two expected headers for the same input: the one for an invoice's own file
    // and the one for the bulk file, which is built from the settings alone.
    void storeHeader_data()
    {
        QTest::addColumn<QString>("invoice");
        QTest::addColumn<bool>("loaded"); // the store's settings have been loaded
        QTest::addColumn<QStringList>("single"); // name, address, GSTIN, food licence, drug licence
        QTest::addColumn<QStringList>("bulk");
        // Name, GSTIN and drug licence come from the invoice, address and food licence from the
        // settings: the choice is made field by field, not for the header as a whole.
        QTest::newRow("the invoice's own keys win in its own file only")
            << R"({"storeName":"Own Name","storeGst":"27OWN","storeLicense":"DL-1"})" << true
            << QStringList{"Own Name", "12 MG Road", "27OWN", "FSSAI-77", "DL-1"}
            << QStringList{"Settings Store Name", "12 MG Road", "29SETTINGS1Z5", "FSSAI-77", ""};
        // Without settings the name falls back to a fixed one and the other fields stay empty, but
        // an address on the invoice is still used in its own file.
        QTest::newRow("settings not loaded") << R"({"storeAddress":"Shop 4"})" << false
                                             << QStringList{"Kelvora Pharmacy", "Shop 4", "", "", ""}
                                             << QStringList{"Kelvora Pharmacy", "", "", "", ""};
        // An empty value counts as absent, so the settings' name is printed rather than a blank
        // heading.
        QTest::newRow("empty own name") << R"({"storeName":""})" << true
                                        << QStringList{"Settings Store Name", "12 MG Road", "29SETTINGS1Z5", "FSSAI-77", ""}
                                        << QStringList{"Settings Store Name", "12 MG Road", "29SETTINGS1Z5", "FSSAI-77", ""};
    }
    void storeHeader()
    {
        QFETCH(QString, invoice);
        QFETCH(bool, loaded);
        QFETCH(QStringList, single);
        QFETCH(QStringList, bulk);
        const StoreSettingsResponse s = settings("Settings Store Name");
        const json row = json::parse(invoice.toStdString());
        // A null pointer stands for settings that haven't been loaded; both functions have to
        // accept it.
        QCOMPARE(storeFields(invoice_pdf::invoiceStoreHeader(row, loaded ? &s : nullptr)), single);
        QCOMPARE(storeFields(invoice_pdf::settingsStoreHeader(loaded ? &s : nullptr)), bulk);
    }

    // Each row checks two independent rules: whether the server's copy is asked for, and what the
    // file is called.
    void rowRules_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<bool>("fetches");
        QTest::addColumn<QString>("fileName");
        // A slash would split the name into folders, so each one becomes an underscore.
        QTest::newRow("server row") << R"({"id":"abc","invoiceNumber":"T1/INV/0001"})" << true << "Invoice_T1_INV_0001.pdf";
        // After the C++ and JSON escapes the number is T1\INV\2, and each backslash becomes one
        // underscore. The id is a number here, so numeric ids are fetched like text ones.
        QTest::newRow("backslashes") << "{\"id\":7,\"invoiceNumber\":\"T1\\\\INV\\\\2\"}" << true << "Invoice_T1_INV_2.pdf";
        // Each forbidden character is replaced singly, without merging runs: the five characters
        // ?<>|" after C give five underscores. The dot and space at the end stay, since ".pdf"
        // follows them.
        QTest::newRow("typed number") << "{\"id\":\"9\",\"invoiceNumber\":\"A:B*C?<>|\\\"x. \"}" << true << "Invoice_A_B_C_____x. .pdf";
        // The waiting edit exists only locally, so fetching would print the invoice as it was
        // before the edit.
        QTest::newRow("pending edit of a server invoice")
            << R"({"id":"abc","localId":"abc","syncStatus":"pending","invoiceNumber":"N1"})" << false << "Invoice_N1.pdf";
        // Differs from the row above in its status alone: once the edit has failed, the server's
        // copy is asked for again.
        QTest::newRow("failed edit of a server invoice")
            << R"({"id":"abc","localId":"abc","syncStatus":"failed","invoiceNumber":"N1"})" << true << "Invoice_N1.pdf";
        // Having no server id, the sale can't be fetched, and the file takes its local id in place
        // of the missing number.
        QTest::newRow("new offline sale without a number")
            << R"({"localId":"local_inv_5","syncStatus":"failed"})" << false << "Invoice_local_inv_5.pdf";
        QTest::newRow("nothing to name it by") << R"({})" << false << "Invoice_Unknown.pdf";
    }
    void rowRules()
    {
        QFETCH(QString, row);
        QFETCH(bool, fetches);
        QFETCH(QString, fileName);
        const json r = json::parse(row.toStdString());
        QCOMPARE(invoice_pdf::fetchesServerCopy(r), fetches);
        QCOMPARE(invoice_pdf::invoiceFileName(r), fileName);
    }

    // A list row lacking its lines: the server's copy is printed, with the invoice's own store name.
    void oneServerInvoice()
    {
        ExportRig rig;
        const json row = rig.serverInvoice(QStringLiteral("T1/INV/0001"), json::array({line("Azithral 500", 2, 120)}),
                                           {{"storeName", "Own Counter Store"}});
        // Setting up the invoice with an extra store name already made a GET of this same path;
        // without the reset the count checked below would be 2.
        rig.server.clearRequestCounts();
        await(rig.exporter->exportOne(row));
        QCOMPARE(rig.share.files.size(), 1);
        QCOMPARE(rig.share.files[0].name, QStringLiteral("Invoice_T1_INV_0001.pdf"));
        QVERIFY(rig.share.files[0].bytes.startsWith("%PDF"));
        const QString text = pdfText(rig.share.files[0].bytes);
        QVERIFY2(text.contains(QStringLiteral("Azithral 500")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Own Counter Store")));
        QVERIFY(!text.contains(QStringLiteral("Settings Store Name")));
        QCOMPARE(rig.server.requestCount(QStringLiteral("/api/invoice/") + readString(row, "id"), QStringLiteral("GET")), 1);
        // Lets pending events run, so that a dialog on its way out is hidden or deleted before the
        // check. Either outcome passes.
        settleEvents();
        QVERIFY(!rig.view.findChild<ProgressDialog*>() || !rig.view.findChild<ProgressDialog*>()->isVisible());
    }

    // A waiting sale prints from its local copy without asking the server; with the server away, a
    // server row prints as the list loaded it.
    void localCopies()
    {
        ExportRig rig;
        // The server is still running for this first export, so a count of 0 shows that it wasn't
        // asked, not that it couldn't be reached.
        rig.server.clearRequestCounts();
        const json pending{{"id", "srv-1"},      {"localId", "srv-1"}, {"syncStatus", "pending"},
                           {"invoiceNumber", "T1/INV/0042"}, {"items", json::array({line("Local Edit Syrup", 1, 80)})}};
        await(rig.exporter->exportOne(pending));
        QCOMPARE(rig.server.requestCount(QStringLiteral("/api/invoice")), 0);

        rig.server.stop();
        // This row carries its own lines, unlike those of serverInvoice(), so there is something
        // to print when the fetch fails.
        const json synced{{"id", "srv-2"}, {"syncStatus", "synced"}, {"invoiceNumber", "T1/INV/0043"},
                          {"items", json::array({line("Cached Row Tablet", 3, 15)})}};
        await(rig.exporter->exportOne(synced));

        QCOMPARE(rig.share.files.size(), 2);
        QCOMPARE(rig.share.files[0].name, QStringLiteral("Invoice_T1_INV_0042.pdf"));
        QVERIFY(pdfText(rig.share.files[0].bytes).contains(QStringLiteral("Local Edit Syrup")));
        QCOMPARE(rig.share.files[1].name, QStringLiteral("Invoice_T1_INV_0043.pdf"));
        QVERIFY(pdfText(rig.share.files[1].bytes).contains(QStringLiteral("Cached Row Tablet")));
    }

    // The quantity is text where a number is needed, so the build fails. The sale is pending,
    // which keeps the server out of it: the failure can only come from the row itself.
    void oneInvoiceThatCannotBeBuilt()
    {
        ExportRig rig;
        // The list of messages is shared by the whole program and may hold those of earlier tests,
        // so only the ones added after this point are looked at.
        const qsizetype before = AppNotification::shownSnackBars().size();
        const json broken{{"localId", "local_inv_1"}, {"syncStatus", "pending"},
                          {"items", json::array({json{{"medicineName", "X"}, {"quantity", "lots"}}})}};
        await(rig.exporter->exportOne(broken));
        QVERIFY(rig.share.files.isEmpty());
        const QStringList shown = AppNotification::shownSnackBars().mid(before);
        QCOMPARE(shown.size(), 1);
        // The fixed part is 24 characters long; a longer message means that a reason follows it.
        QVERIFY2(shown[0].startsWith(QStringLiteral("Failed to generate PDF: ")) && shown[0].size() > 24, qPrintable(shown[0]));
    }

    void fiveInvoicesInOneFile()
    {
        ExportRig rig;
        std::vector<json> rows;
        const char* medicines[] = {"Pan 40", "Dolo 650", "Crocin Advance", "Shelcal 500", "Becosules"};
        // Only the first invoice brings its own store name, to show further down that the bulk
        // file leaves it out.
        for (int i = 0; i < 5; ++i)
            rows.push_back(rig.serverInvoice(QStringLiteral("BULK/%1").arg(i + 1), json::array({line(medicines[i], i + 1, 20)}),
                                             i == 0 ? json{{"storeName", "Own Counter Store"}} : json::object()));
        QSignalSpy exported(rig.exporter, &InvoicePdfExport::bulkExported);
        // Taken before the export starts, as the lower bound for the time in the file's name.
        const qint64 start = Clock::msecsSinceEpoch();
        // The task runs at once up to its first wait, so the dialog is already there on the next
        // line, before anything is awaited.
        QCoro::Task<bool> running = rig.exporter->exportMany(rows);
        auto* progress = rig.view.findChild<ProgressDialog*>();
        QVERIFY(progress && progress->isVisible());
        QCOMPARE(progress->message(), QStringLiteral("Preparing invoices..."));
        // The first text was set before the test could connect, so it is read directly; later ones
        // come through the signal. A text equal to the last one is skipped, as an update needn't
        // change it.
        QStringList lines{progress->detail()};
        connect(progress, &ProgressDialog::updated, progress, [&] {
            if (lines.last() != progress->detail())
                lines << progress->detail();
        });
        QVERIFY(await(std::move(running)));
        // Fetching counts finished invoices, from 0 to 5, which gives six lines; a single line for
        // generating follows.
        QCOMPARE(lines, (QStringList{"Fetching invoice 0 of 5", "Fetching invoice 1 of 5", "Fetching invoice 2 of 5",
                                     "Fetching invoice 3 of 5", "Fetching invoice 4 of 5", "Fetching invoice 5 of 5",
                                     "Generating invoice 5 of 5"}));
        QCOMPARE(exported.count(), 1);
        QCOMPARE(rig.share.files.size(), 1);
        const QRegularExpressionMatch name =
            QRegularExpression(QStringLiteral("^Invoices_Bulk_(\\d+)\\.pdf$")).match(rig.share.files[0].name);
        QVERIFY2(name.hasMatch(), qPrintable(rig.share.files[0].name));
        // The digits in the name are milliseconds since the epoch and must lie between the start
        // of the export and now.
        QVERIFY(name.captured(1).toLongLong() >= start && name.captured(1).toLongLong() <= Clock::msecsSinceEpoch());
        const QString text = pdfText(rig.share.files[0].bytes);
        qsizetype at = -1;
        for (int i = 0; i < 5; ++i) { // every invoice, with the lines fetched from the server, in order
            // None of BULK/1 to BULK/5 is the beginning of another, so each search finds its own
            // invoice. A missing one gives -1, which is never greater than `at` and so fails as
            // well.
            const qsizetype next = text.indexOf(QStringLiteral("BULK/%1").arg(i + 1));
            QVERIFY2(next > at, qPrintable(text));
            at = next;
            QVERIFY(text.contains(QString::fromLatin1(medicines[i])));
        }
        QVERIFY(text.contains(QStringLiteral("Settings Store Name")));
        QVERIFY(!text.contains(QStringLiteral("Own Counter Store")));
        settleEvents();
        // The dialog may have been deleted by now, so the old pointer is only tested for null and
        // the dialog is looked up again.
        QVERIFY(!progress || !rig.view.findChild<ProgressDialog*>() || !rig.view.findChild<ProgressDialog*>()->isVisible());
    }

    // A failed bulk export keeps the selection; a share that completed ends it, a save turned down
    // included.
    void bulkExportThatEndsWithoutAFile()
    {
        ExportRig rig;
        QSignalSpy exported(rig.exporter, &InvoicePdfExport::bulkExported);
        // Both sales are pending and need no server. The good one comes first, so the test shows
        // that a later failure discards the whole file rather than leaving a partial one.
        const json good{{"localId", "local_inv_1"}, {"syncStatus", "pending"}, {"items", json::array({line("A", 1, 1)})}};
        const json broken{{"localId", "local_inv_2"}, {"syncStatus", "pending"},
                          {"items", json::array({json{{"medicineName", "X"}, {"quantity", "lots"}}})}};
        const qsizetype before = AppNotification::shownSnackBars().size();
        QVERIFY(!await(rig.exporter->exportMany({good, broken})));
        const QStringList shown = AppNotification::shownSnackBars().mid(before);
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown[0].startsWith(QStringLiteral("Failed to generate PDFs: ")), qPrintable(shown[0]));
        QVERIFY(rig.share.files.isEmpty());
        // An empty selection also returns false, but silently: the message count at the end of the
        // test allows for the one failure above and no more.
        QVERIFY(!await(rig.exporter->exportMany({})));
        QCOMPARE(exported.count(), 0);

        rig.share.saved = false; // the save dialog turned down
        // The result tells whether the export ran to its end, not whether a file was kept, so it
        // is true here and bulkExported is emitted.
        QVERIFY(await(rig.exporter->exportMany({good})));
        QCOMPARE(rig.share.files.size(), 1);
        QCOMPARE(exported.count(), 1);
        QCOMPARE(AppNotification::shownSnackBars().size(), before + 1); // nothing more said
    }

    // The desktop's save: the dialog opens in the documents folder on the file's name; the file is
    // written whole; a dialog turned down writes nothing.
    void saveDialog()
    {
        QWidget window;
        window.show();
        QTemporaryDir dir;
        SaveDialogPdfShare share;
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // Both rounds share one window, so the first dialog must be gone before the second is
        // looked for; settleEvents() at the end of the round sees to that.
        for (const bool accept : {true, false}) {
            // Runs until the dialog is open and then waits, which lets the test answer the dialog
            // itself before awaiting the result.
            QCoro::Task<bool> saving = share.share("%PDF-1.4 bytes", QStringLiteral("Invoice_T1_INV_0001.pdf"), &window);
            auto* dialog = window.findChild<QFileDialog*>();
            QVERIFY(dialog && dialog->isVisible());
            QCOMPARE(QFileInfo(dialog->selectedFiles().value(0)).fileName(), QStringLiteral("Invoice_T1_INV_0001.pdf"));
            QCOMPARE(QDir(dialog->directory()).absolutePath(), QDir(folder).absolutePath());
            // Points the dialog at the temporary folder, so the test leaves nothing in the user's
            // documents.
            const QString target = dir.filePath(accept ? QStringLiteral("saved.pdf") : QStringLiteral("refused.pdf"));
            dialog->selectFile(target);
            // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so
            // the cast still reaches the file dialog's own version.
            if (accept)
                static_cast<QDialog*>(dialog)->accept();
            else
                dialog->reject();
            QCOMPARE(await(std::move(saving)), accept);
            QFile written(target);
            QCOMPARE(written.exists(), accept);
            if (accept) {
                QVERIFY(written.open(QIODevice::ReadOnly));
                QCOMPARE(written.readAll(), QByteArray("%PDF-1.4 bytes"));
            }
            settleEvents();
        }
    }
};

// The tests show real widgets, so they need the full application object that QTEST_MAIN creates.
QTEST_MAIN(InvoicePdfExportTest)
#include "tst_invoice_pdf_export.moc"

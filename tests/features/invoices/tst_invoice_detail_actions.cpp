// Share, Pay, Delete, Edit and Challan of the invoice detail over the stand-in server and a tenant
// database: the shared copy's file and subject, the payment's amount rules, which copies a deletion
// removes online and offline, and that a change closes the detail with true.

#include "services/local_db/sync_fixture.h"
#include "support/settle.h"

#include "core/widgets/app_notification.h"
#include "features/invoices/screens/invoice_detail_screen.h"
#include "features/invoices/widgets/record_payment_dialog.h"
#include "widgets/confirm_dialog.h"
#include "widgets/share_sheet.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

using namespace kelvora;
using namespace kelvora::test;
using kelvora::testing::settleNetwork;

namespace {

// Opens nothing: it keeps the arguments of the latest call and finishes at once, so a test reads
// here what would have been shared.
struct FakeShareSheet : ShareSheet {
    QString path;
    QString mimeType;
    QString subject;
    QCoro::Task<void> share(QString p, QString m, QString s, QWidget*) override
    {
        path = p;
        mimeType = m;
        subject = s;
        co_return;
    }
};

// Gives the first visible top-level widget of the type, or null. Dialogs that are closed but not
// yet deleted are passed over, so null means that none is on show.
template <class T>
T* shownDialog()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<T*>(w); d && d->isVisible())
            return d;
    return nullptr;
}

// The newest message, or an empty text when none was shown. The list belongs to AppNotification
// and not to the rig.
QString lastSnack()
{
    const QStringList& shown = AppNotification::shownSnackBars();
    return shown.isEmpty() ? QString() : shown.last();
}

// Adds to the sync rig what the detail screen needs from outside: a share sheet, the online state,
// and the edit and challan forms, each replaced by something that records its call. The screen
// keeps pointers into the rig, so a test declares the rig before the screen.
struct ActionRig : SyncRig {
    FakeShareSheet sheet;
    bool online = true;
    QList<std::pair<json, bool>> edits; // the invoice handed to the counter, and whether compact
    // What the counter answers: true for an edit that was saved, false for one that was left.
    bool editSaved = false;
    QList<std::optional<QString>> challans; // the invoice each challan form was asked to fill from

    // Returns the screen already shown but with its loading perhaps still under way, so the tests
    // settle the network before they click.
    std::unique_ptr<InvoiceDetailScreen> open(json invoice, int width = 1280)
    {
        auto screen = std::make_unique<InvoiceDetailScreen>(
            InvoiceDetailScreen::Deps{
                .invoices = *invoices,
                .database = db.get(),
                .shareSheet = &sheet,
                .isOnline = [this] { return online; },
                .editInvoice = [this](json invoice, bool compact, QWidget*) -> QCoro::Task<bool> {
                    edits.append({std::move(invoice), compact});
                    co_return editSaved;
                },
                .makeChallan = [this](std::optional<QString> invoiceId, QWidget*) -> QCoro::Task<bool> {
                    challans.append(std::move(invoiceId));
                    // The form ends as if left without saving, so a challan test sees only what
                    // the form was asked for.
                    co_return false;
                },
            },
            std::move(invoice));
        // Sized before it is shown, since the width decides which counter an edit opens.
        screen->resize(width, 760);
        screen->show();
        return screen;
    }

    json serverInvoice(const QString& number, json extra = json::object())
    {
        json body{{"invoiceNumber", number.toStdString()},
                  {"items", json::array({{{"medicineName", "Paracetamol 500"}, {"quantity", 2.0}, {"unitPrice", 40.0},
                                          {"gstPercent", 12.0}, {"mrp", 45.0}}})},
                  {"paymentMode", "Cash"}};
        body.update(extra);
        return server.sendJson("POST", QStringLiteral("/api/invoice"), body, token).json();
    }

    // Asks the server directly, past the screen and its online state, so the answer is what the
    // server really holds.
    bool onServer(const QString& id)
    {
        return server.send("GET", QStringLiteral("/api/invoice/") + id, {}, token).status == 200;
    }

    // The name is the button's object name and must exist on the screen. The click returns before
    // any reply has come, so a test settles the network before it checks the outcome.
    void click(InvoiceDetailScreen& screen, const char* name)
    {
        screen.findChild<QPushButton*>(QString::fromLatin1(name))->click();
    }
};

} // namespace

// Each test builds its own rig and screen, but the prepared confirm answer, the open dialogs and
// the shown messages belong to the whole process, which is why cleanup runs between tests.
class InvoiceDetailActionsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Sends the standard paths to test locations, away from the user's own files.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void cleanup()
    {
        // The prepared answer is static; one left unused would answer a confirmation in the next
        // test.
        ConfirmDialog::setNextAnswer(std::nullopt);
        // Rejecting hides the dialog, so the next search finds another one or null and the loop
        // ends.
        while (auto* d = shownDialog<RecordPaymentDialog>())
            d->reject();
        QVERIFY(settleNetwork());
    }

    void share_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("subject");
        // A slash would split the file name into folders, so each becomes an underscore there; the
        // subject keeps the number as it is.
        QTest::newRow("slashes") << R"({"invoiceNumber":"INV/2425/0007"})" << "Invoice_INV_2425_0007.pdf"
                                 << "Invoice INV/2425/0007";
        QTest::newRow("neither number nor local id") << R"({})" << "Invoice_Unknown.pdf" << "Invoice Unknown";
    }
    void share()
    {
        QFETCH(QString, given);
        QFETCH(QString, file);
        QFETCH(QString, subject);
        ActionRig rig;
        json invoice = json::parse(given.toStdString());
        invoice["items"] = json::array({{{"medicineName", "Cough Syrup"}, {"quantity", 1.0}, {"unitPrice", 90.0}}});
        const QString path = InvoiceDetailScreen::sharedCopyFolder() + QLatin1Char('/') + file;
        // Removes a copy left by an earlier run, so that the file read below can only come from
        // this share.
        QFile::remove(path);
        auto screen = rig.open(invoice);
        QVERIFY(settleNetwork());
        for (int time = 0; time < 2; ++time) { // a second share writes over the first
            rig.click(*screen, "invoiceShare");
            QVERIFY(settleNetwork());
            QCOMPARE(rig.sheet.path, path);
            QCOMPARE(rig.sheet.subject, subject);
            QCOMPARE(rig.sheet.mimeType, QStringLiteral("application/pdf"));
            QFile written(path);
            QVERIFY(written.open(QIODevice::ReadOnly));
            // The preview's document (made again: only its time of making differs).
            const QByteArray bytes = written.readAll();
            // Keeps the part before the creation date, which differs between two makings of the
            // same document.
            const auto head = [](const QByteArray& pdf) { return pdf.left(pdf.indexOf("/CreationDate")); };
            QVERIFY(bytes.startsWith("%PDF"));
            QCOMPARE(head(bytes), head(screen->previewPdf()));
            // What follows the date is compared by length only.
            QCOMPARE(bytes.size(), screen->previewPdf().size());
            // The copy names a customer and amounts: the user's alone, in a folder of the user's alone.
            QCOMPARE(written.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                     QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            // The User flags tell what the running user may do and would double the owner's, so
            // they are masked out. The owner also needs the execute right here, without which a
            // folder cannot be entered.
            QCOMPARE(QFileInfo(InvoiceDetailScreen::sharedCopyFolder()).permissions()
                         & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
                     QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
    }

    // A number goes to the server as typed, whatever it is: the server holds the invoice's balance and
    // decides.
    void paySendsTheAmountAsTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("sent");
        // Zero and a negative amount are sent like any other number; the dialog does not hold them
        // back.
        QTest::newRow("zero") << "0" << 0.0;
        QTest::newRow("negative") << "-20" << -20.0;
        QTest::newRow("above the balance") << "300" << 300.0;
        QTest::newRow("part of it") << "100.25" << 100.25;
    }
    void paySendsTheAmountAsTyped()
    {
        QFETCH(QString, typed);
        QFETCH(double, sent);
        ActionRig rig;
        const json created = rig.serverInvoice(QStringLiteral("T1-INV-000051"));
        json given = created;
        given["isPaid"] = false;
        // Changes only the copy handed to the screen, so that 300 lies above the balance it shows
        // and 100.25 below it.
        given["amountRemaining"] = 250.5;
        auto screen = rig.open(given);
        QVERIFY(settleNetwork());
        rig.click(*screen, "invoicePay");
        QVERIFY(settleNetwork());
        auto* dialog = shownDialog<RecordPaymentDialog>();
        QVERIFY(dialog);
        dialog->amountField()->setText(typed);
        dialog->saveButton()->click();
        QVERIFY(settleNetwork());
        const QString paidPath = QStringLiteral("/api/invoice/") + readAnyText(created, "id") + QStringLiteral("/mark-paid");
        const auto bodies = rig.server.requestBodies(paidPath);
        // One request and no more: a payment sent twice would be recorded twice.
        QVERIFY(bodies && bodies->size() == 1);
        // The default is a number that no row sends, so a body without an amount fails in the zero
        // row too, where a default of 0 would pass.
        QCOMPARE(json::parse(bodies->first().toStdString()).value("amount", 12345.0), sent);
        QVERIFY(lastSnack() != QStringLiteral("Please enter a valid amount"));
    }

    // Text that is no number is refused in the dialog (it would otherwise pay the whole balance); an
    // emptied field is the balance.
    void payRefusesTextThatIsNoNumber()
    {
        // Begins with digits on purpose: a lenient reader would stop at the letters and pay 12.
        const QString typed = QStringLiteral("12abc");
        ActionRig rig;
        // A credit sale the server still holds 448.00 of, so that the whole balance shown can be paid.
        const json created = rig.serverInvoice(
            QStringLiteral("T1-INV-000050"),
            json{{"paymentMode", "Credit"}, {"amountReceived", 0.0},
                 {"items", json::array({{{"medicineName", "Paracetamol 500"}, {"quantity", 10.0}, {"unitPrice", 40.0},
                                         {"gstPercent", 12.0}, {"mrp", 45.0}}})}});
        // 10 at 40.00 make 400.00, and 12% GST adds 48.00. Checked first because the payment below
        // needs a server balance of at least 250.50.
        QCOMPARE(created.value("amountRemaining", 0.0), 448.0);
        json given = created;
        given["isPaid"] = false;
        // Set apart from the server's 448.00 to show which of the two balances the dialog uses.
        given["amountRemaining"] = 250.5;
        auto screen = rig.open(given);
        QSignalSpy closed(screen.get(), &InvoiceDetailScreen::pageClosed);
        QVERIFY(settleNetwork());
        rig.click(*screen, "invoicePay");
        QVERIFY(settleNetwork());
        auto* dialog = shownDialog<RecordPaymentDialog>();
        QVERIFY(dialog);
        QCOMPARE(dialog->balanceLabel()->text(), QStringLiteral("Remaining Balance: ₹250.50"));
        // The label has the currency sign and two decimals, while the field holds the plain
        // number, ready to be edited.
        QCOMPARE(dialog->amountField()->text(), QStringLiteral("250.5"));
        QCOMPARE(dialog->modeChoice()->count(), 3);
        dialog->amountField()->setText(typed);
        dialog->saveButton()->click();
        QVERIFY(settleNetwork());
        QCOMPARE(lastSnack(), QStringLiteral("Please enter a valid amount"));
        // The same dialog is still open, so the user can correct the amount.
        QCOMPARE(shownDialog<RecordPaymentDialog>(), dialog);
        const QString paidPath = QStringLiteral("/api/invoice/") + readAnyText(created, "id") + QStringLiteral("/mark-paid");
        // The refusal happens before any request is made.
        QCOMPARE(rig.server.requestCount(paidPath), 0);

        // An emptied field means the whole balance; the mode chosen goes with it.
        dialog->amountField()->clear();
        dialog->modeChoice()->setCurrentText(QStringLiteral("UPI"));
        dialog->saveButton()->click();
        QVERIFY(settleNetwork());
        const auto bodies = rig.server.requestBodies(paidPath);
        QVERIFY(bodies && bodies->size() == 1);
        const json body = json::parse(bodies->first().toStdString());
        // The balance sent is the 250.5 the screen was given, not the 448 the server holds.
        QCOMPARE(body.value("amount", 0.0), 250.5);
        QCOMPARE(body.value("paymentMode", std::string()), std::string("UPI"));
        // The detail closes only now, once, after the payment that went through; the refused text
        // left it open.
        QCOMPARE(closed.count(), 1);
        QCOMPARE(closed[0][0].toBool(), true);
        QCOMPARE(lastSnack(), QStringLiteral("Payment recorded successfully!"));
    }

    void payOnAnOfflineSale()
    {
        ActionRig rig;
        // Only a localId and no server id, so there is nothing on the server to record a payment
        // against, and the dialog is not even opened.
        auto screen = rig.open(json{{"localId", "local_inv_1"}, {"isPaid", false}});
        QVERIFY(settleNetwork());
        rig.click(*screen, "invoicePay");
        QVERIFY(settleNetwork());
        QVERIFY(!shownDialog<RecordPaymentDialog>());
        QCOMPARE(lastSnack(), QStringLiteral("Cannot record payment for an offline invoice. Please wait for it to sync to the "
                                             "server first."));
    }

    void deleteOnlineAsksTheServerFirst_data()
    {
        QTest::addColumn<bool>("serverRefuses");
        QTest::newRow("deleted") << false;
        QTest::newRow("refused") << true;
    }
    void deleteOnlineAsksTheServerFirst()
    {
        QFETCH(bool, serverRefuses);
        ActionRig rig;
        // The same sale is held twice, as a queued copy here and as an invoice on the server; the
        // localId set below ties the two together for the screen.
        const QString localId = rig.queueSale(QStringLiteral("Azithromycin"));
        const json created = rig.serverInvoice(QStringLiteral("T1-INV-000051"));
        const QString id = readAnyText(created, "id");
        json given = created;
        given["localId"] = localId.toStdString();
        // The fault answers only DELETE on this path, so the GET that onServer sends to the same
        // path still tells whether the invoice exists.
        if (serverRefuses)
            QVERIFY(rig.server.addFault(kelvora::testing::ServerFault::answer(QStringLiteral("/api/invoice/") + id, 403,
                                                                              R"({"message":"Forbidden"})",
                                                                              QStringLiteral("DELETE"))));
        auto screen = rig.open(given);
        QSignalSpy closed(screen.get(), &InvoiceDetailScreen::pageClosed);
        QVERIFY(settleNetwork());
        // Must be set before the click, because the question is asked while the click is being
        // handled.
        ConfirmDialog::setNextAnswer(true);
        rig.click(*screen, "invoiceDelete");
        QVERIFY(settleNetwork());
        QCOMPARE(rig.onServer(id), serverRefuses);
        // The queued copy goes only after the server's.
        QCOMPARE(rig.invoiceRow(localId).isEmpty(), !serverRefuses);
        // A refused deletion keeps the detail open, along with both copies.
        QCOMPARE(closed.count(), serverRefuses ? 0 : 1);
        QCOMPARE(lastSnack(), serverRefuses ? QStringLiteral("Failed to delete: Failed to delete invoice")
                                            : QStringLiteral("Invoice deleted successfully"));
    }

    void deleteOffline_data()
    {
        QTest::addColumn<bool>("hasServerId");
        QTest::addColumn<bool>("online");
        QTest::addColumn<bool>("byNumber"); // no localId: the queued copy is found by the invoice's number
        QTest::newRow("server invoice, unreachable: the copy here") << true << false << false;
        QTest::newRow("server invoice by its number, unreachable") << true << false << true;
        QTest::newRow("offline sale, unreachable") << false << false << false;
        QTest::newRow("offline sale, reachable: no server call") << false << true << false;
    }
    void deleteOffline()
    {
        QFETCH(bool, hasServerId);
        QFETCH(bool, online);
        QFETCH(bool, byNumber);
        ActionRig rig;
        rig.online = online;
        // Its number differs from the T1-INV-000052 given below, so in the rows with a localId the
        // queued copy can be found only by that id.
        const QString localId = rig.queueSale(QStringLiteral("Metformin")); // numbered T1-INV-100001
        json given{{"localId", localId.toStdString()}, {"invoiceNumber", "T1-INV-000052"}};
        if (byNumber)
            given = json{{"invoiceNumber", "T1-INV-100001"}};
        QString id;
        if (hasServerId) {
            // Made directly on the server even in the offline rows, so that the test can show at
            // the end that the invoice is still there.
            id = readAnyText(rig.serverInvoice(QStringLiteral("T1-INV-000052")), "id");
            given["id"] = id.toStdString();
        }
        auto screen = rig.open(given);
        QSignalSpy closed(screen.get(), &InvoiceDetailScreen::pageClosed);
        QVERIFY(settleNetwork());
        // Drops the requests made while setting up and loading, so that the count below covers the
        // deletion alone.
        rig.server.clearRequestCounts();
        ConfirmDialog::setNextAnswer(true);
        rig.click(*screen, "invoiceDelete");
        QVERIFY(settleNetwork());
        // The server would have answered, so a count of 0 means that the screen did not try. With
        // no server id this holds online too.
        QCOMPARE(rig.server.requestCount(QStringLiteral("/api/invoice"), QStringLiteral("DELETE")), 0);
        // The queued copy goes and the detail closes with true; the server keeps what it holds.
        QVERIFY(rig.invoiceRow(localId).isEmpty());
        QCOMPARE(closed.count(), 1);
        QCOMPARE(closed[0][0].toBool(), true);
        if (hasServerId) {
            QVERIFY(rig.onServer(id));
            // The message says that only this device's copy went, since the server still has the
            // invoice.
            QVERIFY(lastSnack().startsWith(QStringLiteral("Invoice deleted on this device.")));
        } else {
            QCOMPARE(lastSnack(), QStringLiteral("Invoice deleted."));
        }
    }

    void editChoosesTheCounterByWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("compact");
        QTest::addColumn<bool>("saved");
        // The two rows sit on either side of the limit: 799 still opens the compact counter, 800
        // the full one.
        QTest::newRow("799, saved") << 799 << true << true;
        QTest::newRow("800, left") << 800 << false << false;
    }
    void editChoosesTheCounterByWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, compact);
        QFETCH(bool, saved);
        ActionRig rig;
        rig.editSaved = saved;
        json row = rig.serverInvoice(QStringLiteral("T1-INV-000053"));
        // The screen is given a row without its lines, so the lines the counter receives must have
        // been fetched from the server.
        row.erase("items");
        auto screen = rig.open(row, width);
        QSignalSpy closed(screen.get(), &InvoiceDetailScreen::pageClosed);
        QVERIFY(settleNetwork());
        rig.click(*screen, "invoiceEdit");
        QVERIFY(settleNetwork());
        QCOMPARE(rig.edits.size(), 1);
        QCOMPARE(rig.edits[0].second, compact);
        // The counter gets the whole invoice, lines included.
        QCOMPARE(rig.edits[0].first["items"].size(), std::size_t(1));
        // An edit that was left changes nothing, so the detail stays open.
        QCOMPARE(closed.count(), saved ? 1 : 0);
    }

    // The challan form fills from the server's invoice; a sale made offline (no id, or the queue's own
    // id) gets an empty new challan instead of a form that fails to load it.
    void challanNamesTheInvoice_data()
    {
        QTest::addColumn<QByteArray>("given");
        QTest::addColumn<QString>("expected"); // "" for an empty new challan
        // The id arrives as a JSON number and is handed on as text.
        QTest::newRow("server invoice") << QByteArray(R"({"id":17,"isPaid":true})") << "17";
        QTest::newRow("offline, no id") << QByteArray(R"({"localId":"local_inv_5","isPaid":true})") << "";
        QTest::newRow("offline, queue id") << QByteArray(R"({"id":"local_inv_5","isPaid":true})") << "";
    }
    void challanNamesTheInvoice()
    {
        QFETCH(QByteArray, given);
        QFETCH(QString, expected);
        ActionRig rig;
        auto screen = rig.open(json::parse(given.toStdString()));
        QSignalSpy asked(screen.get(), &InvoiceDetailScreen::challanRequested);
        QVERIFY(settleNetwork());
        rig.click(*screen, "invoiceChallan");
        QVERIFY(settleNetwork());
        QCOMPARE(asked.count(), 1);
        // The signal carries an empty text where the form is given no invoice at all (nullopt).
        QCOMPARE(asked[0][0].toString(), expected);
        QCOMPARE(rig.challans.size(), 1);
        QCOMPARE(rig.challans[0], expected.isEmpty() ? std::nullopt : std::optional<QString>(expected));
        // Closes whatever dialogs are still visible, so that none is left on show for the next
        // row.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible())
                d->close();
    }
};

QTEST_MAIN(InvoiceDetailActionsTest)
#include "tst_invoice_detail_actions.moc"

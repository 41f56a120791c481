// The e-invoice bar of the invoice detail: when it shows, what its chip says, the e-way bill's request
// body, which links the client opens, and the requests over the stand-in server: generation read back
// from the server, a blank cancellation reason sending nothing, one request for a double press.

#include "services/local_db/sync_fixture.h"
#include "support/widget_fit.h"
#include "support/settle.h"

#include "core/widgets/app_notification.h"
#include "features/gst_compliance/services/gst_compliance_service.h"
#include "features/invoices/screens/invoice_detail_screen.h"
#include "features/invoices/widgets/einvoice_bar.h"
#include "features/invoices/widgets/ewaybill_transport_dialog.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

using namespace kelvora;
using namespace kelvora::test;
using kelvora::testing::ServerFault;
using kelvora::testing::settleNetwork;
using kelvora::testing::saveGrab;

namespace {

// Finds an open dialog by its object name among the application's top-level widgets, or gives
// null. The visibility test matters: a rejected dialog may still exist for a while, and without
// the test cleanup() would keep finding it and never leave its loop. With the default T a dialog
// of whatever class matches on its name alone.
template <class T = QDialog>
T* shownDialog(const QString& name)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<T*>(w); d && d->isVisible() && d->objectName() == name)
            return d;
    return nullptr;
}

// The newest message AppNotification has recorded, or an empty text when there is none. The record
// belongs to no single screen, so a test reads it straight after the action it checks.
QString lastSnack()
{
    const QStringList& shown = AppNotification::shownSnackBars();
    return shown.isEmpty() ? QString() : shown.last();
}

// The server fixture with the compliance service and a recorder for opened links. Screens made by
// open() point back into the rig, so a test declares the rig first and the screen after it; the
// screen is then destroyed first.
struct EInvoiceRig : SyncRig {
    // Bound to the api of the base class, which is constructed before this member.
    GstComplianceService gst{*api};
    // Each address the screen asked to open, in order; no browser is started.
    QList<QUrl> opened;

    bool enable(bool on = true)
    {
        return server.sendJson("PUT", QStringLiteral("/api/einvoice/settings"), json{{"enabled", on}}, token).status == 200;
    }

    // Creates the invoice on the server and returns the server's reply, which is where the tests
    // get the "id" that later paths are built from.
    json serverInvoice(json extra = json::object())
    {
        json body{{"invoiceNumber", "T1-INV-000060"},
                  {"items", json::array({{{"medicineName", "Ibuprofen 400"}, {"quantity", 1.0}, {"unitPrice", 35.0},
                                          {"gstPercent", 12.0}}})},
                  {"paymentMode", "Cash"}};
        // The merge is shallow: a key in extra replaces the default whole, so passing "items"
        // swaps the entire list rather than adding a line.
        body.update(extra);
        return server.sendJson("POST", QStringLiteral("/api/invoice"), body, token).json();
    }

    // Shows a screen for the invoice and hands its ownership to the caller. Callers settle the
    // network before they look at the bar, since its state depends on answers from the server.
    std::unique_ptr<InvoiceDetailScreen> open(json invoice)
    {
        auto screen = std::make_unique<InvoiceDetailScreen>(
            InvoiceDetailScreen::Deps{.invoices = *invoices,
                                      .gst = &gst,
                                      .openUrl = [this](const QUrl& url) { opened << url; }},
            std::move(invoice));
        screen->resize(1280, 800);
        // Needed for the visibility checks: in Qt a child widget counts as visible only while its
        // window is shown.
        screen->show();
        return screen;
    }

    // Looks the button up afresh in the bar at each call; null means the bar has no such button,
    // which one test relies on after the e-way bill is made.
    static QPushButton* button(InvoiceDetailScreen& screen, const char* name)
    {
        return screen.einvoiceBar()->findChild<QPushButton*>(QString::fromLatin1(name));
    }
};

// Names of the buttons the bar holds, at whatever depth, hidden ones included. They are sorted so
// that the order of creation doesn't matter; an expected list must therefore be written in
// alphabetical order.
QStringList barButtons(EInvoiceBar* bar)
{
    QStringList names;
    for (QPushButton* b : bar->findChildren<QPushButton*>())
        names << b->objectName();
    names.sort();
    return names;
}

} // namespace

// The first tests check the chip text, the bar, the transport body and the link rule on their own,
// without a server. The later ones open the whole screen on an EInvoiceRig and compare what it
// shows with what the server received or stored. Each row builds its own rig.
class InvoiceDetailEInvoiceTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this after each row, also after a failed one. A dialog left open by a failed
    // check would otherwise be picked up by shownDialog() in the next row; reject() hides it, so
    // each loop moves on to the next.
    void cleanup()
    {
        for (const char* name : {"cancelIrn", "ewaybillTransport"})
            while (QDialog* d = shownDialog(QString::fromLatin1(name)))
                d->reject();
        QVERIFY(settleNetwork());
    }

    void chip_data()
    {
        QTest::addColumn<QString>("irn");
        QTest::addColumn<QString>("shown");
        // Thirty b's followed by thirty-four a's, still 64 characters. A cut that came one
        // character late would show an "a" before the dots.
        const QString full = QString(64, QLatin1Char('a')).replace(0, 30, QString(30, QLatin1Char('b')));
        QTest::newRow("64 characters") << full << "IRN: " + QString(30, QLatin1Char('b')) + "...";
        // The boundary: thirty characters are shown whole, without dots.
        QTest::newRow("exactly 30") << QString(30, QLatin1Char('c')) << "IRN: " + QString(30, QLatin1Char('c'));
    }
    void chip()
    {
        QFETCH(QString, irn);
        QFETCH(QString, shown);
        QCOMPARE(EInvoiceBar::irnChipText(irn), shown);
    }

    void barStates_data()
    {
        QTest::addColumn<QString>("irn");
        QTest::addColumn<QString>("ewb");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("chip");
        QTest::addColumn<QStringList>("buttons");
        // The status outranks the rest: although both numbers are present, only regenerating is
        // offered and no e-way bill chip is expected.
        QTest::newRow("cancelled, with IRN and e-way bill") << "IRN1" << "EWB1" << "Cancelled" << "E-Invoice Cancelled"
                                                            << QStringList{"einvoiceRegenerate"};
        QTest::newRow("IRN") << "IRN1" << "" << "Generated" << "IRN: IRN1"
                             << QStringList{"einvoiceCancel", "einvoiceEwaybill", "einvoicePdf"};
        // The status is empty here, so the IRN alone is enough for the chip, and the e-way bill
        // number alone takes its button away.
        QTest::newRow("IRN and e-way bill") << "IRN1" << "EWB1" << "" << "IRN: IRN1"
                                            << QStringList{"einvoiceCancel", "einvoicePdf"};
        QTest::newRow("none") << "" << "" << "" << "E-Invoice not generated" << QStringList{"einvoiceGenerate"};
    }
    // The bar stands alone and is never shown, so the checks ask which widgets exist, not which
    // are visible.
    void barStates()
    {
        QFETCH(QString, irn);
        QFETCH(QString, ewb);
        QFETCH(QString, status);
        QFETCH(QString, chip);
        QFETCH(QStringList, buttons);
        EInvoiceBar bar;
        bar.showState({irn, ewb, status});
        QCOMPARE(bar.chip()->text(), chip);
        QCOMPARE(bar.chip()->font().strikeOut(), status == "Cancelled");
        QCOMPARE(barButtons(&bar), buttons);
        auto* ewbChip = bar.findChild<QLabel*>(QStringLiteral("einvoiceEwbChip"));
        // The chip must be absent, not just empty, without a number or after cancellation.
        QCOMPARE(ewbChip != nullptr, !ewb.isEmpty() && status != "Cancelled");
        if (ewbChip)
            QCOMPARE(ewbChip->text(), "EWB: " + ewb);
    }

    void transportBody_data()
    {
        QTest::addColumn<QString>("distance");
        QTest::addColumn<QString>("vehicle");
        QTest::addColumn<QString>("transporter");
        QTest::addColumn<QString>("body");
        QTest::newRow("untouched") << "0" << "" << "" << R"({"distance":0,"transMode":"1","vehType":"R"})";
        // A fraction becomes 0, not 12: the text is read as a whole number or not at all.
        QTest::newRow("not a whole number") << "12.5" << "" << "" << R"({"distance":0,"transMode":"1","vehType":"R"})";
        QTest::newRow("empty distance") << "" << "" << "" << R"({"distance":0,"transMode":"1","vehType":"R"})";
        // Vehicle and transporter go out exactly as entered, lower case and outer spaces included.
        // In the rows above, their empty fields leave the keys out altogether.
        QTest::newRow("typed as typed") << "240" << "ka01ab9" << " Swift Lines "
                                        << R"({"distance":240,"transMode":"1","transName":" Swift Lines ","vehNo":"ka01ab9","vehType":"R"})";
    }
    void transportBody()
    {
        QFETCH(QString, distance);
        QFETCH(QString, vehicle);
        QFETCH(QString, transporter);
        QFETCH(QString, body);
        EwaybillTransportDialog dialog(nullptr);
        dialog.field("ewbDistance")->setText(distance);
        dialog.field("ewbVehicleNumber")->setText(vehicle);
        dialog.field("ewbTransporterName")->setText(transporter);
        // Key order aside.
        const nlohmann::json sent = nlohmann::json::parse(EwaybillTransportDialog::transportDetails(dialog.fields()).dump());
        // nlohmann::json keeps object keys sorted, so parsing both sides and dumping them again
        // gives equal texts for equal content. Comparing texts also makes a failed row print both
        // bodies.
        QCOMPARE(QString::fromStdString(sent.dump()), QString::fromStdString(nlohmann::json::parse(body.toStdString()).dump()));
    }

    // Only http and https addresses count as links. Other schemes, a bare path and plain words
    // don't, whatever the server sent in the link's place.
    void links_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("opens");
        QTest::newRow("https") << "https://einvoice.example.test/pdf/abc" << true;
        QTest::newRow("http") << "http://portal.example.test/x.pdf" << true;
        QTest::newRow("a file") << "file:///etc/passwd" << false;
        QTest::newRow("a script") << "javascript:alert(1)" << false;
        QTest::newRow("a program") << "/usr/bin/xterm" << false;
        QTest::newRow("words") << "PDF queued" << false;
    }
    void links()
    {
        QFETCH(QString, text);
        QFETCH(bool, opens);
        QCOMPARE(InvoiceDetailScreen::opensAsLink(text), opens);
    }

    // The settings column has three uses: empty leaves the server's own answer, "500" stands for a
    // failing read, and anything else is the body of a 200.
    void whenTheBarShows_data()
    {
        QTest::addColumn<QByteArray>("settings"); // the server's answer; empty: what the tenant saved
        QTest::addColumn<bool>("hasId");
        QTest::addColumn<bool>("shown");
        QTest::newRow("on, server invoice") << QByteArray() << true << true;
        QTest::newRow("on, sale made offline") << QByteArray() << false << false;
        // The text "true" is not the boolean true, so the bar stays hidden.
        QTest::newRow("enabled as text") << QByteArray(R"({"enabled":"true"})") << true << false;
        QTest::newRow("settings unreadable") << QByteArray("500") << true << false;
    }
    void whenTheBarShows()
    {
        QFETCH(QByteArray, settings);
        QFETCH(bool, hasId);
        QFETCH(bool, shown);
        EInvoiceRig rig;
        // Saved in every row, so a hidden bar is due to the missing id or the altered answer, not
        // to a setting left off. It also has to come before the fault, which names no method and
        // covers the path this PUT uses.
        QVERIFY(rig.enable());
        if (settings == "500")
            QVERIFY(rig.server.addFault(ServerFault::answer(QStringLiteral("/api/einvoice/settings"), 500)));
        else if (!settings.isEmpty())
            QVERIFY(rig.server.addFault(ServerFault::answer(QStringLiteral("/api/einvoice/settings"), 200, settings)));
        // The offline sale has a localId but no "id", which is what keeps the bar away.
        json invoice = hasId ? rig.serverInvoice() : json{{"localId", "local_inv_3"}, {"items", json::array()}};
        auto screen = rig.open(invoice);
        QVERIFY(settleNetwork());
        QCOMPARE(screen->einvoiceBar()->isVisible(), shown);
        if (shown)
            saveGrab(screen.get(), QStringLiteral("invoice-einvoice-not-generated"));
    }

    // One run through the bar's whole life: IRN, then e-way bill, then PDF. The order matters,
    // since each step presses a button that exists only after the step before it.
    void generateReadsTheServerBack()
    {
        EInvoiceRig rig;
        QVERIFY(rig.enable());
        const json invoice = rig.serverInvoice();
        const QString id = readAnyText(invoice, "id");
        auto screen = rig.open(invoice);
        QVERIFY(settleNetwork());
        // Attached after the first load has settled, so the count of one further down is the
        // rebuild caused by generation, not the first preview.
        QSignalSpy rebuilt(screen.get(), &InvoiceDetailScreen::previewShown);
        QPushButton* generate = EInvoiceRig::button(*screen, "einvoiceGenerate");
        QVERIFY(generate);
        // A second press while the first runs sends nothing more.
        generate->click();
        generate->click();
        QVERIFY(settleNetwork());
        QCOMPARE(rig.server.requestCount(QStringLiteral("/api/einvoice/") + id + "/generate"), 1);
        QCOMPARE(lastSnack(), QStringLiteral("IRN generated successfully"));
        // Read straight from the server: the IRN is made there, so the chip is compared with the
        // stored value and not with a fixed text.
        const json stored = rig.server.send("GET", "/api/invoice/" + id, {}, rig.token).json();
        QCOMPARE(screen->einvoiceBar()->chip()->text(), EInvoiceBar::irnChipText(readAnyText(stored, "irn")));
        QCOMPARE(rebuilt.count(), 1);
        saveGrab(screen.get(), QStringLiteral("invoice-einvoice-irn"));

        // The e-way bill: its dialog's answer is sent, and its number replaces the button.
        EInvoiceRig::button(*screen, "einvoiceEwaybill")->click();
        QVERIFY(settleNetwork());
        auto* transport = shownDialog<EwaybillTransportDialog>(QStringLiteral("ewaybillTransport"));
        QVERIFY(transport);
        transport->field("ewbVehicleNumber")->setText(QStringLiteral("KA12AB1234"));
        transport->generateButton()->click();
        QVERIFY(settleNetwork());
        QCOMPARE(lastSnack(), QStringLiteral("E-Way Bill generated!"));
        QVERIFY(screen->einvoiceBar()->findChild<QLabel*>(QStringLiteral("einvoiceEwbChip")));
        // Looked up again, not kept from before: the button must now be missing from the bar.
        QVERIFY(!EInvoiceRig::button(*screen, "einvoiceEwaybill"));
        saveGrab(screen.get(), QStringLiteral("invoice-einvoice-ewb"));

        // The PDF link from the server is opened.
        EInvoiceRig::button(*screen, "einvoicePdf")->click();
        QVERIFY(settleNetwork());
        QCOMPARE(lastSnack(), QStringLiteral("E-Invoice PDF ready!"));
        QCOMPARE(rig.opened.size(), 1);
        // Only the scheme is compared; the rest of the address is the server's to choose.
        QCOMPARE(rig.opened[0].scheme(), QStringLiteral("https"));
    }

    void cancelNeedsAReason_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent"); // empty: nothing sent
        QTest::newRow("blank") << "   " << "";
        QTest::newRow("trimmed") << "  Duplicate invoice  " << "Duplicate invoice";
    }
    // Starts from an invoice that already has its IRN, made by a direct request so that the
    // screen's own generate step plays no part here.
    void cancelNeedsAReason()
    {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        EInvoiceRig rig;
        QVERIFY(rig.enable());
        const json invoice = rig.serverInvoice();
        const QString id = readAnyText(invoice, "id");
        QVERIFY(rig.server.send("POST", "/api/einvoice/" + id + "/generate", "{}", rig.token).status == 200);
        // The invoice is read again because the copy from serverInvoice() dates from before the
        // IRN; opened with that one, the bar would have no cancel button.
        auto screen = rig.open(rig.server.send("GET", "/api/invoice/" + id, {}, rig.token).json());
        QVERIFY(settleNetwork());
        EInvoiceRig::button(*screen, "einvoiceCancel")->click();
        QVERIFY(settleNetwork());
        QDialog* dialog = shownDialog(QStringLiteral("cancelIrn"));
        QVERIFY(dialog);
        dialog->findChild<QPlainTextEdit*>(QStringLiteral("cancelIrnReason"))->setPlainText(typed);
        dialog->findChild<QPushButton*>(QStringLiteral("cancelIrnYes"))->click();
        QVERIFY(settleNetwork());
        const auto bodies = rig.server.requestBodies("/api/einvoice/" + id + "/cancel");
        QVERIFY(bodies);
        // For a blank reason the list of bodies exists but is empty: the message appears and no
        // request went out. The checks below need a body, so the row ends here.
        if (sent.isEmpty()) {
            QVERIFY(bodies->isEmpty());
            QCOMPARE(lastSnack(), QStringLiteral("Please provide a cancellation reason"));
            return;
        }
        QCOMPARE(bodies->size(), 1);
        const json body = json::parse(bodies->first().toStdString());
        QCOMPARE(readAnyText(body, "reason"), sent);
        QCOMPARE(screen->einvoiceBar()->chip()->text(), QStringLiteral("E-Invoice Cancelled"));
        // The same end state as the cancelled row of barStates, this time reached through the
        // screen.
        QCOMPARE(barButtons(screen->einvoiceBar()), QStringList{"einvoiceRegenerate"});
    }
};

// Supplies main() with the QApplication that widgets need. The include below it is required
// because a Q_OBJECT class defined in a .cpp has its generated code in that .moc.
QTEST_MAIN(InvoiceDetailEInvoiceTest)
#include "tst_invoice_detail_einvoice.moc"

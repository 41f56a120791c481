// The invoice detail: the preview's fit and zoom, the store header and the names of its documents, and
// the screen over the stand-in server: the whole invoice loaded (again after a failed read), the
// error when it cannot be, the buttons it offers and the layout of its action bar. With KELVORA_GRAB_DIR
// set, pictures of the detail at two widths are saved there.

#include "services/local_db/sync_fixture.h"
#include "support/widget_fit.h"
#include "support/mock_clock.h"
#include "support/settle.h"

#include "widgets/preview_transform.h"
#include "features/invoices/screens/invoice_detail_screen.h"
#include "features/invoices/services/invoice_detail_document.h"
#include "features/invoices/services/invoice_pdf_inputs.h"
#include "widgets/page_images_view.h"
#include "features/settings/models/settings_models.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace kelvora;
using namespace kelvora::test;
using kelvora::testing::MockClock;
using kelvora::testing::ServerFault;
using kelvora::testing::settleNetwork;
using kelvora::testing::saveGrab;

namespace {

// One invoice line with 12 percent GST and an MRP always 5 above the price: a price of 40 gives an
// MRP of 45.
json line(const char* name, double quantity, double price)
{
    return {{"medicineName", name}, {"quantity", quantity}, {"unitPrice", price}, {"gstPercent", 12.0}, {"mrp", price + 5}};
}

// The server fixture with what the detail screen asks of its surroundings. Screens read both
// members through functions that hold the rig's address, so the rig must stay in place and outlive
// them.
struct DetailRig : SyncRig {
    // Left empty, it tells the screen that no store settings are loaded.
    std::optional<StoreSettingsResponse> storeSettings;
    QString printerType = QStringLiteral("laser");

    // Builds the set afresh for each screen. The database is passed as a plain pointer and stays
    // the rig's.
    InvoiceDetailScreen::Deps deps()
    {
        return InvoiceDetailScreen::Deps{
            .invoices = *invoices,
            .database = db.get(),
            .storeSettings = [this] { return storeSettings; },
            .printerType = [this] { return printerType; },
        };
    }

    // A server invoice with its lines; the list's row of it (without them).
    json serverRow(const QString& number, json extra = json::object())
    {
        json body{{"invoiceNumber", number.toStdString()},
                  {"items", json::array({line("Paracetamol 500", 2, 40)})},
                  {"paymentMode", "Cash"}};
        // Keys in extra replace the defaults whole, "items" included.
        body.update(extra);
        json created = server.sendJson("POST", QStringLiteral("/api/invoice"), body, token).json();
        // Only the returned copy loses its lines; the server keeps them. A screen opened with this
        // row has to fetch the invoice to show it in full.
        created.erase("items");
        return created;
    }
};

// The order must match the expected column of storeHeader_data: name, address, GSTIN, food
// licence.
QStringList headerFields(const StoreHeader& h) { return {h.name, h.address, h.gstNumber, h.foodLicenceNumber}; }

} // namespace

// The first tests work on plain values: the preview's transform, the store header and the document
// names. The rest open the screen on a DetailRig and look at which body it shows, how often it
// read the server and which buttons it has. Rows with a failing read use a MockClock, so the wait
// between reads costs no real time.
class InvoiceDetailScreenTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fit_data()
    {
        QTest::addColumn<QSizeF>("viewport");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QPointF>("offset");
        // The height decides the scale in both rows: 300/700 of 1.1875 is the second row's 0.5089.
        // Across, 793 * 1.1875 = 941.6875 leaves 58.3125, half of which is 29.15625. Down, 17.5
        // above and below leaves 665 for the drawn column.
        QTest::newRow("centred both ways") << QSizeF(1000, 700) << 1.1875 << QPointF(29.15625, 17.5);
        // At this scale the column is 665 * 300/700 = 285 high. Centring would put its top at 7.5,
        // so the lower bound of 10 takes over; across it is centred as before.
        QTest::newRow("short and wide: top held at 10") << QSizeF(2000, 300) << 0.5089285714285714
                                                       << QPointF((2000 - 793 * 0.5089285714285714) / 2, 10);
    }
    void fit()
    {
        QFETCH(QSizeF, viewport);
        QFETCH(double, scale);
        QFETCH(QPointF, offset);
        PreviewTransform t;
        // True tells the caller that this first size calls for a fit. Later sizes give false, so
        // that a resize doesn't throw away the user's zoom.
        QVERIFY(t.layout(viewport));
        t.fitToScreen();
        QCOMPARE(t.matrix().m11(), scale);
        QCOMPARE(t.matrix().m22(), scale);
        QCOMPARE(t.matrix().dx(), offset.x());
        QCOMPARE(t.matrix().dy(), offset.y());
        // A later size is kept without asking for another fit.
        QVERIFY(!t.layout(QSizeF(400, 400)));
        QCOMPARE(*t.viewport(), QSizeF(400, 400));
    }

    void zoom()
    {
        // No size has been given yet, so zooming and fitting must both leave the matrix as the
        // identity.
        PreviewTransform t;
        // Nothing before the first layout.
        t.zoomBy(PreviewTransform::kZoomInStep);
        t.fitToScreen();
        QVERIFY(t.matrix().isIdentity());

        t.layout(QSizeF(1000, 700));
        t.fitToScreen();
        const QTransform fitted = t.matrix();
        t.zoomBy(PreviewTransform::kZoomInStep);
        // From the fitted 1.1875 one step in gives 1.425.
        QCOMPARE(t.scale(), fitted.m11() * 1.2);
        // The centre of the area, taken in the column's coordinates, stays where it was drawn.
        const QPointF c(500, 350);
        // QTransform products apply the left factor first: move c to the origin, enlarge by 1.2,
        // move back, then apply the fit. With the fit on the right, c is a point of the column and
        // not of the viewport; swapping the order would hold a different point still.
        QTransform expected = QTransform::fromTranslate(-c.x(), -c.y()) * QTransform::fromScale(1.2, 1.2)
                              * QTransform::fromTranslate(c.x(), c.y()) * fitted;
        QCOMPARE(t.matrix(), expected);
        t.zoomBy(PreviewTransform::kZoomOutStep);
        // A step out undoes a step in, but only up to floating-point rounding, hence the tolerant
        // comparisons here and for the offsets.
        QVERIFY(qFuzzyCompare(t.matrix().m11(), fitted.m11()));
        QVERIFY(qAbs(t.matrix().dx() - fitted.dx()) < 1e-9);
        QVERIFY(qAbs(t.matrix().dy() - fitted.dy()) < 1e-9);

        // The buttons have no limit; the wheel and pinch keep within 0.1 to 5.
        for (int i = 0; i < 20; ++i)
            t.zoomBy(PreviewTransform::kZoomInStep);
        // Twenty steps of 1.2 multiply the fitted 1.1875 by about 38, which gives roughly 45.
        QVERIFY(t.scale() > 5);
        // The limit applies to the resulting scale, not to the factor: a gesture that enlarges
        // brings the scale of about 45 down to 5.
        t.gestureZoom(1.1, QPointF(10, 10));
        QCOMPARE(t.scale(), 5.0);
        // 5 * 0.0001 would be 0.0005, so the lower limit of 0.1 takes over.
        t.gestureZoom(0.0001, QPointF(10, 10));
        QCOMPARE(t.scale(), 0.1);
    }

    // Each field is settled on its own: first the invoice's key, then the loaded settings, then a
    // default, which only the name has.
    void storeHeader_data()
    {
        QTest::addColumn<QString>("invoice");
        QTest::addColumn<bool>("loaded"); // the store's settings are loaded
        QTest::addColumn<QString>("defaultName");
        QTest::addColumn<QStringList>("expected"); // name, address, GSTIN, food licence
        const QString pdfDefault = invoice_detail::defaultStoreName();
        // Mixed on purpose: name and GSTIN come from the invoice, address and food licence from
        // the settings.
        QTest::newRow("own keys first") << R"({"storeName":"Own","storeGst":"27OWN"})" << true << pdfDefault
                                        << QStringList{"Own", "12 MG Road", "27OWN", "FSSAI-77"};
        // A key that is present counts even when its text is empty; the GSTIN has no key here and
        // so still comes from the settings.
        QTest::newRow("an empty own name still wins") << R"({"storeName":"","storeAddress":""})" << true << pdfDefault
                                                      << QStringList{"", "", "29SET", "FSSAI-77"};
        // Null is treated like a missing key, unlike the empty text above.
        QTest::newRow("a null key does not") << R"({"storeName":null})" << true << pdfDefault
                                             << QStringList{"Settings Store", "12 MG Road", "29SET", "FSSAI-77"};
        QTest::newRow("nothing known: the PDF's default") << R"({})" << false << pdfDefault
                                                          << QStringList{"Kelvora Pharmacy", "", "", ""};
        QTest::newRow("nothing known: the dot-matrix page's") << R"({})" << false << QString()
                                                              << QStringList{"", "", "", ""};
    }
    void storeHeader()
    {
        QFETCH(QString, invoice);
        QFETCH(bool, loaded);
        QFETCH(QString, defaultName);
        QFETCH(QStringList, expected);
        const StoreSettingsResponse settings = StoreSettingsResponse::fromJson(
            {{"name", "Settings Store"}, {"address", "12 MG Road"}, {"gstNumber", "29SET"}, {"foodLicenceNumber", "FSSAI-77"}});
        // A null pointer means that the settings are not loaded, which is a different case from
        // loaded settings with empty fields.
        const StoreHeader h = invoice_detail::storeHeader(json::parse(invoice.toStdString()), loaded ? &settings : nullptr,
                                                          defaultName);
        QCOMPARE(headerFields(h), expected);
    }

    void names_data()
    {
        QTest::addColumn<QString>("invoice");
        QTest::addColumn<QString>("job");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("label");
        // The invoice number is preferred to the local id when both are there.
        QTest::newRow("number") << R"({"invoiceNumber":"T1-INV-000042","localId":"local_inv_1"})"
                                << "Invoice_T1-INV-000042" << "Invoice_T1-INV-000042.pdf" << "T1-INV-000042";
        // Slashes would split a file name into folders, so each becomes an underscore there; the
        // job name and the label keep them.
        QTest::newRow("slashes kept in the subject only")
            << R"({"invoiceNumber":"INV/2425/0007"})" << "Invoice_INV/2425/0007" << "Invoice_INV_2425_0007.pdf"
            << "INV/2425/0007";
        QTest::newRow("local id") << R"({"localId":"local_inv_5f1c"})" << "Invoice_local_inv_5f1c"
                                  << "Invoice_local_inv_5f1c.pdf" << "local_inv_5f1c";
        QTest::newRow("neither") << R"({})" << "Invoice_Unknown" << "Invoice_Unknown.pdf" << "Unknown";
    }
    void names()
    {
        QFETCH(QString, invoice);
        QFETCH(QString, job);
        QFETCH(QString, file);
        QFETCH(QString, label);
        const json map = json::parse(invoice.toStdString());
        QCOMPARE(invoice_detail::jobName(map), job);
        QCOMPARE(invoice_pdf::invoiceFileName(map), file);
        QCOMPARE(invoice_detail::invoiceLabel(map), label);
    }

    // The row has a server id and could be fetched, but the lines it was given are enough, so the
    // screen must show them without a request.
    void givenLinesNeedNoRead()
    {
        DetailRig rig;
        json given = rig.serverRow(QStringLiteral("T1-INV-000041"));
        given["items"] = json::array({line("Given Line", 1, 10)});
        // Creating the invoice was itself a request to this path, so the counts are cleared before
        // the screen opens.
        rig.server.clearRequestCounts();
        InvoiceDetailScreen screen(rig.deps(), given);
        screen.resize(1280, 800);
        screen.show();
        QVERIFY(settleNetwork());
        QCOMPARE(rig.server.requestCount(QStringLiteral("/api/invoice")), 0);
        QCOMPARE(screen.shownBody(), static_cast<QWidget*>(screen.preview()));
        QCOMPARE(screen.preview()->pages().size(), 1);
        QCOMPARE(screen.subtitle()->text(), QStringLiteral("T1-INV-000041"));
        // Fitted once the preview had its size.
        PreviewTransform expected;
        // The expected matrix is built from the size the preview really has. A fit made earlier,
        // with a size from before the layout, would not match it.
        expected.layout(QSizeF(screen.preview()->size()));
        expected.fitToScreen();
        QCOMPARE(screen.preview()->transform().matrix(), expected.matrix());
        saveGrab(screen, QStringLiteral("invoice-detail-1280"));
    }

    // Follows one failed read through its wait to the second, which succeeds. The clock stands
    // still unless advanced, so the test can look at the screen during the wait.
    void readAgainAfterAFailedRead()
    {
        DetailRig rig;
        MockClock clock;
        const json row = rig.serverRow(QStringLiteral("T1-INV-000042"));
        const QString path = QStringLiteral("/api/invoice/") + readAnyText(row, "id");
        // Limited to GET and used up by the first read, which is why the second one gets the real
        // invoice.
        QVERIFY(rig.server.addFault(ServerFault::answer(path, 500, R"({"message":"busy"})", QStringLiteral("GET"))));
        rig.server.clearRequestCounts();
        InvoiceDetailScreen screen(rig.deps(), row);
        screen.resize(1000, 700);
        screen.show();
        QVERIFY(settleNetwork());
        // The first read failed: the second waits half a second.
        QCOMPARE(rig.server.requestCount(path, QStringLiteral("GET")), 1);
        // A single failure is not yet an error to the user: the loading body stays up during the
        // wait.
        QCOMPARE(screen.shownBody()->objectName(), QStringLiteral("invoiceDetailLoading"));
        // At 499 milliseconds no second read may have gone out; the one added below triggers it.
        clock.advance(std::chrono::milliseconds(499));
        QVERIFY(settleNetwork());
        QCOMPARE(rig.server.requestCount(path, QStringLiteral("GET")), 1);
        clock.advance(std::chrono::milliseconds(1));
        QVERIFY(settleNetwork());
        QCOMPARE(rig.server.requestCount(path, QStringLiteral("GET")), 2);
        QCOMPARE(screen.shownBody(), static_cast<QWidget*>(screen.preview()));
        QCOMPARE(screen.preview()->pages().size(), 1);
    }

    void loadFailures_data()
    {
        QTest::addColumn<bool>("emptyOnServer"); // the server's copy has no lines (else both reads fail)
        QTest::newRow("both reads fail") << false;
        QTest::newRow("the server's copy has no lines") << true;
    }
    // Two different failures must end in the same error text: reads that don't succeed, and a read
    // that succeeds but brings no lines.
    void loadFailures()
    {
        QFETCH(bool, emptyOnServer);
        DetailRig rig;
        MockClock clock;
        json row = rig.serverRow(QStringLiteral("T1-INV-000043"));
        const QString path = QStringLiteral("/api/invoice/") + readAnyText(row, "id");
        if (emptyOnServer) {
            json empty = row;
            empty["items"] = json::array();
            // This answer is given once, as in readAgainAfterAFailedRead. A second read would find
            // the real lines, so the expected error also shows that an empty copy isn't read
            // again.
            QVERIFY(rig.server.addFault(ServerFault::answer(path, 200, QByteArray::fromStdString(empty.dump()),
                                                            QStringLiteral("GET"))));
        } else {
            ServerFault fault = ServerFault::answer(path, 500, R"({"message":"down"})", QStringLiteral("GET"));
            // Keeps the fault in force beyond the first request, so the read after the wait fails
            // too.
            fault.count = -1;
            QVERIFY(rig.server.addFault(fault));
        }
        InvoiceDetailScreen screen(rig.deps(), row);
        screen.show();
        QVERIFY(settleNetwork());
        // Lets the half-second wait run out, without which the failing row would still show the
        // loading body.
        clock.advance(std::chrono::milliseconds(500));
        QVERIFY(settleNetwork());
        QCOMPARE(screen.shownBody(), static_cast<QWidget*>(screen.errorLabel()));
        QCOMPARE(screen.errorLabel()->text(),
                 QStringLiteral("Error loading invoice: Exception: Could not load invoice items. Please check your "
                                "internet connection and try again."));
    }

    void localCopiesAreNotRead_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("subtitle");
        // Has an id and still must not be read: the pending status marks the local copy as the one
        // to show.
        QTest::newRow("pending copy") << R"({"id":"srv-9","syncStatus":"pending","localId":"local_inv_7"})" << "local_inv_7";
        // Without an id there is nothing to ask the server for, and without a number or local id
        // the subtitle is empty.
        QTest::newRow("no id, nothing to name it") << R"({"total":10})" << "";
    }
    void localCopiesAreNotRead()
    {
        QFETCH(QString, given);
        QFETCH(QString, subtitle);
        DetailRig rig;
        rig.server.clearRequestCounts();
        InvoiceDetailScreen screen(rig.deps(), json::parse(given.toStdString()));
        screen.show();
        QVERIFY(settleNetwork());
        QCOMPARE(rig.server.requestCount(QStringLiteral("/api/invoice")), 0);
        // An invoice without lines is still shown.
        QCOMPARE(screen.shownBody(), static_cast<QWidget*>(screen.preview()));
        QCOMPARE(screen.subtitle()->text(), subtitle);
        // An empty subtitle is hidden rather than left as a blank label.
        QCOMPARE(screen.subtitle()->isVisible(), !subtitle.isEmpty());
    }

    // Only the boolean false brings up the Pay button. A missing key and the text "false" both
    // count as paid, and exactly one of the two buttons exists in each row.
    void payOrChallan_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("hidden");
        QTest::newRow("unpaid") << R"({"isPaid":false})" << "invoicePay" << "invoiceChallan";
        QTest::newRow("paid") << R"({"isPaid":true})" << "invoiceChallan" << "invoicePay";
        QTest::newRow("not said") << R"({})" << "invoiceChallan" << "invoicePay";
        QTest::newRow("a text") << R"({"isPaid":"false"})" << "invoiceChallan" << "invoicePay";
    }
    void payOrChallan()
    {
        QFETCH(QString, given);
        QFETCH(QString, shown);
        QFETCH(QString, hidden);
        DetailRig rig;
        InvoiceDetailScreen screen(rig.deps(), json::parse(given.toStdString()));
        // The screen is never shown here, so the checks are on whether the buttons exist, not on
        // visibility.
        QVERIFY(screen.findChild<QPushButton*>(shown));
        QVERIFY(!screen.findChild<QPushButton*>(hidden));
        // Lets whatever the screen started finish while the rig it refers to is still alive.
        QVERIFY(settleNetwork());
    }

    // The change comes at 500: 499 still needs two rows and 500 fits in one.
    void actionRows_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("rows");
        QTest::newRow("480") << 480 << 2;
        QTest::newRow("499") << 499 << 2;
        QTest::newRow("500") << 500 << 1;
        QTest::newRow("1280") << 1280 << 1;
    }
    void actionRows()
    {
        QFETCH(int, width);
        QFETCH(int, rows);
        DetailRig rig;
        json given{{"invoiceNumber", "T1-INV-000044"}, {"items", json::array({line("Cetirizine", 1, 30)})}};
        InvoiceDetailScreen screen(rig.deps(), given);
        screen.resize(width, 760);
        screen.show();
        QVERIFY(settleNetwork());
        // A window can refuse to become as narrow as asked. Checking the width first makes sure
        // that the row count belongs to the width named in the row.
        QCOMPARE(screen.width(), width);
        QCOMPARE(screen.actionRows(), rows);
        auto* edit = screen.findChild<QPushButton*>(QStringLiteral("invoiceEdit"));
        auto* print = screen.findChild<QPushButton*>(QStringLiteral("invoicePrint"));
        // With two rows Print must lie wholly below Edit; with one the condition must be false.
        // Comparing the positions checks the real layout and not just the number that actionRows()
        // reports.
        QCOMPARE(print->geometry().top() > edit->geometry().bottom(), rows == 2);
        // Every button fits inside the screen.
        for (QPushButton* b : screen.actionBar()->findChildren<QPushButton*>())
            QVERIFY2(b->geometry().right() < screen.width(), qPrintable(b->objectName()));
        if (width == 480 || width == 1280)
            saveGrab(screen, QStringLiteral("invoice-detail-%1").arg(width));
    }
};

// Starts the tests under a QApplication; the .moc include below is needed because the test class
// is defined in this .cpp.
QTEST_MAIN(InvoiceDetailScreenTest)
#include "tst_invoice_detail_screen.moc"

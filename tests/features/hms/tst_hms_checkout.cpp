// The hospital checkout: the bill's money (discount held to 0-100 %, coverage that leaves the whole net
// payable, paise shown when there are any, Indian grouping as QLocale writes it), and against the
// stand-in server the whole counter from the keyboard: a lab test, a discount, UPI with a reference, a
// payment that fails once and is paid on the retry against the one invoice, the receipt and its print;
// amounts sent to the paisa the receipt shows, and a receipt closed with Esc ending the bill as
// "Done & New Bill" does, so confirming again cannot charge the same services twice; the next bill
// keeping its patient and coverage; a walk-in's bill paid; only active tariff entries offered; and the
// invoice request of five members with its summary.
// With KELVORA_GRAB_DIR set, pictures of the checkout and the receipt are saved there.

#include "core/theme/app_theme.h"
#include "core/widgets/app_notification.h"
#include "features/hms/screens/hms_billing_checkout_screen.h"
#include "features/hms/screens/hms_billing_dialogs.h"
#include "features/hms/screens/patient_invoice_list_screen.h"
#include "services/pdf/pdf_text.h"
#include "features/hms/services/hms_receipt_pdf.h"
#include "support/await.h"
#include "support/fake_print_facility.h"
#include "support/settle.h"
#include "support/toasts.h"
#include "support/widget_fit.h"
#include "support/signed_in_api.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTableWidget>
#include <QHeaderView>
#include <QTest>

using namespace kelvora;
using namespace kelvora::testing;

namespace {

// The search goes through everything below `root`, so a label nested in inner widgets is found
// too. The label has to exist, as its text is read straight from the result.
QString label(QWidget* root, const char* name) { return root->findChild<QLabel*>(QString::fromLatin1(name))->text(); }

// The discount goes in through `setDiscountPercent`, the path that holds it to its range, while
// the coverage is set directly; `money` can therefore pass 120 or -20 and see the held value in
// the totals.
HmsBill bill(std::vector<HmsBillingLineItem> lines, double discount, double coverage)
{
    HmsBill b;
    b.lines = std::move(lines);
    b.setDiscountPercent(discount);
    b.coverage = coverage;
    return b;
}

} // namespace

// One server, one signed-in client and one service are made in `initTestCase` and shared by the
// tests, while each test that needs a checkout makes its own through `makeScreen`. A screen loads
// over the network, so tests call `settleNetwork` before they read its bill. Dialogs are picked up
// with `activeModalWidget`, which works because the click that opens one returns while the dialog
// is still open.
class TestHmsCheckout : public QObject {
    Q_OBJECT

    TestServer server;
    // The order of these members matters at the end: they are destroyed from the last to the
    // first, so the service goes before the client it was built on, and the client before the
    // server.
    std::unique_ptr<SignedInApi> client;
    std::unique_ptr<HmsService> service;
    // The PDF bytes of each receipt handed to the print callback, added before the outcome is
    // decided. Its size counts attempts, including those that fail or are turned down.
    QList<QByteArray> printed;
    // When set, the print callback fails with this text; it is looked at before `turnedDown`, so a
    // failure wins when both are set.
    std::optional<QString> printFailure;
    bool turnedDown = false;

    // The print callback stands in for a real printer. It captures the fixture and reads
    // `printFailure` and `turnedDown` when a print is asked for, so a test can change the outcome
    // between two clicks on the same receipt. The screen is returned while its first load is still
    // to be awaited.
    std::unique_ptr<HmsBillingCheckoutScreen> makeScreen()
    {
        auto screen = std::make_unique<HmsBillingCheckoutScreen>(
            *service, QStringLiteral("CareWell Hospital"),
            [this](QWidget*, PagedDocument receipt, QString) -> QCoro::Task<Result<SystemPrint>> {
                printed << writePdf(receipt);
                if (printFailure)
                    co_return Failure(*printFailure);
                co_return Success{turnedDown ? SystemPrint::TurnedDown : SystemPrint::Printed};
            });
        screen->resize(1280, 760);
        screen->show();
        return screen;
    }

    // Removes the lines the screen starts with (the doctor's consultation).
    static void removeEveryLine(HmsBillingCheckoutScreen& screen)
    {
        // Row 0 is removed each time, since the rows below move up. The events are settled between
        // clicks so that the table is drawn anew and the next `checkoutRemove_0` belongs to the
        // new first line; the loop itself watches the bill, not the table.
        while (!screen.bill().lines.empty()) {
            screen.findChild<QPushButton*>(QStringLiteral("checkoutRemove_0"))->click();
            settleEvents();
        }
    }

    // Types `percent` into the discount field, which it gives.
    static QLineEdit* typeDiscount(HmsBillingCheckoutScreen& screen, const QString& percent)
    {
        auto* discount = screen.findChild<QLineEdit*>(QStringLiteral("checkoutDiscount"));
        // The percent is sent as key presses to the focused field, as a cashier would enter it,
        // instead of being set as text. The keys add to what the field already holds, so callers
        // start from an empty one.
        discount->setFocus();
        QTest::keyClicks(discount, percent);
        return discount;
    }

    // "Pay", then Enter on the payment dialog, the server's requests counted from here on; false when no
    // payment dialog opened or the network did not settle.
    bool payWithEnter(HmsBillingCheckoutScreen& screen)
    {
        // Counting starts afresh here, so a test that asks for the request bodies afterwards finds
        // those of this payment and not of the screen's loading or an earlier bill.
        server.clearRequestCounts();
        screen.findChild<QPushButton*>(QStringLiteral("checkoutPay"))->click();
        auto* pay = qobject_cast<HmsPaymentDialog*>(QApplication::activeModalWidget());
        if (!pay)
            return false;
        QTest::keyClick(pay, Qt::Key_Return);
        // True says that the requests have ended, not that the payment was accepted; callers look
        // at the request bodies or the receipt for that.
        return settleNetwork();
    }

private slots:
    void initTestCase()
    {
        // A server that does not start fails here with its log as the message, and QtTest then
        // skips the test functions, which could do nothing without it.
        QVERIFY2(server.start(), qPrintable(server.log()));
        client = std::make_unique<SignedInApi>(server, TestServer::kHospitalAdminEmail);
        service = std::make_unique<HmsService>(*client->api);
    }
    // QtTest runs this before each test function and before each row of a data-driven one, so a
    // print outcome chosen by one test does not reach the next.
    void init() { server.resetControls(); printed.clear(); printFailure.reset(); turnedDown = false; }

    void money_data()
    {
        QTest::addColumn<double>("discount");
        QTest::addColumn<double>("coverage");
        QTest::addColumn<double>("net");
        QTest::addColumn<double>("payable");
        QTest::addColumn<double>("claim");
        // The rows share a subtotal of 1250, that is 500 x 2 + 250 x 1. Ten percent takes off 125
        // and leaves 1125.
        QTest::newRow("10 %") << 10.0 << 0.0 << 1125.0 << 1125.0 << 0.0;
        // Were 120 % taken as typed, the net would be 1250 - 1500 = -250; held at 100 % it is 0.
        QTest::newRow("120 % is held at 100 %") << 120.0 << 0.0 << 0.0 << 0.0 << 0.0;
        // Were -20 % taken as typed, it would add 250 and make the net 1500; held at 0 it leaves
        // the 1250 as it was.
        QTest::newRow("a negative percent is held at 0") << -20.0 << 0.0 << 1250.0 << 1250.0 << 0.0;
        // A coverage of 600 does not lower what the patient pays: the payable amount is the net
        // 1125, not 525, and the claim stays 0.
        QTest::newRow("coverage leaves the whole net payable") << 10.0 << 600.0 << 1125.0 << 1125.0 << 0.0;
    }
    void money()
    {
        QFETCH(double, discount);
        QFETCH(double, coverage);
        QFETCH(double, net);
        QFETCH(double, payable);
        QFETCH(double, claim);
        // A line is given as name, category, unit price and quantity. The doubles are compared
        // with Qt's relative tolerance, which shrinks to nothing at 0, so the rows that expect 0
        // need an exact 0.
        const HmsBill b = bill({{"Consultation", "Consultation", 500, 2}, {"Dressing", "Procedure", 250, 1}}, discount, coverage);
        QCOMPARE(b.subtotal(), 1250.0);
        QCOMPARE(b.netTotal(), net);
        QCOMPARE(b.patientPayable(), payable);
        QCOMPARE(b.insuranceClaimAmount(), claim);
    }

    void moneyText_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("text");
        // Indian grouping splits off the last three digits and then goes by pairs: 125000 reads
        // 1,25,000 and 12345678 reads 1,23,45,678. Decimals appear, two of them, when the amount
        // is not whole, so 999.5 reads 999.50.
        QTest::newRow("whole") << 1250.0 << QStringLiteral("₹1,250");
        QTest::newRow("lakh") << 125000.0 << QStringLiteral("₹1,25,000");
        QTest::newRow("paise shown") << 999.5 << QStringLiteral("₹999.50");
        QTest::newRow("crore") << 12345678.0 << QStringLiteral("₹1,23,45,678");
    }
    void moneyText()
    {
        QFETCH(double, amount);
        QFETCH(QString, text);
        QCOMPARE(billMoney(amount), text);
        // The grouping is the one the en_IN locale uses.
        const QLocale india(QLocale::English, QLocale::India);
        // `mid(1)` drops the rupee sign, which is one character. This checks the expected text of
        // the row itself against the locale, with two decimals when a fraction remains: 999.5
        // leaves 0.5, 1250 leaves 0.
        QCOMPARE(text.mid(1), india.toString(amount, 'f', std::fmod(amount, 1.0) == 0 ? 0 : 2));
    }

    // The receipt names the rate that was applied, on the screen and in its PDF: a whole rate without
    // decimals, any other with its own (12.5 % is not "13%"); the amount is the one taken off.
    void theReceiptNamesTheDiscountRateApplied_data()
    {
        QTest::addColumn<double>("percent");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("amount");
        // The bill is a single line of 1000, so the amount taken off is ten times the percent:
        // 12.5 gives 125, 0.4 gives 4, and 33.333 gives 333.33 with its paise shown.
        QTest::newRow("a half") << 12.5 << QStringLiteral("12.5") << QStringLiteral("- ₹125");
        QTest::newRow("whole") << 12.0 << QStringLiteral("12") << QStringLiteral("- ₹120");
        QTest::newRow("three decimals") << 33.333 << QStringLiteral("33.333") << QStringLiteral("- ₹333.33");
        QTest::newRow("below a half") << 0.4 << QStringLiteral("0.4") << QStringLiteral("- ₹4");
    }
    void theReceiptNamesTheDiscountRateApplied()
    {
        QFETCH(double, percent);
        QFETCH(QString, rate);
        QFETCH(QString, amount);
        // This local bill hides the helper function of the same name for the rest of the test.
        HmsBill bill;
        bill.lines.push_back({QStringLiteral("Consultation"), QStringLiteral("Consultation"), 1000, 1});
        bill.setDiscountPercent(percent);
        PatientInvoiceDto invoice;
        invoice.invoiceNumber = QStringLiteral("HINV-000009");
        HmsPaymentDto payment;
        payment.amount = bill.patientPayable();
        payment.paymentMode = QStringLiteral("Cash");
        payment.receiptNumber = QStringLiteral("RCPT-9");
        // `arg` replaces `%1` and leaves the last percent sign as it is, so a rate of 12.5 gives
        // "Discount (12.5%):". The same text is looked for on the screen and in the PDF.
        const QString line = QStringLiteral("Discount (%1%):").arg(rate);

        HmsReceiptDialog dialog(QStringLiteral("CareWell Hospital"), nullptr, invoice, payment, bill, nullptr);
        QStringList shown;
        for (const QLabel* l : dialog.findChildren<QLabel*>())
            shown << l->text();
        QVERIFY2(shown.contains(line), qPrintable(shown.join(QLatin1Char('|'))));
        QCOMPARE(label(&dialog, "receiptDiscount"), amount);

        const QByteArray pdf = hmsReceiptPdf({QStringLiteral("CareWell Hospital"), std::nullopt, invoice, payment, bill,
                                              QDateTime(QDate(2026, 3, 10), QTime(9, 30))});
        // The pages are joined and flattened to one run of text, so the rate and its amount, two
        // separate pieces on the receipt, can be matched side by side as "Discount (12.5%): -
        // ₹125".
        const QString printed = testing::flat(testing::pdfPages(pdf).join(QLatin1Char(' ')));
        QVERIFY2(printed.contains(line + QLatin1Char(' ') + amount), qPrintable(printed));
    }

    void aTariffWithoutConsultationBillsTheFallback()
    {
        // The tariff request succeeds with an empty list, so this is a hospital with no services
        // set up and not a failed load. The screen still opens with one line to bill, a General
        // Consultation at 500.
        server.addFault(ServerFault::answer(QStringLiteral("/api/hms/service-charges"), 200, "[]", "GET", "application/json"));
        auto screen = makeScreen();
        QVERIFY(settleNetwork());
        QCOMPARE(int(screen->bill().lines.size()), 1);
        QCOMPARE(screen->bill().lines[0].name, QStringLiteral("General Consultation"));
        QCOMPARE(screen->bill().lines[0].unitPrice, 500.0);
        QCOMPARE(screen->bill().lines[0].category, QStringLiteral("Consultation"));
    }

    // With the application's look, a line's name reads whole in the width the screen has in the smallest
    // window (it takes a second line, its row growing to hold it) as in the default one, where each row
    // keeps its one line.
    void aLinesNameReadsWhole_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("oneLine");
        // The tag names the window and the size is what the screen gets inside it, so 960x600
        // leaves 687x536 for the checkout.
        QTest::newRow("960x600") << QSize(687, 536) << false;
        QTest::newRow("1280x800") << QSize(1280, 760) << true;
    }
    void aLinesNameReadsWhole()
    {
        QFETCH(QSize, size);
        QFETCH(bool, oneLine);
        // The fonts are registered before the look is applied, so that the text is measured with
        // them when the rows are laid out.
        AppTheme::registerScreenFonts();
        const QFont font = QApplication::font();
        const QPalette palette = QApplication::palette();
        AppTheme::apply(*qApp);
        // The look is set on the whole application, and a failed check returns from the test at
        // once. The guard puts back the style sheet, font and palette on that way out too, or
        // later tests would run with this look. The screen is declared after it and so is
        // destroyed before the look changes back.
        const auto plain = qScopeGuard([&] {
            qApp->setStyleSheet(QString());
            QApplication::setFont(font);
            QApplication::setPalette(palette);
        });
        auto screen = makeScreen();
        QVERIFY(settleNetwork());
        // With the consultation the screen opens with, these make the three rows checked below;
        // the last one has the long name that has to wrap in the narrow size.
        screen->addLine({QStringLiteral("Dressing"), QStringLiteral("Procedure"), 150, 1});
        screen->addLine({QStringLiteral("Minor Wound Suturing"), QStringLiteral("Procedure"), 300, 1});
        screen->resize(size);
        // The row heights and line breaks follow from the new width, so the events have to be
        // settled before anything is measured.
        settleEvents();
        auto* table = screen->findChild<QTableWidget*>(QStringLiteral("checkoutItems"));
        QCOMPARE(table->rowCount(), 3);
        // The runs painted in each row's name cell, top to bottom.
        std::vector<QStringList> shown(size_t(table->rowCount()));
        for (const PaintedText& run : paintedTexts(table->viewport())) {
            // One pixel right and two up from where the run starts is a point within the painted
            // text, and so within its cell; the start itself can lie on a cell's edge. Runs
            // outside the name column are passed over.
            const QModelIndex index = table->indexAt((run.start + QPointF(1, -2)).toPoint());
            if (index.isValid() && index.column() == 0)
                shown[size_t(index.row())] << run.text;
        }
        // The default section height is taken as the height of a row with one line of text, so a
        // row that grew in the wide window shows up as a difference.
        const int oneLineHeight = table->verticalHeader()->defaultSectionSize();
        for (int row = 0; row < table->rowCount(); ++row) {
            const QString name = screen->bill().lines[size_t(row)].name;
            // A wrapped name comes as several runs, for example "Minor Wound" and "Suturing";
            // joined with spaces they must give back the whole name, so an elided or cut-off name
            // fails here.
            QCOMPARE(shown[size_t(row)].join(u' ').simplified(), name);
            if (oneLine)
                QCOMPARE(table->rowHeight(row), oneLineHeight);
        }
        if (!oneLine) // the longer names did need a second line here
            QVERIFY(shown[2].size() >= 2);
        saveGrab(*screen, QStringLiteral("checkout-lines-") + QString::fromLatin1(QTest::currentDataTag()));
    }

    // A line's buttons act on their own line even when clicked again before the table is drawn anew: a
    // second click on a removed line's button changes nothing (it once removed the next line, or read
    // past the end for the last one), and "+" on it adds to no other line.
    void aRowsButtonsActOnTheirOwnLine()
    {
        auto screen = makeScreen();
        QVERIFY(settleNetwork());
        screen->addLine({QStringLiteral("Dressing"), QStringLiteral("Procedure"), 150, 1});
        screen->addLine({QStringLiteral("Injection"), QStringLiteral("Procedure"), 80, 2});
        QCOMPARE(int(screen->bill().lines.size()), 3);
        // The row number is part of a button's name, so a lookup finds the button the table was
        // last drawn with for that row, which may lag behind the bill until the events are
        // settled.
        const auto button = [&](const char* name, int row) {
            return screen->findChild<QPushButton*>(QString::fromLatin1(name) + QString::number(row));
        };
        // The last line's buttons, clicked before the table is laid out again.
        const QPointer<QPushButton> remove = button("checkoutRemove_", 2);
        const QPointer<QPushButton> plus = button("checkoutPlus_", 2);
        const QPointer<QPushButton> minus = button("checkoutMinus_", 2);
        remove->click();
        remove->click();
        plus->click();
        minus->click();
        // The middle line's "+" and remove, clicked twice each.
        button("checkoutPlus_", 1)->click();
        // Both clicks count, from 1 to 2 to 3, because the line is still there; it is the clicks
        // on a removed line that must do nothing.
        button("checkoutPlus_", 1)->click();
        QCOMPARE(int(screen->bill().lines.size()), 2);
        QCOMPARE(screen->bill().lines[1].name, QStringLiteral("Dressing"));
        QCOMPARE(screen->bill().lines[1].quantity, 3);
        button("checkoutRemove_", 1)->click();
        // The lookup still finds this button because the table has not been drawn anew; after
        // `settleEvents` there is one row left and no button numbered 1. The second click must not
        // reach the consultation above.
        button("checkoutRemove_", 1)->click();
        settleEvents();
        QCOMPARE(int(screen->bill().lines.size()), 1);
        QCOMPARE(screen->bill().lines[0].quantity, 1); // the consultation, untouched
        QCOMPARE(screen->findChild<QTableWidget*>(QStringLiteral("checkoutItems"))->rowCount(), 1);
    }

    // With no patient chosen the bill is a walk-in's: paid under the all-zero id, named "Walk-in".
    void aWalkInBillIsPaid()
    {
        // An empty patient list leaves the screen with nobody to select, which is what makes the
        // bill a walk-in's.
        server.addFault(ServerFault::answer(QStringLiteral("/api/hms/opd/patients"), 200, "[]", "GET", "application/json"));
        auto screen = makeScreen();
        QVERIFY(settleNetwork());
        QVERIFY(!screen->bill().lines.empty());
        QVERIFY(!screen->selectedPatient());
        QCOMPARE(screen->findChild<QComboBox*>(QStringLiteral("checkoutPatient"))->currentText(), QStringLiteral("Walk-in (no patient record)"));
        auto* checkout = screen->findChild<QPushButton*>(QStringLiteral("checkoutPay"));
        // A missing patient does not hold back payment; the consultation the screen opened with is
        // enough to enable "Pay".
        QVERIFY(checkout->isEnabled());
        server.clearRequestCounts();
        checkout->click();
        auto* pay = qobject_cast<HmsPaymentDialog*>(QApplication::activeModalWidget());
        QVERIFY(pay);
        QStringList shown;
        for (const QLabel* l : pay->findChildren<QLabel*>())
            shown << l->text();
        QVERIFY2(shown.contains(QStringLiteral("Patient: Walk-in")), qPrintable(shown.join(QLatin1Char('|'))));
        QTest::keyClick(pay, Qt::Key_Return);
        QVERIFY(settleNetwork());
        // The result is tested before it is used, as it may hold nothing. The invoice and the
        // payment are separate requests, so the all-zero id is checked in both.
        const auto invoices = server.requestBodies(QStringLiteral("/api/hms/billing/generate-invoice"), QStringLiteral("POST"));
        QVERIFY(invoices && invoices->size() == 1);
        QCOMPARE(qs(json::parse(invoices->front().toStdString())["patientId"].get<std::string>()), hms::kNoId);
        const auto payments = server.requestBodies(QStringLiteral("/api/hms/payments"), QStringLiteral("POST"));
        QVERIFY(payments && payments->size() == 1);
        QCOMPARE(qs(json::parse(payments->front().toStdString())["patientId"].get<std::string>()), hms::kNoId);
        auto* receipt = qobject_cast<HmsReceiptDialog*>(QApplication::activeModalWidget());
        QVERIFY(receipt);
        shown.clear();
        for (const QLabel* l : receipt->findChildren<QLabel*>())
            shown << l->text();
        QVERIFY(shown.contains(QStringLiteral("Patient: Walk-in")));
        QVERIFY(shown.contains(QStringLiteral("MRN: N/A")));
        // The receipt is modal and is closed before the test ends, so that the next test's
        // `activeModalWidget` does not pick it up.
        receipt->close();
        settleEvents();
    }

    // A tariff entry switched off is offered neither in the list nor as the opening consultation.
    void anInactiveTariffIsNotOffered()
    {
        // Two entries are off and one is on. The consultation that is off would otherwise open the
        // bill as "Home Visit Consultation" at 1000; passed over, it leaves the fallback. In the
        // list to add from, ECG alone remains.
        const json onlyOffConsultation = json::array(
            {json{{"id", "sc-1"}, {"serviceName", "Home Visit Consultation"}, {"serviceCode", "CON-04"}, {"category", "Consultation"},
                  {"basePrice", 1000.0}, {"isActive", false}},
             json{{"id", "sc-2"}, {"serviceName", "ECG"}, {"serviceCode", "PRC-02"}, {"category", "Procedure"}, {"basePrice", 300.0},
                  {"isActive", true}},
             json{{"id", "sc-3"}, {"serviceName", "Caesarean Section"}, {"serviceCode", "SUR-03"}, {"category", "Surgery"},
                  {"basePrice", 55000.0}, {"isActive", false}}});
        server.addFault(ServerFault::answer(QStringLiteral("/api/hms/service-charges"), 200, QByteArray::fromStdString(onlyOffConsultation.dump()),
                                            "GET", "application/json"));
        auto screen = makeScreen();
        QVERIFY(settleNetwork());
        QCOMPARE(int(screen->bill().lines.size()), 1);
        QCOMPARE(screen->bill().lines[0].name, QStringLiteral("General Consultation"));
        screen->openAddItem();
        auto* add = qobject_cast<AddBillingItemDialog*>(QApplication::activeModalWidget());
        QVERIFY(add);
        auto* services = add->findChild<QListWidget*>(QStringLiteral("billingServices"));
        QVERIFY(services);
        QCOMPARE(services->count(), 1);
        // An entry's text starts with the service's name on a line of its own; what follows the
        // line break is left unchecked.
        QVERIFY(services->item(0)->text().startsWith(QStringLiteral("ECG\n")));
        add->close();
        settleEvents();
    }

    // The invoice request carries its five members and nothing else; the summary shows the patient,
    // the date and the total (the co-pay and the claim when above 0), with no list of lines and nothing
    // but "Close".
    void anInvoiceIsRequestedAndSummarisedWithItsFiveMembers()
    {
        auto screen = makeScreen();
        QVERIFY(settleNetwork());
        // The consultation's price comes from the server's tariff, so it is removed to make the
        // total depend on this test's lines alone.
        removeEveryLine(*screen);
        screen->addLine({QStringLiteral("Wound Dressing"), QStringLiteral("Procedure"), 250, 1});
        // The plus button makes two dressings: 250 x 2 + 300 = 800, and ten percent off gives the
        // 720 checked in the request and looked for in the invoice list.
        screen->findChild<QPushButton*>(QStringLiteral("checkoutPlus_0"))->click();
        settleEvents();
        screen->addLine({QStringLiteral("ECG"), QStringLiteral("Procedure"), 300, 1});
        typeDiscount(*screen, QStringLiteral("10"));
        QVERIFY(payWithEnter(*screen));
        const auto raised = server.requestBodies(QStringLiteral("/api/hms/billing/generate-invoice"), QStringLiteral("POST"));
        QVERIFY(raised && raised->size() == 1);
        const json body = json::parse(raised->front().toStdString());
        QStringList keys;
        for (auto it = body.begin(); it != body.end(); ++it)
            keys << QString::fromStdString(it.key());
        // String lists are compared in order, so this pins the sequence of the members as well as
        // their names; an extra member fails it too.
        QCOMPARE(keys, (QStringList{"encounterId", "patientId", "totalAmount", "coverageLimit", "coPayPercentage"}));
        QCOMPARE(body["totalAmount"].get<double>(), 720.0);
        auto* receipt = qobject_cast<HmsReceiptDialog*>(QApplication::activeModalWidget());
        QVERIFY(receipt);
        // Enter on the receipt ends the bill and closes the dialog, which has to be out of the way
        // before the invoice list is opened.
        QTest::keyClick(receipt, Qt::Key_Return);
        settleEvents();

        hms::InvoiceListScreen list(*service);
        list.resize(1100, 700);
        list.show();
        QVERIFY(settleNetwork());
        // The invoice is found by its total, the last match winning, because the list may hold
        // other invoices. A row left at -1 means the new invoice did not reach the list.
        int row = -1;
        for (size_t i = 0; i < list.invoices().size(); ++i)
            if (list.invoices()[i].totalAmount == 720.0)
                row = int(i);
        QVERIFY(row >= 0);
        // The invoice read back carries no lines, which is why the summary has none to show.
        QVERIFY(list.invoices()[size_t(row)].lines.empty());
        QDialog* summary = list.openSummary(row);
        QVERIFY(summary);
        // The summary writes paise even for a whole amount, unlike the checkout, where `billMoney`
        // would give "₹720".
        QCOMPARE(label(summary, "hmsSummaryTotal"), QStringLiteral("₹720.00"));
        // The co-pay line may be missing, but if it is there the invoice must have a co-pay above
        // 0.
        QVERIFY(!summary->findChild<QLabel*>(QStringLiteral("hmsSummaryCoPay")) || list.invoices()[size_t(row)].patientCoPay > 0);
        QVERIFY(!summary->findChild<QLabel*>(QStringLiteral("hmsSummaryClaim")));
        QStringList buttons;
        for (QPushButton* b : summary->findChildren<QPushButton*>())
            buttons << b->text();
        QCOMPARE(buttons, QStringList{QStringLiteral("Close")});
        for (QLabel* l : summary->findChildren<QLabel*>())
            QVERIFY2(!l->text().contains(QStringLiteral("Dressing")) && !l->text().contains(QStringLiteral("Subtotal")), qPrintable(l->text()));
        saveGrab(*summary, QStringLiteral("invoice-summary"));
        summary->close();
        settleEvents();
    }

    void aFailedLoadIsNamed()
    {
        // The answer has status 200 but is an object where the screen wants a plain array, so the
        // load fails on the content and not on the status. The start of the message is compared
        // and the detail after it left open.
        server.addFault(ServerFault::answer(QStringLiteral("/api/hms/lab/tests"), 200, R"({"items":[]})", "GET", "application/json"));
        auto screen = makeScreen();
        QVERIFY(settleNetwork());
        QVERIFY(label(screen.get(), "checkoutError").startsWith(QStringLiteral("Failed to load billing catalog: ")));
    }

    void escOnTheReceiptEndsABillPaidToThePaisa()
    {
        auto screen = makeScreen();
        QVERIFY(settleNetwork());
        removeEveryLine(*screen);
        screen->addLine({QStringLiteral("Dressing"), QStringLiteral("Procedure"), 333, 1});
        QLineEdit* discount = typeDiscount(*screen, QStringLiteral("12.5"));
        // 333 less 12.5 % is 333 - 41.625 = 291.375. The bill keeps this unrounded, while the
        // label, both requests and the receipt carry 291.38, so what is charged is what is shown.
        QCOMPARE(screen->bill().netTotal(), 291.375);
        QCOMPARE(label(screen.get(), "checkoutPayable"), QStringLiteral("₹291.38"));

        QVERIFY(payWithEnter(*screen));
        const auto invoices = server.requestBodies(QStringLiteral("/api/hms/billing/generate-invoice"), QStringLiteral("POST"));
        QVERIFY(invoices && invoices->size() == 1);
        QCOMPARE(json::parse(invoices->front().toStdString())["totalAmount"].get<double>(), 291.38);
        const auto payments = server.requestBodies(QStringLiteral("/api/hms/payments"), QStringLiteral("POST"));
        QVERIFY(payments && payments->size() == 1);
        QCOMPARE(json::parse(payments->front().toStdString())["amount"].get<double>(), 291.38);

        auto* receipt = qobject_cast<HmsReceiptDialog*>(QApplication::activeModalWidget());
        QVERIFY(receipt);
        QCOMPARE(label(receipt, "receiptPaid"), QStringLiteral("₹291.38"));
        // Closing may delete the dialog, so it is watched through a QPointer, which turns null
        // then; the wait below accepts either a deleted or a hidden receipt.
        const QPointer<HmsReceiptDialog> shown(receipt);
        QTest::keyClick(receipt, Qt::Key_Escape);
        QTRY_VERIFY(!shown || !shown->isVisible());
        QVERIFY(screen->bill().lines.empty());
        QCOMPARE(screen->bill().discountPercent, 0.0);
        QVERIFY(discount->text().isEmpty());
        auto* checkout = screen->findChild<QPushButton*>(QStringLiteral("checkoutPay"));
        QVERIFY(!checkout->isEnabled());
        // A click on a disabled button does nothing. It is tried all the same to show that no
        // second payment dialog opens, and the counts below, running since `payWithEnter`, stay at
        // one invoice and one payment.
        checkout->click();
        settleEvents();
        QVERIFY(!qobject_cast<HmsPaymentDialog*>(QApplication::activeModalWidget()));
        QCOMPARE(server.requestCount(QStringLiteral("/api/hms/billing/generate-invoice"), QStringLiteral("POST")), 1);
        QCOMPARE(server.requestCount(QStringLiteral("/api/hms/payments"), QStringLiteral("POST")), 1);
    }

    void paidFromTheKeyboardWithOneRetryAndOneInvoice()
    {
        auto screen = makeScreen();
        QVERIFY(settleNetwork());
        // This test needs a patient chosen by the screen itself once loaded; the id is kept to
        // count that patient's invoices and to check that the next bill keeps the patient.
        const HmsPatientDto patient = *screen->selectedPatient();
        const auto before = await(service->getInvoices(std::nullopt, patient.id));

        // A lab test from its tab.
        screen->findChild<QPushButton*>(QStringLiteral("checkoutAddItem"))->click();
        auto* add = qobject_cast<AddBillingItemDialog*>(QApplication::activeModalWidget());
        QVERIFY(add);
        // The second tab holds the lab tests; the first lists the services.
        add->tabs()->setCurrentIndex(1);
        auto* tests = add->findChild<QListWidget*>(QStringLiteral("billingLabTests"));
        tests->setFocus();
        QTest::keyClick(tests, Qt::Key_Down);
        QTest::keyClick(tests, Qt::Key_Return);
        QTRY_COMPARE(int(screen->bill().lines.size()), 2);
        QCOMPARE(screen->bill().lines[1].category, QStringLiteral("Lab"));

        QLineEdit* discount = typeDiscount(*screen, QStringLiteral("10"));
        // This is a copy, kept for the payment and receipt checks below, since the screen's own
        // bill is emptied when the receipt is closed.
        const HmsBill b = screen->bill();
        QCOMPARE(b.discountPercent, 10.0);
        QCOMPARE(label(screen.get(), "checkoutNet"), billMoney(b.netTotal()));
        saveGrab(*screen, QStringLiteral("checkout"));

        screen->findChild<QPushButton*>(QStringLiteral("checkoutPay"))->click();
        auto* pay = qobject_cast<HmsPaymentDialog*>(QApplication::activeModalWidget());
        QVERIFY(pay);
        auto* mode = pay->findChild<QComboBox*>(QStringLiteral("paymentMode"));
        mode->setFocus();
        QTest::keyClick(mode, Qt::Key_Down);
        QTest::keyClick(mode, Qt::Key_Down);
        QCOMPARE(mode->currentText(), QStringLiteral("UPI"));
        // The reference field is asked for after UPI is chosen, as it has to be showing before a
        // reference can be typed.
        QVERIFY(pay->findChild<QLineEdit*>(QStringLiteral("paymentReference"))->isVisibleTo(pay));
        auto* reference = pay->findChild<QLineEdit*>(QStringLiteral("paymentReference"));
        reference->setFocus();
        // The spaces around the reference are typed on purpose: the request checked later must
        // carry it trimmed, as "UTR778899".
        QTest::keyClicks(reference, QStringLiteral(" UTR778899 "));

        // The fault covers the payment request and not the invoice, so the first attempt raises an
        // invoice and then fails to pay it. It answers once, and the retry gets through.
        server.addFault(ServerFault::answer(QStringLiteral("/api/hms/payments"), 500, R"({"message":"Gateway down"})", "POST", "application/json"));
        // The counts are cleared before the first attempt and not between the two, so the single
        // invoice request checked below covers both.
        server.clearRequestCounts();
        QTest::keyClick(pay, Qt::Key_Return);
        QVERIFY(settleNetwork());
        QVERIFY(toasts().contains(QStringLiteral("Payment Failed: Gateway down")));
        // The dialog stays open after a failure with its mode and reference kept, so Enter again
        // is all the retry takes.
        QVERIFY(pay->isVisible());

        const QPointer<HmsPaymentDialog> paying(pay);
        QTest::keyClick(pay, Qt::Key_Return);
        QVERIFY(settleNetwork());
        QTRY_VERIFY(!paying || !paying->isVisible());
        QCOMPARE(server.requestCount(QStringLiteral("/api/hms/billing/generate-invoice"), QStringLiteral("POST")), 1);
        const auto after = await(service->getInvoices(std::nullopt, patient.id));
        // The request count shows that one invoice was asked for; this shows that the server holds
        // one more for the patient than before.
        QCOMPARE(after.data().size(), before.data().size() + 1);
        const auto bodies = server.requestBodies(QStringLiteral("/api/hms/payments"), QStringLiteral("POST"));
        // There are two payment bodies, the failed one and the retry; the last is the one that was
        // paid.
        const json sent = json::parse(bodies->last().toStdString());
        QCOMPARE(qs(sent["transactionReference"].get<std::string>()), QStringLiteral("UTR778899"));
        QCOMPARE(sent["amount"].get<double>(), b.patientPayable());

        auto* receipt = qobject_cast<HmsReceiptDialog*>(QApplication::activeModalWidget());
        QVERIFY(receipt);
        QCOMPARE(label(receipt, "receiptHospital"), QStringLiteral("CAREWELL HOSPITAL"));
        QVERIFY(label(receipt, "receiptNumber").startsWith(QStringLiteral("RCPT-")));
        QCOMPARE(label(receipt, "receiptPaid"), billMoney(b.patientPayable()));
        saveGrab(*receipt, QStringLiteral("receipt"));

        receipt->findChild<QPushButton*>(QStringLiteral("receiptPrint"))->click();
        settleEvents();
        QCOMPARE(printed.size(), 1);
        QVERIFY(printed[0].startsWith("%PDF"));
        QVERIFY(toasts().contains(QStringLiteral("Print Job Sent: Receipt sent to default hospital receipt printer.")));
        printFailure = QStringLiteral("The printer is offline");
        receipt->findChild<QPushButton*>(QStringLiteral("receiptPrint"))->click();
        settleEvents();
        QVERIFY(toasts().contains(QStringLiteral("Print Failed: The printer is offline")));
        // The print dialog turned down: nothing printed, nothing said.
        printFailure.reset();
        turnedDown = true;
        const int shownBefore = int(toasts().size());
        receipt->findChild<QPushButton*>(QStringLiteral("receiptPrint"))->click();
        settleEvents();
        // Three attempts reached the print callback: one printed, one failed and one turned down.
        // It keeps the receipt before it decides the outcome, so all three are counted.
        QCOMPARE(printed.size(), 3);
        QCOMPARE(int(toasts().size()), shownBefore);

        // A new bill: no lines and no discount; the patient and the coverage stay. A price with paise is
        // paid as it is.
        auto* coverage = screen->findChild<QLineEdit*>(QStringLiteral("checkoutCoverage"));
        // The coverage and the patient's place in the list are noted before the receipt is closed,
        // to be compared with what the next bill starts from.
        const QString coverageBefore = coverage->text();
        const int patientIndex = screen->findChild<QComboBox*>(QStringLiteral("checkoutPatient"))->currentIndex();
        QTest::keyClick(receipt, Qt::Key_Return);
        QTRY_VERIFY(screen->bill().lines.empty());
        QCOMPARE(screen->bill().discountPercent, 0.0);
        // The field is checked as well as the bill's percent: a 10 left in it would show a
        // discount that the new bill no longer has.
        QVERIFY(discount->text().isEmpty());
        QVERIFY(screen->selectedPatient());
        QCOMPARE(screen->selectedPatient()->id, patient.id);
        QCOMPARE(screen->findChild<QComboBox*>(QStringLiteral("checkoutPatient"))->currentIndex(), patientIndex);
        QCOMPARE(coverage->text(), coverageBefore);
        QVERIFY(!screen->findChild<QPushButton*>(QStringLiteral("checkoutPay"))->isEnabled());
        screen->addLine({QStringLiteral("Nebulisation"), QStringLiteral("Procedure"), 999.5, 1});
        QCOMPARE(label(screen.get(), "checkoutPayable"), QStringLiteral("₹999.50"));
        screen->findChild<QPushButton*>(QStringLiteral("checkoutPay"))->click();
        pay = qobject_cast<HmsPaymentDialog*>(QApplication::activeModalWidget());
        QTest::keyClick(pay, Qt::Key_Return);
        QVERIFY(settleNetwork());
        const json cash = json::parse(server.requestBodies(QStringLiteral("/api/hms/payments"), QStringLiteral("POST"))->last().toStdString());
        QCOMPARE(cash["amount"].get<double>(), 999.5);
        // The second bill gets a fresh payment dialog: its mode is back at Cash, not the UPI of
        // the bill before, and with no reference typed the member is sent as null, not as an empty
        // text or the old reference.
        QVERIFY(cash["transactionReference"].is_null());
        QCOMPARE(qs(cash["paymentMode"].get<std::string>()), QStringLiteral("Cash"));
        QCOMPARE(qs(cash["patientId"].get<std::string>()), patient.id);
        // The second receipt is still open here and is closed so that no modal dialog outlives the
        // test.
        if (auto* last = QApplication::activeModalWidget())
            last->close();
    }
};

// This gives the tests a QApplication, which their widgets need. The moc output is included below
// it because the class with `Q_OBJECT` is defined in this source file and not in a header.
QTEST_MAIN(TestHmsCheckout)
#include "tst_hms_checkout.moc"

// The hospital's payment history and invoice list over the stand-in server's demo day: totals and rows
// as the payments came (times on the local clock), a failed load and its refresh; the invoice filters
// sent as chosen and typed (three blanks too), the empty list, and the summary of an invoice.

#include "features/hms/models/hms_desk_rules.h"
#include "features/hms/screens/patient_invoice_list_screen.h"
#include "features/hms/screens/payment_history_screen.h"
#include "hms_rig.h"
#include "support/table_texts.h"
#include "support/settle.h"
#include "support/shown.h"
#include "widgets/load_state_stack.h"
#include "widgets/text_table.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace kelvora;
using namespace kelvora::testing;

namespace {

QString text(QWidget* root, const char* name)
{
    auto* label = root->findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<none>");
}

QStringList column(const TextTableModel* model, int c)
{
    return testing::columnTexts(*model, c);
}

} // namespace

class TestHmsLists : public QObject {
    Q_OBJECT

    HospitalRig rig;

private Q_SLOTS:
    // If the rig does not start, Qt Test runs none of the test functions, and the server's log
    // becomes the failure message.
    void initTestCase() { QVERIFY2(rig.start(), qPrintable(rig.server.log())); }
    // Runs before each test function, so that controls set in one, such as the payments fault, are
    // not carried into the next.
    void init() { rig.server.resetControls(); }

    void paymentsWithTotalsAndARefreshAfterAFailure()
    {
        // One more payment, by UPI, with paise.
        auto paid = rig.post(QStringLiteral("/api/hms/billing/generate-invoice"),
                             {{"patientId", "pat-5"}, {"totalAmount", 250.5}, {"coverageLimit", 0}, {"coPayPercentage", 100}});
        // The payment names its invoice by the id the server just returned, so the invoice has to
        // be posted first. Both are posted before the screen exists, which puts them in its first
        // load.
        const auto payment = rig.post(QStringLiteral("/api/hms/payments"),
                                      {{"patientInvoiceId", paid["id"]}, {"amount", 250.5}, {"paymentMode", "UPI"}});
        QVERIFY(payment.contains("id"));

        PaymentHistoryScreen screen(*rig.container);
        screen.resize(1100, 700);
        QVERIFY(showActive(screen));
        QVERIFY(settleNetwork());
        auto* model = screen.findChild<TextTableModel*>();
        const auto& payments = screen.payments();
        QVERIFY(payments.size() >= 3);
        QCOMPARE(model->rowCount(), int(payments.size()));
        // The demo day's payments, then the one made here, in the server's order.
        QCOMPARE(column(model, 0).last(), payment["receiptNumber"].get<std::string>().c_str());
        QCOMPARE(model->cell(0, 2).text, QStringLiteral("Ramesh Kumar"));
        QCOMPARE(model->cell(model->rowCount() - 1, 3).text, QStringLiteral("₹250.50"));
        QCOMPARE(model->cell(model->rowCount() - 1, 4).text, QStringLiteral("UPI"));
        const QDateTime paidAt = payments.front().paidAt;
        // The expected text is built from the loaded record, so the check holds in whatever zone
        // the machine runs.
        QCOMPARE(model->cell(0, 1).text, paidAt.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        // The expected totals come from the same payments through paymentTotals, so these three
        // checks cover what the labels show.
        const hms::PaymentTotals totals = hms::paymentTotals(payments);
        QCOMPARE(text(&screen, "paymentsTotal0"), hms::listRupees(totals.collected));
        QCOMPARE(text(&screen, "paymentsTotal1"), hms::listRupees(totals.cash));
        QCOMPARE(text(&screen, "paymentsTotal2"), hms::listRupees(totals.other));
        // The UPI payment of 250.5 must land in the total for other modes, not in cash.
        QVERIFY(totals.other >= 250.5);
        saveGrab(screen, QStringLiteral("hms_payments"));

        // Added only after the first load has succeeded, so the refresh is what meets it. It has
        // to spend itself on that one request: the second click below loads again with no reset in
        // between.
        rig.server.addFault(ServerFault::answer(QStringLiteral("/api/hms/payments"), 500, R"({"message":"Ledger offline"})"));
        auto* refresh = screen.findChild<QToolButton*>(QStringLiteral("paymentsRefresh"));
        refresh->click();
        QVERIFY(settleNetwork());
        auto* body = screen.findChild<LoadStateStack*>();
        QCOMPARE(body->page(), LoadStateStack::Page::Error);
        QVERIFY(body->errorLabel()->text().startsWith(QStringLiteral("Error: ")));
        refresh->click();
        QVERIFY(settleNetwork());
        QCOMPARE(body->page(), LoadStateStack::Page::Content);
        QCOMPARE(model->rowCount(), int(payments.size()));
    }

    void invoiceFiltersAreSentAsChosen()
    {
        hms::InvoiceListScreen screen(*rig.container);
        screen.resize(1100, 700);
        QVERIFY(showActive(screen));
        QVERIFY(settleNetwork());
        auto* model = screen.findChild<TextTableModel*>();
        // Taken before any filter is set; the last check of this test returns to this number.
        const int all = model->rowCount();
        QVERIFY(all >= 5);
        for (const char* status : {"Draft", "Finalized", "Paid", "Cancelled"})
            QVERIFY2(column(model, 4).contains(QString::fromLatin1(status)), status);

        // "Paid" and a patient id: both go to the server, which filters.
        auto* search = screen.findChild<QLineEdit*>(QStringLiteral("hmsInvoiceSearch"));
        search->setFocus();
        QTest::keyClicks(search, QStringLiteral("pat-1"));
        // No Return is pressed after typing the id: once the status is chosen, the list must
        // answer to both.
        screen.findChild<QComboBox*>(QStringLiteral("hmsInvoiceStatus"))->setCurrentText(QStringLiteral("Paid"));
        QVERIFY(settleNetwork());
        // Without this the loop below would pass on an empty list.
        QVERIFY(model->rowCount() >= 1);
        for (const PatientInvoiceDto& i : screen.invoices()) {
            QCOMPARE(i.status, QStringLiteral("Paid"));
            QCOMPARE(i.patientId, QStringLiteral("pat-1"));
        }

        // Three blanks are a patient id no invoice has.
        search->clear();
        QTest::keyClicks(search, QStringLiteral("   "));
        QTest::keyClick(search, Qt::Key_Return);
        QVERIFY(settleNetwork());
        // The blanks must reach the server untrimmed. Trimmed, they would equal an empty field,
        // which lists every patient, as the next step shows.
        QCOMPARE(model->rowCount(), 0);
        QVERIFY(screen.findChild<QLabel*>(QStringLiteral("hmsInvoicesEmpty"))->isVisible());

        // Enter in an empty field: the list of the chosen status for every patient.
        search->clear();
        QTest::keyClick(search, Qt::Key_Return);
        QVERIFY(settleNetwork());
        // The status is still "Paid" here; only the patient filter is gone.
        QVERIFY(model->rowCount() >= 2);
        screen.findChild<QComboBox*>(QStringLiteral("hmsInvoiceStatus"))->setCurrentText(QStringLiteral("All"));
        QVERIFY(settleNetwork());
        QCOMPARE(model->rowCount(), all);
        saveGrab(screen, QStringLiteral("hms_invoices"));
    }

    void summaryShowsOnlyWhatIsAboveZero()
    {
        hms::InvoiceListScreen screen(*rig.container);
        screen.resize(1100, 700);
        QVERIFY(showActive(screen));
        QVERIFY(settleNetwork());
        // Stays -1 when the invoice is not in the list, which the check after the loop turns into
        // a failure.
        int claimOnly = -1;
        for (int r = 0; r < int(screen.invoices().size()); ++r)
            if (screen.invoices()[size_t(r)].invoiceNumber == QLatin1String("HINV-000005"))
                claimOnly = r;
        QVERIFY(claimOnly >= 0);
        auto* table = screen.findChild<TextTableView*>();
        table->setFocus();
        // The position in invoices() serves as the table row, so the table must show the invoices
        // in that same order. Return then opens the summary of the current row.
        table->setCurrentIndex(table->model()->index(claimOnly, 0));
        QTest::keyClick(table, Qt::Key_Return);
        auto* dialog = shownTopLevel<hms::InvoiceSummaryDialog>(QStringLiteral("hmsInvoiceSummary"));
        QVERIFY(dialog);
        QCOMPARE(dialog->width(), 480);
        QCOMPARE(text(dialog, "hmsSummaryPatient"), QStringLiteral("Patient: Kavya Reddy"));
        QCOMPARE(text(dialog, "hmsSummaryTotal"), QStringLiteral("₹1200.00"));
        QCOMPARE(text(dialog, "hmsSummaryClaim"), QStringLiteral("₹1200.00"));
        // The claim of 1200 equals the total, which leaves no co-pay. Its label must not exist at
        // all, rather than show zero.
        QVERIFY(!dialog->findChild<QLabel*>(QStringLiteral("hmsSummaryCoPay")));
        saveGrab(*dialog, QStringLiteral("hms_invoice_summary"));
        dialog->findChild<QPushButton*>(QStringLiteral("hmsSummaryClose"))->click();

        // Without a patient: "Walk-in".
        PatientInvoiceDto walkIn;
        walkIn.invoiceNumber = QStringLiteral("HINV-X");
        walkIn.totalAmount = 100;
        // Built straight from a record and never shown, since its labels exist once it is
        // constructed. Only the number and total are set, so there is no claim label either.
        hms::InvoiceSummaryDialog bare(walkIn);
        QCOMPARE(text(&bare, "hmsSummaryPatient"), QStringLiteral("Patient: Walk-in"));
        QVERIFY(!bare.findChild<QLabel*>(QStringLiteral("hmsSummaryClaim")));
    }
};

QTEST_MAIN(TestHmsLists)
#include "tst_hms_lists.moc"

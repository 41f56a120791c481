// The returns screen over the stand-in server, driven as a person would: a sales return found by its
// number and sent with quantities chosen by steps and by the dialog; a purchase returned whole; both
// notes printed; failures that keep the user's work; two workspace tabs with two unfinished returns;
// and the layouts at their breakpoints (pictures with KELVORA_GRAB_DIR).

#include "core/theme/app_colors.h"
#include "core/widgets/app_notification.h"
#include "features/returns/providers/note_list_provider.h"
#include "features/returns/providers/process_debit_note_provider.h"
#include "features/returns/providers/process_return_provider.h"
#include "features/returns/screens/credit_note_history_tab.h"
#include "features/returns/screens/debit_note_tab.h"
#include "features/returns/screens/returns_screen.h"
#include "features/returns/screens/sales_return_tab.h"
#include "features/returns/widgets/debit_confirm_dialog.h"
#include "features/returns/widgets/note_history_list.h"
#include "features/returns/widgets/quantity_dialog.h"
#include "features/returns/widgets/quantity_stepper.h"
#include "features/returns/widgets/return_confirm_dialog.h"
#include "features/returns/widgets/return_line_card.h"
#include "services/api_client.h"
#include "support/signed_in_api.h"
#include "support/fake_print_facility.h"
#include "support/settle.h"
#include "support/shown.h"
#include "support/test_server.h"
#include "support/widget_fit.h"
#include "widgets/pdf_print_facility.h"
#include "../../services/pdf/pdf_text.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

using namespace kelvora;
using namespace kelvora::testing;

namespace {

// The visible one of several children of that name.
template <class T = QWidget>
QList<T*> shown(QWidget* root, const char* name)
{
    QList<T*> found;
    for (T* w : root->findChildren<T*>(QString::fromLatin1(name)))
        if (w->isVisible())
            found << w;
    return found;
}

} // namespace

class TestReturnsScreen : public QObject {
    Q_OBJECT

    TestServer server;
    QString token;
    std::vector<PrintedJob> jobs;
    std::unique_ptr<ProviderContainer> root;
    std::unique_ptr<ProviderContainer> tab;

    // A sale of two medicines: 3 strips of the first with 1 free, 2 of the second; its number.
    QString makeSale()
    {
        const auto medicines = server.send("GET", QStringLiteral("/api/medicine?pageSize=2"), {}, token).json()["items"];
        const nlohmann::ordered_json body{
            {"paymentMode", "Cash"},
            {"items", nlohmann::ordered_json::array(
                          {{{"medicineId", medicines[0]["id"]}, {"medicineName", "Returnable Tablet"}, {"quantity", 3},
                            {"freeQuantity", 1}, {"unitPrice", 10.0}, {"gstPercent", 12.0}, {"saleUnit", "Strip"}},
                           {{"medicineId", medicines[1]["id"]}, {"medicineName", "Second Syrup"}, {"quantity", 2},
                            {"unitPrice", 50.0}, {"gstPercent", 5.0}, {"saleUnit", "Strip"}}})}};
        const auto reply = server.sendJson("POST", QStringLiteral("/api/invoice"), body, token);
        return QString::fromStdString(reply.json()["invoiceNumber"].get<std::string>());
    }

    void grab(QWidget& w, const QString& name)
    {
        const QString dir = qEnvironmentVariable("KELVORA_GRAB_DIR");
        if (dir.isEmpty())
            return;
        settleEvents(); // what the last change laid out or asked to draw has run
        QVERIFY(w.grab().save(dir + QStringLiteral("/returns-%1.png").arg(name)));
    }

    // Finds `number` on the first tab and opens it by the keyboard.
    void openInvoice(ReturnsScreen& screen, const QString& number)
    {
        SalesReturnTab* sales = screen.salesTab();
        sales->searchField()->setFocus();
        sales->searchField()->clear();
        QTest::keyClicks(sales->searchField(), number);
        QTest::keyClick(sales->searchField(), Qt::Key_Return);
        QVERIFY(settleNetwork());
        const auto hits = shown(sales, "invoiceHit");
        QCOMPARE(hits.size(), 1);
        hits[0]->setFocus();
        QTest::keyClick(hits[0], Qt::Key_Return);
        QVERIFY(settleNetwork());
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(server.start(), qPrintable(server.log()));
        token = server.accessToken(TestServer::kAdminEmail);
        root = std::make_unique<ProviderContainer>(std::vector<Override>{
            testing::httpClientOn(server, token),
            overrideProvider(pdfPrintFacilityProvider,
                             [this](Ref&) -> std::unique_ptr<PdfPrintFacility> { return std::make_unique<FakePrintFacility>(&jobs); })});
        tab = std::make_unique<ProviderContainer>(std::vector<Override>{}, root.get(), Lifetime::perTab);
    }
    void init()
    {
        QVERIFY(server.resetControls());
        jobs.clear();
    }

    void salesReturnByKeyboardAndItsCreditNote()
    {
        const QString number = makeSale();
        ReturnsScreen screen(*tab);
        screen.resize(1000, 720);
        QVERIFY(showActive(screen));
        openInvoice(screen, number);
        SalesReturnTab* sales = screen.salesTab();
        const auto cards = shown<ReturnLineCard>(sales, "returnLineCard");
        QCOMPARE(cards.size(), 2);
        QCOMPARE(named<QLabel>(cards[0], "returnLineSold")->text(), QStringLiteral("Sold: 3.0 units + 1.0 free"));
        QVERIFY(!named<QPushButton>(sales, "returnSubmit")->isEnabled());

        // Two steps up, one down; then 4 typed into the dialog of a line of 3 is refused, 3 is taken.
        QTest::mouseClick(cards[0]->paid()->plusButton(), Qt::LeftButton);
        QTest::mouseClick(cards[0]->paid()->plusButton(), Qt::LeftButton);
        QTest::mouseClick(cards[0]->paid()->minusButton(), Qt::LeftButton);
        QCOMPARE(tab->read(processReturnProvider).state().returnableItems[0].quantityToReturn, 1.0);
        QTest::mouseClick(cards[0]->paid()->figure(), Qt::LeftButton);
        settleEvents();
        auto* dialog = shownTopLevel<QuantityDialog>(QStringLiteral("quantityDialog"));
        QVERIFY(dialog);
        dialog->field()->setText(QStringLiteral("4"));
        QTest::mouseClick(named<QPushButton>(dialog, "quantityDialogSave"), Qt::LeftButton);
        QVERIFY(dialog->isVisible());
        dialog->field()->setText(QStringLiteral("3"));
        QTest::mouseClick(named<QPushButton>(dialog, "quantityDialogSave"), Qt::LeftButton);
        settleEvents();
        QCOMPARE(tab->read(processReturnProvider).state().returnableItems[0].quantityToReturn, 3.0);
        QVERIFY(!cards[0]->paid()->plusButton()->isEnabled());
        QVERIFY(!cards[0]->paid()->allButton()->isEnabled());
        QTest::mouseClick(cards[0]->free()->allButton(), Qt::LeftButton);
        QTest::mouseClick(cards[1]->paid()->allButton(), Qt::LeftButton);
        QCOMPARE(named<QLabel>(sales, "returnSelectedCount")->text(), QStringLiteral("2 item(s) selected"));
        grab(screen, QStringLiteral("select-items-1000"));

        // A failed send keeps everything chosen and says why on the same step.
        QVERIFY(server.addFault(ServerFault::answer(QStringLiteral("/api/return"), 500,
                                                    R"({"message":"Stock is locked"})", QStringLiteral("POST"))));
        QTest::mouseClick(named<QPushButton>(sales, "returnSubmit"), Qt::LeftButton);
        settleEvents();
        auto* confirm = shownTopLevel<ReturnConfirmDialog>(QStringLiteral("returnConfirmDialog"));
        QVERIFY(confirm);
        QTest::mouseClick(named<QPushButton>(confirm, "returnConfirmProcess"), Qt::LeftButton);
        QVERIFY(settleNetwork());
        QCOMPARE(tab->read(processReturnProvider).state().step, ReturnFlowStep::selectItems);
        QCOMPARE(named<QLabel>(sales, "returnSelectErrorText")->text(), QStringLiteral("Stock is locked"));
        QCOMPARE(tab->read(processReturnProvider).state().returnableItems[0].quantityToReturn, 3.0);

        QTest::mouseClick(named<QPushButton>(sales, "returnSubmit"), Qt::LeftButton);
        settleEvents();
        confirm = shownTopLevel<ReturnConfirmDialog>(QStringLiteral("returnConfirmDialog"));
        QVERIFY(confirm);
        QTest::keyClicks(confirm->reasonField(), QStringLiteral(" Damaged box"));
        QTest::mouseClick(named<QPushButton>(confirm, "returnConfirmProcess"), Qt::LeftButton);
        QVERIFY(settleNetwork());
        const auto& done = tab->read(processReturnProvider).state();
        QCOMPARE(done.step, ReturnFlowStep::success);
        QCOMPARE(done.processedReturn->reason, QStringLiteral(" Damaged box"));
        QCOMPARE(named<QLabel>(sales, "creditNoteType")->text(), QStringLiteral("Full Return"));
        // A cash sale owes nothing: the whole refund is paid out, and no split is shown.
        QVERIFY(!named<QLabel>(sales, "creditNoteAgainstDues")->isVisible());
        QVERIFY(!named<QLabel>(sales, "creditNotePaidOut")->isVisible());
        const QString noteNumber = named<QLabel>(sales, "creditNoteNumber")->text();
        QVERIFY(noteNumber.startsWith(QLatin1String("CN-")));

        // "View History" lists it at the top.
        QTest::mouseClick(named<QPushButton>(sales, "returnViewHistory"), Qt::LeftButton);
        QVERIFY(settleNetwork());
        QCOMPARE(screen.tabBar()->currentIndex(), 1);
        NoteListView* list = screen.creditTab()->listView();
        QVERIFY(list->isVisible());
        QCOMPARE(list->noteModel()->note(0).number, noteNumber);

        // Its PDF reaches the print facility as a credit note.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->pdfChipOf(0).center());
        QVERIFY(settleNetwork());
        QCOMPARE(jobs.size(), size_t(1));
        QCOMPARE(jobs[0].name, QStringLiteral("CreditNote_") + noteNumber);
        const QString text = flat(pdfPages(jobs[0].pdf).join(QLatin1Char(' ')));
        QVERIFY2(text.contains(QStringLiteral("Credit Note No:")) && text.contains(noteNumber), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Returnable Tablet")), qPrintable(text));

        // The same invoice again has nothing left.
        screen.setCurrentTab(0);
        QTest::mouseClick(named<QPushButton>(sales, "returnNew"), Qt::LeftButton);
        QVERIFY(sales->searchField()->text().isEmpty());
        openInvoice(screen, number);
        QVERIFY(named<QWidget>(sales, "returnFullyReturned")->isVisible());
        QVERIFY(!named<QWidget>(sales, "returnFooter")->isVisible());
    }

    // A return on a credit bill still part owed: the refund first clears the dues, and the success view
    // and the credit note say what was set against them and what is paid out, as the books post it.
    void aReturnOnAPartPaidCreditBillSaysWhatIsPaidOut()
    {
        const auto medicines = server.send("GET", QStringLiteral("/api/medicine?pageSize=1"), {}, token).json()["items"];
        const auto buyer = server.sendJson("POST", QStringLiteral("/api/customer"),
                                           {{"name", "Part Paid Buyer"}, {"creditLimit", 1000.0}}, token).json();
        // 3 × 44.05 with 12 % GST: 148.01, of which 97.95 paid at the counter and 50.06 still owed.
        const auto sold = server.sendJson("POST", QStringLiteral("/api/invoice"),
                                          {{"paymentMode", "Credit"}, {"customerId", buyer["id"]}, {"amountReceived", 97.95},
                                           {"items", nlohmann::ordered_json::array({{{"medicineId", medicines[0]["id"]},
                                                                                     {"medicineName", "Credit Tablet"},
                                                                                     {"quantity", 3}, {"unitPrice", 44.05},
                                                                                     {"gstPercent", 12.0}, {"saleUnit", "Strip"}}})}},
                                          token).json();
        QCOMPARE(sold["totalAmount"].get<double>(), 148.01);
        QCOMPARE(sold["amountRemaining"].get<double>(), 50.06);
        ReturnsScreen screen(*tab);
        screen.resize(1000, 720);
        QVERIFY(showActive(screen));
        openInvoice(screen, QString::fromStdString(sold["invoiceNumber"].get<std::string>()));
        SalesReturnTab* sales = screen.salesTab();
        const auto cards = shown<ReturnLineCard>(sales, "returnLineCard");
        QCOMPARE(cards.size(), 1);
        QTest::mouseClick(cards[0]->paid()->allButton(), Qt::LeftButton);
        QTest::mouseClick(named<QPushButton>(sales, "returnSubmit"), Qt::LeftButton);
        settleEvents();
        auto* confirm = shownTopLevel<ReturnConfirmDialog>(QStringLiteral("returnConfirmDialog"));
        QVERIFY(confirm);
        QTest::mouseClick(named<QPushButton>(confirm, "returnConfirmProcess"), Qt::LeftButton);
        QVERIFY(settleNetwork());
        QCOMPARE(tab->read(processReturnProvider).state().step, ReturnFlowStep::success);
        QCOMPARE(named<QLabel>(sales, "creditNoteRefund")->text(), QStringLiteral("₹148.01"));
        QVERIFY(named<QLabel>(sales, "creditNoteAgainstDues")->isVisible());
        QCOMPARE(named<QLabel>(sales, "creditNoteAgainstDues")->text(), QStringLiteral("₹50.06"));
        QVERIFY(named<QLabel>(sales, "creditNotePaidOut")->isVisible());
        QCOMPARE(named<QLabel>(sales, "creditNotePaidOut")->text(), QStringLiteral("₹97.95"));
        grab(screen, QStringLiteral("success-against-dues"));

        // The credit note says the same two parts.
        const QString noteNumber = named<QLabel>(sales, "creditNoteNumber")->text();
        QTest::mouseClick(named<QPushButton>(sales, "returnViewHistory"), Qt::LeftButton);
        QVERIFY(settleNetwork());
        NoteListView* list = screen.creditTab()->listView();
        QCOMPARE(list->noteModel()->note(0).number, noteNumber);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->pdfChipOf(0).center());
        QVERIFY(settleNetwork());
        QCOMPARE(jobs.size(), size_t(1));
        const QString text = flat(pdfPages(jobs[0].pdf).join(QLatin1Char(' ')));
        QVERIFY2(text.contains(QStringLiteral("Adjusted Against Dues: Rs. 50.06")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Paid: Rs. 97.95")), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("Paid: Rs. 148.01")), qPrintable(text));
        // Its lines and totals are the refund's: the rate before GST as sold, the sum in words the refund's.
        QVERIFY2(text.contains(QStringLiteral("44.05")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("One Hundred and Forty Eight")), qPrintable(text));
        screen.setCurrentTab(0);
        QTest::mouseClick(named<QPushButton>(sales, "returnNew"), Qt::LeftButton);
    }

    // A part of a sale returned from the keyboard alone: each step it moves to takes the keyboard (the
    // hit picked with Enter, "Submit Return" and "New Return" leave with their step and took it with them).
    void thePartReturnKeepsTheKeyboardFromStepToStep()
    {
        const QString number = makeSale();
        ReturnsScreen screen(*tab);
        screen.resize(1000, 720);
        QVERIFY(showActive(screen));
        openInvoice(screen, number);
        SalesReturnTab* sales = screen.salesTab();
        QCOMPARE(tab->read(processReturnProvider).state().step, ReturnFlowStep::selectItems);
        const auto cards = shown<ReturnLineCard>(sales, "returnLineCard");
        QCOMPARE(cards.size(), 2);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(cards[0]->paid()->plusButton()));

        // Space steps the first line up to 1 of its 3; the keyboard stays on it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(tab->read(processReturnProvider).state().returnableItems[0].quantityToReturn, 1.0);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(cards[0]->paid()->plusButton()));
        // the chosen line's refund in red, the other line's dash in grey
        QCOMPARE(named<QLabel>(cards[0], "returnLineRefund")->palette().color(QPalette::WindowText), AppColors::error);
        QCOMPARE(named<QLabel>(cards[1], "returnLineRefund")->text(), QStringLiteral("—"));
        QCOMPARE(named<QLabel>(cards[1], "returnLineRefund")->palette().color(QPalette::WindowText), AppColors::hint);

        // Tab from the last line's last control reaches "Submit Return" (it went on to the sidebar).
        auto* submit = named<QPushButton>(sales, "returnSubmit");
        cards[1]->paid()->allButton()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(submit));
        QTest::keyClick(submit, Qt::Key_Space);
        settleEvents();
        auto* confirm = shownTopLevel<ReturnConfirmDialog>(QStringLiteral("returnConfirmDialog"));
        QVERIFY(confirm);
        QTest::mouseClick(named<QPushButton>(confirm, "returnConfirmProcess"), Qt::LeftButton);
        QVERIFY(settleNetwork());
        QCOMPARE(tab->read(processReturnProvider).state().step, ReturnFlowStep::success);
        QCOMPARE(named<QLabel>(sales, "creditNoteType")->text(), QStringLiteral("Partial Return"));
        // the desktop gives the window back the keyboard when the dialog over it has gone
        screen.activateWindow();
        QTRY_VERIFY(QApplication::activeWindow() == &screen);
        QTRY_COMPARE(QApplication::focusWidget(), named<QWidget>(sales, "returnNew"));

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(tab->read(processReturnProvider).state().step, ReturnFlowStep::search);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(sales->searchField()));
        QTest::keyClicks(QApplication::focusWidget(), number);
        QCOMPARE(sales->searchField()->text(), number);
    }

    // The credit notes are read the first time their tab is shown; chosen again while it holds notes the
    // tab reads nothing, and the Refresh over the notes reads them again. A credit note whose reply carries
    // no sold invoice (a message object of an error reply, or nothing) prints nothing and says nothing.
    void theHistoryIsReadOnceAndByItsRefresh()
    {
        ReturnsScreen screen(*tab);
        screen.resize(1000, 720);
        QVERIFY(showActive(screen));
        screen.setCurrentTab(1);
        QVERIFY(settleNetwork());
        QVERIFY(screen.creditTab()->listView()->noteModel()->noteCount() >= 1); // the one returned above
        const QString path = QStringLiteral("/api/return");
        const int reads = server.requestCount(path, QStringLiteral("GET"));
        screen.setCurrentTab(0);
        screen.setCurrentTab(1);
        QVERIFY(settleNetwork());
        QCOMPARE(server.requestCount(path, QStringLiteral("GET")), reads);
        auto* refresh = named<QPushButton>(screen.creditTab(), "creditNoteListRefresh");
        QVERIFY(refresh && refresh->isVisible());
        QTest::mouseClick(refresh, Qt::LeftButton);
        QVERIFY(settleNetwork());
        QCOMPARE(server.requestCount(path, QStringLiteral("GET")), reads + 1);
        QVERIFY(screen.creditTab()->listView()->noteModel()->noteCount() >= 1);

        NoteListView* list = screen.creditTab()->listView();
        const size_t printed = jobs.size();
        const int notices = int(AppNotification::shownSnackBars().size());
        for (const QByteArray& body : {QByteArray(R"({"message":"Credit note not found"})"), QByteArray("null")}) {
            QVERIFY(server.addFault(ServerFault::answer(QStringLiteral("/api/return/"), body == "null" ? 200 : 404, body,
                                                        QStringLiteral("GET"), "application/json")));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->pdfChipOf(0).center());
            QVERIFY(settleNetwork());
            settleEvents();
            QCOMPARE(jobs.size(), printed);
            QCOMPARE(int(AppNotification::shownSnackBars().size()), notices);
            QVERIFY(!shownTopLevel(QStringLiteral("progressDialog")));
        }

        // A reply that carries the sold invoice is printed whatever its status.
        const NoteRow first = list->noteModel()->note(0);
        const auto detail = server.send("GET", QStringLiteral("/api/return/") + first.id, {}, token);
        QCOMPARE(detail.status, 200);
        QVERIFY(detail.json().contains("originalInvoice"));
        QVERIFY(server.addFault(ServerFault::answer(QStringLiteral("/api/return/"), 404, detail.body,
                                                    QStringLiteral("GET"), "application/json")));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->pdfChipOf(0).center());
        QVERIFY(settleNetwork());
        QCOMPARE(jobs.size(), printed + 1);
        QCOMPARE(jobs.back().name, QStringLiteral("CreditNote_") + first.number);
        QCOMPARE(int(AppNotification::shownSnackBars().size()), notices);
    }

    void purchaseReturnedWholeAndItsDebitNote()
    {
        ReturnsScreen screen(*tab);
        screen.resize(1000, 720);
        QVERIFY(showActive(screen));
        screen.setCurrentTab(2);
        QVERIFY(settleNetwork());
        DebitNoteTab* debit = screen.debitTab();
        const int notesBefore = debit->historyView()->noteModel()->noteCount();
        QVERIFY(notesBefore >= 1); // the demo's

        QTest::keyClicks(debit->searchField(), QStringLiteral("PUR-0002"));
        QVERIFY(settleNetwork());
        const auto hits = shown(debit, "purchaseHit");
        QCOMPARE(hits.size(), 1);
        QTest::mouseClick(hits[0], Qt::LeftButton);
        QVERIFY(settleNetwork());
        QVERIFY(!named<QPushButton>(debit, "debitConfirm")->isEnabled());
        QTest::mouseClick(named<QPushButton>(debit, "debitReturnAll"), Qt::LeftButton);
        QCOMPARE(named<QLabel>(debit, "debitSummaryCount")->text(), QStringLiteral("2 item(s) selected for return"));
        QTest::mouseClick(named<QPushButton>(debit, "debitConfirm"), Qt::LeftButton);
        settleEvents();
        auto* confirm = shownTopLevel<DebitConfirmDialog>(QStringLiteral("debitConfirmDialog"));
        QVERIFY(confirm);
        QCOMPARE(confirm->reason(), QStringLiteral("Damaged Stock"));
        confirm->reasonList()->setCurrentIndex(1);
        QTest::mouseClick(named<QPushButton>(confirm, "debitConfirmCreate"), Qt::LeftButton);
        QVERIFY(settleNetwork());
        const auto bodies = server.requestBodies(QStringLiteral("/api/debitnote"), QStringLiteral("POST"));
        QVERIFY(bodies && !bodies->isEmpty());
        const auto sent = nlohmann::ordered_json::parse(bodies->last().toStdString());
        QVERIFY(sent["items"] == nlohmann::ordered_json::array());
        QVERIFY(sent["reason"] == "Expired Medicines");
        const QString noteNumber = named<QLabel>(debit, "debitNoteNumber")->text();
        QVERIFY(noteNumber.startsWith(QLatin1String("DN-")));

        // "New Debit Note" starts afresh and lists the new note first.
        const int listCalls = server.requestCount(QStringLiteral("/api/debitnote"), QStringLiteral("GET"));
        QTest::mouseClick(named<QPushButton>(debit, "debitNew"), Qt::LeftButton);
        QVERIFY(settleNetwork());
        QCOMPARE(server.requestCount(QStringLiteral("/api/debitnote"), QStringLiteral("GET")), listCalls + 1);
        QCOMPARE(debit->historyView()->noteModel()->noteCount(), notesBefore + 1);
        QCOMPARE(debit->historyView()->noteModel()->note(0).number, noteNumber);
        QCOMPARE(tab->read(processDebitNoteProvider).state().step, DebitNoteFlowStep::search);

        // Its PDF reaches the print facility as a debit note.
        NoteListView* list = debit->historyView();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->pdfChipOf(0).center());
        QVERIFY(settleNetwork());
        QCOMPARE(jobs.size(), size_t(1));
        QCOMPARE(jobs[0].name, QStringLiteral("DebitNote_") + noteNumber);
        const QString text = flat(pdfPages(jobs[0].pdf).join(QLatin1Char(' ')));
        QVERIFY2(text.contains(QStringLiteral("Debit Note No:")) && text.contains(QStringLiteral("Pan 40 Tablet")), qPrintable(text));

        // A 200 without a body prints nothing and says nothing.
        const int notices = int(AppNotification::shownSnackBars().size());
        QVERIFY(server.addFault(ServerFault::answer(QStringLiteral("/api/debitnote/"), 200, {}, QStringLiteral("GET"))));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->pdfChipOf(0).center());
        QVERIFY(settleNetwork());
        settleEvents();
        QCOMPARE(jobs.size(), size_t(1));
        QCOMPARE(int(AppNotification::shownSnackBars().size()), notices);
        QVERIFY(!shownTopLevel(QStringLiteral("progressDialog")));

        // A note the server no longer has prints nothing and says why.
        QVERIFY(server.addFault(ServerFault::answer(QStringLiteral("/api/debitnote/"), 404,
                                                    R"({"message":"Debit note not found"})", QStringLiteral("GET"))));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->pdfChipOf(0).center());
        QVERIFY(settleNetwork());
        QCOMPARE(jobs.size(), size_t(1));
        QCOMPARE(AppNotification::shownSnackBars().last(), QStringLiteral("Failed to generate PDF: Debit note not found"));
    }

    void noStoreSettingsNoPrint()
    {
        // A fresh session whose store settings cannot be had: the note is not printed under a made-up name.
        ProviderContainer session(std::vector<Override>{
            testing::httpClientOn(server, token),
            overrideProvider(pdfPrintFacilityProvider,
                             [this](Ref&) -> std::unique_ptr<PdfPrintFacility> { return std::make_unique<FakePrintFacility>(&jobs); })});
        ServerFault down = ServerFault::answer(QStringLiteral("/api/store-settings"), 503, R"({"message":"Settings are away"})");
        down.count = -1;
        QVERIFY(server.addFault(down));
        ReturnsScreen screen(session);
        screen.resize(900, 700);
        QVERIFY(showActive(screen));
        screen.setCurrentTab(2);
        QVERIFY(settleNetwork());
        NoteListView* list = screen.debitTab()->historyView();
        QVERIFY(list->noteModel()->noteCount() > 0);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->pdfChipOf(0).center());
        QVERIFY(settleNetwork());
        QVERIFY(jobs.empty());
        QCOMPARE(AppNotification::shownSnackBars().last(), QStringLiteral("Failed to generate PDF: Settings are away"));
        QVERIFY(server.clearFaults());
    }

    void twoWorkspaceTabsKeepTwoReturns()
    {
        const QString number = makeSale();
        ProviderContainer other(std::vector<Override>{}, root.get(), Lifetime::perTab);
        ReturnsScreen first(*tab);
        ReturnsScreen second(other);
        first.resize(900, 700);
        QVERIFY(showActive(first));
        tab->read(processReturnProvider).reset();
        openInvoice(first, number);
        QCOMPARE(tab->read(processReturnProvider).state().step, ReturnFlowStep::selectItems);
        QCOMPARE(other.read(processReturnProvider).state().step, ReturnFlowStep::search);
        QVERIFY(&tab->read(creditNoteListProvider) == &other.read(creditNoteListProvider));
    }

    void layoutsAtTheirBreakpoints_data()
    {
        QTest::addColumn<int>("tabIndex");
        QTest::addColumn<int>("width");
        for (int index : {0, 1, 2})
            for (int width : {799, 800})
                QTest::addRow("tab%d-%d", index, width) << index << width;
    }
    void layoutsAtTheirBreakpoints()
    {
        QFETCH(int, tabIndex);
        QFETCH(int, width);
        ReturnsScreen screen(*tab);
        screen.resize(width, 700);
        QVERIFY(showActive(screen));
        screen.setCurrentTab(tabIndex);
        QVERIFY(settleNetwork());
        QCOMPARE(screen.isCompact(), width < 800);
        grab(screen, QStringLiteral("tab%1-%2").arg(tabIndex).arg(width));
    }

    // In the application's look the invoice search's button is as tall as its field, and every button as
    // tall as its code asks (the theme's button height had replaced the one set in code: a 20-pixel strip
    // beside a 40-pixel field).
    void theSearchButtonIsAsTallAsItsField()
    {
        const ApplicationLook look;
        ProviderContainer fresh(std::vector<Override>{}, root.get(), Lifetime::perTab); // no invoice found yet
        ReturnsScreen screen(fresh);
        screen.resize(1024, 700);
        QVERIFY(showActive(screen));
        auto* button = screen.findChild<QPushButton*>(QStringLiteral("invoiceSearchButton"));
        QVERIFY(button);
        // No button is shown lower than its code asks.
        const QStringList clipped = clippedTexts(&screen);
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join('\n')));
        QCOMPARE(button->height(), screen.salesTab()->searchField()->height());
    }

    void lineCardsStackBelow600()
    {
        const QString number = makeSale();
        tab->read(processReturnProvider).reset();
        for (int width : {599, 600}) {
            ReturnsScreen screen(*tab);
            screen.resize(width, 700);
            QVERIFY(showActive(screen));
            if (width == 599)
                openInvoice(screen, number);
            const auto cards = shown<ReturnLineCard>(screen.salesTab(), "returnLineCard");
            QVERIFY(!cards.isEmpty());
            QCOMPARE(cards[0]->isWide(), width >= 600);
            grab(screen, QStringLiteral("select-items-%1").arg(width));
        }
    }
};

QTEST_MAIN(TestReturnsScreen)
#include "tst_returns_screen.moc"

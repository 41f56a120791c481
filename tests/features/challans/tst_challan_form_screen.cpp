// The outgoing challan form against the stand-in server, driven from the keyboard: a new challan with a
// picked medicine, one filled from a sales invoice, an edit that keeps what the user is typing, the
// validation and server failures shown in the form with nothing lost, and the two layouts either side
// of 800 px. With KELVORA_GRAB_DIR set, pictures of both layouts.

#include "features/challans/providers/challan_form_provider.h"
#include "features/challans/providers/challan_list_provider.h"
#include "features/challans/screens/challan_form_screen.h"
#include "services/api_client.h"
#include "support/settle.h"
#include "support/signed_in_api.h"
#include "support/shown.h"
#include "support/test_server.h"
#include "support/widget_fit.h"
#include "widgets/page_window.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QComboBox>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QToolButton>

using namespace kelvora;
using namespace kelvora::testing;

namespace {

// The store's search, answering any text with one inventory batch.
MedicineSearchBar::Search oneMedicine()
{
    // The task captures nothing and ignores the text it gets, so it holds no reference that could
    // go stale while it is suspended. A search for "dolo" and one for anything else both find this
    // one batch.
    return [](QString) -> QCoro::Task<std::optional<localdb::CounterHits>> {
        // Later checks rest on these values: the new line takes its price from the purchase price
        // 42.5 and not the MRP 60, its tax from the 12 %, and the expiry date, year first here,
        // reaches the stored challan as 05/03/2027.
        localdb::Rows inventory{QVariantMap{{QStringLiteral("id"), QStringLiteral("med-7")},
                                            {QStringLiteral("name"), QStringLiteral("Dolo 650")},
                                            {QStringLiteral("batchNumber"), QStringLiteral("B7")},
                                            {QStringLiteral("hsnCode"), QStringLiteral("3004")},
                                            {QStringLiteral("expiryDate"), QStringLiteral("2027-03-05")},
                                            {QStringLiteral("purchasePrice"), 42.5},
                                            {QStringLiteral("mrp"), 60.0},
                                            {QStringLiteral("gstPercent"), 12.0},
                                            {QStringLiteral("stockQuantity"), 100.0}}};
        co_return localdb::CounterHits{inventory, {}};
    };
}

// Replaces a field's text as a user would. The keys go in one at a time, so whatever listens to
// the field runs once for each character and passes through the half-typed values too.
void typeInto(QLineEdit* field, const QString& text)
{
    field->setFocus();
    // With the old text selected, the first key overwrites it. Without this, typing "2" into a
    // quantity showing "1.0" would add to the old number instead of replacing it.
    field->selectAll();
    QTest::keyClicks(field, text);
}

} // namespace

// One server runs for the whole class, while each test gets its own provider container. A form
// works on that container by reference, so it must be gone before cleanup() drops the container;
// the tests manage this by holding their forms in local variables.
class TestChallanFormScreen : public QObject {
    Q_OBJECT

    TestServer server;
    // Filled once in initTestCase(), after the server is up. makeScope() and the direct requests
    // below use it, so none of them may run earlier.
    QString token;
    std::unique_ptr<ProviderContainer> scope;

    // Builds a container whose HTTP client is replaced by one that talks to the test server with
    // the admin's token. The providers and the form then run as they are, with only the transport
    // swapped.
    std::unique_ptr<ProviderContainer> makeScope()
    {
        return std::make_unique<ProviderContainer>(std::vector<Override>{httpClientOn(server, token)});
    }

    // Returns null when the window does not become active or the network does not settle. QVERIFY
    // cannot be used here, because on failure it returns without a value, so the caller checks the
    // pointer instead. The default width of 1000 gives the wide layout.
    std::unique_ptr<ChallanFormScreen> openForm(std::optional<QString> challanId, std::optional<QString> invoiceId, int width = 1000)
    {
        // The form has no parent widget, which leaves the returned pointer as its sole owner. The
        // canned search goes in here, so picking a medicine needs no local store.
        auto screen = std::make_unique<ChallanFormScreen>(*scope, std::move(challanId), std::move(invoiceId), nullptr, oneMedicine());
        screen->resize(width, 900);
        // The form must be active before keys are sent, because focus belongs to the active
        // window. Waiting for the network lets the load of a challan or an invoice finish before
        // the caller reads a field.
        if (!showActive(*screen) || !settleNetwork())
            return nullptr;
        return screen;
    }

    // Stores a challan of one line straight through the API, past the form, and returns its id.
    // This way a test can start from values the form itself does not offer.
    QString makeChallan(const json& line)
    {
        // "Courier" and "Sample" are not among the entries of the form's two boxes.
        // editKeepsTypingAndUnlistedValues() depends on that, so adding either to the lists would
        // break its checks for an empty selection.
        const json body{{"recipientName", "City Clinic"}, {"transportMode", "Courier"}, {"reasonForTransport", "Sample"},
                        {"challanDate", "2027-01-02T03:04:05.000Z"}, {"items", json::array({line})}};
        return qs(server.sendJson("POST", QStringLiteral("/api/challan"), body, token).json()["id"].get<std::string>());
    }

    // Asks the server again instead of reading the form's state, so a check on the result covers
    // what was really sent and kept.
    json storedChallan(const QString& id)
    {
        return server.send("GET", QStringLiteral("/api/challan/") + id, {}, token).json();
    }

private slots:
    void initTestCase()
    {
        // The order matters: a token can be asked for only once the server answers. If the start
        // fails, QVERIFY2 leaves the function here and shows the server's log.
        QVERIFY2(server.start(), qPrintable(server.log()));
        token = server.accessToken(TestServer::kAdminEmail);
    }
    void init()
    {
        // The server lives on from test to test, so what one test set on it must not change the
        // answers the next one gets.
        QVERIFY(server.resetControls());
        // A new container for each test, so no form or list state is carried over. A test that
        // wants to see carried-over state has to open two forms itself, within the same container.
        scope = makeScope();
    }
    void cleanup()
    {
        // Requests still running are finished while the container exists. Dropping it first would
        // take the providers away from under their own replies.
        QVERIFY(settleNetwork());
        scope.reset();
    }

    // A sale the server does not have yet names no invoice: the form opens as an empty new challan.
    void noInvoiceIdOpensAnEmptyChallan()
    {
        // This is an optional that does hold a value, namely a null string, which differs from
        // passing no invoice at all. The form has to treat both alike and must not ask the server
        // for an invoice without an id.
        auto form = openForm(std::nullopt, QString());
        QVERIFY(form);
        QCOMPARE(named<QLabel>(form.get(), QStringLiteral("pageTitle"))->text(), QStringLiteral("New Delivery Challan"));
        // The single card is the blank starter line of a new challan, not a line taken from
        // somewhere.
        QCOMPARE(form->cards().size(), std::size_t(1));
        for (const QLabel* label : form->findChildren<QLabel*>())
            QVERIFY2(!label->text().contains(QStringLiteral("Failed")), qPrintable(label->text()));
    }

    // Opened as a page (from the list's New, or to edit a stored challan once it has loaded), the form
    // takes the keyboard in the recipient's name: typed on the back arrow, the name's blank closed it.
    void theOpenedFormTakesTheKeyboardInTheName()
    {
        const QString stored = makeChallan(json{{"medicineName", "Dolo 650"}, {"quantity", 2}, {"unitPrice", 30.0}, {"unit", "Strip"}});
        // The first pass opens a new challan and the second edits the stored one. They differ in
        // timing: the edit has its fields filled only after a reply, and the focus must still end
        // up in the name.
        for (const std::optional<QString>& id : {std::optional<QString>(), std::optional<QString>(stored)}) {
            QWidget opener;
            opener.resize(1000, 800);
            QVERIFY(showActive(opener));
            // The guarded pointer turns null by itself when the page is destroyed, which is how
            // the end of each pass can tell that the page is gone and not just hidden.
            QPointer<PageWindow> page = ChallanFormScreen::open(*scope, id, std::nullopt, &opener);
            // QApplication::focusWidget() reports a widget only while one of the application's
            // windows is active, so the focus check below needs this wait first.
            QTRY_VERIFY(page && QApplication::activeWindow() == page.data());
            QVERIFY(settleNetwork());
            auto* name = named<QLineEdit>(page.data(), QStringLiteral("recipientName"));
            QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(name));
            // In the edit pass the name already reads "City Clinic". Selecting it lets the typed
            // name replace it, so one comparison serves both passes.
            name->selectAll();
            // The keys go to whatever holds the focus, as from a real keyboard, and not to the
            // name directly. The blank in "Ravi Medicals" is the telling key: on a focused button
            // it would count as a press.
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Ravi Medicals"));
            QCOMPARE(name->text(), QStringLiteral("Ravi Medicals"));
            QVERIFY(page && page->isVisible());
            // The typed name would make close() ask whether to discard it. With the guard taken
            // off, the page closes without a question and the loop can go on.
            page->setCloseGuard(nullptr);
            page->close();
            // The page is not necessarily destroyed within close(), so the check is repeated while
            // events are handled until the pointer is null.
            QTRY_VERIFY(!page);
        }
    }

    // The back arrow (and Esc) of a form with typed work asks before it throws the work away; an
    // untouched form closes at once.
    void typedWorkIsNotLostByAStrayKey()
    {
        QWidget opener;
        opener.resize(1000, 800);
        QVERIFY(showActive(opener));
        QPointer<PageWindow> untouched = ChallanFormScreen::open(*scope, std::nullopt, std::nullopt, &opener);
        QTRY_VERIFY(untouched && untouched->isVisible());
        // Nothing was typed, so no question may come up. If one did, the page would stay open and
        // the wait on the next line would run out.
        QTest::keyClick(untouched.data(), Qt::Key_Escape);
        QTRY_VERIFY(!untouched);

        QPointer<PageWindow> page = ChallanFormScreen::open(*scope, std::nullopt, std::nullopt, &opener);
        QTRY_VERIFY(page && QApplication::activeWindow() == page.data());
        QTest::keyClicks(named<QLineEdit>(page.data(), QStringLiteral("recipientName")), QStringLiteral("Ravi Medicals"));
        // Esc and the window's close ask; "Cancel" keeps the form as typed.
        for (const bool byEscape : {true, false}) {
            // Two routes lead to the same question, the key and the window's own close. The typed
            // text has to survive both, so the second round also shows that an earlier "Cancel"
            // does not wear the guard down.
            if (byEscape)
                QTest::keyClick(page.data(), Qt::Key_Escape);
            else
                page->close();
            // Gives the question time to appear. It is a window of its own, so it is looked up
            // among the top-level windows by its object name and not below the page.
            settleEvents();
            QWidget* question = shownTopLevel<QWidget>(QStringLiteral("discardChallan"));
            QVERIFY(question);
            QVERIFY(page && page->isVisible());
            QTest::mouseClick(named<QPushButton>(question, "discardChallanCancel"), Qt::LeftButton);
            settleEvents();
            QVERIFY(page && page->isVisible());
            QCOMPARE(named<QLineEdit>(page.data(), QStringLiteral("recipientName"))->text(), QStringLiteral("Ravi Medicals"));
        }
        // A third attempt on the same page, this time confirmed, so the question must come again
        // after two cancellations and the page must then really go.
        QTest::keyClick(page.data(), Qt::Key_Escape);
        settleEvents();
        QWidget* question = shownTopLevel<QWidget>(QStringLiteral("discardChallan"));
        QVERIFY(question);
        QTest::mouseClick(named<QPushButton>(question, "discardChallanConfirm"), Qt::LeftButton);
        QTRY_VERIFY(!page);

        // The back arrow closes the page without saving and without a question, typed work or not.
        bool result = true;
        // The flag starts as true and the callback is expected to report false. The final check
        // therefore fails both when the callback is not called and when it claims a save.
        page = ChallanFormScreen::open(*scope, std::nullopt, std::nullopt, &opener, [&result](bool saved) { result = saved; });
        QTRY_VERIFY(page && QApplication::activeWindow() == page.data());
        QTest::keyClicks(named<QLineEdit>(page.data(), QStringLiteral("recipientName")), QStringLiteral("Ravi Medicals"));
        QTest::mouseClick(named<QToolButton>(page.data(), QStringLiteral("pageBack")), Qt::LeftButton);
        settleEvents();
        QVERIFY(!shownTopLevel<QWidget>(QStringLiteral("discardChallan")));
        // The wait comes before the flag is read, since closing may take a few turns of the event
        // loop and the result is checked only once the page is gone.
        QTRY_VERIFY(!page);
        QVERIFY(!result);
    }

    void newChallanByKeyboardIsSavedAndListed()
    {
        auto form = openForm(std::nullopt, std::nullopt);
        QVERIFY(form);
        QCOMPARE(named<QLabel>(form.get(), QStringLiteral("pageTitle"))->text(), QStringLiteral("New Delivery Challan"));
        QCOMPARE(form->cards().size(), std::size_t(1)); // the blank starter line

        QTest::keyClicks(form->searchBar()->field(), QStringLiteral("dolo"));
        settleEvents();
        // The first Down moves to the one hit and Return picks it, so the whole choice is made
        // without the mouse.
        QTest::keyClick(form->searchBar()->field(), Qt::Key_Down);
        QTest::keyClick(form->searchBar()->field(), Qt::Key_Return);
        settleEvents();
        // The picked medicine took the starter line's place.
        QCOMPARE(form->cards().size(), std::size_t(1));
        // The pointer is kept to compare with later: if typing made the form build its cards anew,
        // the field being typed into would be destroyed and the caret lost.
        ChallanLineCard* card = form->cards()[0];
        QCOMPARE(card->nameField()->text(), QStringLiteral("Dolo 650"));
        QVERIFY(card->nameField()->findChild<QAction*>(QStringLiteral("lineMapped")));
        // A picked medicine starts with a quantity of 1, written with one decimal. The price
        // beside it is the batch's purchase price.
        QCOMPARE(card->numberField(QStringLiteral("quantity"))->text(), QStringLiteral("1.0"));
        QCOMPARE(card->numberField(QStringLiteral("unitPrice"))->text(), QStringLiteral("42.5"));

        // Two more of it at a 10 % discount: the card and the totals follow each keystroke.
        typeInto(card->numberField(QStringLiteral("quantity")), QStringLiteral("2"));
        typeInto(card->numberField(QStringLiteral("tradeDiscountPct")), QStringLiteral("10"));
        QCOMPARE(form->cards()[0], card); // typed into, not built again
        // 2 × 42.50 is 85.00, less 10 % gives 76.50. The 12 % tax on that is 9.18, split into two
        // halves of 4.59, and 76.50 + 9.18 makes 85.68. The discount has to come off before the
        // tax.
        QCOMPARE(card->amountsText(), QStringLiteral("Taxable: ₹76.50 CGST: ₹4.59 SGST: ₹4.59 Total: ₹85.68"));
        QCOMPARE(named<QLabel>(form.get(), QStringLiteral("challanGrandTotal"))->text(), QStringLiteral("Grand Total: ₹85.68"));

        typeInto(named<QLineEdit>(form.get(), QStringLiteral("recipientName")), QStringLiteral("Sunrise Clinic"));
        auto* save = named<QPushButton>(form.get(), QStringLiteral("challanSave"));
        QCOMPARE(save->text(), QStringLiteral("Save Challan"));
        save->setFocus();
        QTest::keyClick(save, Qt::Key_Space);
        // Must be checked before the network settles: the button is disabled while the request
        // runs, and this is the only moment the test can see it.
        QVERIFY(!save->isEnabled()); // a second press cannot save twice
        QVERIFY(settleNetwork());
        QVERIFY(form->saved());
        QVERIFY(!form->isVisible());

        // The list was read again and holds the new challan with the line as typed.
        const ChallanListState& list = scope->read(challanListProvider).state();
        // Searched by name and not by position, since the list may hold challans of other tests as
        // well.
        const auto found = std::find_if(list.items.begin(), list.items.end(),
                                        [](const ChallanListItem& c) { return c.recipientName == QLatin1String("Sunrise Clinic"); });
        QVERIFY(found != list.items.end());
        const json stored = storedChallan(found->id);
        QCOMPARE(stored["items"].size(), std::size_t(1));
        QCOMPARE(stored["items"][0]["medicineId"].get<std::string>(), std::string("med-7"));
        QCOMPARE(stored["items"][0]["quantity"].get<double>(), 2.0);
        // The batch's date 2027-03-05 is sent day first. The 5 and the 3 differ, so swapping day
        // and month would show here.
        QCOMPARE(stored["items"][0]["expiryDate"].get<std::string>(), std::string("05/03/2027"));
    }

    void badInputIsShownAndNothingIsLost()
    {
        auto form = openForm(std::nullopt, std::nullopt);
        QVERIFY(form);
        // A count taken beforehand lets the check further down prove that the refused attempts
        // sent no POST, whatever was posted earlier.
        const int before = server.requestCount(QStringLiteral("/api/challan"), QStringLiteral("POST"));
        auto* error = named<QLabel>(form.get(), QStringLiteral("challanFormError"));
        auto* save = named<QPushButton>(form.get(), QStringLiteral("challanSave"));
        QTest::mouseClick(save, Qt::LeftButton);
        QVERIFY(settleNetwork());
        // Both the line and the recipient are missing at this point. The message about the line
        // shows that the items are checked first, and the recipient's turn comes only after they
        // pass.
        QCOMPARE(error->text(), QStringLiteral("Add at least one valid item"));
        QVERIFY(error->isVisible());

        ChallanLineCard* card = form->cards()[0];
        typeInto(card->nameField(), QStringLiteral("Typed Syrup"));
        typeInto(card->numberField(QStringLiteral("quantity")), QStringLiteral("3"));
        typeInto(card->numberField(QStringLiteral("unitPrice")), QStringLiteral("abc")); // letters read as 0
        QCOMPARE(card->amountsText(), QStringLiteral("Taxable: ₹0.00 CGST: ₹0.00 SGST: ₹0.00 Total: ₹0.00"));
        QTest::mouseClick(save, Qt::LeftButton);
        // Read without waiting for the network, since the form's own checks answer within the
        // click. A line with a name and a quantity of 3 still does not count while its price is 0.
        QCOMPARE(error->text(), QStringLiteral("Add at least one valid item"));
        typeInto(card->numberField(QStringLiteral("unitPrice")), QStringLiteral("10"));
        // Three blanks are text to the field but no name to the form, which judges the name
        // without its surrounding blanks.
        typeInto(named<QLineEdit>(form.get(), QStringLiteral("recipientName")), QStringLiteral("   "));
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(error->text(), QStringLiteral("Recipient name is required"));
        QVERIFY(settleNetwork());
        QCOMPARE(server.requestCount(QStringLiteral("/api/challan"), QStringLiteral("POST")), before);

        // The server refuses: its message shows, every field keeps its text and Save works again.
        QVERIFY(server.addFault(ServerFault::answer(QStringLiteral("/api/challan"), 500,
                                                    R"({"message":"Challan store is closed"})", QStringLiteral("POST"))));
        // Replaces the blanks, so both local checks pass and the next click does reach the server
        // and its prepared 500.
        typeInto(named<QLineEdit>(form.get(), QStringLiteral("recipientName")), QStringLiteral("Hill Clinic"));
        typeInto(named<QLineEdit>(form.get(), QStringLiteral("vehicleNumber")), QStringLiteral("KA01"));
        QTest::mouseClick(save, Qt::LeftButton);
        QVERIFY(settleNetwork());
        QCOMPARE(error->text(), QStringLiteral("Challan store is closed"));
        // The button was disabled for the request, so a failure has to give it back, with its
        // first caption, or the user could not try again.
        QVERIFY(save->isEnabled());
        QCOMPARE(save->text(), QStringLiteral("Save Challan"));
        QVERIFY(!form->saved());
        QCOMPARE(named<QLineEdit>(form.get(), QStringLiteral("recipientName"))->text(), QStringLiteral("Hill Clinic"));
        QCOMPARE(named<QLineEdit>(form.get(), QStringLiteral("vehicleNumber"))->text(), QStringLiteral("KA01"));
        QCOMPARE(form->cards()[0]->nameField()->text(), QStringLiteral("Typed Syrup"));
        // Still "10" as typed, not "10.0": after the failed save the fields were not written again
        // from the form's numbers.
        QCOMPARE(form->cards()[0]->numberField(QStringLiteral("unitPrice"))->text(), QStringLiteral("10"));
    }

    void fillsFromASalesInvoice()
    {
        const json invoice{{"paymentMode", "Cash"},
                           {"items", json::array({json{{"medicineName", "Azee 500"}, {"quantity", 4}, {"unitPrice", 25.0},
                                                       {"gstPercent", 5.0}, {"saleUnit", "Box"}}})}};
        const auto made = server.sendJson("POST", QStringLiteral("/api/invoice"), invoice, token);
        QVERIFY2(made.status == 200 || made.status == 201, made.body.constData());
        // dump() writes a string id with quotes and a numeric id without. Removing the quotes
        // gives the bare id for the path in both cases.
        const QString invoiceId = QString::fromStdString(made.json()["id"].dump()).remove(QLatin1Char('"'));

        // The sale as a tenant's server sends it, with its buyer's details, a medicine of a numeric id and a
        // line's own discount (the stand-in keeps none of these: they never come from a sale's request).
        json stored = server.send("GET", QStringLiteral("/api/invoice/") + invoiceId, {}, token).json();
        stored["customerName"] = "Ramesh Traders";
        stored["customerGstNumber"] = "27ABCDE1234F1Z5";
        stored["customerPhone"] = "9800000000";
        // A number where other medicines have a string such as "med-7". The form must load the
        // line all the same.
        stored["items"][0]["medicineId"] = 11;
        stored["items"][0]["discountPercent"] = 10.0;
        QVERIFY(server.addFault(ServerFault::answer(QStringLiteral("/api/invoice/") + invoiceId, 200,
                                                    QByteArray::fromStdString(stored.dump()), QStringLiteral("GET"))));

        auto form = openForm(std::nullopt, invoiceId);
        QVERIFY(form);
        QCOMPARE(named<QLineEdit>(form.get(), QStringLiteral("recipientName"))->text(), qs(stored["customerName"].get<std::string>()));
        QCOMPARE(named<QLineEdit>(form.get(), QStringLiteral("recipientGstin"))->text(), QStringLiteral("27ABCDE1234F1Z5"));
        QCOMPARE(form->cards().size(), std::size_t(1));
        ChallanLineCard* card = form->cards()[0];
        QCOMPARE(card->unitBox()->currentText(), QStringLiteral("Box"));
        // The sale's 10 % is left out on purpose of the check below: had it been taken over, the
        // taxable amount would be 90.00 and the total 94.50.
        QCOMPARE(card->numberField(QStringLiteral("tradeDiscountPct"))->text(), QString()); // not carried over
        // 4 × 25.00 is 100.00, and the invoice's 5 % tax adds two halves of 2.50.
        QCOMPARE(card->amountsText(), QStringLiteral("Taxable: ₹100.00 CGST: ₹2.50 SGST: ₹2.50 Total: ₹105.00"));
        saveGrab(form.get(), QStringLiteral("challan_form_from_invoice"));
    }

    void editKeepsTypingAndUnlistedValues()
    {
        const QString id = makeChallan(json{{"medicineName", "Shelcal"}, {"quantity", 2}, {"unitPrice", 30.0}, {"unit", "Pouch"}});
        // An earlier new form leaves nothing behind.
        {
            // Both forms share the test's container, so form state kept there could outlive this
            // first window. The edit below must show "City Clinic" and not the name typed here.
            auto first = openForm(std::nullopt, std::nullopt);
            typeInto(named<QLineEdit>(first.get(), QStringLiteral("recipientName")), QStringLiteral("Left Over"));
        }
        auto form = openForm(id, std::nullopt);
        QVERIFY(form);
        QCOMPARE(named<QLabel>(form.get(), QStringLiteral("pageTitle"))->text(), QStringLiteral("Edit Delivery Challan"));
        QCOMPARE(named<QPushButton>(form.get(), QStringLiteral("challanSave"))->text(), QStringLiteral("Update Challan"));
        QCOMPARE(named<QLineEdit>(form.get(), QStringLiteral("recipientName"))->text(), QStringLiteral("City Clinic"));
        // Values the lists do not offer show no entry.
        QCOMPARE(named<QComboBox>(form.get(), QStringLiteral("transportMode"))->currentIndex(), -1);
        // An index of -1 is how QComboBox says that nothing is selected. Falling back to the first
        // entry instead would look harmless, but the next save could replace the stored value with
        // it.
        QCOMPARE(named<QComboBox>(form.get(), QStringLiteral("reasonForTransport"))->currentIndex(), -1);
        QCOMPARE(form->cards()[0]->unitBox()->currentIndex(), -1);

        // A second line; typing into the first keeps its card and caret.
        QTest::mouseClick(named<QPushButton>(form.get(), QStringLiteral("addChallanLine")), Qt::LeftButton);
        QCOMPARE(form->cards().size(), std::size_t(2));
        ChallanLineCard* first = form->cards()[0];
        QLineEdit* qty = first->numberField(QStringLiteral("quantity"));
        typeInto(qty, QStringLiteral("5"));
        QCOMPARE(form->cards()[0], first);
        QVERIFY(qty->hasFocus());
        // After "5" is typed over the old text the caret stands behind one character. Writing the
        // field anew while typing could move the caret or change the text, for instance to "5.0".
        QCOMPARE(qty->cursorPosition(), 1);
        typeInto(form->cards()[1]->nameField(), QStringLiteral("Extra"));
        // Removing the first line: the card below now shows the line that moved up.
        QTest::mouseClick(first->findChild<QToolButton*>(QStringLiteral("lineRemove")), Qt::LeftButton);
        QCOMPARE(form->cards().size(), std::size_t(1));
        // What counts is the line the card shows, not which widget survived: after the removal
        // index 0 belongs to the line that was second.
        QCOMPARE(form->cards()[0]->nameField()->text(), QStringLiteral("Extra"));
        // Put the first line back by undoing the removal through a fresh line, then save the update.
        typeInto(form->cards()[0]->numberField(QStringLiteral("quantity")), QStringLiteral("1"));
        // With a name, a quantity and a price the remaining line is valid. Without the price the
        // save would stop at the form's own check and send nothing.
        typeInto(form->cards()[0]->numberField(QStringLiteral("unitPrice")), QStringLiteral("7"));
        QTest::mouseClick(named<QPushButton>(form.get(), QStringLiteral("challanSave")), Qt::LeftButton);
        QVERIFY(settleNetwork());
        QVERIFY(form->saved());
        const json stored = storedChallan(id);
        // The boxes showed no entry, yet the update carries the loaded values. An empty selection
        // therefore means "not changed", not "cleared".
        QCOMPARE(stored["transportMode"].get<std::string>(), std::string("Courier"));
        QCOMPARE(stored["reasonForTransport"].get<std::string>(), std::string("Sample"));
        // The stored lines are those of the form, so the removed "Shelcal" no longer comes first.
        QCOMPARE(stored["items"][0]["medicineName"].get<std::string>(), std::string("Extra"));
    }

    void unlistedUnitIsSentBack()
    {
        const QString id = makeChallan(json{{"medicineName", "Shelcal"}, {"quantity", 2}, {"unitPrice", 30.0}, {"unit", "Pouch"}});
        auto form = openForm(id, std::nullopt);
        QVERIFY(form);
        // Changing another field of the same line shows that the edit is really sent while the
        // unit the box cannot show goes back untouched.
        typeInto(form->cards()[0]->numberField(QStringLiteral("quantity")), QStringLiteral("3"));
        QTest::mouseClick(named<QPushButton>(form.get(), QStringLiteral("challanSave")), Qt::LeftButton);
        QVERIFY(settleNetwork());
        const json stored = storedChallan(id);
        QCOMPARE(stored["items"][0]["unit"].get<std::string>(), std::string("Pouch"));
        QCOMPARE(stored["items"][0]["quantity"].get<double>(), 3.0);
    }

    // The two rows sit on either side of the limit, one pixel apart: 800 already belongs to the
    // wide layout. The total's caption differs between the layouts and so tells them apart as
    // well.
    void layoutTurnsAt800Pixels_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<QString>("total");
        QTest::newRow("799") << 799 << false << QStringLiteral("Total: ₹0.00");
        QTest::newRow("800") << 800 << true << QStringLiteral("Grand Total: ₹0.00");
    }
    void layoutTurnsAt800Pixels()
    {
        QFETCH(int, width);
        QFETCH(bool, wide);
        QFETCH(QString, total);
        auto form = openForm(std::nullopt, std::nullopt, width);
        QVERIFY(form);
        QCOMPARE(form->isWide(), wide);
        QCOMPARE(named<QLabel>(form.get(), QStringLiteral("challanGrandTotal"))->text(), total);
        // Wide: the line's seven fields on one row; narrow: quantity above GST%.
        ChallanLineCard* card = form->cards()[0];
        // A widget's own position is relative to its direct parent, and the two fields may sit in
        // different ones. Mapping both corners to the card makes their heights comparable.
        const int qtyTop = card->numberField(QStringLiteral("quantity"))->mapTo(card, QPoint()).y();
        const int gstTop = card->numberField(QStringLiteral("gstPercent"))->mapTo(card, QPoint()).y();
        // One comparison covers both rows: equal heights are required when wide and forbidden when
        // narrow.
        QCOMPARE(qtyTop == gstTop, wide);
        const QStringList clipped = clippedTexts(form.get());
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QLatin1Char('\n'))));
        // The unit box shows its longest unit whole beside its arrow ("Strip" was cut to "Strij").
        auto* unit = card->findChild<QComboBox*>(QStringLiteral("lineUnit"));
        QVERIFY(unit);
        // QComboBox fills such an option in a protected method, so the test prepares its own. It
        // must carry the box's size and state, or the style would work out the room for some other
        // box.
        QStyleOptionComboBox option;
        option.initFrom(unit);
        option.editable = unit->isEditable();
        const QRect room = unit->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, unit);
        // Every unit is measured, not just the selected one, since the user can pick any of them.
        // On failure the message names the unit and the pixels it had.
        for (int i = 0; i < unit->count(); ++i)
            QVERIFY2(unit->fontMetrics().horizontalAdvance(unit->itemText(i)) <= room.width(),
                     qPrintable(QStringLiteral("%1 in %2 px").arg(unit->itemText(i)).arg(room.width())));
        saveGrab(form.get(), QStringLiteral("challan_form_%1").arg(width));
    }
};

// Makes a full QApplication, which widgets need. The class is declared in this source file, so the
// generated meta-object code has to be included below it.
QTEST_MAIN(TestChallanFormScreen)
#include "tst_challan_form_screen.moc"

// The purchase form's holder over stand-in services: lines for chosen medicines and their completion,
// the 500-line ceiling, payment modes and due dates, what a save sends and reports, new suppliers,
// loading a stored purchase for editing, and the pick lists.

#include "features/purchase/purchase_form_fakes.h"

#include "core/container/provider_container.h"
#include "providers/api_config_provider.h"
#include "providers/shared_preferences_provider.h"
#include "services/preferences.h"
#include "services/secret_store.h"
#include "support/mock_clock.h"
#include "support/await.h"

#include <QCoro/QCoroTask>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace kelvora;
using kelvora::test::FakePurchaseServices;
using kelvora::test::Gate;
using kelvora::testing::MockClock;
using kelvora::testing::await;

namespace {

// The three prices differ (80, 120, 150), so a test that reads 80 as the unit cost or 120 as the
// unit price knows which field it came from. No unit options are set here, so a test that needs
// them adds them itself.
MedicineListItemDto medicine(const QString& id, const QString& name)
{
    MedicineListItemDto m;
    m.id = id;
    m.name = name;
    m.unit = QStringLiteral("Box");
    m.purchasePrice = 80;
    m.sellingPrice = 120;
    m.mrpPrice = 150;
    m.gstPercent = 12;
    m.minStockLevel = 5;
    m.expiryAlertDays = 90;
    return m;
}

// Starts from the form's own blank line, so fields not named here keep the defaults a user would
// begin with. Tests mostly copy the result over a line the form already holds, which changes the
// contents but keeps the form's pointer.
PurchaseFormItemPtr line(const QString& name, double quantity, double unitCost, std::optional<QString> medicineId = {})
{
    auto l = blankPurchaseLine();
    l->itemName = name;
    l->quantity = quantity;
    l->unitCost = unitCost;
    l->medicineId = medicineId;
    return l;
}

SupplierDetails named(const QString& name)
{
    SupplierDetails details;
    details.name = name;
    return details;
}

Supplier supplier(const QString& id, const QString& name)
{
    Supplier s;
    s.id = id;
    s.name = name;
    return s;
}

} // namespace

// The slots share no state: those that need a form build their own fakes first and the form after
// them, so the form goes away before the services it was given. Replies for the pick lists must be
// set before the form is built, because its constructor starts that load. With no gate closed the
// load is over when the constructor returns, which is why the tests read the lists without
// awaiting anything.
class PurchaseFormNotifierTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Sends Qt's standard writable locations to separate test folders, so a run leaves the user's
    // own settings and data alone.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void startsWithANewPurchaseAndThePickLists()
    {
        // Made before the form, because the purchase date and the due date 30 days later are taken
        // from the clock while the form is being built.
        MockClock clock;
        FakePurchaseServices services;
        services.suppliers = Success{std::vector<Supplier>{supplier("s1", "Beta")}};
        services.categories = Failure(QStringLiteral("down"));
        services.pendingCount = Success{4};
        PurchaseFormNotifier form(services.sources());
        const PurchaseFormState& s = form.state();
        QCOMPARE(s.documentType, QStringLiteral("Final Bill"));
        QCOMPARE(s.paymentMode, QStringLiteral("Cash"));
        QCOMPARE(s.purchaseDate, clock.now());
        QCOMPARE(*s.dueDate, clock.now().addDays(30));
        QCOMPARE(s.items.size(), std::size_t(1));
        QCOMPARE(s.suppliers.size(), std::size_t(1));
        QVERIFY(s.categories.empty()); // a failed list is empty, without a message
        QVERIFY(!s.errorMessage);
        QCOMPARE(s.pendingOcrCount, 4);
        QVERIFY(!s.isLoadingMasterData);
    }

    void anUnreadablePendingCountStillEndsTheLoad()
    {
        // The pending count fails in its own way here, not as an ordinary Failure reply. The load
        // must still finish: the suppliers that did arrive are kept, the count stays 0 and the
        // loading flag goes down, or the form would wait forever.
        FakePurchaseServices services;
        services.suppliers = Success{std::vector<Supplier>{supplier("s1", "Beta")}};
        services.pendingCountUnreadable = true;
        PurchaseFormNotifier form(services.sources());
        QVERIFY(!form.state().isLoadingMasterData);
        QCOMPARE(form.state().suppliers.size(), std::size_t(1));
        QCOMPARE(form.state().pendingOcrCount, 0);
    }

    void aChosenMedicineTakesTheUntouchedLineOrGoesAtTheEnd_data()
    {
        // "lines" is the number of lines expected after the medicine is added and "medicineAt" the
        // index where it must then be. A line is reused only if it is the form's single line, has
        // no quantity and holds no medicine; otherwise the medicine is appended.
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("medicineAt");
        QTest::newRow("blank line") << "blank" << 1 << 0;
        // A typed name alone does not protect a line: with quantity 0 it is still taken over, and
        // the medicine's name replaces the typed one.
        QTest::newRow("typed name, quantity 0") << "typedName" << 1 << 0;
        QTest::newRow("no name, quantity 2") << "quantityOnly" << 2 << 1;
        QTest::newRow("a medicine already") << "medicine" << 2 << 1;
        // Two untouched lines are both left alone, because reuse applies only to a form with one
        // line. The medicine becomes the third line, at index 2.
        QTest::newRow("two blank lines") << "twoBlank" << 3 << 2;
    }
    void aChosenMedicineTakesTheUntouchedLineOrGoesAtTheEnd()
    {
        QFETCH(QString, start);
        QFETCH(int, lines);
        QFETCH(int, medicineAt);
        FakePurchaseServices services;
        PurchaseFormNotifier form(services.sources());
        if (start == "typedName")
            form.state().items.front()->itemName = QStringLiteral("Typed by hand");
        if (start == "quantityOnly")
            form.state().items.front()->quantity = 2;
        // The first medicine takes the blank line, so the one added below meets a line that
        // already holds a medicine and has to go to index 1.
        if (start == "medicine")
            await(form.addPrefilledItem(medicine("m0", "Dolo 650")));
        if (start == "twoBlank")
            form.addItem();
        await(form.addPrefilledItem(medicine("m1", "Crocin")));
        const PurchaseLines& items = form.state().items;
        QCOMPARE(int(items.size()), lines);
        const PurchaseFormItem& added = *items.at(medicineAt);
        QCOMPARE(added.itemName, QStringLiteral("Crocin"));
        // A chosen medicine starts at quantity 1, and its unit cost is the purchase price of 80,
        // not the selling price or the MRP.
        QCOMPARE(added.quantity, 1.0);
        QCOMPARE(added.unitCost, 80.0);
        QCOMPARE(added.expiryAlertDays, 90);
    }

    void aMedicineWithoutUnitsGetsItsOwnUnit_data()
    {
        // A null text means the medicine has no unit options at all, which is a different case
        // from a text that cannot be parsed. Both end with one option made from the medicine's own
        // unit, "Box".
        QTest::addColumn<QString>("unitsText");
        QTest::addColumn<QStringList>("units");
        QTest::newRow("none") << QString() << QStringList{"Box"};
        QTest::newRow("no JSON") << "[{oops" << QStringList{"Box"};
        // Keys are accepted in either case, "Unit" as well as "unit". The bare 5 in the middle is
        // no object, so it is skipped without spoiling its neighbours, leaving Strip and Box in
        // their original order.
        QTest::newRow("objects only") << R"([{"Unit":"Strip","Price":12,"ConversionToBase":1},5,{"unit":"Box","price":120,"conversionToBase":10}])"
                                      << QStringList{"Strip", "Box"};
    }
    void aMedicineWithoutUnitsGetsItsOwnUnit()
    {
        QFETCH(QString, unitsText);
        QFETCH(QStringList, units);
        FakePurchaseServices services;
        PurchaseFormNotifier form(services.sources());
        MedicineListItemDto m = medicine("m1", "Crocin");
        // Tests for null, not for empty, so that only the "none" row leaves the field unset.
        if (!unitsText.isNull())
            m.unitOptions = unitsText;
        await(form.addPrefilledItem(m));
        const PurchaseUnitOptions& options = form.state().items.front()->unitOptions;
        QStringList got;
        for (const auto& o : options)
            got << o.unit();
        QCOMPARE(got, units);
        // Only the fallback rows have one unit. Its price is the selling price of 120, and its
        // conversion is 1 because it is itself the base unit.
        if (units.size() == 1) {
            QCOMPARE(options.front().price(), 120.0);
            QCOMPARE(options.front().conversionToBase(), 1.0);
        }
    }

    void theFullRecordCompletesTheFirstMatchingLine()
    {
        FakePurchaseServices services;
        // The record mixes JSON types on purpose: a number where the form holds text (3004), text
        // where it holds a number ("15"), a fraction where it holds whole days (45.5), and a
        // selling price of 999 that must not replace the 120 already on the line.
        services.medicine = Success{json{{"genericName", "Paracetamol"}, {"hsnCode", 3004},
                                         {"minStockLevel", "15"}, {"expiryAlertDays", 45.5},
                                         {"unitOptions", R"([{"Unit":"Strip","Price":12,"ConversionToBase":1}])"},
                                         {"sellingPrice", 999}}};
        PurchaseFormNotifier form(services.sources());
        await(form.addPrefilledItem(medicine("m1", "Crocin")));
        // The first add has been awaited, so its line is already completed. Changing the reply now
        // makes only the second fetch fail, and the two lines for the same medicine can then be
        // told apart.
        services.medicine = Failure(QStringLiteral("gone"));
        await(form.addPrefilledItem(medicine("m1", "Crocin"))); // the same medicine again
        QCOMPARE(form.state().items.size(), std::size_t(2));
        const PurchaseFormItem& first = *form.state().items.at(0);
        QCOMPARE(*first.genericName, QStringLiteral("Paracetamol"));
        // The numeric code arrives as text, and the stock level "15" below as the number 15.
        // Completion converts what it can and leaves the line's earlier value where it cannot.
        QCOMPARE(*first.hsnCode, QStringLiteral("3004"));
        QCOMPARE(first.minStockLevel, 15.0);
        QCOMPARE(first.expiryAlertDays, 90); // 45.5 is no whole number: kept
        QCOMPARE(first.unitOptions.front().unit(), QStringLiteral("Strip"));
        QCOMPARE(first.sellingPrice, 120.0); // prices are not touched
        const PurchaseFormItem& second = *form.state().items.at(1);
        QVERIFY(!second.genericName); // its own fetch failed: it keeps its first values
        QCOMPARE(second.unitOptions.front().unit(), QStringLiteral("Box"));
    }

    void aLineRemovedDuringItsFetchIsNotCompleted()
    {
        FakePurchaseServices services;
        // The closed gate holds the full record back, so the line can be removed while its fetch
        // is still under way.
        services.medicineGate = std::make_shared<Gate>();
        services.medicine = Success{json{{"genericName", "Paracetamol"}}};
        PurchaseFormNotifier form(services.sources());
        auto adding = form.addPrefilledItem(medicine("m1", "Crocin"));
        // The task runs up to the gate as soon as it is called, so the line is already in the form
        // here. This pointer keeps the line reachable after its removal, to check that the late
        // reply did not write to it.
        PurchaseFormItemPtr removed = form.state().items.front();
        form.removeItem(0);
        int changes = 0;
        // Connected after the removal, so the change that the removal itself reports is not
        // counted. Anything counted from here on comes from the late reply.
        connect(&form, &StateNotifierBase::changed, this, [&] { ++changes; });
        services.medicineGate->open();
        // Waits for the whole add to end. Without this the checks below could pass merely because
        // the reply had not been handled yet.
        await(std::move(adding));
        QVERIFY(!removed->genericName);
        QCOMPARE(changes, 0);
    }

    void noMoreThanFiveHundredLines()
    {
        FakePurchaseServices services;
        PurchaseFormNotifier form(services.sources());
        // The form starts with one line, so 499 of these calls reach the ceiling of 500 and the
        // remaining 21 do nothing.
        for (int i = 0; i < 520; ++i)
            form.addItem();
        QCOMPARE(form.state().items.size(), std::size_t(500));
        await(form.addPrefilledItem(medicine("m1", "Crocin")));
        QCOMPARE(form.state().items.size(), std::size_t(500));
        // At the ceiling the add gives up before asking for the full record, so no request is made
        // for a line that could not be kept.
        QCOMPARE(services.medicineFetches, 0);
    }

    void removingALine()
    {
        FakePurchaseServices services;
        PurchaseFormNotifier form(services.sources());
        // Keeping the old line alive makes the pointer comparison below meaningful, since a new
        // line cannot then be given the same address.
        PurchaseFormItemPtr only = form.state().items.front();
        // A form is never left without lines: removing the only one puts a fresh blank line in its
        // place.
        form.removeItem(0);
        QCOMPARE(form.state().items.size(), std::size_t(1));
        QVERIFY(form.state().items.front() != only); // a new blank line
        form.addItem();
        form.addItem();
        const PurchaseLines before = form.state().items;
        // With three lines the valid indexes are 0 to 2. An index past the end or below zero is
        // ignored, and the list keeps the same lines in the same order.
        form.removeItem(5);
        form.removeItem(-1);
        QVERIFY(form.state().items == before);
    }

    void paymentModeAndDueDate_data()
    {
        // "modes" are chosen one after the other, and "dueInDays" is the distance expected at the
        // end. Cash clears the due date; another mode sets 30 days only if there is no date, so an
        // existing one survives.
        QTest::addColumn<QStringList>("modes");
        QTest::addColumn<bool>("chooseDateFirst");
        QTest::addColumn<int>("dueInDays"); // -1: none
        QTest::newRow("new form keeps its 30 days") << QStringList{"Credit"} << false << 30;
        QTest::newRow("cash clears") << QStringList{"Credit", "Cash"} << false << -1;
        QTest::newRow("credit after cash sets 30 days") << QStringList{"Cash", "Credit"} << false << 30;
        QTest::newRow("a chosen date stays") << QStringList{"Card"} << true << 7;
        // The chosen date is lost when cash clears it. UPI then finds none and sets the usual 30
        // days, not the 7 chosen earlier.
        QTest::newRow("chosen, then cash, then UPI") << QStringList{"Cash", "UPI"} << true << 30;
    }
    void paymentModeAndDueDate()
    {
        QFETCH(QStringList, modes);
        QFETCH(bool, chooseDateFirst);
        QFETCH(int, dueInDays);
        MockClock clock;
        FakePurchaseServices services;
        PurchaseFormNotifier form(services.sources());
        // The form is built on day 0 and so holds day 30 as its due date. Moving to day 2
        // separates that date from one set later, which falls on day 32.
        clock.advanceDays(2); // "now" is read when the mode is chosen
        if (chooseDateFirst)
            form.setDueDate(clock.now().addDays(7));
        for (const QString& mode : modes)
            form.setPaymentMode(mode);
        const auto due = form.state().dueDate;
        if (dueInDays < 0) {
            QVERIFY(!due);
        } else {
            QVERIFY(due);
            // Only the row with a lone "Credit" keeps the date from when the form was built, so it
            // alone counts from two days ago. The other rows with a date count from the clock's
            // present day.
            const QDateTime from = modes == QStringList{"Credit"} ? clock.now().addDays(-2) : clock.now();
            QCOMPARE(*due, from.addDays(dueInDays));
        }
    }

    // A valid line of 900 and a nameless one of 100 that is never sent.
    void cashPaysTheLinesSentAndIgnoresTheHeldAmount()
    {
        FakePurchaseServices services;
        PurchaseFormNotifier form(services.sources());
        form.setSupplier(supplier("s1", "Beta"));
        form.state().items.front()->itemName = QStringLiteral("Crocin");
        form.state().items.front()->quantity = 10;
        form.state().items.front()->unitCost = 90;
        form.addItem();
        // This line has a quantity and a cost but no name. It adds its 100 to the grand total of
        // 1000, yet it is not among the valid lines.
        form.state().items.back()->quantity = 1;
        form.state().items.back()->unitCost = 100;
        // Lines are edited through their pointers, which the notifier cannot notice by itself, so
        // the edit has to be reported to it.
        form.notifyItemChanged();
        QCOMPARE(form.state().grandTotal(), 1000.0);
        QCOMPARE(form.state().validItemCount(), 1);

        form.setPaymentMode(QStringLiteral("Credit"));
        form.setAmountPaid(1100);
        QVERIFY(!form.state().canSubmit()); // more paid than the total
        form.setPaymentMode(QStringLiteral("Cash"));
        QVERIFY(!form.state().canSubmit()); // the held 1100 against a total of 1000 blocks the save in cash too
        form.setAmountPaid(form.state().grandTotal()); // what choosing "Cash" on the screen sets
        QVERIFY(form.state().canSubmit());

        services.saveReply = Success{PurchaseResponse{"p1", "PUR-0042", "Beta", 900, 900, 0, "Paid"}};
        QVERIFY(await(form.submit()));
        QCOMPARE(services.created.size(), 1);
        // In cash the amount sent is worked out from the lines that are sent: 10 x 90 = 900. The
        // 1000 held until then included the nameless line and would have overstated the payment.
        QCOMPARE(services.created.front().amountPaid, 900.0);
        QCOMPARE(services.created.front().paymentMode, QStringLiteral("Cash"));
        // The form takes over the amount that was sent, so the screen and the stored purchase
        // agree after the save.
        QCOMPARE(form.state().amountPaid, 900.0);
        QCOMPARE(*form.state().successMessage, QStringLiteral("Purchase PUR-0042 saved! Total: Rs.900.00"));
        // Stock changes with a stored purchase, so a successful save asks for the inventory once.
        QCOMPARE(services.inventoryRefreshes, 1);
        QVERIFY(!form.state().isSubmitting);
    }

    void creditSendsTheAmountEntered()
    {
        FakePurchaseServices services;
        PurchaseFormNotifier form(services.sources());
        form.setSupplier(supplier("s1", "Beta"));
        *form.state().items.front() = *line("Crocin", 10, 90);
        form.setPaymentMode(QStringLiteral("Credit"));
        form.setAmountPaid(250);
        QVERIFY(await(form.submit()));
        // Outside cash the amount is the user's to decide: 250 against a total of 900 is sent as
        // typed, together with the form's due date.
        QCOMPARE(services.created.front().amountPaid, 250.0);
        QCOMPARE(*services.created.front().dueDate, form.state().dueDate.value());
    }

    void paidIsComparedWithTheTotalInPaise_data()
    {
        QTest::addColumn<QList<double>>("costs");
        QTest::addColumn<double>("paid");
        QTest::addColumn<bool>("canSubmit");
        // 100.10 + 200.70 adds up to 300.79999999999995 in doubles: the total typed exactly still saves.
        QTest::newRow("exactly the total") << QList<double>{100.10, 200.70} << 300.80 << true;
        // In paise this is 30081 against 30080. One paisa too much is enough to block the save, so
        // the comparison forgives rounding noise but no real difference.
        QTest::newRow("a paisa over") << QList<double>{100.10, 200.70} << 300.81 << false;
        QTest::newRow("three lines, exactly") << QList<double>{0.10, 0.20, 0.40} << 0.70 << true;
        QTest::newRow("six lines, a paisa under") << QList<double>{19.99, 5.03, 7.07, 11.11, 0.35, 2.22} << 45.76 << true;
        // 19.99 + 5.03 + 7.07 + 11.11 + 0.35 + 2.22 = 45.77. Six additions give rounding errors
        // more room to build up, and the row above shows that paying a paisa less is allowed too.
        QTest::newRow("six lines, exactly") << QList<double>{19.99, 5.03, 7.07, 11.11, 0.35, 2.22} << 45.77 << true;
    }
    void paidIsComparedWithTheTotalInPaise()
    {
        QFETCH(QList<double>, costs);
        QFETCH(double, paid);
        QFETCH(bool, canSubmit);
        FakePurchaseServices services;
        PurchaseFormNotifier form(services.sources());
        form.setSupplier(supplier("s1", "Beta"));
        for (qsizetype i = 0; i < costs.size(); ++i) {
            // The form already has one blank line, which takes the first cost. Only the later
            // costs need a line added, so no blank one is left over.
            if (i > 0)
                form.addItem();
            *form.state().items.back() = *line(QStringLiteral("Line %1").arg(i), 1, costs[i]);
            // Without tax the total is simply the sum of the costs, which is what the rows are
            // worked out from.
            form.state().items.back()->gstPercent = 0;
        }
        form.notifyItemChanged();
        // Cash is left out because it pays the total of the lines sent whatever amount is held.
        // These three modes use the amount as typed and must agree on the limit.
        for (const QString& mode : {QStringLiteral("Credit"), QStringLiteral("Card"), QStringLiteral("UPI")}) {
            form.setPaymentMode(mode);
            form.setAmountPaid(paid);
            QCOMPARE(form.state().canSubmit(), canSubmit);
        }
        // Still in UPI, the last mode of the loop. A refused form makes submit return false, and
        // nothing reaches the service.
        QCOMPARE(await(form.submit()), canSubmit);
        QCOMPARE(services.created.size(), canSubmit ? 1 : 0);
    }

    void whatMaySubmit_data()
    {
        // "valid" counts the lines that would be sent. The form under test has one line priced at
        // 50 and one at 0, and the document type decides whether the unpriced one counts.
        QTest::addColumn<QString>("documentType");
        QTest::addColumn<bool>("withSupplier");
        QTest::addColumn<int>("valid");
        QTest::addColumn<bool>("canSubmit");
        QTest::newRow("final bill: the unpriced line is left out") << "Final Bill" << true << 1 << true;
        // A delivery challan may list goods without a price, so the line costing 0 is valid here,
        // while a final bill drops it.
        QTest::newRow("challan: both lines") << "Delivery Challan" << true << 2 << true;
        // The supplier has no effect on which lines are valid, so the count stays 1. It is the
        // missing supplier alone that stops the save.
        QTest::newRow("no supplier") << "Final Bill" << false << 1 << false;
    }
    void whatMaySubmit()
    {
        QFETCH(QString, documentType);
        QFETCH(bool, withSupplier);
        QFETCH(int, valid);
        QFETCH(bool, canSubmit);
        FakePurchaseServices services;
        PurchaseFormNotifier form(services.sources());
        *form.state().items.front() = *line("Crocin", 1, 50);
        form.addItem();
        *form.state().items.back() = *line("Sample", 1, 0);
        form.setDocumentType(documentType);
        if (withSupplier)
            form.setSupplier(supplier("s1", "Beta"));
        QCOMPARE(form.state().validItemCount(), valid);
        QCOMPARE(form.state().canSubmit(), canSubmit);
        // Submit checks the same condition itself and does not rely on the screen having disabled
        // its button.
        QCOMPARE(await(form.submit()), canSubmit);
        QCOMPARE(services.created.size(), canSubmit ? 1 : 0);
    }

    void aFailedSaveKeepsTheForm()
    {
        FakePurchaseServices services;
        services.saveReply = Failure(QStringLiteral("No valid items to submit"));
        services.inventoryRefreshFails = true;
        PurchaseFormNotifier form(services.sources());
        form.setSupplier(supplier("s1", "Beta"));
        *form.state().items.front() = *line("Crocin", 2, 10);
        QVERIFY(!await(form.submit()));
        QCOMPARE(*form.state().errorMessage, QStringLiteral("No valid items to submit"));
        QVERIFY(!form.state().isSubmitting);
        // The form is in cash by default, so submitting sets the amount to 2 x 10 = 20. It remains
        // after the failure, along with the lines, and the user can try again.
        QCOMPARE(form.state().amountPaid, 20.0);
        // Nothing was stored, so there is no new stock to fetch.
        QCOMPARE(services.inventoryRefreshes, 0);

        // A reply without a purchase number still counts as a save, and the message falls back to
        // the general text. The error left by the first attempt has to be gone by then.
        services.saveReply = Success{PurchaseResponse{}};
        QVERIFY(await(form.submit())); // the inventory refresh fails: the save still counts
        QVERIFY(!form.state().errorMessage);
        QCOMPARE(*form.state().successMessage, QStringLiteral("Purchase saved successfully!"));
    }

    void successTexts_data()
    {
        // The text depends on whether this was an edit, the document type chosen, and the number
        // and status in the reply. A number gives the detailed text with the total; without one
        // only the general sentence is possible.
        QTest::addColumn<bool>("isEdit");
        QTest::addColumn<QString>("documentType");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("text");
        QTest::newRow("new") << false << "Final Bill" << "PUR-0042" << "" << "Purchase PUR-0042 saved! Total: Rs.1234.50";
        QTest::newRow("edit") << true << "Final Bill" << "PUR-0042" << "" << "Purchase PUR-0042 updated! Total: Rs.1234.50";
        QTest::newRow("new, no number") << false << "Final Bill" << "" << "Created" << "Purchase saved successfully!";
        QTest::newRow("edit, no number") << true << "Final Bill" << "" << "Updated" << "Purchase updated successfully!";
        QTest::newRow("edit into a challan") << true << "Delivery Challan" << "IC/2025/7" << ""
                                             << "Purchase converted to Delivery Challan (IC/2025/7) successfully!";
        // Here the reply repeats the document type in capitals instead of giving a real number.
        // The text leaves it out, as it would tell the user nothing.
        QTest::newRow("new challan, placeholder number") << false << "Delivery Challan" << "DELIVERY CHALLAN" << ""
                                                         << "Delivery Challan created successfully!";
        // The reply outweighs the form: a number that starts with "IC/" makes this a challan in
        // the message even though a final bill was chosen.
        QTest::newRow("final bill numbered as a challan") << false << "Final Bill" << "IC/2025/8" << ""
                                                          << "Delivery Challan (IC/2025/8) created successfully!";
        // The number looks like an ordinary purchase number and the form says final bill, so the
        // status alone leads to the conversion text.
        QTest::newRow("converted by the server") << true << "Final Bill" << "PUR-9" << "Converted to Challan"
                                                 << "Purchase converted to Delivery Challan (PUR-9) successfully!";
    }
    void successTexts()
    {
        QFETCH(bool, isEdit);
        QFETCH(QString, documentType);
        QFETCH(QString, number);
        QFETCH(QString, status);
        QFETCH(QString, text);
        PurchaseResponse reply;
        reply.purchaseNumber = number;
        reply.status = status;
        // One decimal here, to show that the message always writes the total with two: 1234.50.
        reply.totalAmount = 1234.5;
        QCOMPARE(PurchaseFormNotifier::saveSuccessText(isEdit, documentType, reply), text);
    }

    void aNewSupplierIsSortedByCharacterCodeAndSelected()
    {
        FakePurchaseServices services;
        services.suppliers = Success{std::vector<Supplier>{supplier("s1", "Beta"), supplier("s2", "Gamma")}};
        services.createdSupplier = Success{supplier("s3", "alpha")};
        PurchaseFormNotifier form(services.sources());
        QVERIFY(await(form.addNewSupplier(named(QStringLiteral("alpha")))));
        QStringList names;
        for (const Supplier& s : form.state().suppliers)
            names << s.name;
        // Capital letters have lower character codes than small ones, so "alpha" comes after
        // "Gamma". An order that ignored case would put it first.
        QCOMPARE(names, (QStringList{"Beta", "Gamma", "alpha"}));
        QCOMPARE(form.state().supplier->id, QStringLiteral("s3"));
        QCOMPARE(*form.state().successMessage, QStringLiteral("Supplier \"alpha\" created & selected"));

        // After a refusal the service's own reason is shown behind a fixed opening, and the call
        // returns false.
        services.createdSupplier = Failure(QStringLiteral("Supplier exists"), 409);
        QVERIFY(!await(form.addNewSupplier(named(QStringLiteral("Beta")))));
        QCOMPARE(*form.state().errorMessage, QStringLiteral("Failed to create supplier: Supplier exists"));
    }

    void editingAStoredPurchase_data()
    {
        // An empty "selectedId" means that no supplier may be selected after the load.
        QTest::addColumn<QString>("supplierId");
        QTest::addColumn<QString>("selectedId");
        QTest::addColumn<QString>("selectedName");
        QTest::newRow("held supplier") << "s1" << "s1" << "Beta (held)";
        // The stored purchase does carry a supplier name, but without a matching entry in the pick
        // list the form selects nobody instead of making up a supplier from that name.
        QTest::newRow("not among the held ones: none chosen") << "s9" << "" << "";
        QTest::newRow("no supplier id") << "" << "" << "";
    }
    void editingAStoredPurchase()
    {
        QFETCH(QString, supplierId);
        QFETCH(QString, selectedId);
        QFETCH(QString, selectedName);
        FakePurchaseServices services;
        services.suppliers = Success{std::vector<Supplier>{supplier("s1", "Beta (held)")}};
        PurchaseDetailResponse stored;
        stored.id = QStringLiteral("p7");
        stored.purchaseNumber = QStringLiteral("PUR-0007");
        stored.supplierId = supplierId;
        // Differs from the name in the pick list, so the test can tell that the selected supplier
        // is the held entry and not one built from the purchase.
        stored.supplierName = QStringLiteral("Delta Pharma");
        stored.purchaseDate = QDateTime(QDate(2025, 1, 10), QTime(9, 0));
        stored.paymentMode = QStringLiteral("Credit");
        stored.amountPaid = 100;
        stored.notes = QStringLiteral("second delivery");
        services.detail = Success{stored};
        PurchaseFormNotifier form(services.sources());
        // An earlier purchase's supplier and challan must not carry over.
        form.setSupplier(supplier("s0", "Earlier Supplier"));
        form.setDocumentType(QStringLiteral("Delivery Challan"));
        await(form.loadExistingPurchase(QStringLiteral("p7")));
        const PurchaseFormState& s = form.state();
        QCOMPARE(*s.purchaseId, QStringLiteral("p7"));
        QCOMPARE(s.documentType, QStringLiteral("Final Bill"));
        QCOMPARE(s.supplier.has_value(), !selectedId.isEmpty());
        if (s.supplier) {
            QCOMPARE(s.supplier->id, selectedId);
            QCOMPARE(s.supplier->name, selectedName);
        }
        // The stored purchase has no invoice reference of its own, so its purchase number fills
        // the field.
        QCOMPARE(s.invoiceReference, QStringLiteral("PUR-0007"));
        QCOMPARE(s.purchaseDate, stored.purchaseDate);
        // The stored purchase has no due date, and the form shows none. The 30 days of a new form
        // must not slip into an old purchase, even one on credit.
        QVERIFY(!s.dueDate);
        QCOMPARE(s.paymentMode, QStringLiteral("Credit"));
        QCOMPARE(s.amountPaid, 100.0);
        QCOMPARE(s.items.size(), std::size_t(1)); // no stored lines: one blank line
        QVERIFY(!s.isLoadingMasterData);
        if (!s.supplier) { // Save waits until a supplier is picked
            *form.state().items.front() = *line("Crocin", 10, 90);
            form.notifyItemChanged();
            QVERIFY(!form.state().canSubmit());
        }
    }

    void editingLoadsThePickListsFirstWhenItHasNone()
    {
        FakePurchaseServices services;
        PurchaseFormNotifier form(services.sources());
        QCOMPARE(services.supplierLoads, 1);
        // Set only after the constructor's load has run, so this supplier can reach the form only
        // through a second load.
        services.suppliers = Success{std::vector<Supplier>{supplier("s1", "Beta")}};
        services.detail = Failure(QStringLiteral("Purchase not found"));
        form.setSupplier(supplier("s0", "Kept"));
        // The pick lists are fetched before the record, since the purchase's supplier is looked up
        // among them. They stay in the form even though the record itself fails.
        await(form.loadExistingPurchase(QStringLiteral("p404")));
        QCOMPARE(services.supplierLoads, 2);
        QCOMPARE(form.state().suppliers.size(), std::size_t(1));
        QCOMPARE(*form.state().errorMessage, QStringLiteral("Failed to load purchase: Purchase not found"));
        // The form left is a blank new one, never the one shown before the load.
        QVERIFY(!form.state().supplier);
        QVERIFY(!form.state().purchaseId);
        QVERIFY(!form.state().loadingPurchaseId);
        QVERIFY(!form.state().isLoadingMasterData);
        // With suppliers now in the form a further edit goes straight to the record, and the
        // number of loads stays at 2.
        await(form.loadExistingPurchase(QStringLiteral("p404")));
        QCOMPARE(services.supplierLoads, 2); // held now
    }

    // A stored purchase's record on its way: the form is blank and cannot be saved, and a reply that comes
    // after the user went on (a reset for "Add", another purchase opened) changes nothing.
    void anEditsLateReplyNeverFillsALaterForm_data()
    {
        QTest::addColumn<QString>("then");
        QTest::newRow("reset for a new purchase") << "reset";
        QTest::newRow("another purchase opened") << "edit p8";
    }
    void anEditsLateReplyNeverFillsALaterForm()
    {
        QFETCH(QString, then);
        FakePurchaseServices services;
        services.suppliers = Success{std::vector<Supplier>{supplier("s1", "Beta")}};
        PurchaseDetailResponse first;
        first.id = QStringLiteral("p7");
        first.supplierId = QStringLiteral("s1");
        first.invoiceReference = QStringLiteral("INV-7");
        first.items = {line("Crocin", 2, 10)};
        PurchaseDetailResponse second;
        second.id = QStringLiteral("p8");
        second.supplierId = QStringLiteral("s1");
        second.invoiceReference = QStringLiteral("INV-8");
        second.items = {line("Dolo", 1, 5)};
        services.detailById = {{QStringLiteral("p7"), Success{first}}, {QStringLiteral("p8"), Success{second}}};
        auto slow = std::make_shared<Gate>();
        // Only p7 waits at a gate. The record of p8 comes at once, so the purchase opened second
        // is answered first.
        services.detailGates = {{QStringLiteral("p7"), slow}};
        PurchaseFormNotifier form(services.sources());
        // Builds a form that could be saved as it stands. If the blank state below were missing,
        // these leftovers could be stored over p7.
        form.setSupplier(supplier("s0", "Earlier Supplier"));
        form.addItem();
        form.state().items.front()->itemName = QStringLiteral("Left from before");
        form.state().items.front()->quantity = 3;
        form.state().items.front()->unitCost = 12;
        QVERIFY(form.state().canSubmit());

        auto loading = form.loadExistingPurchase(QStringLiteral("p7"));
        // While the record is on its way its id is held only as the one being loaded. The purchase
        // id stays empty until the record is in, so the form does not yet pass for p7.
        QCOMPARE(*form.state().loadingPurchaseId, QStringLiteral("p7"));
        QVERIFY(!form.state().purchaseId);
        QVERIFY(!form.state().supplier);
        QCOMPARE(form.state().validItemCount(), 0);
        form.setSupplier(supplier("s1", "Beta"));
        QVERIFY(!form.state().canSubmit()); // nothing to save over p7 before its record is in

        if (then == QLatin1String("reset"))
            form.reset();
        else
            await(form.loadExistingPurchase(QStringLiteral("p8")));
        // A copy, not a reference, because the live state may change once the gate opens and the
        // two are compared afterwards.
        const PurchaseFormState before = form.state();
        slow->open();
        // The first load has to run to its end here, so that its late reply has really been
        // received and dropped before the checks.
        await(std::move(loading));
        const PurchaseFormState& s = form.state();
        QCOMPARE(s.purchaseId, before.purchaseId);
        QCOMPARE(s.invoiceReference, before.invoiceReference);
        QCOMPARE(s.items.front()->itemName, before.items.front()->itemName);
        QVERIFY(!s.loadingPurchaseId);
        if (then == QLatin1String("reset")) {
            QVERIFY(!s.purchaseId);
            QVERIFY(s.items.front()->itemName.isEmpty());
        } else {
            QCOMPARE(*s.purchaseId, QStringLiteral("p8"));
            QCOMPARE(s.invoiceReference, QStringLiteral("INV-8"));
        }
    }

    void resetKeepsOnlyThePickLists()
    {
        MockClock clock;
        FakePurchaseServices services;
        services.suppliers = Success{std::vector<Supplier>{supplier("s1", "Beta")}};
        // Not 0, so the check after the reset shows that the count is cleared while the suppliers
        // are kept.
        services.pendingCount = Success{3};
        PurchaseDetailResponse stored;
        stored.id = QStringLiteral("p7");
        stored.items = {line("Crocin", 2, 10), line("Dolo", 1, 5)};
        services.detail = Success{stored};
        PurchaseFormNotifier form(services.sources());
        await(form.loadExistingPurchase(QStringLiteral("p7")));
        // The reset happens a day after the form was built, which shows that both dates are read
        // from the clock again and not restored from the first build.
        clock.advanceDays(1);
        form.reset();
        const PurchaseFormState& s = form.state();
        QVERIFY(!s.purchaseId);
        QCOMPARE(s.items.size(), std::size_t(1));
        QVERIFY(s.items.front()->itemName.isEmpty());
        QCOMPARE(s.suppliers.size(), std::size_t(1));
        QCOMPARE(s.pendingOcrCount, 0);
        QCOMPARE(s.purchaseDate, clock.now());
        QCOMPARE(*s.dueDate, clock.now().addDays(30));
    }

    // Each workspace tab gets its own form; the page over the main window uses the application's.
    void oneFormPerTabAndOneForTheApplication()
    {
        QTemporaryDir dir;
        // Secrets stay in memory and the preferences in a temporary folder, so the test touches
        // nothing of the user's. Both are declared before the containers that use them and so
        // outlive them.
        Preferences prefs(dir.filePath(QStringLiteral("prefs.json")), std::make_shared<MemorySecretStore>());
        ApiConfig config;
        config.baseUrl = QStringLiteral("http://127.0.0.1:9");
        ProviderContainer root({overrideProvider(apiConfigProvider, [config](Ref&) { return std::make_unique<ApiConfigNotifier>(config); }),
                                overrideSharedPreferences(prefs)});
        // The tabs take the overrides from the root they point to, so the root must be declared
        // first and destroyed last. Reading the form through a tab creates that tab's own
        // instance.
        ProviderContainer tab1({}, &root, Lifetime::perTab);
        ProviderContainer tab2({}, &root, Lifetime::perTab);
        PurchaseFormNotifier& first = tab1.read(purchaseFormProvider);
        PurchaseFormNotifier& second = tab2.read(purchaseFormProvider);
        // Read after both tabs on purpose: the application's form must be a third one, not one
        // that a tab has already made.
        PurchaseFormNotifier& shared = root.read(purchaseFormProvider);
        QVERIFY(&first != &second && &first != &shared && &second != &shared);
    }
};

// Gives the tests an event loop without any window system, which is enough because the notifier is
// tested without its screen. The moc include after it is needed because the Q_OBJECT class is
// defined in a source file.
QTEST_GUILESS_MAIN(PurchaseFormNotifierTest)
#include "tst_purchase_form_notifier.moc"

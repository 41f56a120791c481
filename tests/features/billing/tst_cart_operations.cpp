/*
 * Checks the cart operations as steps from one BillingState to the next: a test builds lines with
 * stripLine or from a medicine row, calls cart:: functions and reads the state that comes back.
 * Adding has a fixed order: checkAdd gives the error or the quantity, makeLine turns row and check
 * into a line, addLine puts it in the cart with new totals. Changes that stock can refuse return
 * an Outcome, which says whether the change was applied and carries the state with its error;
 * simpler ones return the state itself. Expiry dates are followed further, into the JSON of the
 * sale and back.
 */
#include "billing_test_support.h"

#include "features/billing/logic/invoice_loader.h"

#include <QTest>

namespace {

// The keys of a sale's line in the order they are sent.
QStringList keysOf(const kelvora::json& object)
{
    // Walks the object in its own order, so the result matches kLineKeys only while kelvora::json
    // keeps keys as inserted. A json type that sorts its keys would start with batchNumber.
    QStringList keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys << QString::fromStdString(it.key());
    return keys;
}

// Compared as a whole list, so an added, missing or moved key fails. The same fifteen keys are
// expected whether or not the expiry is known.
const QStringList kLineKeys{"medicineId",    "medicineName",        "hsnCode",
                            "batchNumber",   "expiryDate",          "mrp",
                            "gstPercent",    "quantity",            "unitPrice",
                            "saleUnit",      "discountAmount",      "itemDiscountPercent",
                            "tradeDiscountPercent", "schemeDiscountPercent", "freeQuantity"};

// A line's expiry as the sale sends it: the text when known (`sent`), null when not (a null `sent`); read
// back from the queue of unsent sales it is sent again the same.
void checkSentExpiry(const kelvora::BillingItemDto& line, const QString& sent)
{
    using kelvora::json;
    // The two cases are told apart by isNull, so a row must pass QString() and not an empty text
    // for "no expiry". A failed QCOMPARE leaves this helper alone and not the test that called it,
    // so steps added after the call would still run.
    QCOMPARE(line.expiryDate.isValid(), !sent.isNull());
    const json payload = line.toJson();
    // Comes before the value is read: payload is const, and operator[] on a const object needs the
    // key to be there.
    QCOMPARE(keysOf(payload), kLineKeys);
    if (sent.isNull())
        QVERIFY(payload["expiryDate"].is_null());
    else
        QCOMPARE(QString::fromStdString(payload["expiryDate"].get<std::string>()), sent);
    // Comparing the two payloads whole also catches a field that toJson writes but fromJson loses
    // or rewrites, such as a UTC expiry that comes back without its Z.
    const json queuedAgain = kelvora::BillingItemDto::fromJson(payload).toJson();
    QVERIFY2(queuedAgain == payload, (queuedAgain.dump() + " != " + payload.dump()).c_str());
}

} // namespace

using namespace kelvora;
using namespace kelvora::test;

// Qt Test runs the private slots as tests and calls a slot once per row of the slot with the same
// name plus _data. The class has no members, so no test depends on what an earlier one left
// behind.
class CartOperationsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Adding a medicine row: stock ceiling, quantity of the new line, units of sale.
    void addingAMedicine_data()
    {
        // Raw JSON lets the rows give a number, a text or null for the same field. The type in
        // addColumn has to be the one QFETCH names, and the values must fit it: 0 for an int
        // column, 0.0 for a double one.
        QTest::addColumn<QByteArray>("stock");       // JSON value of stockQuantity
        QTest::addColumn<QByteArray>("unitOptions"); // JSON value of unitOptions
        QTest::addColumn<QString>("unit");
        QTest::addColumn<int>("linesAlready");      // lines of 1 strip of the same medicine in the cart
        QTest::addColumn<QString>("error");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<QStringList>("units");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<double>("boxPrice");

        const QStringList stripBox{"Strip", "Box"};
        // The unit options arrive as JSON text inside a string, so dump() adds the outer quotes
        // and escapes the inner ones. With 0.5 in stock the new line takes 0.5 instead of 1.
        QTest::newRow("half a strip left") << QByteArray("0.5") << QByteArray::fromStdString(json(std::string(kStripBox)).dump())
                                           << QString() << 0 << QString() << 0.5 << stripBox << "Strip" << 95.0;
        // Stock written as text is read as a number, so "3" admits a line of 1. Without unit
        // options the line offers Strip alone.
        QTest::newRow("stock as text") << QByteArray("\"3\"") << QByteArray("null") << QString() << 0 << QString()
                                       << 1.0 << QStringList{"Strip"} << "Strip" << 0.0;
        QTest::newRow("out of stock") << QByteArray("0") << QByteArray("null") << QString() << 0
                                      << "Para is out of stock." << 0.0 << QStringList() << QString() << 0.0;
        // Text that is no number counts as a stock of 0 and gives the same message as an empty
        // shelf.
        QTest::newRow("unreadable stock") << QByteArray("\"lots\"") << QByteArray("null") << QString() << 0
                                          << "Para is out of stock." << 0.0 << QStringList() << QString() << 0.0;
        // Three lines of 1 strip use up the stock of 3 and leave nothing for a fourth. The message
        // differs from "out of stock" because the medicine is there, but already in the cart.
        QTest::newRow("fourth add of three") << QByteArray("3") << QByteArray("null") << QString() << 3
                                             << "Max stock (3.0) reached for Para." << 0.0 << QStringList() << QString()
                                             << 0.0;
        // The options are the text null, which names no units. The row's own unit, Box, is still
        // offered ahead of Strip and selected, without a price.
        QTest::newRow("named unit not offered") << QByteArray("5") << QByteArray("\"null\"") << "Box" << 0 << QString()
                                                << 1.0 << QStringList{"Box", "Strip"} << "Box" << 0.0;
        // A plain comma list is accepted in place of JSON: the parts are trimmed and the first
        // one, Strip, is selected.
        QTest::newRow("comma list, no prices") << QByteArray("5") << QByteArray("\"Strip, Box\"") << QString() << 0
                                               << QString() << 1.0 << stripBox << "Strip" << 0.0;
    }
    void addingAMedicine()
    {
        QFETCH(QByteArray, stock);
        QFETCH(QByteArray, unitOptions);
        QFETCH(QString, unit);
        QFETCH(int, linesAlready);
        QFETCH(QString, error);
        QFETCH(double, quantity);
        QFETCH(QStringList, units);
        QFETCH(QString, selected);
        QFETCH(double, boxPrice);

        std::vector<BillingItemDto> lines;
        for (int i = 0; i < linesAlready; ++i)
            lines.push_back(stripLine(QStringLiteral("m1"), 1, 3));
        const BillingState state = stateWith(lines);
        const MedicineRow row = MedicineRow::fromJson(medicineRow(QStringLiteral("m1"), QStringLiteral("Para"),
                                                                  json::parse(stock.toStdString()),
                                                                  json::parse(unitOptions.toStdString()), unit));
        // Judges the row against the lines already in the state. makeLine takes this result, so
        // the check has to come first.
        const cart::AddCheck check = cart::checkAdd(state, row);
        QCOMPARE(check.error.value_or(QString()), error);
        // A refused add has no line to look at; the remaining columns of such a row are fillers.
        if (!error.isEmpty())
            return;
        QCOMPARE(check.quantity, quantity);
        const BillingState next =
            cart::addLine(state, cart::makeLine(row, check, cart::usableUnitOptions(row.unitOptions), false));
        // addLine puts the new line at the front of the cart and makes it the focused one.
        const BillingItemDto& line = next.cart.front();
        QCOMPARE(next.focusedItemId, std::optional<QString>(line.id));
        QCOMPARE(line.availableUnits, units);
        QCOMPARE(line.selectedSaleUnit, selected);
        QCOMPARE(line.unitPrice, 10.0); // the row's selling price, whatever the unit
        // QMap::value gives 0.0 for a missing key, which is what the rows without a Box price
        // expect.
        QCOMPARE(line.unitPrices.value(QStringLiteral("Box")), boxPrice);
        QCOMPARE(next.subTotal, roundTo2(quantity * 10));
    }

    // A batch's expiry goes into the line as stored; a batch without one (or with one that is no date)
    // gives a line without an expiry, and the sale sends none for it.
    void expiryOfAnAddedLine_data()
    {
        QTest::addColumn<QByteArray>("stored"); // JSON value of the row's expiryDate
        QTest::addColumn<QString>("sent");      // null: no "expiryDate" key

        // The stored text has no zone and none may be added. Turned into UTC at +5:30, midnight of
        // 31 January would be sent as 18:30 on the 30th.
        QTest::newRow("local date-time") << QByteArray(R"("2028-01-31T00:00:00.000")") << "2028-01-31T00:00:00.000";
        QTest::newRow("UTC keeps its Z") << QByteArray(R"("2027-06-30T18:30:00.000Z")") << "2027-06-30T18:30:00.000Z";
        // A date alone becomes midnight of that day, written out to milliseconds and without a
        // zone.
        QTest::newRow("date alone") << QByteArray(R"("2028-01-31")") << "2028-01-31T00:00:00.000";
        QTest::newRow("none") << QByteArray("null") << QString();
        QTest::newRow("empty text") << QByteArray(R"("")") << QString();
        // Text that cannot be read as a date is treated like a missing one: the line's expiry is
        // invalid and the payload holds null.
        QTest::newRow("no date") << QByteArray(R"("soon")") << QString();
    }
    void expiryOfAnAddedLine()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, sent);
        json row = medicineRow(QStringLiteral("m1"), QStringLiteral("Para"), 5);
        // Set before the row is parsed, so the stored value goes through MedicineRow::fromJson
        // like one from the catalogue.
        row["expiryDate"] = json::parse(stored.toStdString());
        const MedicineRow medicine = MedicineRow::fromJson(row);
        const BillingState state = cart::addLine(
            stateWith({}), cart::makeLine(medicine, cart::checkAdd(stateWith({}), medicine), std::nullopt, false));
        checkSentExpiry(state.cart.front(), sent);
    }

    // A line of an invoice opened for editing keeps the expiry it was sold with, or none.
    void expiryOfALoadedLine_data()
    {
        QTest::addColumn<QByteArray>("item"); // the invoice's line
        QTest::addColumn<QString>("sent");

        QTest::newRow("the server's UTC expiry")
            << QByteArray(R"({"medicineName":"Para","expiryDate":"2028-01-30T18:30:00.000Z"})") << "2028-01-30T18:30:00.000Z";
        QTest::newRow("date alone") << QByteArray(R"({"medicineName":"Para","expiryDate":"2028-01-31"})")
                                    << "2028-01-31T00:00:00.000";
        // A missing key, a null and a text that is no date all end the same way, as a line without
        // an expiry.
        QTest::newRow("no key") << QByteArray(R"({"medicineName":"Para"})") << QString();
        QTest::newRow("null") << QByteArray(R"({"medicineName":"Para","expiryDate":null})") << QString();
        QTest::newRow("no date") << QByteArray(R"({"medicineName":"Para","expiryDate":"N/A"})") << QString();
    }
    void expiryOfALoadedLine()
    {
        QFETCH(QByteArray, item);
        QFETCH(QString, sent);
        // A loaded line takes two steps: readLine makes a draft from the invoice's JSON, and
        // completeLine turns the draft's line into the finished one. The expiry has to survive
        // both.
        const invoice_load::LineDraft draft = invoice_load::readLine(json::parse(item.toStdString()), false);
        checkSentExpiry(invoice_load::completeLine(draft.line, 10, std::nullopt), sent);
    }

    // The ceiling counts what the edited invoice already took from the stored stock.
    void addingDuringAnEditUsesTheInvoicesOwnQuantity()
    {
        // The stored stock is 0 and the invoice already took 2, so the ceiling is 0 + 2 = 2. The
        // loaded line uses 1 of it, which leaves 1 for the new line; without the invoice's own
        // quantity the add would be out of stock.
        BillingItemDto loaded = stripLine(QStringLiteral("m1"), 1, 2);
        loaded.originalInvoiceQty = 2;
        const BillingState state = stateWith({loaded});
        const cart::AddCheck check = cart::checkAdd(state, MedicineRow::fromJson(medicineRow(QStringLiteral("m1"), QStringLiteral("Para"), 0)));
        QVERIFY(!check.error);
        QCOMPARE(check.ceiling, 2.0);
        QCOMPARE(check.quantity, 1.0);
    }

    // Quantity and unit changes are checked in base units over every line of the medicine.
    void stockCeilings_data()
    {
        QTest::addColumn<QString>("change"); // "qty" or "unit"
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<double>("maxStock");
        QTest::addColumn<bool>("applied");
        QTest::addColumn<QString>("error");

        // In the "qty" rows the other line takes 4 of the 20, so the edited line may go up to 16:
        // 15 and 16 pass, 17 does not.
        QTest::newRow("within the ceiling") << "qty" << 15.0 << QString() << 20.0 << true << QString();
        QTest::newRow("exactly the ceiling") << "qty" << 16.0 << QString() << 20.0 << true << QString();
        QTest::newRow("over by one") << "qty" << 17.0 << QString() << 20.0 << false
                                     << "Max stock (20.0) reached for Med m1.";
        // Refused without a message: applied is false, the error stays empty and the line keeps
        // its 3 strips.
        QTest::newRow("zero is refused quietly") << "qty" << 0.0 << QString() << 20.0 << false << QString();
        QTest::newRow("fraction") << "qty" << 2.5 << QString() << 20.0 << true << QString();
        // Three boxes of 10 make 30, and the other line's 1 strip makes 31, which is above 20 but
        // within 40.
        QTest::newRow("3 strips to boxes, 20 max") << "unit" << 0.0 << "Box" << 20.0 << false
                                                   << "Max stock (20.0) reached for Med m1.";
        QTest::newRow("3 strips to boxes, 40 max") << "unit" << 0.0 << "Box" << 40.0 << true << QString();
    }
    void stockCeilings()
    {
        QFETCH(QString, change);
        QFETCH(double, value);
        QFETCH(QString, unit);
        QFETCH(double, maxStock);
        QFETCH(bool, applied);
        QFETCH(QString, error);
        // the edited line: 3 strips; another line of the same medicine holds 4 base units (1 + 3 free)
        BillingItemDto edited = stripLine(QStringLiteral("m1"), 3, maxStock);
        // Two lines of one medicine share the id m1 and are told apart by their line ids. The
        // change is addressed to one line, while the stock is summed over both.
        BillingItemDto other = stripLine(QStringLiteral("m1"), 1, maxStock);
        other.freeQuantity = change == QLatin1String("unit") ? 0 : 3;
        // Its 50 strips would break the ceiling of 20 in rows that should pass if the sum took in
        // other medicines.
        BillingItemDto stranger = stripLine(QStringLiteral("m2"), 50, 100);
        const BillingState state = stateWith({edited, other, stranger});
        const cart::Outcome outcome = change == QLatin1String("qty")
                                          ? cart::updateItemQuantity(state, edited.id, value)
                                          : cart::updateItemUnit(state, edited.id, unit);
        QCOMPARE(outcome.applied, applied);
        QCOMPARE(outcome.state.error.value_or(QString()), error);
        // Looked up in outcome.state, so outcome has to outlive the pointer.
        const BillingItemDto* line = outcome.state.line(edited.id);
        // A refusal leaves the line as it was, in quantity and in unit.
        if (!applied) {
            QCOMPARE(line->quantity, 3.0);
            QCOMPARE(line->selectedSaleUnit, QStringLiteral("Strip"));
        } else if (change == QLatin1String("qty")) {
            QCOMPARE(line->quantity, value);
        }
    }

    void freeQuantityCountsAgainstStock()
    {
        const BillingItemDto line = stripLine(QStringLiteral("m1"), 2, 5);
        const BillingState state = stateWith({line});
        // 2 strips and 4 free ones make 6, over the stock of 5. The later call with 3 free ones
        // makes exactly 5 and fits.
        auto refused = cart::updateWholesaleFields(state, line.id, 10, 5, 4);
        QVERIFY(!refused.applied);
        QCOMPARE(*refused.state.error, QStringLiteral("Max stock (5.0) reached for Med m1 including free items."));
        // The fields of one call are taken together or not at all: the trade percent of 10 was in
        // order, but it is dropped along with the free quantity.
        QCOMPARE(refused.state.cart.front().tradeDiscountPercent, 0.0);
        auto taken = cart::updateWholesaleFields(state, line.id, 150, std::nullopt, 3);
        QVERIFY(taken.applied);
        QCOMPARE(taken.state.cart.front().freeQuantity, 3.0);
        QCOMPARE(taken.state.cart.front().tradeDiscountPercent, 150.0); // as given: the fields bound what is typed
    }

    // Switching the unit of sale: list price of the new unit, or the typed price scaled.
    void unitSwitchPrices_data()
    {
        QTest::addColumn<double>("typedStripPrice"); // 0: list price kept
        QTest::addColumn<double>("boxPrice");
        // A box has a list price of its own, 95, which is less than ten strips at 10. A typed
        // strip price replaces it and is multiplied by the 10 strips in a box, so 9 gives 90.
        QTest::newRow("list price") << 0.0 << 95.0;
        QTest::newRow("typed price scaled") << 9.0 << 90.0;
        QTest::newRow("typed price scaled, in paise") << 7.99 << 79.9; // 79.89999999999999 unrounded
    }
    void unitSwitchPrices()
    {
        QFETCH(double, typedStripPrice);
        QFETCH(double, boxPrice);
        BillingItemDto line = stripLine(QStringLiteral("m1"), 1, 100, 10, 3.5);
        BillingState state = stateWith({line});
        // A 0 in the table means that no price was typed, so the call is left out and the line
        // keeps its list price.
        if (typedStripPrice > 0)
            state = cart::updateItemCustomPrice(state, line.id, typedStripPrice);
        const cart::Outcome outcome = cart::updateItemUnit(state, line.id, QStringLiteral("Box"));
        QVERIFY(outcome.applied);
        const BillingItemDto& box = outcome.state.cart.front();
        QCOMPARE(box.unitPrice, boxPrice);
        // The cost follows the unit, 10 strips at 3.5 making 35, while basePurchasePrice stays the
        // cost of one base unit.
        QCOMPARE(box.purchasePrice, 35.0);
        QCOMPARE(box.basePurchasePrice, 3.5);
        QCOMPARE(box.baseQuantityEquivalent(), 10.0);
        QCOMPARE(outcome.state.totalCost, 35.0);
    }

    // Totals: retail and wholesale discounts, zero GST, loss detection.
    void totals_data()
    {
        QTest::addColumn<bool>("wholesale");
        QTest::addColumn<bool>("zeroGst");
        QTest::addColumn<double>("billPercent");
        QTest::addColumn<double>("ownPercent");  // retail: line 1's item percent; wholesale: its trade percent
        QTest::addColumn<double>("price1");      // line 1 price (10 strips); line 2 is 10 strips at 10
        QTest::addColumn<double>("taxable1");
        QTest::addColumn<double>("taxable2");
        // The tax works out at 12 % of both taxable amounts: 185 gives 22.2, 175.5 gives 21.06 and
        // 150 gives 18.
        QTest::addColumn<double>("gstTotal");
        QTest::addColumn<bool>("lossMaking");

        // retail: the bill percent stands in for a line without its own
        QTest::newRow("retail own 5, bill 10") << false << false << 10.0 << 5.0 << 10.0 << 95.0 << 90.0 << 22.2 << false;
        // wholesale: trade 5 first, then the bill 10 as the scheme: 100 * .95 * .9
        QTest::newRow("wholesale trade 5, bill 10") << true << false << 10.0 << 5.0 << 10.0 << 85.5 << 90.0 << 21.06
                                                    << false;
        QTest::newRow("zero GST estimate") << false << true << 0.0 << 0.0 << 10.0 << 100.0 << 100.0 << 0.0 << false;
        // line 1 sold at 5 against a cost of 6: loss even though the bill as a whole is in profit
        QTest::newRow("one line below cost") << false << false << 0.0 << 0.0 << 5.0 << 50.0 << 100.0 << 18.0 << true;
    }
    void totals()
    {
        QFETCH(bool, wholesale);
        QFETCH(bool, zeroGst);
        QFETCH(double, billPercent);
        QFETCH(double, ownPercent);
        QFETCH(double, price1);
        QFETCH(double, taxable1);
        QFETCH(double, taxable2);
        QFETCH(double, gstTotal);
        QFETCH(bool, lossMaking);
        BillingItemDto first = stripLine(QStringLiteral("m1"), 10, 100);
        BillingItemDto second = stripLine(QStringLiteral("m2"), 10, 100, 10, 3);
        BillingState state = stateWith({first, second});
        state = cart::updateItemCustomPrice(state, first.id, price1);
        state = cart::setWholesaleMode(state, wholesale);
        // The same percent goes into a different field by mode: the trade percent of a wholesale
        // line, or the item percent of a retail one.
        if (wholesale)
            state = cart::updateWholesaleFields(state, first.id, ownPercent, std::nullopt, std::nullopt).state;
        else
            state = cart::updateRetailItemDiscount(state, first.id, ownPercent);
        state = cart::setDiscountPercent(state, billPercent);
        state = cart::setZeroGst(state, zeroGst);
        QCOMPARE(state.excludeFromGst, zeroGst);
        QVERIFY(std::all_of(state.cart.begin(), state.cart.end(), [&](auto& l) { return l.isWholesale == wholesale; }));
        QCOMPARE(state.cart[0].finalTaxableAmount, taxable1);
        QCOMPARE(state.cart[1].finalTaxableAmount, taxable2);
        QCOMPARE(state.gstTotal, gstTotal);
        QCOMPARE(state.grandTotal, roundTo2(taxable1 + taxable2 + gstTotal));
        // The subtotal is the gross amount, before discounts and tax.
        QCOMPARE(state.subTotal, price1 * 10 + 100);
        QCOMPARE(state.totalCost, 60.0 + 30.0);
        // Profit leaves the tax out. In the first row the grand total is 95 + 90 + 22.2 = 207.2,
        // and 207.2 - 22.2 - 90 gives 95.
        QCOMPARE(state.totalProfit, state.grandTotal - state.gstTotal - 90.0);
        QCOMPARE(state.isLossMaking, lossMaking);
        // Holds in the loss row too, where 150 - 90 leaves 60. The loss flag therefore has to come
        // from the single lines and cannot be read off the total.
        QVERIFY(state.totalProfit > 0);
    }

    void zeroGstOffRestoresKnownPercents()
    {
        BillingItemDto known = stripLine(QStringLiteral("m1"), 1, 10);
        known.gstPercent = 0;
        BillingItemDto unknown = stripLine(QStringLiteral("m2"), 1, 10);
        unknown.gstPercent = 0;
        BillingItemDto taxed = stripLine(QStringLiteral("m3"), 1, 10);
        taxed.gstPercent = 5;
        // While the mode is on, no tax is charged even for m3, which has 5 % of its own.
        BillingState state = cart::setZeroGst(stateWith({known, unknown, taxed}), true);
        QCOMPARE(state.gstTotal, 0.0);
        state = cart::setZeroGst(state, false);
        // m3 is not listed, because its 5 % applies again once the mode is off. The lines at 0 are
        // the ones that need a percent from elsewhere.
        QCOMPARE(cart::zeroRatedMedicineIds(state), (QStringList{"m1", "m2"}));
        // m1 gets its 18. m2 has no entry and stays at 0. m3 keeps its 5 although 28 is offered,
        // since a percent already there is not overwritten.
        state = cart::applyGstPercents(state, {{QStringLiteral("m1"), 18.0}, {QStringLiteral("m3"), 28.0}});
        QCOMPARE(state.cart[0].gstPercent, 18.0);
        QCOMPARE(state.cart[1].gstPercent, 0.0);
        QCOMPARE(state.cart[2].gstPercent, 5.0);
        // Two taxed lines of 10: 18 % is 1.8 and 5 % is 0.5, together 2.3.
        QCOMPARE(state.gstTotal, roundTo2(1.8 + 0.5));
    }

    // The operations take a percent as given (the counter's fields refuse one above 100): 150 % leaves the
    // line at 0, never below.
    void percentagesAreTakenAsGiven_data()
    {
        QTest::addColumn<double>("given");
        QTest::addColumn<double>("grandTotal");
        QTest::newRow("above 100") << 150.0 << 0.0;
        // 12.5 % off 10 leaves 8.75, and with 12 % GST that is 9.8. A negative percent takes
        // nothing off and adds nothing: 10 plus 1.2 tax is 11.2.
        QTest::newRow("inside") << 12.5 << 9.8;
        QTest::newRow("negative is no discount of its own") << -5.0 << 11.2;
    }
    void percentagesAreTakenAsGiven()
    {
        QFETCH(double, given);
        QFETCH(double, grandTotal);
        const BillingItemDto line = stripLine(QStringLiteral("m1"), 1, 10);
        // The percent is set on the bill first and on the line after it, so the row with -5 also
        // covers a negative bill percent, which must not raise the price.
        BillingState state = cart::setDiscountPercent(stateWith({line}), given);
        QCOMPARE(state.discountPercent, given);
        state = cart::updateRetailItemDiscount(state, line.id, given);
        QCOMPARE(state.cart.front().itemDiscountPercent, given);
        QCOMPARE(state.grandTotal, grandTotal);
    }

    void emptyCartAndUnknownLines()
    {
        const BillingItemDto line = stripLine(QStringLiteral("m1"), 2, 10);
        BillingState state = stateWith({line});
        // An id that is not in the cart is reported through applied; the call neither adds a line
        // nor fails.
        QVERIFY(!cart::updateItemQuantity(state, QStringLiteral("nope"), 1).applied);
        QVERIFY(!cart::updateItemUnit(state, QStringLiteral("nope"), QStringLiteral("Box")).applied);
        // Takes the medicine's id, not the line's. The 2 strips stay although the ceiling is now
        // 1, but the line cannot grow to 3.
        state = cart::updateItemMaxStock(state, QStringLiteral("m1"), 1); // may leave the line above it
        QCOMPARE(state.cart.front().quantity, 2.0);
        QVERIFY(!cart::updateItemQuantity(state, line.id, 3).applied);
        // With the last line gone, the totals must return to 0 and the loss flag must be off, not
        // keep the figures of the line removed.
        state = cart::removeItem(state, line.id);
        QVERIFY(state.cart.empty());
        QCOMPARE(state.grandTotal, 0.0);
        QCOMPARE(state.totalCost, 0.0);
        QVERIFY(!state.isLossMaking);
    }

    void storedUnitsNeverDivideByZeroOrCarryNaN()
    {
        // Mixes what stored options can hold: keys in either case, numbers as text, and values
        // that are not finite, negative or 0.
        const auto units = cart::parseUnitOptions(QStringLiteral(
            R"([{"Unit":"Box","Price":"nan","ConversionToBase":0},{"Unit":"Pack","Price":"-1e999","ConversionToBase":"-2"},)"
            R"({"unit":"Strip","price":"12.5","conversionToBase":"inf"},{"Unit":"Tab","Price":2,"ConversionToBase":"10"}])"));
        QCOMPARE(units.units, QStringList({"Box", "Pack", "Strip", "Tab"}));
        // A price of nan or one beyond the range of a double becomes 0; a number written as text,
        // like 12.5, is read.
        QCOMPARE(units.prices, (QMap<QString, double>{{"Box", 0}, {"Pack", 0}, {"Strip", 12.5}, {"Tab", 2}}));
        // A conversion that is not a finite number above 0 becomes 1, so that prices and
        // quantities can be divided by it. The text 10 is read as 10.
        QCOMPARE(units.conversions, (QMap<QString, double>{{"Box", 1}, {"Pack", 1}, {"Strip", 1}, {"Tab", 10}}));
    }
};

// Runs the slots under a QCoreApplication, without a display. The moc file is included below
// because a class with Q_OBJECT defined in a .cpp needs its generated code in the same unit.
QTEST_GUILESS_MAIN(CartOperationsTest)
#include "tst_cart_operations.moc"

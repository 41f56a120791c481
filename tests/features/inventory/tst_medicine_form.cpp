// The medicine form's holder: units of sale (prices from the selling price, the stored text both ways),
// the request body, the save, a form for editing that cannot be saved before its medicine is in, and the
// search over the local stock and master catalogue with the filling of the form from a hit.

#include "core/widgets/app_notification.h"
#include "features/inventory/providers/medicine_form_provider.h"
#include "features/inventory/widgets/master_search_card.h"
#include "support/mock_clock.h"
#include "support/settle.h"
#include "support/await.h"

#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QTest>
#include <QTimeZone>

using namespace kelvora;
using namespace kelvora::testing;
using namespace std::chrono_literals;
using F = MedicineField;

namespace {

// Rows ticked as "Unit:qty[:price]" over the default table, all others unticked.
UnitRows ticked(const QStringList& specs)
{
    // Starting from the default table fixes the order of the result: "Strip:1:30" followed by
    // "Tablet:10" still comes out with Tablet first.
    UnitRows rows = defaultUnitRows();
    for (auto& r : rows)
        r.isAvailable = false;
    for (const QString& spec : specs) {
        const QStringList p = spec.split(QLatin1Char(':'));
        UnitOptionState* row = findUnit(rows, p[0]);
        if (!row) {
            rows.push_back(UnitOptionState{p[0], false, QString(), QStringLiteral("1")});
            // Adding a row may move the whole table in memory, so the pointer is taken again from
            // the new last row.
            row = &rows.back();
        }
        row->isAvailable = true;
        // A spec with no quantity means 1.
        row->qty = p.value(1, QStringLiteral("1"));
        // Left empty when the spec has no third part, which stands for a row nobody has priced
        // yet.
        row->price = p.value(2);
    }
    return rows;
}

// The ticked rows as "Unit qty price".
QStringList tickedOf(const UnitRows& rows)
{
    // A row without a price keeps the separating space, so an unpriced Strip reads "Strip 1 " in
    // the expected lists.
    QStringList out;
    for (const auto& r : rows)
        if (r.isAvailable)
            out << QStringLiteral("%1 %2 %3").arg(r.unit, r.qty, r.price);
    return out;
}

// The stored medicine that an edit reads. A Tablet is held as 0.1 of the base Strip, which the
// form must show as a quantity of 10. The supplier "s-9" is missing from the fake's supplier list
// on purpose, so a form that dropped unknown ids would be noticed.
json medicineRecord(const QString& id)
{
    return json{{"id", ss(id)},          {"name", "Dolo 650"},        {"genericName", "Paracetamol"},
                {"mrpPrice", 30.5},      {"purchasePrice", 20},       {"sellingPrice", 28},
                {"stockQuantity", 40},   {"minStockLevel", 5},        {"expiryAlertDays", 45},
                {"unit", "Strip"},       {"gstPercent", 5},           {"schedule", "H"},
                {"barcode", "890123"},   {"rackNumber", "A1"},        {"supplierId", "s-9"},
                {"expiryDate", "2027-03-01T00:00:00Z"},
                {"unitOptions", R"([{"Unit":"Strip","Price":28,"ConversionToBase":1},{"Unit":"Tablet","Price":2.8,"ConversionToBase":0.1}])"}};
}

// Stands for the server and the local store: it hands out canned answers and notes what the form
// sends. Its functions keep a pointer to this object, so it must outlive the form and stay where
// it is; each test declares it first. With no delay set nothing waits, and a form is loaded by the
// time its constructor returns.
struct FakeSources {
    std::function<void(json&)> changeRecord; // applied to the record the edit reads
    std::vector<json> created;
    std::vector<std::pair<QString, json>> updated;
    std::vector<json> storedLocally;
    int medicineReads = 0;
    // How many of the next reads fail. It counts down, so a retry succeeds once it reaches zero.
    int failMedicineReads = 0;
    // Slept on the application's clock, so a test that sets this needs a MockClock and has to
    // advance it.
    std::chrono::milliseconds readDelay{0};
    std::chrono::milliseconds searchDelay{0};
    // While this holds text, creating is refused with it and nothing is recorded as created.
    QString saveRefusal;
    localdb::Rows stock;
    localdb::Rows drugs;
    int inventoryChanged = 0;
    std::vector<ManufacturerItem> manufacturers{{QStringLiteral("mf-1"), QStringLiteral("Cipla")}};
    std::vector<Supplier> suppliers{Supplier{QStringLiteral("s-1"), QStringLiteral("MedSupply Distributors")}};

    MedicineFormNotifier::Sources sources()
    {
        MedicineFormNotifier::Sources s;
        s.categories = []() -> QCoro::Task<Result<std::vector<CategoryItem>>> {
            co_return Success{std::vector<CategoryItem>{{QStringLiteral("c-1"), QStringLiteral("Tablets")}}};
        };
        s.manufacturers = [this]() -> QCoro::Task<Result<std::vector<ManufacturerItem>>> { co_return Success{manufacturers}; };
        s.suppliers = [this]() -> QCoro::Task<Result<std::vector<Supplier>>> { co_return Success{suppliers}; };
        s.addCategory = [](QString name) -> QCoro::Task<Result<CategoryItem>> {
            co_return Success{CategoryItem{QStringLiteral("c-new"), name}};
        };
        // Refuses each time, while the other two adders succeed, so quickAdd sees both outcomes.
        s.addManufacturer = [](QString) -> QCoro::Task<Result<ManufacturerItem>> { co_return Failure(QStringLiteral("no")); };
        s.addSupplier = [](QString name) -> QCoro::Task<Result<Supplier>> {
            co_return Success{Supplier{QStringLiteral("s-new"), name}};
        };
        s.medicineById = [this](QString id) -> QCoro::Task<Result<MedicineListItemDto>> {
            // Counted before the failure is decided, so failed reads are included.
            ++medicineReads;
            if (readDelay.count() > 0)
                co_await Clock::sleep(readDelay);
            if (failMedicineReads > 0) {
                --failMedicineReads;
                co_return Failure(QStringLiteral("Failed to load medicine details"), 500);
            }
            // Built anew for each read, so a change made by changeRecord does not pile up over
            // several reads.
            json record = medicineRecord(id);
            if (changeRecord)
                changeRecord(record);
            co_return Success{MedicineListItemDto::fromJson(record)};
        };
        s.createMedicine = [this](json body) -> QCoro::Task<Result<json>> {
            if (!saveRefusal.isEmpty())
                co_return Failure(saveRefusal, 400);
            // Kept before the id is added, so it is the body exactly as the form sent it.
            created.push_back(body);
            // The id a server would give. It turns up in storedLocally only if the form stores the
            // answer and not its own request.
            body["id"] = "new-1";
            co_return Success{body};
        };
        s.updateMedicine = [this](QString id, json body) -> QCoro::Task<Result<json>> {
            updated.emplace_back(id, body);
            // An empty answer, so there is no record that could be stored locally after an update.
            co_return Success{json::object()};
        };
        s.storeLocally = [this](json m) -> QCoro::Task<void> {
            storedLocally.push_back(m);
            co_return;
        };
        // The text is ignored and the same rows come back for any search; the tests look at the
        // timing and the merging, not at the matching.
        s.searchInventory = [this](QString) -> QCoro::Task<localdb::Rows> {
            if (searchDelay.count() > 0)
                co_await Clock::sleep(searchDelay);
            localdb::Rows rows = stock; // co_return would move from the member
            co_return rows;
        };
        s.searchDrugs = [this](QString) -> QCoro::Task<localdb::Rows> {
            localdb::Rows rows = drugs;
            co_return rows;
        };
        s.refreshInventory = [] {};
        // Counted, so a test can tell that a save announced itself just once and a refused one not
        // at all.
        s.inventoryChanged = [this] { ++inventoryChanged; };
        return s;
    }
};

} // namespace

// The tests go from the plain functions for units and the request body to the notifier, and end
// with the search card's keys and the filling from a hit. A notifier is built straight from the
// fake's sources, with an empty id for a new medicine and "m-7" for an edit. Where a pause or a
// slow read matters, a MockClock is made before the form, so that the form's first look at the
// time already uses it.
class TestMedicineForm : public QObject {
    Q_OBJECT

private slots:
    // The selling price is 30 throughout and belongs to the base unit. Rows are written as in
    // ticked, and the expected ones come in the order of the table.
    void unitPricesFromTheSellingPrice_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<bool>("force");
        QTest::addColumn<QStringList>("expected");
        // A strip holds 10 tablets, so a tablet costs 30 / 10 = 3.00. The base row itself keeps 30
        // as typed.
        QTest::newRow("smaller unit divides") << "Strip" << QStringList{"Strip:1:30", "Tablet:10"} << true
                                              << QStringList{"Tablet 10 3.00", "Strip 1 30"};
        // A box holds 10 strips, so it costs 30 x 10 = 300.00.
        QTest::newRow("larger unit multiplies") << "Strip" << QStringList{"Strip:1:30", "Box:10"} << true
                                                << QStringList{"Strip 1 30", "Box 10 300.00"};
        // A capsule is not larger than a strip, so the price is divided: 30 / 3 = 10.00.
        QTest::newRow("not larger, qty 3") << "Strip" << QStringList{"Capsule:3"} << true << QStringList{"Capsule 3 10.00"};
        // Without force only empty prices are filled: the tablet keeps 2.50 while the unpriced box
        // gets 300.00.
        QTest::newRow("a hand price survives an unforced pass")
            << "Strip" << QStringList{"Tablet:10:2.50", "Box:10"} << false << QStringList{"Tablet 10 2.50", "Box 10 300.00"};
        QTest::newRow("forced, the hand price is worked out again")
            << "Strip" << QStringList{"Tablet:10:2.50"} << true << QStringList{"Tablet 10 3.00"};
        // There is nothing to divide by, so the row is left as it stands.
        QTest::newRow("qty 0 keeps its price") << "Strip" << QStringList{"Tablet:0:7"} << true << QStringList{"Tablet 0 7"};
        // The size order has no "Drops", so Bottle is not seen as larger and its price is divided,
        // 30 / 10. In the next row "Drop" is known, and the same bottle is multiplied to 300.00.
        QTest::newRow("names compare exactly: Drops is not Drop")
            << "Drops" << QStringList{"Bottle:10"} << true << QStringList{"Bottle 10 3.00"};
        QTest::newRow("Drop is in the order") << "Drop" << QStringList{"Bottle:10"} << true << QStringList{"Bottle 10 300.00"};
    }
    void unitPricesFromTheSellingPrice()
    {
        QFETCH(QString, base);
        QFETCH(QStringList, rows);
        QFETCH(bool, force);
        QFETCH(QStringList, expected);
        QCOMPARE(tickedOf(autoPricedRows(ticked(rows), base, QStringLiteral("30"), force)), expected);
    }

    // The conversion says how many base units one unit is: 10 tablets to the strip give 1 / 10 =
    // 0.1, the strip itself 1.0, and a box of 10 strips 10.0.
    void unitsOfSaleText()
    {
        const UnitRows rows = ticked({"Tablet:10:3.00", "Strip:1:30", "Box:10:300.00"});
        // Compared as text and not as parsed JSON, so the order of the keys and the decimals in
        // whole numbers count as well.
        QCOMPARE(buildUnitOptionsJson(rows, QStringLiteral("Strip")),
                 std::optional<QString>(QStringLiteral(
                     R"([{"Unit":"Tablet","Price":3.0,"ConversionToBase":0.1},{"Unit":"Strip","Price":30.0,"ConversionToBase":1.0},{"Unit":"Box","Price":300.0,"ConversionToBase":10.0}])")));
        // No ticked row gives no text at all, which is not the same as an empty list.
        QCOMPARE(buildUnitOptionsJson(ticked({}), QStringLiteral("Strip")), std::nullopt);
        // Unusable input falls back to plain numbers: the price "x" becomes 0.0, and a quantity of
        // 0 gives a conversion of 1.0.
        QCOMPARE(buildUnitOptionsJson(ticked({"Tablet:0:x"}), QStringLiteral("Strip")),
                 std::optional<QString>(QStringLiteral(R"([{"Unit":"Tablet","Price":0.0,"ConversionToBase":1.0}])")));
    }

    // The reading always starts from a selling price of 30 and the base Strip, so Strip is
    // expected in each row, even where the stored text does not name it.
    void storedUnitsRead_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("complains");
        // A conversion below 1 is turned round into a quantity, 1 / 0.1 = 10.
        QTest::newRow("lower-case keys, numbers as text")
            << R"([{"unit":"Tablet","price":"3","conversion":"0.1"}])" << QStringList{"Tablet 10 3.00", "Strip 1 30"} << false;
        // No price was stored for Jar, so it stays empty; its conversion of 2 is taken as the
        // quantity.
        QTest::newRow("a unit without a row is appended")
            << R"([{"Unit":"Jar","ConversionToBase":2}])" << QStringList{"Strip 1 30", "Jar 2 "} << false;
        QTest::newRow("larger unit keeps its qty") << R"([{"Unit":"Box","Price":250,"ConversionToBase":10}])"
                                                   << QStringList{"Strip 1 30", "Box 10 250.00"} << false;
        // A stored price of 0 must not wipe out the 30 the medicine sells for.
        QTest::newRow("base entry priced 0 keeps the selling price")
            << R"([{"Unit":"Strip","Price":0,"ConversionToBase":1}])" << QStringList{"Strip 1 30"} << false;
        QTest::newRow("empty list") << "[]" << QStringList{"Strip 1 30"} << false;
        QTest::newRow("blank") << "  " << QStringList{"Strip 1 30"} << false;
        // Only text that cannot be parsed sets the error; blank text and an empty list are
        // ordinary. The base row is ticked even so, and the form stays usable.
        QTest::newRow("not JSON") << "{oops" << QStringList{"Strip 1 30"} << true;
    }
    void storedUnitsRead()
    {
        QFETCH(QString, stored);
        QFETCH(QStringList, expected);
        QFETCH(bool, complains);
        UnitRows before = defaultUnitRows();
        findUnit(before, QStringLiteral("Box"))->isAvailable = true; // unticked by the reading
        QString error;
        // Both the resulting rows and the error text matter: the rows must be usable even when the
        // error is set.
        const UnitRows rows = parseAndApplyUnitOptions(QStringLiteral("30"), QStringLiteral("Strip"), before, json(ss(stored)), &error);
        QCOMPARE(tickedOf(rows), expected);
        QCOMPARE(!error.isEmpty(), complains);
    }

    // The fields are mostly untidy on purpose, to pin down what each one turns into when it is
    // empty, blank or no number.
    void requestBody()
    {
        MedicineFormFields f;
        f[F::name] = QStringLiteral("  Dolo 650 ");
        f[F::mrp] = QStringLiteral("abc");
        f[F::sellingPrice] = QStringLiteral("30");
        f[F::stock] = QStringLiteral("100");
        // Free goods are added to the stock, 100 + 10, and do not get a key of their own.
        f[F::freeQty] = QStringLiteral("10");
        f[F::minStock] = QString();
        // Not a whole number, so the 30 days of the default are sent.
        f[F::expiryAlertDays] = QStringLiteral("7.5");
        // Text of spaces only is trimmed to nothing and sent as null, while " 2 " in the next
        // field becomes "2".
        f[F::rackNumber] = QStringLiteral("  ");
        f[F::rackRow] = QStringLiteral(" 2 ");
        MedicineFormChoices c{QStringLiteral("Strip"), 12, QStringLiteral("General"), ticked({"Strip:1:30"}),
                              QDateTime(QDate(2027, 3, 1), QTime(10, 0)), std::nullopt, QStringLiteral("mf-1"), std::nullopt};
        const json body = MedicineFormDto::of(f, c).toJson();
        QStringList keys;
        for (const auto& [key, value] : body.items())
            keys << qs(key);
        // Keys are compared in order, so the JSON type has to keep them as they were inserted.
        QCOMPARE(keys, (QStringList{"name", "genericName", "manufacturer", "batchNumber", "barcode", "hsnCode", "unit",
                                    "packSize", "unitOptions", "schedule", "mrpPrice", "purchasePrice", "sellingPrice",
                                    "gstPercent", "stockQuantity", "minStockLevel", "expiryDate", "expiryAlertDays",
                                    "categoryId", "manufacturerId", "supplierId", "rackNumber", "rackRow", "rackColumn"}));
        // Searched as text because comparing JSON numbers would take 110 and 110.0 for equal, and
        // the decimals are part of what is checked.
        const std::string text = body.dump();
        QVERIFY2(text.find(R"("stockQuantity":110.0)") != std::string::npos, text.c_str());
        QVERIFY2(text.find(R"("gstPercent":12.0)") != std::string::npos, text.c_str());
        QVERIFY2(text.find(R"("mrpPrice":0.0)") != std::string::npos, text.c_str());
        QVERIFY2(text.find(R"("minStockLevel":10.0)") != std::string::npos, text.c_str());
        // The comma right after 30 shows that this one is sent as a whole number, unlike the
        // amounts above.
        QVERIFY2(text.find(R"("expiryAlertDays":30,)") != std::string::npos, text.c_str());
        QVERIFY(body["name"] == json("Dolo 650"));
        QVERIFY(body["rackNumber"].is_null());
        QVERIFY(body["rackRow"] == json("2"));
        // A local time is written without a zone. The UTC date in editWaitsForItsMedicine ends in
        // Z.
        QVERIFY(body["expiryDate"] == json("2027-03-01T10:00:00.000"));

        QCOMPARE(missingRequiredField(f), std::nullopt);
        // One field is blanked at a time, with a space and not an empty string, so trimming is
        // covered too. Each gives the same message.
        for (F required : {F::name, F::mrp, F::sellingPrice, F::stock}) {
            MedicineFormFields blank = f;
            blank[required] = QStringLiteral(" ");
            QCOMPARE(missingRequiredField(blank),
                     std::optional<QString>(QStringLiteral("Please fill Name, MRP, Selling Price, and Stock")));
        }
    }

    // Follows the table of units through a change of price, two ticks and two changes of the base
    // unit.
    void newFormAndItsUnits()
    {
        // With the clock standing still, the default expiry date can be compared exactly with now
        // plus 365 days.
        MockClock clock;
        FakeSources fake;
        MedicineFormNotifier form(fake.sources(), QString());
        QCOMPARE(form.state().selectedBaseUnit, QStringLiteral("Strip"));
        // The base unit is ticked from the start, but without a price until a selling price is
        // typed.
        QCOMPARE(tickedOf(form.state().unitOptions), QStringList{"Strip 1 "});
        QCOMPARE(form.state().selectedGst, double(12));
        QCOMPARE(form.field(F::minStock), QStringLiteral("10"));
        QCOMPARE(form.expiryDate(), clock.now().addDays(365));
        // Checked right after construction: the fake answers without waiting, so the lists are in
        // already.
        QCOMPARE(form.state().manufacturers.size(), size_t(1));

        form.setField(F::sellingPrice, QStringLiteral("30"));
        // Ticking brings in the table's own quantity, 10 for Tablet, and works the price out at
        // once.
        form.setUnitAvailability(QStringLiteral("Tablet"), true);
        form.setUnitAvailability(QStringLiteral("Box"), true);
        QCOMPARE(tickedOf(form.state().unitOptions), (QStringList{"Tablet 10 3.00", "Strip 1 30", "Box 10 300.00"}));

        // The old base is unticked, and the new one takes quantity 1 and the selling price, so Box
        // drops from 300.00 to 30. The tablet's price, already filled, stays.
        form.setBaseUnit(QStringLiteral("Box"));
        QCOMPARE(tickedOf(form.state().unitOptions), (QStringList{"Tablet 10 3.00", "Box 1 30"}));
        // A unit that has no row in the table: Box is unticked as the old base, and no row is
        // added for the new one, which is why the size is checked below.
        form.setBaseUnit(QStringLiteral("PCS"));
        QCOMPARE(tickedOf(form.state().unitOptions), QStringList{"Tablet 10 3.00"});
        QCOMPARE(form.state().unitOptions.size(), defaultUnitRows().size());
    }

    void saveNewAndTheRefusals()
    {
        FakeSources fake;
        MedicineFormNotifier form(fake.sources(), QString());
        // On an empty form the required fields stop the save before anything is sent.
        QVERIFY(!await(form.save()));
        QCOMPARE(form.state().errorMessage, std::optional<QString>(QStringLiteral("Please fill Name, MRP, Selling Price, and Stock")));
        QVERIFY(fake.created.empty());

        form.setField(F::name, QStringLiteral("Dolo 650"));
        form.setField(F::mrp, QStringLiteral("32"));
        form.setField(F::sellingPrice, QStringLiteral("30"));
        form.setField(F::stock, QStringLiteral("5"));
        fake.saveRefusal = QStringLiteral("Name already exists");
        // This time the form is complete, and the server's own text must reach the user.
        QVERIFY(!await(form.save()));
        QCOMPARE(form.state().errorMessage, std::optional<QString>(QStringLiteral("Name already exists")));
        // The flag has to fall after a refusal too, or the form could not be saved again.
        QVERIFY(!form.state().isSaving);

        fake.saveRefusal.clear();
        QVERIFY(await(form.save()));
        // Only the save that was accepted is recorded here; the blank one and the refused one left
        // nothing.
        QCOMPARE(fake.created.size(), size_t(1));
        QCOMPARE(fake.storedLocally.size(), size_t(1));
        // It is the server's answer that is stored, known by the id the form itself could not
        // have.
        QVERIFY(fake.storedLocally[0]["id"] == json("new-1"));
        QCOMPARE(fake.inventoryChanged, 1);
    }

    // An edit form that could be typed in or saved before its record arrived would overwrite the
    // medicine with blanks, so it stays shut until a read succeeds.
    void editWaitsForItsMedicine()
    {
        FakeSources fake;
        fake.failMedicineReads = 1;
        MedicineFormNotifier form(fake.sources(), QStringLiteral("m-7"));
        // There is no delay, so the failed read is already visible here.
        QCOMPARE(form.state().loadError, std::optional<QString>(QStringLiteral("Failed to load medicine details")));
        QVERIFY(!form.state().isRecordReady);
        QVERIFY(!form.state().isLoading);
        // Dropped without a word while the record is missing, as the next check shows.
        form.setField(F::name, QStringLiteral("typed"));
        QVERIFY(form.field(F::name).isEmpty());
        QVERIFY(!await(form.save()));
        QVERIFY(fake.updated.empty());

        // The second read works, because the fake was told to fail just once.
        await(form.retryLoad());
        settleEvents();
        QVERIFY(form.state().isRecordReady);
        QCOMPARE(form.field(F::name), QStringLiteral("Dolo 650"));
        // Prices are shown with two decimals, 30.5 as "30.50", while the stock below keeps its own
        // digits.
        QCOMPARE(form.field(F::mrp), QStringLiteral("30.50"));
        QCOMPARE(form.field(F::sellingPrice), QStringLiteral("28.00"));
        QCOMPARE(form.field(F::stock), QStringLiteral("40.0"));
        // Starts at zero, so saving an edit does not add the free goods to the stock once more.
        QCOMPARE(form.field(F::freeQty), QStringLiteral("0"));
        QCOMPARE(form.field(F::expiryAlertDays), QStringLiteral("45"));
        // Kept although no supplier with this id is in the list; clearing it would lose the
        // supplier on the next save.
        QCOMPARE(form.state().selectedSupplierId, std::optional<QString>(QStringLiteral("s-9")));
        QCOMPARE(form.state().selectedSchedule, QStringLiteral("H"));
        // Quantities come back from the conversions, 1 / 0.1 = 10 for the tablet, and prices from
        // the stored units with two decimals.
        QCOMPARE(tickedOf(form.state().unitOptions), (QStringList{"Tablet 10 2.80", "Strip 1 28.00"}));
        // Compared in UTC, so the result does not depend on the time zone of the machine running
        // the test.
        QCOMPARE(form.expiryDate().toUTC(), QDateTime(QDate(2027, 3, 1), QTime(0, 0), QTimeZone::utc()));

        QVERIFY(await(form.save()));
        QCOMPARE(fake.updated.size(), size_t(1));
        QCOMPARE(fake.updated[0].first, QStringLiteral("m-7"));
        // The id travels beside the body, as the first half of the recorded pair.
        QVERIFY(!fake.updated[0].second.contains("id"));
        // The same moment as stored, still in UTC; turned into local time it could fall on another
        // day.
        QVERIFY(fake.updated[0].second["expiryDate"] == json("2027-03-01T00:00:00.000Z"));
        QVERIFY(fake.storedLocally.empty()); // an update answered without its record
    }

    // Stock and alert level are shown with every digit they have, and an edit saved untouched sends
    // them back as stored.
    void editShowsStockAsStored_data()
    {
        QTest::addColumn<double>("stock");
        QTest::addColumn<QString>("stockText");
        QTest::addColumn<double>("minimum");
        QTest::addColumn<QString>("minimumText");
        // The usual six digits of a printed double would turn this into 1.23457e+06 and lose the
        // rest.
        QTest::newRow("large") << 1234567.0 << "1234567.0" << 250000.0 << "250000.0";
        QTest::newRow("larger still") << 987654321.0 << "987654321.0" << 10.0 << "10.0";
        QTest::newRow("loose tablets") << 9.9333333 << "9.9333333" << 2.5 << "2.5";
        // A third has no exact decimal form. These 16 digits are enough to read the very same
        // double back.
        QTest::newRow("a third of a strip") << 1.0 / 3.0 << "0.3333333333333333" << 0.1 << "0.1";
        QTest::newRow("fraction of a large stock") << 1234567.125 << "1234567.125" << 0.0 << "0.0";
    }
    void editShowsStockAsStored()
    {
        QFETCH(double, stock);
        QFETCH(QString, stockText);
        QFETCH(double, minimum);
        QFETCH(QString, minimumText);
        FakeSources fake;
        // Set before the form is made, because the record is read during its construction.
        fake.changeRecord = [&](json& record) {
            record["stockQuantity"] = stock;
            record["minStockLevel"] = minimum;
        };
        MedicineFormNotifier form(fake.sources(), QStringLiteral("m-7"));
        settleEvents();
        QVERIFY(form.state().isRecordReady);
        QCOMPARE(form.field(F::stock), stockText);
        QCOMPARE(form.field(F::minStock), minimumText);
        QVERIFY(await(form.save()));
        QCOMPARE(fake.updated.size(), size_t(1));
        // Exact equality is meant: the text shown must lead back to the stored number, and the
        // free quantity of 0 adds nothing to it.
        QCOMPARE(fake.updated[0].second["stockQuantity"].get<double>(), stock);
        QCOMPARE(fake.updated[0].second["minStockLevel"].get<double>(), minimum);
    }

    // The rate an edit shows: the stored one, even 0; the form's usual 12 when the record names none.
    void editShowsTheStoredGstRate_data()
    {
        QTest::addColumn<QString>("stored"); // the JSON of gstPercent; empty: the key is left out
        QTest::addColumn<double>("shown");
        QTest::newRow("five") << "5" << 5.0;
        // Zero is a real rate and must not be taken for a missing one.
        QTest::newRow("zero") << "0" << 0.0;
        QTest::newRow("absent") << "" << 12.0;
        QTest::newRow("null") << "null" << 12.0;
    }

    void editShowsTheStoredGstRate()
    {
        QFETCH(QString, stored);
        QFETCH(double, shown);
        FakeSources fake;
        // An absent key and a null are different records, so an empty test value erases the key
        // while "null" is parsed and stored.
        fake.changeRecord = [&](json& record) {
            if (stored.isEmpty())
                record.erase("gstPercent");
            else
                record["gstPercent"] = json::parse(stored.toStdString());
        };
        MedicineFormNotifier form(fake.sources(), QStringLiteral("m-7"));
        settleEvents();
        QVERIFY(form.state().isRecordReady);
        QCOMPARE(form.state().selectedGst, shown);
    }

    // An entry that was accepted joins its list and is chosen at once; a refused one changes
    // neither.
    void quickAdd()
    {
        FakeSources fake;
        MedicineFormNotifier form(fake.sources(), QString());
        await(form.addNewSupplier(QStringLiteral("Harbour Pharma")));
        QCOMPARE(form.state().suppliers.back().name, QStringLiteral("Harbour Pharma"));
        QCOMPARE(form.state().selectedSupplierId, std::optional<QString>(QStringLiteral("s-new")));
        await(form.addNewManufacturer(QStringLiteral("Refused Labs")));
        // Still only the manufacturer loaded at the start.
        QCOMPARE(form.state().manufacturers.size(), size_t(1));
        QVERIFY(!form.state().selectedManufacturerId);
    }

    void searchBothSourcesAfterAPause()
    {
        MockClock clock;
        FakeSources fake;
        // Two batches of one medicine. Both must be offered, since they differ in batch and price;
        // the second has its price as text.
        fake.stock = {localdb::Row{{"id", "m1"}, {"name", "Paracetamol 500"}, {"batchNumber", "B1"}, {"mrp", 20}},
                      localdb::Row{{"id", "m2"}, {"name", "Paracetamol 500"}, {"batchNumber", "B2"}, {"mrp", "21"}}};
        // The first has the same name as the stock rows apart from the capitals, so it is left
        // out. Two batches and one drug from the catalogue make the 3 hits below.
        fake.drugs = {localdb::Row{{"id", "md-1"}, {"name", "PARACETAMOL 500"}, {"mrp", 19.5}},
                      localdb::Row{{"id", "md-2"}, {"name", "Paracip 650"}, {"mrp", 25}}};
        MedicineFormNotifier form(fake.sources(), QString());
        // A single letter is too short to search for, however long the wait.
        form.onMasterSearchChanged(QStringLiteral("p"));
        clock.advance(200ms);
        QVERIFY(form.state().masterSuggestions.empty());

        form.onMasterSearchChanged(QStringLiteral("pa"));
        clock.advance(100ms);
        // Typed 100 ms after "pa". The pause is 150 ms, so it ends at 250 ms and not at 150.
        form.onMasterSearchChanged(QStringLiteral("para"));
        clock.advance(100ms);
        QVERIFY(form.state().masterSuggestions.empty()); // typing restarted the pause
        // Now 150 ms have passed since the last change, and the search runs.
        clock.advance(50ms);
        const auto& hits = form.state().masterSuggestions;
        QCOMPARE(hits.size(), size_t(3));
        // Hits from the stock come before those from the catalogue, in the order of the store.
        QCOMPARE(hits[0].batchNumber, std::optional<QString>(QStringLiteral("B1")));
        QCOMPARE(hits[1].batchNumber, std::optional<QString>(QStringLiteral("B2")));
        QCOMPARE(hits[1].mrp, 21.0);
        QCOMPARE(hits[2].name, QStringLiteral("Paracip 650"));
        QVERIFY(hits[2].isFromMaster);
        QVERIFY(!form.state().isMasterSearching);

        // Blank text empties the list at once, without waiting for the pause.
        form.onMasterSearchChanged(QStringLiteral(" "));
        QVERIFY(form.state().masterSuggestions.empty());
    }

    // A search that is already under way cannot be called back, so its answer has to be recognised
    // as outdated when it arrives.
    void hitsOfAnAbandonedTextAreDropped()
    {
        MockClock clock;
        FakeSources fake;
        fake.searchDelay = 1s;
        fake.stock = {localdb::Row{{"id", "m1"}, {"name", "Paracetamol 500"}}};
        MedicineFormNotifier form(fake.sources(), QString());
        form.onMasterSearchChanged(QStringLiteral("para"));
        clock.advance(150ms); // the search runs and waits on the store
        QVERIFY(form.state().isMasterSearching);
        // Clears the field while the store is still at work on "para".
        form.onMasterSearchChanged(QString());
        // Well past the one second the store needs, so its row has come back by now and been
        // dropped.
        clock.advance(2s);
        QVERIFY(form.state().masterSuggestions.empty());
        QVERIFY(!form.state().isMasterSearching);
    }

    // Drives the card through its field alone: the arrows move the highlight while the field keeps
    // the keys.
    void searchCardByKeyboard()
    {
        MockClock clock;
        FakeSources fake;
        // Ten rows of 72 px make 720 px, far more than the box shows, so moving through them has
        // to scroll.
        for (int i = 0; i < 10; ++i)
            fake.drugs << localdb::Row{{"id", QStringLiteral("md-%1").arg(i)}, {"name", QStringLiteral("Para %1").arg(i)}, {"mrp", 10}};
        MedicineFormNotifier form(fake.sources(), QString());
        MasterSearchCard card(form);
        card.resize(600, 500);
        card.show();
        QTest::keyClicks(card.field(), QStringLiteral("para"));
        clock.advance(150ms);
        QCOMPARE(card.hitList()->model()->rowCount(), 10);
        // The list stops growing at the height of the box, whatever the number of hits.
        QCOMPARE(card.hitList()->height(), MasterSearchCard::kBoxHeight);

        QTest::keyClick(card.field(), Qt::Key_Up); // no highlight: nothing moves
        QCOMPARE(card.highlight(), std::nullopt);
        // Rows are 72 px in a 280 px box: the fifth row scrolls the list to 4 x 72 - 280 + 72.
        const std::pair<Qt::Key, std::pair<int, int>> steps[] = {
            {Qt::Key_Down, {0, 0}}, {Qt::Key_Down, {1, 0}}, {Qt::Key_Down, {2, 0}}, {Qt::Key_Down, {3, 8}},
            {Qt::Key_Down, {4, 80}}, {Qt::Key_Up, {3, 80}}, {Qt::Key_Up, {2, 80}}, {Qt::Key_Up, {1, 72}},
            {Qt::Key_Up, {0, 0}}, {Qt::Key_Up, {0, 0}}};
        // The list scrolls only as far as it must. Row 3 ends at 288, so it moves by 8, and row 4
        // ends at 360, so it moves to 80. Going up, rows 3 and 2 start at 216 and 144 and are in
        // view; row 1 starts at 72 and pulls the list back to that. The last Up stays on row 0 and
        // does not wrap round.
        for (const auto& [key, expected] : steps) {
            QTest::keyClick(card.field(), key);
            QCOMPARE(card.highlight(), std::optional<int>(expected.first));
            QCOMPARE(card.hitList()->verticalScrollBar()->value(), expected.second);
        }
        // The steps ended on row 0, so this highlights the second row, and Return takes "Para 1".
        QTest::keyClick(card.field(), Qt::Key_Down);
        QTest::keyClick(card.field(), Qt::Key_Return);
        settleEvents();
        QCOMPARE(form.field(F::name), QStringLiteral("Para 1"));
        // Choosing a hit ends the search: the field is emptied and the list goes away.
        QVERIFY(card.field()->text().isEmpty());
        QVERIFY(!card.hitList()->isVisible());
        QCOMPARE(AppNotification::active().back()->message(), QStringLiteral("Auto-filled from Master Database: Para 1"));

        // Enter with no highlight takes the first hit.
        QTest::keyClicks(card.field(), QStringLiteral("para"));
        clock.advance(150ms);
        QCOMPARE(card.hitList()->model()->rowCount(), 10);
        // The highlight from the search before must not live on, or Return would take "Para 1"
        // again.
        QCOMPARE(card.highlight(), std::nullopt);
        QTest::keyClick(card.field(), Qt::Key_Return);
        settleEvents();
        QCOMPARE(form.field(F::name), QStringLiteral("Para 0"));
    }

    // The pack text decides the base unit, which then becomes the only ticked row, at quantity 1
    // and the hit's MRP.
    void prefillFromAMasterHit_data()
    {
        QTest::addColumn<QString>("pack");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QStringList>("units");
        // The unit is found inside a longer text and without regard to capitals.
        QTest::newRow("bottle in capitals") << "10ML BOTTLE" << "Bottle" << QStringList{"Bottle 1 42.50"};
        QTest::newRow("no pack text") << "" << "Strip" << QStringList{"Strip 1 42.50"};
        // The text names two units. Tube, the first, becomes the base, and Box is not ticked at
        // all.
        QTest::newRow("first word found wins") << "tube in a box" << "Tube" << QStringList{"Tube 1 42.50"};
    }
    void prefillFromAMasterHit()
    {
        QFETCH(QString, pack);
        QFETCH(QString, base);
        QFETCH(QStringList, units);
        FakeSources fake;
        MedicineFormNotifier form(fake.sources(), QString());
        MasterDrugSearchResult hit;
        hit.id = QStringLiteral("md-1");
        hit.name = QStringLiteral("Cough Syrup");
        // Differs from the listed "Cipla" in its capitals only, and has to be matched to its id.
        hit.manufacturer = QStringLiteral("CIPLA");
        hit.mrp = 42.5;
        hit.isFromMaster = true;
        // Left unset for the row without a pack text, so an absent value is tested and not an
        // empty one.
        if (!pack.isEmpty())
            hit.packSize = pack;
        await(form.selectMasterDrug(hit));
        settleEvents();
        QCOMPARE(form.field(F::mrp), QStringLiteral("42.50"));
        // A catalogue hit has no selling price of its own, so the MRP is used for both.
        QCOMPARE(form.field(F::sellingPrice), QStringLiteral("42.50"));
        QCOMPARE(form.state().selectedBaseUnit, base);
        QCOMPARE(tickedOf(form.state().unitOptions), units);
        QCOMPARE(form.state().selectedManufacturerId, std::optional<QString>(QStringLiteral("mf-1")));
        // The id belongs to the catalogue and not to a medicine in stock, so no record may be
        // asked for.
        QCOMPARE(fake.medicineReads, 0);
    }

    // A stock hit fills the form twice: at once from the row found, and later from the full
    // record. The delay of the read opens a gap between the two in which the user may type.
    void prefillFromAStockHitThenItsRecord()
    {
        MockClock clock;
        FakeSources fake;
        fake.readDelay = 1s;
        MedicineFormNotifier form(fake.sources(), QString());
        // Made from a store row as it comes, with the stock as text and no selling price.
        const MasterDrugSearchResult hit = MasterDrugSearchResult::fromInventory(
            localdb::Row{{"id", "m-7"},
                         {"name", "Dolo 650"},
                         {"mrp", 32},
                         {"stockQuantity", "12.6"},
                         {"batchNumber", "B7"},
                         {"supplierName", "medsupply distributors"},
                         {"unit", "Strip"}});
        // Not awaited: it fills the form from the hit, then stops at the delayed read and returns
        // here.
        form.selectMasterDrug(hit);
        QCOMPARE(form.field(F::sellingPrice), QStringLiteral("32.00")); // no selling price: the MRP
        // The stock of 12.6 is rounded to a whole number.
        QCOMPARE(form.field(F::stock), QStringLiteral("13"));
        QCOMPARE(form.field(F::batchNumber), QStringLiteral("B7"));
        // The row carries only the supplier's name, so the id is found by comparing names without
        // regard to capitals.
        QCOMPARE(form.state().selectedSupplierId, std::optional<QString>(QStringLiteral("s-1")));

        // Typed into a field the hit left empty, while the record is still on its way.
        form.setField(F::genericName, QStringLiteral("typed meanwhile"));
        clock.advance(1s);
        QCOMPARE(fake.medicineReads, 1);
        // The record has "Paracetamol" here, but what the user typed in the meantime wins. The
        // untouched barcode below is filled from it.
        QCOMPARE(form.field(F::genericName), QStringLiteral("typed meanwhile"));
        QCOMPARE(form.field(F::barcode), QStringLiteral("890123"));
        QCOMPARE(form.field(F::rackNumber), QStringLiteral("A1"));
        QCOMPARE(form.field(F::expiryAlertDays), QStringLiteral("45"));
        // The record's own supplier id replaces the one worked out from the name.
        QCOMPARE(form.state().selectedSupplierId, std::optional<QString>(QStringLiteral("s-9")));
        settleEvents();
        QCOMPARE(tickedOf(form.state().unitOptions), (QStringList{"Tablet 10 2.80", "Strip 1 28.00"})); // the stored prices
    }
};

// The search card is a widget, so this runner makes a full widget application.
QTEST_MAIN(TestMedicineForm)
#include "tst_medicine_form.moc"

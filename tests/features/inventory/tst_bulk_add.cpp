// The bulk add grid's rows without a screen: the editing rules (expiry, custom GST, units of sale and
// the compact editors' ratios), a row's create request, the save run with its summary, the filling of a
// row from a search hit with its completion from the server, and the holder kept over a sign-out.

#include "core/container/provider_container.h"
#include "features/inventory/logic/bulk_row_rules.h"
#include "features/inventory/providers/bulk_add_provider.h"
#include "features/purchase/logic/purchase_line_rules.h"
#include "features/inventory/models/bulk_row_fields.h"
#include "features/inventory/widgets/bulk_add_grid.h"
#include "features/inventory/widgets/bulk_master_search.h"
#include "support/await.h"
#include "support/gate.h"
#include "support/mock_clock.h"
#include "support/settle.h"

#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QTest>

using namespace kelvora;
using namespace kelvora::testing;

namespace {

// The options as "Unit price conversion", in list order.
QStringList optionsOf(const PurchaseUnitOptions& options)
{
    // Turns each option into one short text, so that a whole list can be compared at once and a
    // mismatch prints readably: a strip at 50 with conversion 1 reads "Strip 50 1".
    QStringList out;
    for (const PurchaseUnitOption& o : options)
        out << QStringLiteral("%1 %2 %3").arg(o.unit()).arg(o.price()).arg(o.conversionToBase());
    return out;
}

// All units start at price 0 and conversion 1, so any other conversion seen later comes from the
// ratios a test types.
PurchaseUnitOptions optionsAt(const QStringList& units)
{
    PurchaseUnitOptions options;
    for (const QString& u : units)
        options.push_back(PurchaseUnitOption::make(u, 0, 1));
    return options;
}

// Plays the server behind the notifier's sources and records what reaches it. The sources and the
// coroutines hold a plain pointer to it, so it must outlive the holder and any answer still held
// back; the tests declare it before the holder for that reason.
struct FakeServer {
    QStringList refusedNames;           // creates of these names fail with "Batch already exists"
    std::vector<json> created;
    std::map<QString, json> records;    // what medicineRecord answers, by id
    Gate* createGate = nullptr;          // holds every create until opened
    Gate* recordGate = nullptr;
    std::map<QString, QString> manufacturers; // lower-case name -> id
    int inventoryChanged = 0;

    // Coroutines of their own, not lambdas: a lambda's captures die with the holder's sources while a
    // held-back answer is still waiting.
    static QCoro::Task<Result<json>> create(FakeServer* self, json body)
    {
        // The gate comes before the recording, so a create that is held back is not in `created`
        // yet. With no gate set the answer comes without waiting.
        if (self->createGate)
            co_await self->createGate->pass();
        // Recorded before the refusal is decided, so `created` counts attempts, not successes.
        // With three rows and the second refused it holds three entries, and the third row gets
        // the id "m-3".
        self->created.push_back(body);
        if (self->refusedNames.contains(qs(body["name"].get<std::string>())))
            co_return Failure(QStringLiteral("Batch already exists"), 400);
        co_return Success(json{{"id", "m-" + std::to_string(self->created.size())}});
    }
    static QCoro::Task<Result<json>> record(FakeServer* self, QString id)
    {
        if (self->recordGate)
            co_await self->recordGate->pass();
        // Looked up only after the gate has opened. An id without a record answers with a failure,
        // which the enrichment test uses for its "gone" hit.
        const auto it = self->records.find(id);
        if (it == self->records.end())
            co_return Failure(QStringLiteral("Failed to load medicine details"), 404);
        co_return Success(it->second);
    }

    BulkAddNotifier::Sources sources()
    {
        // Each source passes `this` as an argument to a static coroutine, which keeps its own copy
        // of the pointer. The lambda objects may go away with the holder while an answer is
        // pending.
        BulkAddNotifier::Sources s;
        s.createMedicine = [this](json body) { return create(this, std::move(body)); };
        s.medicineRecord = [this](QString id) { return record(this, std::move(id)); };
        // The name is lowered before the lookup, so the keys of `manufacturers` have to be in
        // lower case; a hit that carries the name in capitals still finds its id.
        s.manufacturerNamed = [this](QString name) -> std::optional<QString> {
            const auto it = manufacturers.find(name.toLower());
            return it == manufacturers.end() ? std::nullopt : std::optional(it->second);
        };
        s.inventoryChanged = [this] { ++inventoryChanged; };
        return s;
    }
};

// Name and batch are the two fields these tests give a row to make it fit for saving; a row whose
// batch is blank is not sent.
void fill(BulkAddItem& row, const QString& name, const QString& batch)
{
    row.name = name;
    row.batchNumber = batch;
}

// Sets an MRP but no selling price, batch or GST rate, so what a row shows for those after the
// mapping comes from elsewhere than this hit.
MasterDrugSearchResult masterHit(const QString& name, const std::optional<QString>& pack, double mrp = 120)
{
    MasterDrugSearchResult hit;
    hit.id = QStringLiteral("md-1");
    hit.name = name;
    hit.packSize = pack;
    hit.mrp = mrp;
    hit.isFromMaster = true;
    hit.manufacturer = QStringLiteral("CIPLA");
    return hit;
}

// The three prices differ (60, 50 and 40), so a mapping that takes one for another is noticed.
// `isFromMaster` is left at its default, which the mapping treats as a hit from the inventory.
MasterDrugSearchResult stockHit(const QString& name, const QString& unit, const std::optional<QString>& unitOptions)
{
    MasterDrugSearchResult hit;
    hit.id = QStringLiteral("inv-7");
    hit.name = name;
    hit.mrp = 60;
    hit.sellingPrice = 50;
    hit.purchasePrice = 40;
    hit.stockQuantity = 30;
    hit.batchNumber = QStringLiteral("B-77");
    hit.unit = unit;
    hit.unitOptions = unitOptions;
    // Mid-month: a moment is read on the local clock, and the middle of March is March on every clock.
    hit.expiryDate = QStringLiteral("2027-03-15T00:00:00.000Z");
    return hit;
}

// The local store's two searches: rows named "<text> <n>", `stock` and `drugs` of each; a text starting
// with "slow" answers after a second.
struct FakeStore {
    // How many rows each of the two searches returns for a text.
    int stock = 0;
    int drugs = 0;
    // When true, and there is stock, the first master row repeats the name of the first stock row
    // in capitals, to be dropped as a duplicate.
    bool repeatFirst = true;
    QStringList searched;

    static QCoro::Task<localdb::Rows> rows(FakeStore* self, QString text, bool master)
    {
        // Noted at the start, before any delay, and by the stock and the master search alike.
        // `searched` therefore shows that a search was started, even one whose hits are later
        // dropped.
        self->searched << text;
        // Sleeps on the application's clock, which a `MockClock` in the test moves on by hand, so
        // no real second passes.
        if (text.startsWith(QLatin1String("slow")))
            co_await Clock::sleep(std::chrono::seconds(1));
        localdb::Rows out;
        const int count = master ? self->drugs : self->stock;
        for (int i = 0; i < count; ++i) {
            // Master row 0 repeats stock row 0's name in other letters.
            const QString name = master && i == 0 && self->stock > 0 && self->repeatFirst ? QStringLiteral("%1 0").arg(text.toUpper())
                                 : QStringLiteral("%1 %2%3").arg(text, master ? QStringLiteral("m") : QString()).arg(i);
            out.push_back(localdb::Row{{"id", QStringLiteral("%1-%2").arg(master ? "md" : "inv").arg(i)}, {"name", name}, {"mrp", 10}});
        }
        co_return out;
    }
    LocalMedicineSources sources()
    {
        // The first source is the stock search and the second the master search. Swapping them
        // would swap the two groups of hits.
        return {[this](QString t) { return rows(this, std::move(t), false); }, [this](QString t) { return rows(this, std::move(t), true); }};
    }
};

} // namespace

// The tests share no state: each builds the server, holder or store it needs. They go from the
// plain rules to the holder with its saves and mappings, then to the grid model, and last to the
// search with its card.
class TestBulkAdd : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void expiryTyping_data();
    void expiryTyping();
    void customGstRate_data();
    void customGstRate();
    void unitQuantityEntry();
    void ratioCascade_data();
    void ratioCascade();
    void freshRowPayload();
    void saveSummaries();
    void savedRowsAreNotSentAgainAndCountsLastUntilClearSaved();
    void mapping_data();
    void mapping();
    void mappingChoosesItsRow();
    void editSheetExpiry_data();
    void editSheetExpiry();
    void sheetFillTakesTheHitAlone();
    void enrichmentFillsOnlyEmptyFieldsOfALiveRow();
    void signOutKeepsRowsAndARunningSave();
    void aRowBeingSentTakesNoEdit();
    void searchCard();
    void staleSearchIsDropped();
    void aChoiceOrAShortTextEndsTheSearch();
};

void TestBulkAdd::expiryTyping_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");   // the cell's text rewritten, "" for none
    QTest::addColumn<QDate>("expiry");   // invalid for none
    QTest::addColumn<bool>("invalid");
    QTest::addColumn<bool>("cleared");
    // An unfinished "05" is rewritten and also counts as invalid, because it names no year yet.
    QTest::newRow("two digits get their slash") << "05" << "05/" << QDate() << true << false;
    // A complete entry gives the first day of its month, with or without the slash.
    QTest::newRow("MMYY") << "0525" << "" << QDate(2025, 5, 1) << false << false;
    QTest::newRow("MM/YY") << "05/25" << "" << QDate(2025, 5, 1) << false << false;
    QTest::newRow("month 13") << "13/25" << "" << QDate() << true << false;
    QTest::newRow("month 00") << "00/26" << "" << QDate() << true << false;
    QTest::newRow("MM/YYYY is that year, not 2020") << "05/2027" << "" << QDate(2027, 5, 1) << false << false;
    QTest::newRow("five digits name no month") << "05/202" << "" << QDate() << true << false;
    QTest::newRow("letters") << "ab/cd" << "" << QDate() << true << false;
    // Emptying the cell is a change of its own: it clears the expiry and is not an invalid entry.
    QTest::newRow("emptied") << "" << "" << QDate() << false << true;
}

void TestBulkAdd::expiryTyping()
{
    QFETCH(QString, typed);
    QFETCH(QString, text);
    QFETCH(QDate, expiry);
    QFETCH(bool, invalid);
    QFETCH(bool, cleared);
    const bulk_rows::ExpiryTyping t = bulk_rows::typeExpiry(typed);
    // An absent text compares equal to the empty string in the table, because Qt treats a null and
    // an empty QString as equal.
    QCOMPARE(t.text.value_or(QString()), text);
    QCOMPARE(t.expiry.has_value(), expiry.isValid());
    if (expiry.isValid()) {
        QCOMPARE(t.expiry->date(), expiry);
        // The expiry is a moment, not just a date, and must sit at midnight.
        QCOMPARE(t.expiry->time(), QTime(0, 0));
    }
    QCOMPARE(t.invalid, invalid);
    QCOMPARE(t.cleared, cleared);
}

void TestBulkAdd::customGstRate_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("rate"); // -1: refused
    // 12.345 becomes 12.35. Both ends of the range, 0 and 100, are accepted further down.
    QTest::newRow("kept at two decimals, as the list keeps it") << "12.345" << 12.35;
    QTest::newRow("blanks around") << " 18 " << 18.0;
    QTest::newRow("zero") << "0" << 0.0;
    QTest::newRow("hundred") << "100" << 100.0;
    QTest::newRow("above 100") << "101" << -1.0;
    QTest::newRow("negative") << "-1" << -1.0;
    // Qt's own text to number conversion reads "nan" and "inf" as numbers, and NaN compares false
    // with both ends of a range, so these need a refusal beyond "is it a number".
    QTest::newRow("nan") << "nan" << -1.0;
    QTest::newRow("inf") << "inf" << -1.0;
    QTest::newRow("letters") << "abc" << -1.0;
    QTest::newRow("a lone point") << "." << -1.0;
    QTest::newRow("empty") << "" << -1.0;
}

void TestBulkAdd::customGstRate()
{
    QFETCH(QString, typed);
    QFETCH(double, rate);
    const std::optional<double> read = bulk_rows::customGstRate(typed);
    // A rate of 0 must come back as a value; only the -1 rows expect none.
    QCOMPARE(read.has_value(), rate >= 0);
    if (read)
        QCOMPARE(*read, rate);
}

void TestBulkAdd::unitQuantityEntry()
{
    // Base Strip, selling 50: a Box of 10 strips, a Tablet a tenth of a strip.
    PurchaseUnitOptions options{PurchaseUnitOption::make(QStringLiteral("Strip"), 50, 1)};
    // A unit is offered first and given its quantity afterwards. The same typed 10 works both
    // ways: a box holds 10 strips, so it costs 50 x 10 = 500, while a strip holds 10 tablets, so
    // one costs 50 / 10 = 5.
    purchase_lines::setUnitOffered(options, 50, QStringLiteral("Box"), true);
    QVERIFY(purchase_lines::setUnitQuantity(options, QStringLiteral("Strip"), 50, QStringLiteral("Box"), QStringLiteral("10")));
    purchase_lines::setUnitOffered(options, 50, QStringLiteral("Tablet"), true);
    QVERIFY(purchase_lines::setUnitQuantity(options, QStringLiteral("Strip"), 50, QStringLiteral("Tablet"), QStringLiteral("10")));
    QCOMPARE(optionsOf(options), (QStringList{"Strip 50 1", "Box 500 10", "Tablet 5 0.1"}));
    // The chip shows the quantity as it was typed, not the stored conversion: 0.1 is turned back
    // into "10". The text for a larger unit keeps its decimal, "10.0".
    QCOMPARE(purchase_lines::unitChip(options, QStringLiteral("Strip"), QStringLiteral("Tablet")).quantityText, QStringLiteral("10"));
    QCOMPARE(purchase_lines::unitChip(options, QStringLiteral("Strip"), QStringLiteral("Box")).quantityText, QStringLiteral("10.0"));

    // A base unit outside the size order (Pcs from the server): every unit counts as smaller.
    PurchaseUnitOptions pcs{PurchaseUnitOption::make(QStringLiteral("Pcs"), 50, 1)};
    // The typed 10 now divides even for a box: conversion 1 / 10 = 0.1 and price 50 / 10 = 5,
    // where the strip case above gave 10 and 500.
    purchase_lines::setUnitOffered(pcs, 50, QStringLiteral("Box"), true);
    purchase_lines::setUnitQuantity(pcs, QStringLiteral("Pcs"), 50, QStringLiteral("Box"), QStringLiteral("10"));
    QCOMPARE(optionsOf(pcs), (QStringList{"Pcs 50 1", "Box 5 0.1"}));
    QCOMPARE(purchase_lines::unitChip(pcs, QStringLiteral("Pcs"), QStringLiteral("Box")).quantityText, QStringLiteral("10"));
}

void TestBulkAdd::ratioCascade_data()
{
    QTest::addColumn<QString>("baseUnit");
    QTest::addColumn<QStringList>("typed"); // "Unit=ratio", in turn
    QTest::addColumn<QStringList>("conversions"); // largest first
    QTest::addColumn<QString>("tabletQty");
    // A ratio says how many of a unit go into the next larger one. With Strip as the base at 1,
    // "Strip=5" makes the box 1 x 5 = 5, and "Tablet=10" makes the tablet 1 / 10 = 0.1.
    QTest::newRow("row unit Strip: above multiplies, below divides")
        << "Strip" << QStringList{"Strip=5", "Tablet=10"} << QStringList{"Box 5", "Strip 1", "Tablet 0.1"} << "10";
    // Strip=10 gives 0.1 and Tablet=10 then gives 0.01. Changing the strip to 20 moves it to 0.05,
    // and the tablet follows to 0.005, so a strip still holds 10 tablets.
    QTest::newRow("row unit Box: units below move with the one that changed")
        << "Box" << QStringList{"Strip=10", "Tablet=10", "Strip=20"} << QStringList{"Box 1", "Strip 0.05", "Tablet 0.005"} << "10";
    // Box is the largest unit here and has no larger one for its ratio to refer to.
    QTest::newRow("the first unit's Qty changes nothing")
        << "Strip" << QStringList{"Box=7"} << QStringList{"Box 1", "Strip 1", "Tablet 1"} << "1";
    QTest::newRow("a ratio of 0 is ignored") << "Strip" << QStringList{"Tablet=0"} << QStringList{"Box 1", "Strip 1", "Tablet 1"} << "1";
    // "Vial" is not among the options, so the box stays at 1 and the strip becomes 1 / 4 = 0.25.
    // The tablet, still one to a strip, follows to 0.25.
    QTest::newRow("row unit without an option divides downwards")
        << "Vial" << QStringList{"Strip=4"} << QStringList{"Box 1", "Strip 0.25", "Tablet 0.25"} << "1";
}

void TestBulkAdd::ratioCascade()
{
    QFETCH(QString, baseUnit);
    QFETCH(QStringList, typed);
    QFETCH(QStringList, conversions);
    QFETCH(QString, tabletQty);
    // Given out of size order on purpose, so that `largestFirst` has sorting to do.
    PurchaseUnitOptions options = optionsAt({QStringLiteral("Tablet"), QStringLiteral("Box"), QStringLiteral("Strip")});
    // The entries are applied one after another to the same options, since a later ratio builds on
    // the conversions that the earlier ones left.
    for (const QString& t : typed) {
        const QStringList p = t.split(QLatin1Char('='));
        bulk_rows::setRatio(options, baseUnit, p[0], p[1].toDouble());
    }
    QStringList got;
    for (size_t at : bulk_rows::largestFirst(options))
        got << QStringLiteral("%1 %2").arg(options[at].unit()).arg(options[at].entry["ConversionToBase"].get<double>());
    QCOMPARE(got, conversions);
    // The text is worked out from two neighbours: a tablet at 0.005 under a strip at 0.05 reads
    // "10". The largest unit reads "1" whatever was typed for it.
    QCOMPARE(bulk_rows::ratioText(options, QStringLiteral("Tablet")), tabletQty);
    QCOMPARE(bulk_rows::ratioText(options, QStringLiteral("Box")), QStringLiteral("1"));
}

void TestBulkAdd::freshRowPayload()
{
    BulkAddItem row = BulkAddItem::empty();
    // A new row has no server id yet, so it is known by a random UUID, which `removeItem` later
    // uses to find it.
    QCOMPARE(QUuid::fromString(row.id).version(), QUuid::Random);
    fill(row, QStringLiteral("Dolo 650"), QStringLiteral("B1"));
    const json p = row.toApiPayload();
    QStringList keys;
    for (auto it = p.begin(); it != p.end(); ++it)
        keys << qs(it.key());
    // The keys are compared in the order of the request, so one that is added, dropped or moved
    // fails here.
    QCOMPARE(keys, (QStringList{"name", "genericName", "manufacturer", "manufacturerId", "batchNumber", "barcode",
                                "hsnCode", "schedule", "mrpPrice", "purchasePrice", "sellingPrice", "gstPercent",
                                "stockQuantity", "freeQuantity", "minStockLevel", "unit", "packSize", "expiryDate",
                                "expiryAlertDays", "unitOptions", "categoryId", "rackNumber", "rackRow", "rackColumn"}));
    QVERIFY(p["schedule"] == json("General"));
    QVERIFY(p["unit"] == json("Strip"));
    // In nlohmann's json 10 and 10.0 compare equal, so the value alone would not show an integer
    // sent in place of a decimal. The type checks after it do.
    QVERIFY(p["minStockLevel"] == json(10.0));
    QVERIFY(p["minStockLevel"].is_number_float());
    QVERIFY(p["mrpPrice"].is_number_float());
    QVERIFY(p["expiryAlertDays"] == json(30));
    QVERIFY(p["expiryAlertDays"].is_number_integer());
    // Two kinds of "not given" are kept apart: these fields are sent as null, while the texts in
    // the next loop are sent as empty strings.
    for (const char* key : {"expiryDate", "unitOptions", "manufacturerId", "categoryId"})
        QVERIFY2(p[key].is_null(), key);
    for (const char* key : {"manufacturer", "barcode", "hsnCode", "packSize", "rackNumber"})
        QVERIFY(p[key] == json(""));

    row.expiryDate = bulk_rows::typeExpiry(QStringLiteral("05/2027")).expiry;
    row.manufacturerId = QString(); // an empty id is sent as none
    const json dated = row.toApiPayload();
    // The text sent is read back as a moment and turned to local time, so the check holds in
    // whatever time zone the test runs.
    QCOMPARE(QDateTime::fromString(qs(dated["expiryDate"].get<std::string>()), Qt::ISODateWithMs).toLocalTime(),
             QDateTime(QDate(2027, 5, 1), QTime(0, 0)));
    QVERIFY(dated["manufacturerId"].is_null());
}

void TestBulkAdd::saveSummaries()
{
    // `sent` counts the creates that reach the server, refused ones included. An empty `rows`
    // leaves the grid as it starts.
    struct Case {
        const char* name;
        std::vector<std::pair<QString, QString>> rows; // name, batch
        QStringList refused;
        QString message;
        int sent;
    };
    const std::vector<Case> cases{
        {"only empty rows", {}, {}, QStringLiteral("No valid unsaved items to save."), 0},
        {"a batch of spaces", {{"Dolo", "   "}}, {}, QStringLiteral("No valid unsaved items to save."), 0},
        {"three rows, the second failing",
         {{"Dolo", "B1"}, {"Crocin", "B2"}, {"Zinc", "B3"}},
         {"Crocin"},
         QStringLiteral("Save complete: 2 saved, 1 failed. Crocin: Batch already exists"),
         3},
        {"five failures name three",
         {{"A", "1"}, {"B", "2"}, {"C", "3"}, {"D", "4"}, {"E", "5"}},
         {"A", "B", "C", "D", "E"},
         QStringLiteral("Save complete: 0 saved, 5 failed. A: Batch already exists; B: Batch already exists; "
                        "C: Batch already exists"),
         5},
        {"all saved", {{"Dolo", "B1"}}, {}, QStringLiteral("Save complete: 1 saved successfully."), 1},
    };
    for (const Case& c : cases) {
        // A new server and holder for each case, so that counts, errors and saved marks do not
        // carry over.
        FakeServer server;
        server.refusedNames = c.refused;
        BulkAddNotifier holder(server.sources());
        for (size_t i = 0; i < c.rows.size(); ++i) {
            // The grid starts with some empty rows, and a row is added only when a case needs more
            // than are there.
            if (i >= holder.state().items.size())
                holder.addItem();
            fill(*holder.state().items[i], c.rows[i].first, c.rows[i].second);
        }
        await(holder.saveAll());
        QVERIFY2(holder.state().statusMessage == c.message, c.name);
        // Failures do not stop the run: with the second of three rows refused, all three are still
        // sent.
        QVERIFY2(int(server.created.size()) == c.sent, c.name);
        QVERIFY2(!holder.state().isSaving, c.name);
        // The inventory is announced as changed once for a run, and only if a row was saved: 3
        // sent with 1 refused gives 1, while 5 sent with 5 refused gives 0.
        QVERIFY2(server.inventoryChanged == (c.sent > int(c.refused.size()) ? 1 : 0), c.name);
    }
}

void TestBulkAdd::savedRowsAreNotSentAgainAndCountsLastUntilClearSaved()
{
    FakeServer server;
    server.refusedNames = {QStringLiteral("Crocin")};
    BulkAddNotifier holder(server.sources());
    fill(*holder.state().items[0], QStringLiteral("Dolo"), QStringLiteral("B1"));
    fill(*holder.state().items[1], QStringLiteral("Crocin"), QStringLiteral("B2"));
    await(holder.saveAll());
    QCOMPARE(holder.state().savedCount, 1);
    QCOMPARE(holder.state().failedCount, 1);
    // The refusal stays on the row itself, where the summary of a later run finds it again.
    QCOMPARE(holder.state().items[1]->errorMessage, std::optional(QStringLiteral("Batch already exists")));

    // The failed row's batch is cleared: it is not sent again, yet its old error is named by the next
    // run that fails on its own.
    holder.state().items[1]->batchNumber = QString();
    fill(*holder.state().items[2], QStringLiteral("Crocin"), QStringLiteral("B3"));
    // The rows were changed directly through their pointers, which the holder cannot notice, so it
    // has to be told.
    holder.notifyItemChanged();
    await(holder.saveAll());
    QCOMPARE(server.created.size(), size_t(3)); // Dolo once, Crocin B2, Crocin B3
    QCOMPARE(holder.state().statusMessage,
             std::optional(QStringLiteral("Save complete: 0 saved, 1 failed. Crocin: Batch already exists; Crocin: "
                                          "Batch already exists")));
    // The counts add up over the runs, 1 + 0 saved and 1 + 1 failed, while the message above tells
    // of the last run only.
    QCOMPARE(holder.state().savedCount, 1);
    QCOMPARE(holder.state().failedCount, 2);

    // Clear Saved drops the saved row and the counts; with nothing unsaved left, five new rows.
    holder.clearSaved();
    // Five rows less the saved one. The failed rows stay, for they are not saved.
    QCOMPARE(holder.state().items.size(), size_t(4));
    QCOMPARE(holder.state().savedCount, 0);
    QCOMPARE(holder.state().failedCount, 0);
    QVERIFY(!holder.state().statusMessage);
    for (const BulkAddItemPtr& row : holder.state().items)
        row->isSaved = true;
    holder.clearSaved();
    QCOMPARE(holder.state().items.size(), size_t(5));
    QVERIFY(holder.state().items[0]->isEmptyRow());
}

void TestBulkAdd::mapping_data()
{
    QTest::addColumn<bool>("fromMaster");
    QTest::addColumn<QString>("pack");          // master hits
    QTest::addColumn<QString>("unit");          // stock hits
    QTest::addColumn<QString>("unitOptions");   // stock hits; "-" for none
    QTest::addColumn<QString>("expectedUnit");
    QTest::addColumn<QStringList>("expectedOptions");
    // The word in the pack text picks the unit, and the single option takes the MRP of 120 as its
    // price. In the next row "box" wins although "strips" is there too, and in the one after it
    // tablets are sold by the strip.
    QTest::newRow("master: bottle") << true << "100 ml bottle" << "" << "-" << "Bottle" << QStringList{"Bottle 120 1"};
    QTest::newRow("master: box") << true << "1 box of 10 strips" << "" << "-" << "Box" << QStringList{"Box 120 1"};
    QTest::newRow("master: tablets") << true << "10 Tablets" << "" << "-" << "Strip" << QStringList{"Strip 120 1"};
    QTest::newRow("stock: []") << false << "" << "Strip" << "[]" << "Strip" << QStringList{"Strip 50 1"};
    // The list has no entry for the row's own unit, so one is put in front at the selling price of
    // 50 with conversion 1. The box keeps its own figures.
    QTest::newRow("stock: base entry put first")
        << false << "" << "Strip" << R"([{"Unit":"Box","Price":500,"ConversionToBase":10}])" << "Strip"
        << QStringList{"Strip 50 1", "Box 500 10"};
    // Keys in either letter case are read. The tablet keeps its price of 0, the strip takes 50 and
    // gets conversion 1 for the one it lacks, and the entry with a blank unit is dropped.
    QTest::newRow("stock: price 0 takes the selling price only for the base unit")
        << false << "" << "Strip"
        << R"([{"unit":"Tablet","price":0,"conversionToBase":0.1},{"Unit":"Strip","Price":0},{"Unit":" ","Price":3}])"
        << "Strip" << QStringList{"Tablet 0 0.1", "Strip 50 1"};
    // Text that does not parse leaves the row with its base unit alone, just as an empty list
    // does.
    QTest::newRow("stock: not JSON") << false << "" << "Vial" << "[{" << "Vial" << QStringList{"Vial 50 1"};
}

void TestBulkAdd::mapping()
{
    QFETCH(bool, fromMaster);
    QFETCH(QString, pack);
    QFETCH(QString, unit);
    QFETCH(QString, unitOptions);
    QFETCH(QString, expectedUnit);
    QFETCH(QStringList, expectedOptions);
    FakeServer server;
    server.manufacturers[QStringLiteral("cipla")] = QStringLiteral("mf-9");
    BulkAddNotifier holder(server.sources());
    // "-" stands for a hit with no options at all, which is not the same as one whose options are
    // the text "[]".
    const MasterDrugSearchResult hit =
        fromMaster ? masterHit(QStringLiteral("Azee 500"), pack)
                   : stockHit(QStringLiteral("Azee 500"), unit, unitOptions == QLatin1String("-") ? std::nullopt : std::optional(unitOptions));
    const QString toast = holder.addOrMapDrug(hit);
    QCOMPARE(toast, fromMaster ? QStringLiteral("Auto-filled from Master Database: Azee 500")
                               : QStringLiteral("Mapped from existing Inventory: Azee 500"));
    // No index is passed to the mapping, so it takes the first empty row, which in a new grid is
    // row 0.
    const BulkAddItem& row = *holder.state().items[0];
    QCOMPARE(row.name, QStringLiteral("Azee 500"));
    QCOMPARE(row.unit, expectedUnit);
    QCOMPARE(optionsOf(row.unitOptions), expectedOptions);
    if (fromMaster) {
        // The hit has no selling price of its own, so the row sells at the MRP.
        QCOMPARE(row.sellingPrice, 120.0);
        QCOMPARE(row.gstPercent, 12.0);
        // A master hit knows no batch. The row gets an empty text and not an absent value, and
        // cannot be saved until someone types one.
        QCOMPARE(row.batchNumber, std::optional(QString()));
        QCOMPARE(row.manufacturerId, std::optional(QStringLiteral("mf-9")));
    } else {
        QCOMPARE(row.sellingPrice, 50.0);
        QCOMPARE(row.purchasePrice, 40.0);
        QCOMPARE(row.stockQuantity, 30.0);
        QCOMPARE(row.batchNumber, std::optional(QStringLiteral("B-77")));
        QCOMPARE(row.expiryDisplay(), QStringLiteral("03/27"));
    }
}

void TestBulkAdd::mappingChoosesItsRow()
{
    FakeServer server;
    BulkAddNotifier holder(server.sources());
    // A hit without a pack text: only the choice of the row matters in this test.
    const MasterDrugSearchResult hit = masterHit(QStringLiteral("Azee"), std::nullopt);
    fill(*holder.state().items[0], QStringLiteral("Typed"), QStringLiteral("T1"));

    // An index beyond the grid: the first empty row.
    holder.addOrMapDrug(hit, 42);
    QCOMPARE(holder.state().items[1]->name, QStringLiteral("Azee"));
    QCOMPARE(holder.state().items[0]->name, QStringLiteral("Typed"));

    // Mapping onto a saved row fills it and keeps it saved, so the next Save All does not send it.
    holder.state().items[3]->name = QStringLiteral("Sent");
    holder.state().items[3]->batchNumber = QStringLiteral("S1");
    holder.state().items[3]->isSaved = true;
    holder.addOrMapDrug(masterHit(QStringLiteral("Zinc"), std::nullopt), 3);
    QCOMPARE(holder.state().items[3]->name, QStringLiteral("Zinc"));
    QVERIFY(holder.state().items[3]->isSaved);
    QVERIFY(holder.state().items[2]->name.isEmpty());
    // A master hit empties the batch, so it is set again. Without it the row would be passed over
    // for its missing batch, and the test would prove nothing about the saved mark.
    holder.state().items[3]->batchNumber = QStringLiteral("S1");
    await(holder.saveAll());
    // The row mapped at the start is unsaved too, but it has no batch and so is not sent.
    QCOMPARE(server.created.size(), size_t(1)); // "Typed" alone
    QCOMPARE(server.created[0]["name"].get<std::string>(), std::string("Typed"));
    // Fills row 2, so that row 4 is the last empty one and can be used up below.
    holder.addOrMapDrug(masterHit(QStringLiteral("Zinc"), std::nullopt), 2);

    // A target inside the grid is taken, filled or not.
    holder.addOrMapDrug(masterHit(QStringLiteral("Pan 40"), std::nullopt), 0);
    QCOMPARE(holder.state().items[0]->name, QStringLiteral("Pan 40"));

    // No empty row left: one is appended and filled.
    holder.state().items[4]->name = QStringLiteral("Full");
    holder.addOrMapDrug(masterHit(QStringLiteral("Last"), std::nullopt));
    QCOMPARE(holder.state().items.size(), size_t(6));
    QCOMPARE(holder.state().items[5]->name, QStringLiteral("Last"));
}

// The compact sheet's auto-fill against the grid's mapping of the same hits: no manufacturer looked up
// by name, the free quantity of a stock hit kept, no server record asked for (and a grid mapping's
// record still on its way is not taken either).
void TestBulkAdd::editSheetExpiry_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDate>("expected"); // invalid: no expiry
    // The sheet sets the 28th, a day that every month has, where the grid's typing sets the 1st
    // for the same text.
    QTest::newRow("MM/YY") << "06/26" << QDate(2026, 6, 28);
    QTest::newRow("digits alone") << "0626" << QDate(2026, 6, 28);
    // The separator is not tied to the slash: "12-27" is December 2027.
    QTest::newRow("other separators") << "12-27" << QDate(2027, 12, 28);
    QTest::newRow("MM/YYYY") << "06/2026" << QDate(2026, 6, 28);
    // Only four or six digits make a month and a year; three or five give no expiry.
    QTest::newRow("three digits") << "062" << QDate();
    QTest::newRow("five digits") << "06202" << QDate();
    QTest::newRow("month 13") << "13/26" << QDate();
    QTest::newRow("month 00") << "00/26" << QDate();
    QTest::newRow("empty") << "" << QDate();
}

void TestBulkAdd::editSheetExpiry()
{
    QFETCH(QString, typed);
    QFETCH(QDate, expected);
    const std::optional<QDateTime> got = bulk_rows::editSheetExpiry(typed);
    QCOMPARE(got.has_value(), expected.isValid());
    if (got)
        QCOMPARE(*got, QDateTime(expected, QTime(0, 0)));
}

void TestBulkAdd::sheetFillTakesTheHitAlone()
{
    FakeServer server;
    server.manufacturers[QStringLiteral("cipla")] = QStringLiteral("mf-9");
    server.records[QStringLiteral("inv-7")] = json{{"id", "inv-7"}, {"genericName", "Azithromycin"}, {"barcode", "8901"}};
    Gate gate;
    // Holds back the medicine record, so that the sheet can fill the row while the grid's request
    // for it is still open.
    server.recordGate = &gate;
    BulkAddNotifier holder(server.sources());
    BulkAddItem& first = *holder.state().items[0];
    BulkAddItem& second = *holder.state().items[1];
    // Marks set beforehand: the manufacturer must survive the sheet's fill although the server
    // knows an id for the hit's name, and the free quantities show which hits empty them.
    first.manufacturerId = QStringLiteral("mf-1");
    first.freeQuantity = 2;
    second.freeQuantity = 3;

    QCOMPARE(holder.fillRowFromSheet(masterHit(QStringLiteral("Azee 500"), std::nullopt), 0),
             QStringLiteral("Auto-filled from Master Database: Azee 500"));
    QCOMPARE(first.name, QStringLiteral("Azee 500"));
    QCOMPARE(first.manufacturerId, std::optional(QStringLiteral("mf-1")));
    QCOMPARE(first.freeQuantity, 0.0); // a master hit empties it, as in the grid

    holder.addOrMapDrug(stockHit(QStringLiteral("Azee"), QStringLiteral("Strip"), std::nullopt), 1); // its record waits
    // Set again because the grid's mapping has just emptied it.
    second.freeQuantity = 3;
    QCOMPARE(holder.fillRowFromSheet(stockHit(QStringLiteral("Azee"), QStringLiteral("Strip"), std::nullopt), 1),
             QStringLiteral("Mapped from existing Inventory: Azee"));
    QCOMPARE(second.freeQuantity, 3.0);
    QCOMPARE(second.stockQuantity, 30.0);
    // The record asked for by the grid's mapping arrives only now, after the sheet has filled the
    // row, and must change nothing in it.
    gate.open();
    settleEvents();
    QVERIFY(second.genericName.isEmpty());
    QVERIFY(!second.barcode || second.barcode->isEmpty());

    // The grid's mapping does all three.
    holder.addOrMapDrug(masterHit(QStringLiteral("Azee 500"), std::nullopt), 0);
    QCOMPARE(first.manufacturerId, std::optional(QStringLiteral("mf-9")));
    holder.addOrMapDrug(stockHit(QStringLiteral("Azee"), QStringLiteral("Strip"), std::nullopt), 1);
    QCOMPARE(second.freeQuantity, 0.0);
    // The gate is already open, so this time the record comes in and completes the row.
    settleEvents();
    QCOMPARE(second.genericName, QStringLiteral("Azithromycin"));
}

void TestBulkAdd::enrichmentFillsOnlyEmptyFieldsOfALiveRow()
{
    FakeServer server;
    Gate gate;
    server.recordGate = &gate;
    // The record disagrees with the hit on the HSN code and offers a second unit, so the checks
    // can tell which source each field was taken from.
    server.records[QStringLiteral("inv-7")] =
        json{{"id", "inv-7"},       {"genericName", "Azithromycin"}, {"barcode", "8901"},
             {"hsnCode", "3004"},   {"categoryId", "cat-2"},         {"manufacturerId", "mf-3"},
             {"rackNumber", "R9"},
             {"unitOptions", json::array({json{{"Unit", "Strip"}, {"Price", 0}}, json{{"Unit", "Tablet"}, {"Price", 5}, {"ConversionToBase", 0.1}}})}};
    BulkAddNotifier holder(server.sources());
    MasterDrugSearchResult hit = stockHit(QStringLiteral("Azee"), QStringLiteral("Strip"), std::nullopt);
    hit.hsnCode = QStringLiteral("3003");
    holder.addOrMapDrug(hit);
    // The first row is removed before the record comes; the second is mapped twice and the first
    // answer is no longer its own; the third is completed.
    holder.addOrMapDrug(hit);
    // Each mapping without an index takes the next empty row, so the same hit now fills rows 0, 1
    // and 2, and three requests for its record are waiting.
    holder.addOrMapDrug(hit);
    MasterDrugSearchResult other = stockHit(QStringLiteral("Other"), QStringLiteral("Strip"), std::nullopt);
    // No record exists under this id, so the second mapping of row 1 brings nothing of its own.
    // Any barcode found there would be from the first request.
    other.id = QStringLiteral("gone");
    holder.addOrMapDrug(other, 1);
    // Shared pointers, taken before the removal: they keep the removed row alive for inspection
    // and stay on the same rows when the indexes shift.
    const BulkAddItemPtr removed = holder.state().items[0];
    const BulkAddItemPtr remapped = holder.state().items[1];
    const BulkAddItemPtr completed = holder.state().items[2];
    holder.removeItem(removed->id);
    gate.open();
    settleEvents();

    QCOMPARE(completed->genericName, QStringLiteral("Azithromycin"));
    QCOMPARE(completed->barcode, std::optional(QStringLiteral("8901")));
    QCOMPARE(completed->hsnCode, std::optional(QStringLiteral("3003"))); // the hit's stays
    QCOMPARE(completed->categoryId, std::optional(QStringLiteral("cat-2")));
    QCOMPARE(completed->rackNumber, std::optional(QStringLiteral("R9")));
    // The hit had no options, so the tablet can only come from the record. Its strip entry has
    // price 0 and takes the row's selling price of 50.
    QCOMPARE(optionsOf(completed->unitOptions), (QStringList{"Strip 50 1", "Tablet 5 0.1"}));
    QCOMPARE(remapped->name, QStringLiteral("Other"));
    QVERIFY(!remapped->barcode || remapped->barcode->isEmpty());
    QVERIFY(removed->genericName.isEmpty());
}

void TestBulkAdd::signOutKeepsRowsAndARunningSave()
{
    // The server and the gate are declared before the container, so they outlive the holder and
    // the creates waiting in it.
    FakeServer server;
    Gate gate;
    server.createGate = &gate;
    ProviderContainer root({overrideProvider(bulkAddProvider, [&server](Ref&) {
        return std::make_unique<BulkAddNotifier>(server.sources());
    })});
    BulkAddNotifier& holder = root.read(bulkAddProvider);
    fill(*holder.state().items[0], QStringLiteral("Dolo"), QStringLiteral("B1"));
    fill(*holder.state().items[1], QStringLiteral("Crocin"), QStringLiteral("B2"));
    // Not awaited: the run stops at the closed gate with its first create, and the test goes on
    // while it is under way.
    holder.saveAll();
    QVERIFY(holder.state().isSaving);

    // Signing in and out keep the holder: its rows stay and the run goes on to its end.
    root.discard(Lifetime::signedIn);
    // The addresses are compared, so a new holder with equal rows would not pass.
    QCOMPARE(&root.read(bulkAddProvider), &holder);
    gate.open();
    settleEvents();
    QCOMPARE(server.created.size(), size_t(2));
    const BulkAddState& after = root.read(bulkAddProvider).state();
    QCOMPARE(after.items[0]->name, QStringLiteral("Dolo"));
    QVERIFY(after.items[0]->isSaved && after.items[1]->isSaved);
    QVERIFY(!after.isSaving);
}

void TestBulkAdd::aRowBeingSentTakesNoEdit()
{
    // While a row's create is on the way its cells, its sheet and its removal are closed to edits, so
    // the row marked saved holds what the server got; the row after it stays open until its turn.
    FakeServer server;
    Gate gate;
    server.createGate = &gate;
    BulkAddNotifier holder(server.sources());
    fill(*holder.state().items[0], QStringLiteral("Dolo"), QStringLiteral("B1"));
    // The quantity the server must receive; the attempt to type 99 during the save must not reach
    // it.
    holder.state().items[0]->stockQuantity = 10;
    fill(*holder.state().items[1], QStringLiteral("Crocin"), QStringLiteral("B2"));
    BulkAddGridModel grid({});
    // The model is given the same row pointers that the holder keeps, so it sees a row being sent
    // or saved without being set again.
    grid.setItems(holder.state().items);
    const BulkAddItemPtr first = holder.state().items[0];
    const BulkAddItemPtr second = holder.state().items[1];
    const QModelIndex qty = grid.index(0, bulk_grid::Qty);
    const QModelIndex secondQty = grid.index(1, bulk_grid::Qty);

    // The rows are sent one at a time. The closed gate leaves the first on its way and the second
    // waiting for its turn.
    holder.saveAll();
    QVERIFY(holder.state().isSaving);
    QVERIFY(!(grid.flags(qty) & Qt::ItemIsEditable));
    QVERIFY(!grid.setData(qty, QStringLiteral("99")));
    // The sheet reads the row through its own fields object, so the lock has to hold there as well
    // as in the grid's flags.
    QVERIFY(!bulkRowFields(first).editable());
    QVERIFY(grid.flags(secondQty) & Qt::ItemIsEditable); // not sent yet: still open
    // Removing a row that is being sent is ignored: it is still at the front afterwards.
    holder.removeItem(first->id);
    QCOMPARE(holder.state().items.front(), first);

    gate.open();
    settleEvents();
    QCOMPARE(server.created.size(), size_t(2));
    QCOMPARE(server.created[0]["stockQuantity"].get<double>(), 10.0);
    QVERIFY(first->isSaved && !first->isSending);
    QCOMPARE(first->stockQuantity, 10.0);
    QVERIFY(second->isSaved);
    QVERIFY(!holder.state().isSaving);

    // Once saved, the row takes edits again and stays saved: the next Save All does not send it.
    QVERIFY(grid.flags(qty) & Qt::ItemIsEditable);
    QVERIFY(grid.setData(qty, QStringLiteral("12")));
    QVERIFY(bulkRowFields(first).editable());
    QCOMPARE(first->stockQuantity, 12.0);
    QVERIFY(first->isSaved);
    // The edit did not make the row unsaved, so this run finds nothing to send and the count stays
    // at two.
    holder.saveAll();
    settleEvents();
    QCOMPARE(server.created.size(), size_t(2));
}

void TestBulkAdd::searchCard()
{
    using namespace std::chrono_literals;
    // Set up before the search and the card, so that their pauses run on the clock the test moves.
    MockClock clock;
    FakeStore store;
    store.stock = 20;
    store.drugs = 20; // the first repeats a stock name in other letters: shown once
    std::vector<MasterDrugSearchResult> chosen;
    BulkMasterSearch search(store.sources(), [&](const MasterDrugSearchResult& hit) {
        chosen.push_back(hit);
        return QStringLiteral("chosen");
    });
    MasterSearchCard card(search, bulkSearchLook());
    card.resize(700, 600);
    // Shown because the checks below ask whether the list is visible, which Qt answers with no for
    // a child of a hidden widget.
    card.show();

    // One character (blanks aside) searches nothing; two search after the pause, as typed.
    QTest::keyClicks(card.field(), QStringLiteral(" p "));
    clock.advance(200ms);
    QVERIFY(store.searched.isEmpty());
    QTest::keyClick(card.field(), Qt::Key_A);
    // 149 ms and then 1 ms more pin the pause at 150 ms after the last key, with nothing searched
    // before that.
    clock.advance(149ms);
    QVERIFY(store.searched.isEmpty());
    clock.advance(1ms);
    settleEvents();
    QCOMPARE(store.searched.first(), QStringLiteral(" p a"));
    // 20 stock rows and 20 master rows, less the one that repeats a stock name in capitals, make
    // 39.
    QCOMPARE(card.hitList()->model()->rowCount(), 39);
    // The stock hits come first, at 0 to 19, and the master hits follow from 20.
    QVERIFY(!search.hits()[19].isFromMaster);
    QVERIFY(search.hits()[20].isFromMaster);
    QCOMPARE(card.highlight(), std::optional<int>(0));

    // Up on the first stays; Down to the fifth scrolls to 4 x 72 - 280 + 72 = 80.
    QTest::keyClick(card.field(), Qt::Key_Up);
    QCOMPARE(card.highlight(), std::optional<int>(0));
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(card.field(), Qt::Key_Down);
    QCOMPARE(card.highlight(), std::optional<int>(4));
    QCOMPARE(card.hitList()->verticalScrollBar()->value(), 80);
    for (int i = 0; i < 50; ++i)
        QTest::keyClick(card.field(), Qt::Key_Down);
    // Fifty steps down from 4 stop at the last of the 39 hits, index 38, and do not wrap round to
    // the top.
    QCOMPARE(card.highlight(), std::optional<int>(38));

    QTest::keyClick(card.field(), Qt::Key_Return);
    settleEvents();
    QCOMPARE(chosen.size(), size_t(1));
    // The master row numbered 0 was the duplicate, so rows 1 to 19 sit at indexes 20 to 38 and the
    // last hit is number 19.
    QCOMPARE(chosen[0].name, QStringLiteral(" p a m19"));
    // A choice empties the field and hides the list, which leaves the card ready for the next
    // search.
    QVERIFY(card.field()->text().isEmpty());
    QVERIFY(!card.hitList()->isVisible());

    // Twenty stock hits and twenty master hits of other names: forty.
    store.repeatFirst = false;
    QTest::keyClicks(card.field(), QStringLiteral("ab"));
    clock.advance(150ms);
    settleEvents();
    QCOMPARE(card.hitList()->model()->rowCount(), 40);
    card.field()->clear();
    QVERIFY(!card.hitList()->isVisible());

    // Enter with no highlight takes the first hit; with no hits it reaches the field and chooses nothing.
    QTest::keyClicks(card.field(), QStringLiteral("pa"));
    clock.advance(150ms);
    settleEvents();
    // A finished search highlights its first hit, so the highlight has to be taken away to reach
    // this case.
    static_cast<MasterHitsModel*>(card.hitList()->model())->setHighlight(std::nullopt);
    QTest::keyClick(card.field(), Qt::Key_Return);
    settleEvents();
    QCOMPARE(chosen.size(), size_t(2));
    QCOMPARE(chosen[1].name, QStringLiteral("pa 0"));
    // The choice just made has emptied the hits, so this second Return finds nothing to choose.
    QTest::keyClick(card.field(), Qt::Key_Return);
    QCOMPARE(chosen.size(), size_t(2));
}

void TestBulkAdd::staleSearchIsDropped()
{
    using namespace std::chrono_literals;
    MockClock clock;
    FakeStore store;
    store.stock = 2;
    BulkMasterSearch search(store.sources(), {});
    search.setText(QStringLiteral("slow"));
    // The pause ends and the search starts, then sleeps in the store with its answer still to
    // come.
    clock.advance(150ms); // waits a second on the store
    QVERIFY(search.isSearching());
    search.setText(QStringLiteral("quick"));
    clock.advance(150ms);
    settleEvents();
    // The store has 2 stock rows and no master rows. The newer search shows its hits without
    // waiting for the older one.
    QCOMPARE(search.hits().size(), size_t(2));
    QCOMPARE(search.hits()[0].name, QStringLiteral("quick 0"));
    // Well past the older search's second, so its answer has certainly come in by the next check.
    clock.advance(2s);
    settleEvents();
    QCOMPARE(search.hits()[0].name, QStringLiteral("quick 0")); // the older search's hits came late
    QVERIFY(!search.isSearching());
}

// A hit chosen while a pause is running searches nothing after it (the list stays empty); a text cut
// below two letters while a search runs drops that search's hits.
void TestBulkAdd::aChoiceOrAShortTextEndsTheSearch()
{
    using namespace std::chrono_literals;
    MockClock clock;
    FakeStore store;
    store.stock = 2;
    std::vector<MasterDrugSearchResult> chosen;
    BulkMasterSearch search(store.sources(), [&](const MasterDrugSearchResult& hit) {
        chosen.push_back(hit);
        return QString();
    });
    search.setText(QStringLiteral("pa"));
    clock.advance(150ms);
    settleEvents();
    QCOMPARE(search.hits().size(), size_t(2));
    // A copy, because choosing empties the list of hits that a reference would point into.
    const MasterDrugSearchResult hit = search.hits()[0];
    // One search adds an entry for each of the two sources, so an unchanged size means that
    // neither was asked.
    const qsizetype asked = store.searched.size();
    // Starts a pause of its own, and the choice in the next line has to cancel it.
    search.setText(QStringLiteral("pan"));
    await(search.choose(hit));
    clock.advance(150ms);
    settleEvents();
    QCOMPARE(chosen.size(), size_t(1));
    QCOMPARE(store.searched.size(), asked);
    QVERIFY(search.hits().empty());

    search.setText(QStringLiteral("slow"));
    clock.advance(150ms); // waits a second on the store
    QVERIFY(search.isSearching());
    search.setText(QStringLiteral("s"));
    // A text that is too short ends the search at once, without a pause and without waiting for
    // the store.
    QVERIFY(!search.isSearching());
    // Lets the sleeping search finish; its two hits must not show up under the shorter text.
    clock.advance(2s);
    settleEvents();
    QVERIFY(search.hits().empty());
    QVERIFY(!search.isSearching());
}

// Runs on a full QApplication, since the search card and its list are widgets.
QTEST_MAIN(TestBulkAdd)
#include "tst_bulk_add.moc"

// The bulk edit grid's rows without a screen: reading a medicine into a row, telling a changed row from
// an unchanged one, the update request, the page count, and the save run with its summary, its
// replacement of saved rows and the holder kept over a sign-out.

#include "core/container/provider_container.h"
#include "features/inventory/providers/bulk_edit_provider.h"
#include "services/inventory_service.h"
#include "support/await.h"
#include "support/gate.h"
#include "support/settle.h"

#include <QTest>

using namespace kelvora;
using namespace kelvora::testing;

namespace {

// A full record as the server would send it, with the unit options as JSON text inside a string.
// Several tests rest on its values: stock 40, alert days 60, Strip before Tablet, whole numbers
// for most figures. Barcode, rack row and rack column are left out on purpose of showing their
// defaults in updateRequest.
json medicine(const QString& id, const QString& name)
{
    return json{{"id", ss(id)},        {"name", ss(name)},       {"batchNumber", "B-" + ss(id)}, {"genericName", "Paracetamol"},
                {"unit", "Strip"},     {"hsnCode", "3004"},      {"packSize", "10 tabs"},        {"schedule", "H"},
                {"expiryDate", "2027-05-31T00:00:00.000Z"},      {"stockQuantity", 40},          {"freeQuantity", 0},
                {"purchasePrice", 20.5},                         {"mrpPrice", 32},               {"sellingPrice", 30},
                {"gstPercent", 12},    {"minStockLevel", 10},    {"expiryAlertDays", 60},        {"categoryId", "cat-1"},
                {"manufacturerId", "mf-1"},                      {"manufacturer", "Cipla"},
                {"unitOptions", R"([{"Unit":"Strip","Price":30,"ConversionToBase":1},{"Unit":"Tablet","Price":3,"ConversionToBase":0.1}])"},
                {"rackNumber", "R1"}};
}

// Answers the holder's calls from memory and notes what was asked. The functions from sources()
// keep a pointer to this object, so it has to outlive the holder; the tests therefore declare it
// first.
struct FakeServer {
    // Pages are cut from this list in its order; updates do not change it.
    std::vector<json> medicines;
    QStringList refusedIds;                    // updates of these ids fail
    std::vector<std::pair<QString, json>> sent; // (id, body) of every update
    // Page number, page size and search text of each load, failed ones included.
    std::vector<std::tuple<int, int, QString>> pagesAsked;
    bool loadFails = false;
    // Not owned. When set, an update waits at it until the test opens it; null lets updates
    // through at once.
    Gate* updateGate = nullptr;
    int medicinesChanged = 0;

    // A static function that takes self and the search by value: a coroutine keeps its parameters
    // in its own frame, so it does not depend on the lambda or the temporaries of the call after a
    // suspension.
    static QCoro::Task<Result<PaginatedMedicinesDto>> page(FakeServer* self, int page, int size, QString search)
    {
        // Noted before the failure is decided, so a load that fails still counts as asked.
        self->pagesAsked.emplace_back(page, size, search);
        if (self->loadFails)
            co_return Failure(QStringLiteral("Failed to load medicines"), 500);
        PaginatedMedicinesDto dto;
        // The total is that of the whole list, not of the page, as the page count is worked out
        // from it.
        dto.total = qint64(self->medicines.size());
        // Pages count from 1. Page 3 of 120 records at size 50 runs from index 100 and ends at
        // 119, which gives 20 items; a page past the end is empty.
        for (size_t i = size_t((page - 1) * size); i < self->medicines.size() && i < size_t(page * size); ++i)
            dto.items.push_back(self->medicines[i]);
        co_return Success{std::move(dto)};
    }
    // The body is a parameter by value, so what was handed over at the call is what gets noted,
    // even when the row is edited while the update waits at the gate.
    static QCoro::Task<Result<json>> update(FakeServer* self, QString id, json body)
    {
        if (self->updateGate)
            co_await self->updateGate->pass();
        // Noted after the gate and before the refusal: a waiting update is not in the list yet, a
        // refused one is.
        self->sent.emplace_back(id, body);
        if (self->refusedIds.contains(id))
            co_return Failure(QStringLiteral("Stock cannot be negative %1").arg(id), 400);
        // The reply carries no record, so the holder has to build the saved row from what it sent.
        co_return Success(json::object());
    }
    BulkEditNotifier::Sources sources()
    {
        BulkEditNotifier::Sources s;
        s.loadPage = [this](int p, int size, QString search) { return page(this, p, size, std::move(search)); };
        s.updateMedicine = [this](QString id, json body) { return update(this, std::move(id), std::move(body)); };
        // Counts the calls that tell the rest of the application that medicines have changed.
        s.medicinesChanged = [this] { ++medicinesChanged; };
        return s;
    }
};

// Each option is compared as its JSON text, so 1 and 1.0, or a different order of keys, would show
// as a difference.
QStringList unitsOf(const PurchaseUnitOptions& options)
{
    QStringList out;
    for (const PurchaseUnitOption& o : options)
        out << QString::fromStdString(o.entry.dump());
    return out;
}

} // namespace

// A slot whose name ends in _data fills the table for the slot of the same name, which then runs
// once for each row. No slot shares a server or a holder with another.
class TestBulkEdit : public QObject {
    Q_OBJECT
private slots:
    void readingARecord_data();
    void readingARecord();
    void changedOrNot_data();
    void changedOrNot();
    void updateRequest();
    void pageCount_data();
    void pageCount();
    void loadsPagesAndKeepsRowsOnAFailedLoad();
    void saveRunSummaryAndSavedRows();
    void nothingToSaveAndNothingSaved();
    void signOutKeepsRowsAndARunningSave();
    void editsTypedDuringItsSaveAreKept();
};

// Values of the wrong kind must give a default or nothing, not an error. The schedule column holds
// plain text, so a marker stands for a schedule that is not set.
void TestBulkEdit::readingARecord_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QString>("schedule"); // "<none>" for none
    QTest::addColumn<QStringList>("units");
    QTest::addColumn<int>("alertDays");
    QTest::addColumn<QString>("unit");
    const QStringList none;
    const QStringList strip{R"({"Unit":"Strip","Price":30,"ConversionToBase":1})"};
    QTest::newRow("schedule 1") << QByteArray(R"({"schedule":1})") << "H" << none << 30 << "Strip";
    QTest::newRow("schedule 2") << QByteArray(R"({"schedule":2})") << "H1" << none << 30 << "Strip";
    QTest::newRow("schedule 3") << QByteArray(R"({"schedule":3})") << "X" << none << 30 << "Strip";
    // Numbers other than 1, 2 and 3 become General, here 0 and below 7.
    QTest::newRow("schedule 0") << QByteArray(R"({"schedule":0})") << "General" << none << 30 << "Strip";
    QTest::newRow("schedule 7") << QByteArray(R"({"schedule":7})") << "General" << none << 30 << "Strip";
    QTest::newRow("schedule text") << QByteArray(R"({"schedule":"H1"})") << "H1" << none << 30 << "Strip";
    // A missing schedule stays unset when it is read; General is put in later, when the request is
    // built.
    QTest::newRow("schedule absent") << QByteArray(R"({})") << "<none>" << none << 30 << "Strip";
    QTest::newRow("schedule a list") << QByteArray(R"({"schedule":[1]})") << "<none>" << none << 30 << "Strip";
    QTest::newRow("units empty text") << QByteArray(R"({"unitOptions":""})") << "<none>" << none << 30 << "Strip";
    QTest::newRow("units not JSON") << QByteArray(R"({"unitOptions":"[{oops"})") << "<none>" << none << 30 << "Strip";
    // The text parses, but to an object and not to a list, so there are no units.
    QTest::newRow("units JSON text of an object") << QByteArray(R"({"unitOptions":"{\"Unit\":\"Strip\"}"})") << "<none>" << none << 30 << "Strip";
    QTest::newRow("units JSON text")
        << QByteArray(R"({"unitOptions":"[{\"Unit\":\"Strip\",\"Price\":30,\"ConversionToBase\":1}]"})") << "<none>" << strip << 30 << "Strip";
    // A real list and the JSON text of the same list must give the same row.
    QTest::newRow("units a list") << QByteArray(R"({"unitOptions":[{"Unit":"Strip","Price":30,"ConversionToBase":1}]})") << "<none>"
                                  << strip << 30 << "Strip";
    QTest::newRow("units a number") << QByteArray(R"({"unitOptions":5})") << "<none>" << none << 30 << "Strip";
    // Fractions of a day are cut off and not rounded: 45.9 becomes 45.
    QTest::newRow("alert days and unit given") << QByteArray(R"({"expiryAlertDays":45.9,"unit":"Bottle"})") << "<none>" << none << 45
                                               << "Bottle";
    // Null counts as missing, so the defaults of 30 days and Strip apply.
    QTest::newRow("alert days and unit null") << QByteArray(R"({"expiryAlertDays":null,"unit":null})") << "<none>" << none << 30
                                              << "Strip";
}

void TestBulkEdit::readingARecord()
{
    QFETCH(QByteArray, record);
    QFETCH(QString, schedule);
    QFETCH(QStringList, units);
    QFETCH(int, alertDays);
    QFETCH(QString, unit);
    const BulkEditItem row = BulkEditItem::fromApi(json::parse(record.toStdString()));
    QCOMPARE(row.schedule.value_or(QStringLiteral("<none>")), schedule);
    QCOMPARE(unitsOf(row.unitOptions), units);
    QCOMPARE(row.expiryAlertDays, alertDays);
    QCOMPARE(row.unit, unit);
    // A row just read is unchanged, also when defaults have been filled in for missing fields.
    QVERIFY(!row.isDirty());
}

// Pairs one edit with whether it must count as a change. Name, batch and manufacturer name are not
// compared, so editing one of them alone leaves the row clean.
void TestBulkEdit::changedOrNot_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<int>("change");
    QTest::addColumn<bool>("dirty");
    // The numbers are used by the switch in changedOrNot, which cannot see these names. A new
    // entry belongs at the end, or the cases there no longer match.
    enum { Name, Batch, ManufacturerName, Pack, PackTypedAndErased, PriceAsReal, Price, UnitRemovedAndAdded, LastUnitAgain, ExpirySameDay,
           ExpiryOtherSpec, GenericName };
    const QByteArray full = QByteArray::fromStdString(medicine(QStringLiteral("m1"), QStringLiteral("Dolo")).dump());
    // A record without pack size, units or expiry, for the rows about a field that was absent.
    const QByteArray bare = QByteArray(R"({"id":7,"name":"Dolo","sellingPrice":30})");
    QTest::newRow("name only") << full << int(Name) << false;
    QTest::newRow("batch only") << full << int(Batch) << false;
    QTest::newRow("manufacturer name only") << full << int(ManufacturerName) << false;
    QTest::newRow("absent pack typed") << bare << int(Pack) << true;
    QTest::newRow("absent pack typed and erased: empty is not none") << bare << int(PackTypedAndErased) << true;
    QTest::newRow("price 30 written as 30.0") << full << int(PriceAsReal) << false;
    QTest::newRow("price changed") << full << int(Price) << true;
    QTest::newRow("first unit removed and added: moved to the end") << full << int(UnitRemovedAndAdded) << true;
    QTest::newRow("last unit removed and added: same list") << full << int(LastUnitAgain) << false;
    QTest::newRow("expiry set to the same moment") << full << int(ExpirySameDay) << false;
    QTest::newRow("expiry the same moment as local time") << full << int(ExpiryOtherSpec) << true;
    QTest::newRow("generic name") << full << int(GenericName) << true;
}

void TestBulkEdit::changedOrNot()
{
    QFETCH(QByteArray, record);
    QFETCH(int, change);
    QFETCH(bool, dirty);
    BulkEditItem row = BulkEditItem::fromApi(json::parse(record.toStdString()));
    // Takes the named unit out, so that the caller can add it again at the end of the list.
    const auto removeUnit = [&](const QString& unit) {
        std::erase_if(row.unitOptions, [&](const PurchaseUnitOption& o) { return o.unit() == unit; });
    };
    switch (change) {
    case 0: row.name = QStringLiteral("Dolo 650"); break;
    case 1: row.batchNumber = QStringLiteral("NEW"); break;
    case 2: row.manufacturer = QStringLiteral("Sun"); break;
    case 3: row.packSize = QStringLiteral("15"); break;
    // Assigning an empty string still sets the optional, so the row goes from no pack size to an
    // empty one, which counts as a change.
    case 4: row.packSize = QString(); break;
    // The record has the whole number 30 for the price and for the unit's price; both are now
    // reals. Equal numbers of a different kind are no change.
    case 5: row.sellingPrice = 30.0; row.unitOptions[0].entry["Price"] = 30.0; break;
    case 6: row.mrpPrice = 33; break;
    // Strip was first, so the list now reads Tablet, Strip: the same options in another order,
    // which is a change.
    case 7: removeUnit(QStringLiteral("Strip")); row.unitOptions.push_back(PurchaseUnitOption::make(QStringLiteral("Strip"), 30, 1)); break;
    // Tablet was already last, so the list ends up as it began.
    case 8: removeUnit(QStringLiteral("Tablet")); row.unitOptions.push_back(PurchaseUnitOption::make(QStringLiteral("Tablet"), 3, 0.1)); break;
    // Built in UTC like the value read from the record, since the next case shows that the same
    // moment held as local time is a change.
    case 9: row.expiryDate = QDateTime(QDate(2027, 5, 31), QTime(0, 0), Qt::UTC); break;
    case 10: row.expiryDate = row.expiryDate->toLocalTime(); break;
    case 11: row.genericName = QStringLiteral("Acetaminophen"); break;
    }
    QCOMPARE(row.isDirty(), dirty);
}

// Checks the request text itself, member by member, first for a full record and then for one with
// almost nothing in it.
void TestBulkEdit::updateRequest()
{
    json record = medicine(QStringLiteral("m1"), QStringLiteral("Dolo"));
    // Strip has lower-case keys and no conversion, Tablet has capitalised keys and a fraction, so
    // one list covers the key names, the default of 1.0 and the kept number kinds.
    record["unitOptions"] = json::array({json{{"unit", "Strip"}, {"price", 30}}, json{{"Unit", "Tablet"}, {"Price", 3.5}, {"ConversionToBase", 0.1}}});
    BulkEditItem row = BulkEditItem::fromApi(record);
    row.stockQuantity = 55;
    const json body = row.toApiPayload();
    QStringList keys;
    // The json type keeps members in the order they were added, so this walk gives the order in
    // which they are sent.
    for (auto it = body.begin(); it != body.end(); ++it)
        keys << QString::fromStdString(it.key());
    // The request's members in their order, as the server reads them.
    QCOMPARE(keys.join(','), QStringLiteral("name,genericName,manufacturer,manufacturerId,batchNumber,barcode,hsnCode,schedule,mrpPrice,"
                                            "purchasePrice,sellingPrice,gstPercent,stockQuantity,freeQuantity,minStockLevel,unit,packSize,"
                                            "expiryDate,expiryAlertDays,unitOptions,categoryId,rackNumber,rackRow,rackColumn"));
    QCOMPARE(body["stockQuantity"].dump(), std::string("55.0"));
    // The record has the whole number 32; amounts are held as reals and go out as 32.0, while the
    // alert days stay a whole number.
    QCOMPARE(body["mrpPrice"].dump(), std::string("32.0"));
    QCOMPARE(body["expiryAlertDays"].dump(), std::string("60"));
    QCOMPARE(body["expiryDate"].dump(), json("2027-05-31T00:00:00.000Z").dump());
    // The record has no barcode and no rack row; both go out as empty text and not as null.
    QCOMPARE(body["barcode"].dump(), json("").dump());
    QCOMPARE(body["manufacturer"].dump(), json("Cipla").dump());
    QCOMPARE(body["rackRow"].dump(), json("").dump());
    // Lower-camel keys are read and sent capitalised; values keep their kind, missing ones their default.
    QCOMPARE(body["unitOptions"].dump(), json(R"([{"Unit":"Strip","Price":30,"ConversionToBase":1.0},{"Unit":"Tablet","Price":3.5,"ConversionToBase":0.1}])").dump());

    // The id is a number, the manufacturer id is empty and the expiry has no time zone; the other
    // fields are missing.
    BulkEditItem bare = BulkEditItem::fromApi(json{{"id", 9}, {"manufacturerId", ""}, {"expiryDate", "2026-12-01T00:00:00"}});
    const json minimal = bare.toApiPayload();
    QCOMPARE(bare.id, QStringLiteral("9"));
    QCOMPARE(minimal["schedule"].dump(), json("General").dump());
    // An empty manufacturer id is sent as null, the same as the missing category id below.
    QCOMPARE(minimal["manufacturerId"].dump(), json(nullptr).dump());
    QCOMPARE(minimal["categoryId"].dump(), json(nullptr).dump());
    // No units is the text of an empty list, since the options travel as JSON text.
    QCOMPARE(minimal["unitOptions"].dump(), json("[]").dump());
    QCOMPARE(minimal["expiryDate"].dump(), json("2026-12-01T00:00:00.000").dump()); // a local time stays local
}

// The count is the total divided by 50 and rounded up, at least 1 and at most 9999. 51 needs 2
// pages; ten million would need 200000 and is cut to 9999.
void TestBulkEdit::pageCount_data()
{
    QTest::addColumn<qint64>("total");
    QTest::addColumn<int>("pages");
    QTest::newRow("none") << qint64(0) << 1;
    QTest::newRow("one page exactly") << qint64(50) << 1;
    QTest::newRow("one more") << qint64(51) << 2;
    QTest::newRow("101") << qint64(101) << 3;
    QTest::newRow("ten million") << qint64(10'000'000) << 9999;
}

void TestBulkEdit::pageCount()
{
    QFETCH(qint64, total);
    QFETCH(int, pages);
    QCOMPARE(BulkEditNotifier::pagesFor(total), pages);
}

// Walks forward to the last page, tries to go past it, then goes back with a load that fails.
void TestBulkEdit::loadsPagesAndKeepsRowsOnAFailedLoad()
{
    FakeServer server;
    for (int i = 0; i < 120; ++i)
        server.medicines.push_back(medicine(QStringLiteral("m%1").arg(i), QStringLiteral("Med %1").arg(i)));
    BulkEditNotifier holder(server.sources());
    // The fake server notes the search text but does not filter by it, so 120 records remain.
    await(holder.loadMedicines(1, QStringLiteral("para")));
    QCOMPARE(holder.state().items.size(), size_t(50));
    QCOMPARE(holder.state().totalPages, 3);
    QCOMPARE(holder.state().totalItems, qint64(120));
    await(holder.nextPage());
    await(holder.nextPage());
    await(holder.nextPage()); // the last page: nothing more
    QCOMPARE(holder.state().currentPage, 3);
    QCOMPARE(holder.state().items.size(), size_t(20));
    // Pages 1 and 2 take the records 0 to 99, so page 3 starts with m100.
    QCOMPARE(holder.state().items.front()->id, QStringLiteral("m100"));
    // One load and two steps forward; the third step at the last page must not ask the server.
    QCOMPARE(server.pagesAsked.size(), size_t(3));
    QCOMPARE(server.pagesAsked.back(), std::make_tuple(3, 50, QStringLiteral("para"))); // the search stays

    server.loadFails = true;
    await(holder.prevPage());
    // The page number has already moved to 2, while the rows shown are still those of page 3.
    QCOMPARE(holder.state().currentPage, 2);
    QCOMPARE(holder.state().items.front()->id, QStringLiteral("m100")); // the rows stay
    QCOMPARE(holder.state().statusMessage, QStringLiteral("Failed to load medicines"));
    // A failed load also has to end the loading state.
    QVERIFY(!holder.state().isLoading);
}

// Seven rows, six of them changed and four of those refused. This covers the cut in the summary,
// the row that is not sent, the replacement of saved rows and the reset afterwards.
void TestBulkEdit::saveRunSummaryAndSavedRows()
{
    FakeServer server;
    // The names are the ids in capitals, so the summary shows which part is the row's name and
    // which the server's message.
    for (const char* id : {"a", "b", "c", "d", "e", "f", "g"})
        server.medicines.push_back(medicine(QString::fromLatin1(id), QString::fromLatin1(id).toUpper()));
    server.refusedIds = QStringList{"b", "c", "e", "f"};
    BulkEditNotifier holder(server.sources());
    await(holder.loadMedicines());
    // A copy of the row pointers. It keeps the old rows alive, so they can be compared with those
    // that stand in their place after the save.
    const BulkEditItems rows = holder.state().items;
    // Stocks from 100 to 105 for the first six rows; the seventh, g, stays as loaded.
    for (size_t i = 0; i < 6; ++i)
        rows[i]->stockQuantity = 100 + double(i);
    rows[0]->expiryAlertDays = 90;
    QCOMPARE(holder.state().dirtyCount(), 6);

    await(holder.saveAllChanges());
    const BulkEditState& s = holder.state();
    // Four rows failed but three are named: the summary stops there, and f appears in the count
    // alone.
    QCOMPARE(s.statusMessage, QStringLiteral("Saved 2 items. 4 failed: B: Stock cannot be negative b; C: Stock cannot be negative c; "
                                             "E: Stock cannot be negative e"));
    QCOMPARE(s.savedCount, 2);
    QCOMPARE(s.failedCount, 4);
    QVERIFY(!s.isSaving);
    QCOMPARE(server.sent.size(), size_t(6)); // the clean seventh row is not sent
    QCOMPARE(server.sent[0].first, QStringLiteral("a"));
    QCOMPARE(server.sent[0].second.dump(), rows[0]->toApiPayload().dump());
    // Two rows were saved, yet the rest of the application is told once for the run.
    QCOMPARE(server.medicinesChanged, 1);

    // A saved row is a new row read from what was sent: clean, marked, in its place.
    const BulkEditItemPtr saved = s.items[0];
    // The saved row is a different object, so a pointer kept from before the save refers to the
    // old row.
    QVERIFY(saved != rows[0]);
    QVERIFY(saved->isSaved);
    QVERIFY(!saved->isDirty());
    QCOMPARE(saved->stockQuantity, 100.0);
    // A refused row stays the same object with the user's values, and gets the error attached.
    QCOMPARE(s.items[1], rows[1]);
    QCOMPARE(s.items[1]->saveError, QStringLiteral("Stock cannot be negative b"));
    QVERIFY(s.items[1]->isDirty());
    // The four refused rows, b, c, e and f, are still changed and would be sent again.
    QCOMPARE(s.dirtyCount(), 4);

    // Reset brings back the values it was saved with, and clears the marks and the figures.
    saved->stockQuantity = 7;
    // A reset goes back to what was last saved. Row a returns to 100 and 90 days, not to the 40
    // and 60 first loaded; row b was refused, so its 101 goes back to 40.
    holder.resetChanges();
    QCOMPARE(holder.state().items[0]->stockQuantity, 100.0);
    QCOMPARE(holder.state().items[0]->expiryAlertDays, 90);
    QVERIFY(!holder.state().items[0]->isSaved);
    QCOMPARE(holder.state().items[1]->stockQuantity, 40.0);
    QVERIFY(!holder.state().items[1]->saveError);
    QCOMPARE(holder.state().dirtyCount(), 0);
    QCOMPARE(holder.state().failedCount, 0);
    QVERIFY(!holder.state().statusMessage);
}

// Two runs that save nothing: the first finds no changed row, the second has its one update
// refused.
void TestBulkEdit::nothingToSaveAndNothingSaved()
{
    FakeServer server;
    server.medicines.push_back(medicine(QStringLiteral("a"), QStringLiteral("A")));
    BulkEditNotifier holder(server.sources());
    await(holder.loadMedicines());
    holder.state().items[0]->name = QStringLiteral("Renamed"); // not compared, so not sent
    await(holder.saveAllChanges());
    QCOMPARE(holder.state().statusMessage, QStringLiteral("No changes to save."));
    QVERIFY(server.sent.empty());

    server.refusedIds = QStringList{"a"};
    // From 12 to 5, a field that is compared, so the row is sent this time.
    holder.state().items[0]->gstPercent = 5;
    await(holder.saveAllChanges());
    // The summary uses the name as it now stands in the row, although the rename alone was not a
    // change.
    QCOMPARE(holder.state().statusMessage, QStringLiteral("Saved 0 items. 1 failed: Renamed: Stock cannot be negative a"));
    // With no row saved, nothing is announced.
    QCOMPARE(server.medicinesChanged, 0);
}

void TestBulkEdit::signOutKeepsRowsAndARunningSave()
{
    FakeServer server;
    server.medicines = {medicine(QStringLiteral("a"), QStringLiteral("A")), medicine(QStringLiteral("b"), QStringLiteral("B"))};
    Gate gate;
    server.updateGate = &gate;
    // Puts a holder that works on the fake server in place of the real one. Server and gate are
    // declared before the container, so they outlive the holder inside it.
    ProviderContainer root({overrideProvider(bulkEditProvider, [&server](Ref&) {
        return std::make_unique<BulkEditNotifier>(server.sources());
    })});
    BulkEditNotifier& holder = root.read(bulkEditProvider);
    await(holder.loadMedicines());
    for (const BulkEditItemPtr& row : holder.state().items)
        row->mrpPrice = 99;
    // Not awaited: the run starts at once and stops at the gate, which leaves it under way for the
    // sign-out.
    holder.saveAllChanges();
    QVERIFY(holder.state().isSaving);

    // Signing in and out keep the holder: its rows stay and the run goes on to its end.
    root.discard(Lifetime::signedIn);
    // The addresses are compared, since a new holder with equal contents would have lost the
    // running save.
    QCOMPARE(&root.read(bulkEditProvider), &holder);
    gate.open();
    settleEvents();
    // Both updates came through after the sign-out, so the run was neither stopped nor started
    // again.
    QCOMPARE(server.sent.size(), size_t(2));
    QCOMPARE(root.read(bulkEditProvider).state().items.size(), size_t(2));
    QVERIFY(!root.read(bulkEditProvider).state().isSaving);
}

// Row a is edited during the run and row b is not, so the two outcomes can be compared side by
// side.
void TestBulkEdit::editsTypedDuringItsSaveAreKept()
{
    // An edit typed into a row while its update is on the way stays on the row that replaces it, which
    // is then changed (not marked saved) and sends the edit with the next save.
    FakeServer server;
    server.medicines = {medicine(QStringLiteral("a"), QStringLiteral("A")), medicine(QStringLiteral("b"), QStringLiteral("B"))};
    Gate gate;
    server.updateGate = &gate;
    BulkEditNotifier holder(server.sources());
    await(holder.loadMedicines());
    // Pointers to the rows as they are before the run; the saved ones are replaced, so the list is
    // read again afterwards.
    const BulkEditItemPtr a = holder.state().items[0];
    const BulkEditItemPtr b = holder.state().items[1];
    a->stockQuantity = 50;
    b->mrpPrice = 40;
    // Left running at the gate, so the edits below fall between the sending of the values and the
    // reply.
    holder.saveAllChanges();
    QVERIFY(holder.state().isSaving);
    a->stockQuantity = 55; // typed while its update is on the way
    a->rackNumber = QStringLiteral("R9");
    gate.open();
    settleEvents();
    QVERIFY(!holder.state().isSaving);
    QCOMPARE(server.sent.size(), size_t(2));
    // The request has the stock as it was when the save began, not the 55 typed later.
    QCOMPARE(server.sent[0].second["stockQuantity"].get<double>(), 50.0);

    const BulkEditItemPtr afterA = holder.state().items[0];
    // The new row is measured against the 50 that was sent and shows 55, so the later edit is kept
    // and counts as a change.
    QCOMPARE(afterA->stockQuantity, 55.0);
    QCOMPARE(afterA->rackNumber, std::optional<QString>(QStringLiteral("R9")));
    QVERIFY(afterA->isDirty());
    QVERIFY(!afterA->isSaved);
    const BulkEditItemPtr afterB = holder.state().items[1]; // untouched meanwhile: saved and clean
    QVERIFY(afterB->isSaved);
    QVERIFY(!afterB->isDirty());
    QCOMPARE(holder.state().dirtyCount(), 1);

    // The next save sends the kept edit against what the server now has.
    await(holder.saveAllChanges());
    // Two updates from the first run and one from this one: row b was clean and is not sent again.
    QCOMPARE(server.sent.size(), size_t(3));
    QCOMPARE(server.sent[2].first, QStringLiteral("a"));
    QCOMPARE(server.sent[2].second["stockQuantity"].get<double>(), 55.0);
    QCOMPARE(QString::fromStdString(server.sent[2].second["rackNumber"].get<std::string>()), QStringLiteral("R9"));
    // With no edit made during this run, row a ends up clean as well.
    QCOMPARE(holder.state().dirtyCount(), 0);
}

// The moc file included below is needed because the Q_OBJECT class is declared in this source file
// and not in a header.
QTEST_MAIN(TestBulkEdit)
#include "tst_bulk_edit.moc"

// The medicine search bar over a stand-in store: when it searches, how inventory and master hits are
// merged, the keys over the hit list (and what they leave to the field), the scroll that keeps the
// highlighted hit in view, which search's hits are shown when searches end out of order, and the
// record a chosen hit becomes.

#include "features/purchase/purchase_form_fakes.h"
#include "features/purchase/widgets/medicine_search_bar.h"

#include "widgets/floating_results_list.h"
#include "support/widget_fit.h"

#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

using namespace kelvora;
using kelvora::test::Gate;

namespace {

// One inventory row with its numbers stored as numbers. Two rows with the same id and different
// batch numbers stand for two batches of one medicine.
localdb::Row batch(const QString& id, const QString& name, const QString& batchNumber = QStringLiteral("B1"))
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("name"), name},
            {QStringLiteral("manufacturer"), QStringLiteral("Acme")},
            {QStringLiteral("batchNumber"), batchNumber},
            {QStringLiteral("expiryDate"), QStringLiteral("2027-03-01T00:00:00.000")},
            {QStringLiteral("sellingPrice"), 40.0},
            {QStringLiteral("purchasePrice"), 30.0},
            {QStringLiteral("mrp"), 45.0},
            {QStringLiteral("stockQuantity"), 12.0},
            {QStringLiteral("gstPercent"), 12.0},
            {QStringLiteral("unit"), QStringLiteral("Strip")},
            {QStringLiteral("allowBilling"), 1}};
}

// One master row. Its MRP is text, unlike that of an inventory row, so the bar has to read both
// forms: "30" is shown as Rs.30.0.
localdb::Row drug(const QString& id, const QString& name)
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("name"), name},
            {QStringLiteral("genericName"), QStringLiteral("Paracetamol")},
            {QStringLiteral("manufacturer"), QStringLiteral("Zen")},
            {QStringLiteral("mrp"), QStringLiteral("30")}};
}

// A store that answers every search with the same hits, or holds the answer of a text at its gate.
struct FakeStore {
    localdb::CounterHits hits;
    QStringList searched;
    QHash<QString, std::shared_ptr<Gate>> gates;
    // Answers for particular texts; any other text gets `hits`.
    QHash<QString, localdb::CounterHits> byText;

    MedicineSearchBar::Search search()
    {
        return [this](QString text) -> QCoro::Task<std::optional<localdb::CounterHits>> {
            // The text is noted, and the gate and answer are picked, before the wait. A search
            // under way therefore keeps its own answer, and after the wait only local variables
            // are used.
            searched << text;
            const auto gate = gates.value(text);
            const localdb::CounterHits answer = byText.value(text, hits);
            if (gate)
                co_await gate->pass();
            co_return answer;
        };
    }
};

// The store comes first because the search callback points into it: members are destroyed in
// reverse order, so the page and the bar on it go before the store does.
struct Bar {
    FakeStore store;
    QWidget page;
    MedicineSearchBar* bar = nullptr;
    Bar()
    {
        // The page is the parent and deletes the bar.
        bar = new MedicineSearchBar(store.search(), QStringLiteral("Type medicine name..."), &page);
        page.resize(700, 500);
        page.show();
        bar->resize(680, 400);
        // The key tests need the focus here, and one of them checks that choosing a hit gives it
        // up.
        bar->field()->setFocus();
    }
    void type(const QString& text)
    {
        // Replaces the whole text in one step, so "para" starts one search and not one for each
        // letter. Handling the events then lets an ungated search finish before the test goes on.
        bar->field()->setText(text);
        QCoreApplication::processEvents();
    }
    QStringList titles() const
    {
        QStringList out;
        // The star marks a hit from the master data, so a single list comparison checks both the
        // order and the source of the hits.
        for (const json& hit : bar->hits())
            out << MedicineSearchBar::hitTitle(hit) + (readBool(hit, "isMasterData") ? "*" : "");
        return out;
    }
};

} // namespace

class TestMedicineSearchBar : public QObject {
    Q_OBJECT

private slots:
    void searchesFromTwoCharacters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("searched");
        QTest::newRow("one") << "p" << false;
        // Five characters but one letter: the blanks around the text do not count towards the two
        // needed.
        QTest::newRow("one with blanks") << "  p  " << false;
        QTest::newRow("two") << "pa" << true;
    }
    void searchesFromTwoCharacters()
    {
        QFETCH(QString, text);
        QFETCH(bool, searched);
        Bar b;
        // The store always has a hit to give, so an empty, hidden list can only mean that no
        // search was made.
        b.store.hits.inventory = {batch("1", "Paracip")};
        b.type(text);
        QCOMPARE(!b.store.searched.isEmpty(), searched);
        QCOMPARE(b.bar->hits().size(), std::size_t(searched ? 1 : 0));
        QCOMPARE(b.bar->findChild<FloatingResultsList*>()->isVisible(), searched);
    }

    void inventoryFirstAndEachMasterNameOnce()
    {
        Bar b;
        b.store.hits.inventory = {batch("1", "Paracip", "B1"), batch("1", "Paracip", "B2")};
        // "PARACIP" is dropped because the inventory already has that name in another case, and d3
        // because it repeats d2. Inventory rows are not merged: both batches of "Paracip" stay.
        b.store.hits.drugs = {drug("d1", "PARACIP"), drug("d2", "Paracetamol"), drug("d3", "paracetamol")};
        b.type(QStringLiteral("para"));
        QCOMPARE(b.titles(), (QStringList{"Paracip", "Paracip", "Paracetamol*"}));
        // Missing values show as "-", the expiry is cut to year and month, and whole numbers keep
        // one decimal.
        QCOMPARE(MedicineSearchBar::hitDetails(b.bar->hits()[0]),
                 QStringLiteral("Mfg: Acme | Sup: -\nBatch: B1 - Exp: 2027-03\nMRP: Rs.45.0 - Stock: 12.0 - Rack: - - Pack: -"));
        QCOMPARE(MedicineSearchBar::hitDetails(b.bar->hits()[2]), QStringLiteral("Zen | MRP: Rs.30.0"));
        QTest::keyClick(b.bar->field(), Qt::Key_Down);
        testing::saveGrab(&b.page, QStringLiteral("medicine_search_bar_hits"));
    }

    void keysOverTheHits()
    {
        Bar b;
        b.store.hits.inventory = {batch("1", "Paracip"), batch("2", "Paradol")};
        b.type(QStringLiteral("para"));
        QLineEdit* field = b.bar->field();
        QSignalSpy passedOn(field, &QLineEdit::returnPressed);
        QSignalSpy chosen(b.bar, &MedicineSearchBar::selected);

        // With nothing highlighted, Up has nowhere to go and does not jump to the last hit.
        QTest::keyClick(field, Qt::Key_Up);
        QCOMPARE(b.bar->highlighted(), -1);
        QTest::keyClick(field, Qt::Key_Return); // nothing highlighted: the field gets it
        QCOMPARE(passedOn.size(), 1);
        QList<int> seen;
        // Three presses over two hits: the highlight stops at the last one and does not wrap
        // round.
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(field, Qt::Key_Down);
            seen << b.bar->highlighted();
        }
        QCOMPARE(seen, (QList<int>{0, 1, 1}));
        // From hit 1 the first Up reaches hit 0 and the second stays there; Up does not take the
        // highlight away again.
        QTest::keyClick(field, Qt::Key_Up);
        QTest::keyClick(field, Qt::Key_Up);
        QCOMPARE(b.bar->highlighted(), 0);

        // Held Enter: the repeats choose nothing more.
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
        // The last argument marks the event as an auto-repeat, which keyClick() cannot do, so the
        // event is built by hand and sent straight to the field.
        QCoreApplication::sendEvent(field, &repeat);
        QCOMPARE(chosen.size(), 0);
        QCOMPARE(passedOn.size(), 2); // not consumed either
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(passedOn.size(), 2); // consumed
        // The first argument of the first signal, which carries the chosen record.
        QCOMPARE(chosen.at(0).at(0).value<MedicineListItemDto>().id, QStringLiteral("1"));
        // A choice resets the bar entirely: text, hits, highlight, focus and list. Hits left
        // behind would let another Enter choose the same medicine again.
        QVERIFY(field->text().isEmpty());
        QVERIFY(b.bar->hits().empty());
        QCOMPARE(b.bar->highlighted(), -1);
        QVERIFY(!field->hasFocus());
        QVERIFY(!b.bar->findChild<FloatingResultsList*>()->isVisible());
    }

    void theHighlightedHitIsKeptInView()
    {
        Bar b;
        for (int i = 0; i < 10; ++i)
            b.store.hits.inventory.push_back(batch(QString::number(i), QStringLiteral("Para %1").arg(i)));
        b.type(QStringLiteral("para"));
        auto* list = b.bar->findChild<FloatingResultsList*>();
        QScrollBar* bar = list->verticalScrollBar();
        QList<int> offsets;
        for (int i = 0; i < 5; ++i) {
            QTest::keyClick(b.bar->field(), Qt::Key_Down);
            offsets << bar->value();
        }
        // Rows 72 tall in a 250-high window: row 3 (top 216) is the first below 250 - 72 = 178.
        QCOMPARE(offsets, (QList<int>{0, 0, 0, 38, 110}));
        // Four steps up from row 4 reach row 0, which has to bring the list back to its top.
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(b.bar->field(), Qt::Key_Up);
        QCOMPARE(bar->value(), 0);
    }

    void onlyTheCurrentTextsHitsAreShown()
    {
        Bar b;
        // The older text has two hits and the newer one has one, so the titles tell which answer
        // is on screen.
        b.store.byText[QStringLiteral("pa")].inventory = {batch("1", "Paracip"), batch("2", "Panadol")};
        b.store.byText[QStringLiteral("par")].inventory = {batch("1", "Paracip")};
        auto slow = std::make_shared<Gate>();
        // Only "pa" is held back; "par" has no gate and is answered at once, overtaking it.
        b.store.gates[QStringLiteral("pa")] = slow;
        b.type(QStringLiteral("pa"));
        QVERIFY(b.bar->isSearching());
        b.type(QStringLiteral("par"));
        QCOMPARE(b.titles(), QStringList{"Paracip"});
        slow->open(); // the older search ends last
        QCoreApplication::processEvents();
        QCOMPARE(b.titles(), QStringList{"Paracip"});
        // The late answer must leave the busy state alone too, not only the hits.
        QVERIFY(!b.bar->isSearching());
    }

    void aChosenHitBecomesAMedicineRecord()
    {
        // A master hit has an MRP and no price, stock, batch or expiry. The text "30" becomes
        // 30.0, missing amounts become 0, and a missing batch or expiry stays unset.
        json master = {{"id", "d1"}, {"name", "Dolo"}, {"genericName", "Paracetamol"}, {"mrp", "30"}, {"isMasterData", true}};
        const MedicineListItemDto m = MedicineSearchBar::medicineFromHit(master);
        QCOMPARE(m.id, QStringLiteral("d1"));
        QCOMPARE(m.mrpPrice, 30.0);
        QCOMPARE(m.sellingPrice, 0.0);
        QCOMPARE(m.stockQuantity, 0.0);
        QVERIFY(!m.batchNumber);
        QVERIFY(!m.expiryDate);
        QCOMPARE(m.minStockLevel, 0.0);
        // A default: the hit has no such field, and the 30 has nothing to do with its MRP.
        QCOMPARE(m.expiryAlertDays, 30);

        // Other names for the same values: medicineId is used when there is no id, mrpPrice may be
        // a whole number, and the selling price is read from the text in price.
        json noId = {{"medicineId", "m7"}, {"name", "Crocin"}, {"mrpPrice", 12}, {"price", "10.5"}};
        const MedicineListItemDto n = MedicineSearchBar::medicineFromHit(noId);
        QCOMPARE(n.id, QStringLiteral("m7"));
        QCOMPARE(n.mrpPrice, 12.0);
        QCOMPARE(n.sellingPrice, 10.5);

        // A batch the store keeps without an expiry (an empty text, shown "N/A") is chosen, with no date.
        {
            Bar b;
            localdb::Row undated = batch("5", "Dolo 650 Tablet");
            undated[QStringLiteral("expiryDate")] = QString();
            b.store.hits.inventory = {undated};
            b.type(QStringLiteral("dolo"));
            std::vector<MedicineListItemDto> chosen;
            QObject::connect(b.bar, &MedicineSearchBar::selected, b.bar,
                             [&chosen](const MedicineListItemDto& m) { chosen.push_back(m); });
            QTest::keyClick(b.bar->field(), Qt::Key_Down);
            QTest::keyClick(b.bar->field(), Qt::Key_Return);
            QCOMPARE(chosen.size(), std::size_t(1));
            QCOMPARE(chosen[0].id, QStringLiteral("5"));
            QVERIFY(!chosen[0].expiryDate);
            QVERIFY(b.bar->field()->text().isEmpty());
        }

        // A row that cannot be a medicine is not handed over and leaves the bar as it was.
        Bar b;
        localdb::Row broken = batch("1", "Paracip");
        // Unlike the empty text above, this one is present but cannot be read as a date, so the
        // row gives no record at all.
        broken[QStringLiteral("expiryDate")] = QStringLiteral("not a date");
        b.store.hits.inventory = {broken};
        b.type(QStringLiteral("para"));
        QSignalSpy chosen(b.bar, &MedicineSearchBar::selected);
        QTest::keyClick(b.bar->field(), Qt::Key_Down);
        QTest::keyClick(b.bar->field(), Qt::Key_Return);
        // Enter on the broken row sends no signal, and the text and hits stay, so the user can
        // pick another row without typing again.
        QCOMPARE(chosen.size(), 0);
        QCOMPARE(b.bar->field()->text(), QStringLiteral("para"));
        QCOMPARE(b.bar->hits().size(), std::size_t(1));
    }
};

// Focus, key presses and visible widgets need the QApplication this macro creates.
QTEST_MAIN(TestMedicineSearchBar)
#include "tst_medicine_search_bar.moc"

// The bulk add page against the stand-in server and a local store, used by keyboard as a person would:
// rows typed with Tab (Enter in MRP fills SELL), a search hit mapped by arrows and Enter and completed
// from the server's record, Save All with a repeated batch that fails, the page after a sign-out and
// sign-in, and the columns dragged wider.

#include "core/clock.h"
#include "core/date_text.h"
#include "features/inventory/providers/bulk_add_provider.h"
#include "features/inventory/screens/bulk_add_screen.h"
#include "features/inventory/widgets/bulk_row_cards.h"
#include "features/inventory/widgets/bulk_add_grid.h"
#include "features/inventory/widgets/bulk_item_sheet.h"
#include "features/inventory/widgets/bulk_master_search.h"
#include "features/inventory/widgets/medicine_form_dialogs.h"
#include "features/inventory/widgets/master_search_card.h"
#include "inventory_rig.h"
#include "support/await.h"
#include "support/mock_clock.h"
#include "support/settle.h"
#include "support/shown.h"
#include "support/widget_fit.h"
#include "widgets/resizable_table.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

using namespace kelvora;
using namespace kelvora::testing;
using namespace std::chrono_literals;
using namespace kelvora::bulk_grid;

namespace {

// The keys go to whichever widget has focus at the moment of the call, so a caller first puts the
// focus where the text belongs, by editCell, setFocus or a Tab.
void typeText(const QString& text)
{
    QTest::keyClicks(QApplication::focusWidget(), text);
}

// The focus widget is looked up again for each key, because the key before it may have moved the
// focus to another cell's editor.
void key(Qt::Key k)
{
    QTest::keyClick(QApplication::focusWidget(), k);
}

// Posts a medicine straight to the server with the rig's token. A reply other than 201 gives a
// null json, so callers check is_object() before they build on the record. These posts go to the
// same path as the page's own saves and count among its request bodies.
json stored(InventoryRig& rig, json body)
{
    const auto reply = rig.server.sendJson("POST", QStringLiteral("/api/medicine"), body, rig.token);
    return reply.status == 201 ? reply.json() : json();
}

} // namespace

// One rig serves the whole class: the server is started once, while its controls are reset and
// makeContainer runs before each test. Each test makes its own screen on that container and
// deletes it at its end.
class TestBulkAddScreen : public QObject {
    Q_OBJECT

    InventoryRig rig;

private slots:
    // When this check fails, Qt Test runs none of the test functions, so no test meets a server
    // that did not start.
    void initTestCase() { QVERIFY(rig.start()); }

    // Qt Test calls this before each test function, so controls set on the server by one test do
    // not reach the next.
    void init()
    {
        rig.server.resetControls();
        rig.makeContainer();
    }

    // The steps build on one another: item 0 is typed, item 1 repeats a stored batch, item 2 is
    // mapped from a search. The save, the request bodies and the sign-out checks further down rely
    // on these three places.
    void typedMappedAndSavedByKeyboard()
    {
        // Made before the screen, so that the test itself moves time on when the search typed
        // below waits for its delay.
        MockClock clock;
        DatabaseService& db = rig.container->read(databaseServiceProvider);
        // A batch of the stock, known to the server in full; the local copy lacks barcode and category.
        const json azithral = stored(rig, json{{"name", "Azithral 500"},  {"batchNumber", "AZ-9"},   {"barcode", "8901234"},
                                               {"categoryId", "cat-1"},    {"mrpPrice", 120.0},      {"sellingPrice", 110.0},
                                               {"purchasePrice", 80.0},    {"stockQuantity", 10.0},  {"unit", "Strip"},
                                               {"gstPercent", 12.0},       {"expiryDate", "2027-09-01T00:00:00.000Z"}});
        // A null json here means the server refused the record, and the search and mapping below
        // would have nothing to find.
        QVERIFY(azithral.is_object());
        // The copy loses two fields that the server keeps. The barcode and category checked after
        // the mapping can therefore not come from the local store.
        json local = azithral;
        local.erase("barcode");
        local.erase("categoryId");
        await(db.upsertInventoryItem(local));
        // A stored batch that a typed row repeats.
        QVERIFY(stored(rig, json{{"name", "Crocin Advance"}, {"batchNumber", "CR-1"}}).is_object());

        // The screen has no parent, so the test owns it and deletes it in its last line, while the
        // container it works on is still there.
        auto* screen = new BulkAddScreen(*rig.container);
        // 1280 is well above the 600 at which the page still shows its grid, so the rows are
        // edited in cells and not in cards.
        screen->resize(1280, 900);
        // The window has to be active, since without that there is no focus widget for the typed
        // keys to reach.
        QVERIFY(showActive(*screen));
        BulkAddGrid* grid = screen->grid();

        // Row 1 by Tab; Enter in MRP takes it as the selling price.
        grid->editCell(0, Name);
        // editCell has opened the cell's editor with the focus in it, so the text lands in NAME of
        // the first row.
        typeText(QStringLiteral("Dolo 650"));
        key(Qt::Key_Tab);
        typeText(QStringLiteral("10 Tablets"));
        key(Qt::Key_Tab);
        typeText(QStringLiteral("3004"));
        key(Qt::Key_Tab);
        typeText(QStringLiteral("DL-1"));
        key(Qt::Key_Tab);
        // Four digits without a slash are enough: 0527 is read as May 2027 and goes out in the
        // request as the first of that month.
        typeText(QStringLiteral("0527"));
        key(Qt::Key_Tab);
        typeText(QStringLiteral("100"));
        key(Qt::Key_Tab);
        // The second Tab steps over the column after the quantity, which keeps its default. The 20
        // typed next is the purchase price, as the request below shows.
        key(Qt::Key_Tab);
        typeText(QStringLiteral("20"));
        key(Qt::Key_Tab);
        typeText(QStringLiteral("30"));
        // Return instead of Tab in MRP is what copies the price: nothing is typed into the selling
        // price, yet it must read 30 afterwards.
        key(Qt::Key_Return);
        const BulkAddItemPtr dolo = screen->holder().state().items[0];
        QCOMPARE(dolo->sellingPrice, 30.0);
        // Item positions and view rows are not the same once a details row is open, so each lookup
        // goes through viewRowOf. The cell must show the copied price as 30, without decimals.
        QCOMPARE(grid->model()->index(grid->rows().viewRowOf(0), Sell).data().toString(), QStringLiteral("30"));

        // Row 2 repeats a stored batch; a month 13 is refused and marked, then corrected.
        grid->editCell(1, Name);
        typeText(QStringLiteral("Crocin Advance"));
        // Three Tabs lead from NAME over the pack and HSN cells to BATCH, the same order as in the
        // first row.
        for (int i = 0; i < 3; ++i)
            key(Qt::Key_Tab);
        typeText(QStringLiteral("CR-1"));
        key(Qt::Key_Tab);
        // Here the slash is typed by hand, while 0527 above went without one; both ways of typing
        // are taken.
        typeText(QStringLiteral("13/25"));
        // The index is kept and read again after the correction. That works because no row is
        // added or opened between the two reads.
        const QModelIndex expiry = grid->model()->index(grid->rows().viewRowOf(1), Expiry);
        QCOMPARE(expiry.data(Qt::ToolTipRole).toString(), QStringLiteral("Invalid expiry"));
        // Refused text must not reach the item: its expiry stays unset while the cell shows the
        // mark.
        QVERIFY(!screen->holder().state().items[1]->expiryDate);
        // One Backspace for each of the five characters of 13/25, so the corrected text starts in
        // an empty editor.
        key(Qt::Key_Backspace);
        key(Qt::Key_Backspace);
        key(Qt::Key_Backspace);
        key(Qt::Key_Backspace);
        key(Qt::Key_Backspace);
        typeText(QStringLiteral("1226"));
        QCOMPARE(screen->holder().state().items[1]->expiryDisplay(), QStringLiteral("12/26"));
        // The mark has to go as soon as the text is valid, with the editor still open and no Tab
        // or Enter pressed.
        QVERIFY(expiry.data(Qt::ToolTipRole).toString().isEmpty());

        // Row 3 from the search card, by arrows and Enter.
        QLineEdit* search = screen->searchCard()->field();
        search->setFocus();
        typeText(QStringLiteral("azith"));
        // The search waits for a pause in typing, measured on the mock clock, so without this step
        // no search would run. settleNetwork then lets the answer arrive.
        clock.advance(150ms);
        QVERIFY(settleNetwork());
        // The first hit is highlighted before any arrow is pressed, so Enter alone would already
        // choose it.
        QCOMPARE(screen->searchCard()->highlight(), std::optional<int>(0));
        // Down and then Up must end on the first hit again; the name checked below shows that
        // Enter took that one.
        key(Qt::Key_Down);
        key(Qt::Key_Up);
        key(Qt::Key_Return);
        // Choosing a hit asks the server for the full record, so the item is complete when that
        // reply has been handled.
        QVERIFY(settleNetwork());
        // The hit goes to item 2, the first row after the two already filled.
        const BulkAddItemPtr mapped = screen->holder().state().items[2];
        QCOMPARE(mapped->name, QStringLiteral("Azithral 500"));
        QCOMPARE(mapped->batchNumber, std::optional(QStringLiteral("AZ-9")));
        QCOMPARE(mapped->barcode, std::optional(QStringLiteral("8901234"))); // from the server's record
        QCOMPARE(mapped->categoryId, std::optional(QStringLiteral("cat-1")));
        // The field is emptied after a choice, ready for the next search.
        QVERIFY(search->text().isEmpty());
        // A new delivery of that medicine: its own batch.
        grid->editCell(2, Batch);
        // Typing replaces the mapped AZ-9 instead of adding to it. The change is needed for the
        // save: AZ-9 is already stored, and a repeated batch fails as CR-1 does below.
        typeText(QStringLiteral("AZ-10"));
        QCOMPARE(mapped->batchNumber, std::optional(QStringLiteral("AZ-10")));

        // The second row's details open under it.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->model()->index(grid->rows().viewRowOf(1), Expand)).center());
        QVERIFY(screen->holder().state().items[1]->isExpanded);
        // The details take a view row of their own right under the item, so the view rows of the
        // items below move down by one from here.
        QVERIFY(grid->rows().isDetailsRow(grid->rows().viewRowOf(1) + 1));

        // Save All: the repeated batch fails, the other two are stored as typed.
        const int before = rig.server.requestBodies(QStringLiteral("/api/medicine"), QStringLiteral("POST"))->size();
        QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("bulkSaveAll")), Qt::LeftButton);
        QVERIFY(settleNetwork());
        const QString summary = QStringLiteral("Save complete: 2 saved, 1 failed. Crocin Advance: Batch already exists");
        // The status is optional; an absent one is compared as empty text, which gives a readable
        // failure in place of an exception.
        QCOMPARE(screen->holder().state().statusMessage.value_or(QString()), summary);
        auto* banner = screen->findChild<QLabel*>(QStringLiteral("bulkAddBanner"));
        QVERIFY(banner->isVisible());
        // The same summary appears in three places: the holder's state, the banner on the page and
        // the snack bar.
        QCOMPARE(banner->text(), summary);
        QVERIFY(banner->styleSheet().contains(QStringLiteral("#FEE2E2")));
        QVERIFY(AppNotification::shownSnackBars().contains(summary));
        // The index is looked up afresh, since the details row opened above has changed the view
        // rows.
        const QModelIndex failed = grid->model()->index(grid->rows().viewRowOf(1), Status);
        QCOMPARE(failed.data().toString(), QStringLiteral("Batch already exists"));
        QVERIFY(!failed.data(Qt::DecorationRole).value<QPixmap>().isNull()); // the error icon before it
        // The page holds five rows and the two left empty count as rows but neither as saved nor
        // as errors.
        QCOMPARE(screen->findChild<QLabel*>(QStringLiteral("bulkAddCounts"))->text(), QStringLiteral("5 rows • 2 saved • 1 errors"));
        saveGrab(screen, QStringLiteral("bulk_add_grid_after_save"));

        const QList<QByteArray> bodies = *rig.server.requestBodies(QStringLiteral("/api/medicine"), QStringLiteral("POST"));
        // Three new requests: the repeated batch was sent and refused by the server, while the two
        // empty rows were not sent.
        QCOMPARE(bodies.size(), before + 3);
        // The bodies before this position belong to the records the test posted itself; the first
        // one after them is the first row's.
        const json sentDolo = json::parse(bodies[before].toStdString());
        // Fields nobody typed carry the item's defaults, such as General, Strip, 10 for the
        // minimum stock and 30 alert days. The expiry is local midnight on 1 May 2027 written as
        // UTC, so its text depends on the machine's time zone.
        const json expectedDolo = {
            {"name", "Dolo 650"},     {"genericName", ""},      {"manufacturer", ""},     {"manufacturerId", nullptr},
            {"batchNumber", "DL-1"},  {"barcode", ""},          {"hsnCode", "3004"},      {"schedule", "General"},
            {"mrpPrice", 30.0},       {"purchasePrice", 20.0},  {"sellingPrice", 30.0},   {"gstPercent", 0.0},
            {"stockQuantity", 100.0}, {"freeQuantity", 0.0},    {"minStockLevel", 10.0},  {"unit", "Strip"},
            {"packSize", "10 Tablets"},
            {"expiryDate", ss(isoUtcText(QDateTime(QDate(2027, 5, 1), QTime(0, 0))))},
            {"expiryAlertDays", 30},  {"unitOptions", nullptr}, {"categoryId", nullptr},  {"rackNumber", ""},
            {"rackRow", ""},          {"rackColumn", ""}};
        // Texts are compared instead of json values because 30 and 30.0 are equal as values but
        // differ as text. The order of the members is checked along with them.
        QCOMPARE(qs(sentDolo.dump()), qs(expectedDolo.dump()));
        // The rows are sent in page order: position 0 is Dolo, 1 the refused Crocin, 2 the mapped
        // row.
        const json sentMapped = json::parse(bodies[before + 2].toStdString());
        QVERIFY(sentMapped["barcode"] == "8901234");
        QVERIFY(sentMapped["categoryId"] == "cat-1");
        QVERIFY(sentMapped["batchNumber"] == "AZ-10");

        // A saved row still takes typing, and stays saved.
        QVERIFY(grid->model()->flags(grid->model()->index(grid->rows().viewRowOf(0), Name)) & Qt::ItemIsEditable);
        QVERIFY(screen->holder().state().items[0]->isSaved);

        // Sign-out and sign-in keep the rows on the page.
        const size_t rowsBefore = screen->holder().state().items.size();
        // Name and row count are copied by value, so the comparison after the sign-out is not made
        // against the state itself.
        const QString firstName = screen->holder().state().items[0]->name;
        // Dropping what lives as long as a sign-in is how the test signs out. The page's holder
        // must not be among it, or typed rows would be lost.
        rig.container->discard(Lifetime::signedIn);
        settleEvents();
        QCOMPARE(screen->holder().state().items.size(), rowsBefore);
        QCOMPARE(screen->holder().state().items[0]->name, firstName);
        QVERIFY(screen->holder().state().items[0]->isSaved);
        delete screen;
    }

    // A row's own search is a dialog that closes as the hit is chosen: what the choice says shows on the
    // page, where the user is, not on the dialog going away.
    void theRowSearchsMessageShowsOnThePage()
    {
        // The dialog's search waits on the clock as the page's does, so time is moved by hand here
        // too.
        MockClock clock;
        DatabaseService& db = rig.container->read(databaseServiceProvider);
        const json stock = stored(rig, json{{"name", "Pantocid 40"}, {"batchNumber", "PN-4"}, {"mrpPrice", 95.0},
                                            {"sellingPrice", 90.0}, {"stockQuantity", 20.0}, {"unit", "Strip"}});
        QVERIFY(stock.is_object());
        // This time the whole record is stored locally as well, with nothing taken out, since the
        // message is what counts here.
        await(db.upsertInventoryItem(stock));
        auto* screen = new BulkAddScreen(*rig.container);
        screen->resize(1280, 900);
        QVERIFY(showActive(*screen));
        // Row 1 is asked for while row 0 is still empty, so the later check shows that the hit
        // goes to the dialog's row and not to the first free one.
        screen->openRowSearch(1);
        auto* dialog = screen->findChild<QDialog*>(QStringLiteral("bulkRowSearchDialog"));
        QVERIFY(dialog && dialog->isVisible());
        auto* card = dialog->findChild<MasterSearchCard*>();
        card->field()->setFocus();
        // The keys are sent to the card's field itself, so they reach the dialog's search whatever
        // else has the focus.
        QTest::keyClicks(card->field(), QStringLiteral("panto"));
        clock.advance(150ms);
        QVERIFY(settleNetwork());
        QCOMPARE(card->highlight(), std::optional<int>(0));
        QTest::keyClick(card->field(), Qt::Key_Return);
        // Lets the closed dialog be destroyed; until its deletion has run, findChild would still
        // return it.
        settleEvents();
        QCOMPARE(screen->holder().state().items[1]->name, QStringLiteral("Pantocid 40"));
        QVERIFY(!screen->findChild<QDialog*>(QStringLiteral("bulkRowSearchDialog")));
        const QList<AppNotificationCard*> shown = AppNotification::active();
        QVERIFY(!shown.isEmpty());
        // The newest notification is the last in the list.
        AppNotificationCard* toast = shown.back();
        QCOMPARE(toast->message(), QStringLiteral("Mapped from existing Inventory: Pantocid 40"));
        // The parent is what this test is about: a message placed on the dialog would vanish
        // together with it.
        QCOMPARE(toast->parentWidget(), screen->window());
        QVERIFY(toast->isVisible());
        delete screen;
    }

    // A drag moves width from one column to its neighbour, so the sum of the two stays 280: first
    // 230 and 50, then 240 and 40.
    void draggingNameNarrowsPack()
    {
        auto* screen = new BulkAddScreen(*rig.container);
        screen->resize(1280, 900);
        QVERIFY(showActive(*screen));
        ResizableTableController* columns = screen->columns();
        auto* header = screen->findChild<ResizableTableHeader*>();
        QVERIFY(header);
        const double both = columns->width(0) + columns->width(1);
        // Handle 0 lies between the first two columns.
        const QPoint at = header->handleRect(0).center();
        QTest::mousePress(header, Qt::LeftButton, {}, at);
        QTest::mouseMove(header, at + QPoint(30, 0));
        QTest::mouseRelease(header, Qt::LeftButton, {}, at + QPoint(30, 0));
        QCOMPARE(columns->width(0), 230.0);
        QCOMPARE(columns->width(1), 50.0);
        // The controller holds the widths, and the grid's own column must follow it.
        QCOMPARE(screen->grid()->columnWidth(Name), 230);
        // Further: PACK stops at 40.
        const QPoint now = header->handleRect(0).center();
        // The handle moved with the first drag, so its place was read again. Of the 200 pixels now
        // dragged 10 take effect, because PACK goes from 50 to its least width of 40.
        QTest::mousePress(header, Qt::LeftButton, {}, now);
        QTest::mouseMove(header, now + QPoint(200, 0));
        QTest::mouseRelease(header, Qt::LeftButton, {}, now + QPoint(200, 0));
        QCOMPARE(columns->width(1), 40.0);
        QCOMPARE(columns->width(0) + columns->width(1), both);
        delete screen;
    }

    // The sheet's custom GST and search act on the sheet's own row, also after a row above it went.
    void theSheetKeepsItsRowWhenARowAboveGoes()
    {
        auto* screen = new BulkAddScreen(*rig.container);
        screen->resize(480, 900);
        QVERIFY(showActive(*screen));
        QVERIFY(screen->isCompact());
        // A copy of the list of row pointers. After the removal rows[2] is still the sheet's row
        // and rows[3] the one after it, while the holder's own list has moved up.
        const BulkAddItems rows = screen->holder().state().items;
        for (int i = 0; i < 4; ++i) {
            rows[size_t(i)]->name = QStringLiteral("Row %1").arg(i);
            // 12 differs from the 0.25 applied later, so the check can tell which row was written.
            rows[size_t(i)]->gstPercent = 12;
        }
        // The rows were changed directly, behind the holder's back, so it has to be told before
        // the page can show them.
        screen->holder().notifyItemChanged();
        screen->openSheet(2);
        BulkItemSheet* sheet = screen->sheet();
        QVERIFY(sheet);
        // The sheet's row moves from place 2 to 1, and Row 3 takes place 2. A sheet that
        // remembered its number would now write into Row 3.
        screen->holder().removeItem(rows[0]->id);
        settleEvents();
        QCOMPARE(screen->sheet(), sheet); // its row is still there, one place up

        QComboBox* gst = sheet->dropdown(QStringLiteral("GST %"));
        QVERIFY(gst);
        gst->setCurrentIndex(gst->count() - 1);
        // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user,
        // so the signal is sent by hand. The last entry opens the dialog for a custom rate.
        Q_EMIT gst->activated(gst->count() - 1);
        auto* custom = screen->findChild<CustomGstRateDialog*>();
        QVERIFY(custom);
        custom->field()->setText(QStringLiteral("0.25"));
        QTest::mouseClick(custom->findChild<QPushButton*>(QStringLiteral("customGstApply")), Qt::LeftButton);
        settleEvents();
        QCOMPARE(rows[2]->gstPercent, 0.25);
        QCOMPARE(rows[3]->gstPercent, 12.0); // the row now at the sheet's first place

        QTest::mouseClick(sheet->findChild<QPushButton*>(QStringLiteral("sheetSearch")), Qt::LeftButton);
        auto* search = shownTopLevel<QDialog>(QStringLiteral("bulkRowSearchDialog"));
        QVERIFY(search);
        auto* feed = search->findChild<BulkMasterSearch*>();
        QVERIFY(feed);
        // The hit is made by hand and given to choose() directly, so this part needs neither
        // typing nor a search reply.
        MasterDrugSearchResult hit;
        hit.id = QStringLiteral("md-9");
        hit.name = QStringLiteral("Azithral 500");
        hit.mrp = 120;
        hit.isFromMaster = true;
        await(feed->choose(hit));
        settleEvents();
        QCOMPARE(rows[2]->name, QStringLiteral("Azithral 500"));
        QCOMPARE(rows[3]->name, QStringLiteral("Row 3"));
        delete screen;
        // Replies still on the way when the screen is deleted are let through here, before the
        // next test starts.
        QVERIFY(settleNetwork());
    }

    // The limit is tested from both sides: 600 still has the grid, 599 has the cards. Both views
    // show the same items, so what is typed into the sheet is found in the grid at the end.
    void narrowWindowShowsCardsAndTheSheet()
    {
        auto* screen = new BulkAddScreen(*rig.container);
        screen->resize(600, 900);
        QVERIFY(showActive(*screen));
        QVERIFY(!screen->isCompact());
        QVERIFY(screen->grid()->isVisibleTo(screen));
        screen->resize(599, 900);
        QVERIFY(screen->isCompact());
        QVERIFY(!screen->grid()->isVisibleTo(screen));
        BulkCardList* cards = screen->cards();
        QVERIFY(cards->isVisibleTo(screen));
        QCOMPARE(cards->model()->rowCount(), 5);
        QCOMPARE(cards->model()->index(0, 0).data(BulkCardsModel::TitleRole).toString(), QStringLiteral("New Item"));
        // The line is one text with a tab between label and value; a missing expiry shows as a
        // dash.
        QCOMPARE(cards->model()->index(0, 0).data(BulkCardsModel::SecondLineRole).toStringList().first(),
                 QStringLiteral("Expiry:\t—"));

        // The floating button adds a row; a card's bin removes its row at once.
        QPushButton* fab = screen->findChild<QPushButton*>(QStringLiteral("bulkAddFab"));
        QTest::mouseClick(fab, Qt::LeftButton);
        QCOMPARE(screen->holder().state().items.size(), size_t(6));
        // Scrolled to the end, the last card comes out from under the button.
        settleEvents();
        // The new card has been laid out by now, so the maximum reaches down to it.
        cards->verticalScrollBar()->setValue(cards->verticalScrollBar()->maximum());
        const QRect lastCard = cards->visualRect(cards->model()->index(5, 0));
        // The card's place is given in the viewport's coordinates and is mapped to the page, where
        // the button's geometry is measured.
        QVERIFY(!QRect(cards->viewport()->mapTo(screen, lastCard.topLeft()), lastCard.size()).intersects(fab->geometry()));
        saveGrab(screen, QStringLiteral("bulk_add_compact_cards"));
        // Index 5 is the row just added; no question is asked before it goes.
        QTest::mouseClick(cards->viewport(), Qt::LeftButton, {}, cards->binRect(5).center());
        QCOMPARE(screen->holder().state().items.size(), size_t(5));

        // A card opens its row's sheet at 70 % of the page, dragged between 40 % and 95 %.
        QTest::mouseClick(cards->viewport(), Qt::LeftButton, {}, cards->visualRect(cards->model()->index(0, 0)).center());
        BulkItemSheet* sheet = screen->sheet();
        QVERIFY(sheet);
        // Of a page 900 high, 70 % is 630 pixels.
        QCOMPARE(sheet->height(), int(std::lround(900 * BulkItemSheet::kOpenShare)));
        QWidget* handle = sheet->handle();
        QTest::mousePress(handle, Qt::LeftButton, {}, handle->rect().center());
        // 800 pixels down is more than the sheet's whole height, so the share must stop at its
        // lower limit.
        QTest::mouseMove(handle, handle->rect().center() + QPoint(0, 800));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, handle->rect().center() + QPoint(0, 800));
        QCOMPARE(sheet->heightShare(), BulkItemSheet::kMinShare);
        // A share of 2 would be twice the page; it is cut to the upper limit.
        sheet->setHeightShare(2);
        QCOMPARE(sheet->heightShare(), BulkItemSheet::kMaxShare);
        sheet->setHeightShare(BulkItemSheet::kOpenShare);

        // Typed into the sheet, written into the row at once; the card follows.
        const BulkAddItemPtr row = screen->holder().state().items[0];
        QLineEdit* name = sheet->field(QStringLiteral("Medicine Name *"));
        name->setFocus();
        typeText(QStringLiteral("Zincovit"));
        QCOMPARE(row->name, QStringLiteral("Zincovit"));
        QCOMPARE(cards->model()->index(0, 0).data(BulkCardsModel::TitleRole).toString(), QStringLiteral("Zincovit"));
        QLineEdit* expiry = sheet->field(QStringLiteral("Expiry (MM/YY)"));
        expiry->setFocus();
        typeText(QStringLiteral("06"));
        QCOMPARE(expiry->text(), QStringLiteral("06/"));
        // The slash comes by itself after the month, and the cursor has to stand behind it so that
        // the year follows at the right place.
        QCOMPARE(expiry->cursorPosition(), 3);
        // The year may be typed with four digits: 2027 is kept and shown as 27.
        typeText(QStringLiteral("2027"));
        QCOMPARE(row->expiryDisplay(), QStringLiteral("06/27"));
        sheet->field(QStringLiteral("Selling Price"))->setFocus();
        typeText(QStringLiteral("50"));

        // Units of sale as ratios: one Box holds 5 Strips, one Strip 10 Tablets.
        for (const char* unit : {"Box", "Strip", "Tablet"})
            sheet->unitCheck(QString::fromLatin1(unit))->click();
        QCOMPARE(sheet->unitQty(QStringLiteral("Strip"))->text(), QStringLiteral("1"));
        for (const auto& [unit, ratio] : {std::pair{"Strip", "5"}, std::pair{"Tablet", "10"}}) {
            QLineEdit* qty = sheet->unitQty(QString::fromLatin1(unit));
            qty->setFocus();
            // The field already holds 1, so it is selected first; otherwise the typed figure would
            // be added to it.
            qty->selectAll();
            typeText(QString::fromLatin1(ratio));
        }
        QStringList options;
        for (const PurchaseUnitOption& o : row->unitOptions)
            options << QStringLiteral("%1 %2 %3").arg(o.unit()).arg(o.price()).arg(o.conversionToBase());
        // Strip is the base, with the selling price of 50. A Box is 5 strips, so 50 × 5 = 250 and
        // 5; a Tablet is a tenth of a strip, so 50 / 10 = 5 and 0.1.
        QCOMPARE(options, (QStringList{"Box 250 5", "Strip 50 1", "Tablet 5 0.1"}));
        QCOMPARE(sheet->unitQty(QStringLiteral("Box"))->text(), QStringLiteral("1"));
        saveGrab(screen, QStringLiteral("bulk_add_compact_sheet"));

        // Wide again: the sheet goes, the grid shows the same rows.
        screen->resize(900, 900);
        // The sheet is checked after pending events have run, so a deferred deletion is done by
        // then.
        settleEvents();
        QVERIFY(!screen->sheet());
        QCOMPARE(screen->grid()->model()->index(0, Name).data().toString(), QStringLiteral("Zincovit"));
        delete screen;
    }
};

// The test needs a QApplication because it shows widgets. The moc file is included below since the
// Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestBulkAddScreen)
#include "tst_bulk_add_screen.moc"

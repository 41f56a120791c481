// The bulk edit page against the stand-in server: a search that finds 120 medicines gives three pages;
// rows edited by keyboard, paging asks first (Cancel keeps the edits, Proceed drops them), the save sends
// exactly the changed rows, a refused update marks its row red with the banner and one snack bar, and
// leaving the page asks first too. Below 600 px the rows are cards, each editing its row in a sheet.

#include "core/widgets/app_notification.h"
#include "features/inventory/providers/bulk_edit_provider.h"
#include "features/inventory/screens/bulk_edit_screen.h"
#include "features/inventory/widgets/bulk_edit_grid.h"
#include "features/inventory/widgets/bulk_item_sheet.h"
#include "features/inventory/widgets/bulk_row_cards.h"
#include "inventory_rig.h"
#include "support/await.h"
#include "support/mock_clock.h"
#include "support/settle.h"
#include "support/shown.h"
#include "support/widget_fit.h"
#include "widgets/confirm_dialog.h"
#include "widgets/page_window.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace kelvora;
using namespace kelvora::testing;
using namespace std::chrono_literals;
using namespace kelvora::bulk_edit_grid;

namespace {

void typeText(const QString& text)
{
    QTest::keyClicks(QApplication::focusWidget(), text);
}

QPushButton* button(QWidget* screen, const char* name)
{
    return screen->findChild<QPushButton*>(QString::fromLatin1(name));
}

QVariant markOf(BulkEditScreen* screen, int item)
{
    BulkEditGrid* grid = screen->grid();
    return grid->model()->index(grid->rows().viewRowOf(item), Status).data(BulkEditGridModel::MarkRole);
}

} // namespace

class TestBulkEditScreen : public QObject {
    Q_OBJECT

    InventoryRig rig;

private slots:
    void initTestCase()
    {
        QVERIFY(rig.start());
        for (int i = 0; i < 120; ++i) {
            const auto reply = rig.server.sendJson(
                "POST", QStringLiteral("/api/medicine"),
                json{{"name", QStringLiteral("Bulkedit %1").arg(i, 3, 10, QLatin1Char('0')).toStdString()},
                     {"batchNumber", QStringLiteral("BE-%1").arg(i).toStdString()},
                     {"stockQuantity", 10.0}, {"mrpPrice", 50.0}, {"sellingPrice", 45.0}, {"gstPercent", 12.0}, {"unit", "Strip"}},
                rig.token);
            QCOMPARE(reply.status, 201);
        }
    }

    void init()
    {
        rig.server.resetControls();
        rig.makeContainer();
        ConfirmDialog::setNextAnswer(std::nullopt);
    }

    void pagesAskBeforeDroppingEditsAndSaveSendsTheChangedRows()
    {
        MockClock clock;
        auto* screen = new BulkEditScreen(*rig.container);
        screen->resize(1280, 800);
        QVERIFY(showActive(*screen));
        QVERIFY(settleNetwork());
        auto* search = screen->findChild<QLineEdit*>(QStringLiteral("bulkEditSearch"));
        search->setFocus();
        QTest::keyClicks(search, QStringLiteral("Bulkedit"));
        clock.advance(400ms);
        QVERIFY(settleNetwork());
        BulkEditNotifier& holder = screen->holder();
        QCOMPARE(holder.state().totalItems, qint64(120));
        QCOMPARE(holder.state().totalPages, 3);
        QVERIFY(screen->grid()->isVisibleTo(screen));
        QVERIFY(!screen->cards()->isVisibleTo(screen));
        QCOMPARE(screen->findChild<QLabel*>(QStringLiteral("bulkEditPage"))->text(), QStringLiteral("Page 1 of 3"));
        QVERIFY(!button(screen, "bulkEditPrev")->isEnabled());
        QVERIFY(!button(screen, "bulkEditSave")->isEnabled());

        // Two rows typed into: quantity of the first, MRP of the second, Enter taking nothing (a selling
        // price is there).
        const auto editTwo = [&] {
            screen->grid()->editCell(0, Qty);
            typeText(QStringLiteral("77"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            screen->grid()->editCell(1, Mrp);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
            typeText(QStringLiteral("62.5"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        };
        editTwo();
        QCOMPARE(button(screen, "bulkEditSave")->text(), QStringLiteral("Save Changes (2)"));
        QCOMPARE(screen->findChild<QLabel*>(QStringLiteral("bulkEditCounter"))->text(),
                 QStringLiteral("50 of 120 items loaded · 2 modified"));
        QCOMPARE(markOf(screen, 0).value<QColor>(), QColor(0xF9, 0x73, 0x16));

        // Next asks; Cancel keeps page 1 and its edits.
        ConfirmDialog::setNextAnswer(false);
        button(screen, "bulkEditNext")->click();
        QVERIFY(settleNetwork());
        QCOMPARE(holder.state().currentPage, 1);
        QCOMPARE(holder.state().dirtyCount(), 2);
        // Proceed drops them and shows page 2.
        ConfirmDialog::setNextAnswer(true);
        button(screen, "bulkEditNext")->click();
        QVERIFY(settleNetwork());
        QCOMPARE(holder.state().currentPage, 2);
        QCOMPARE(holder.state().dirtyCount(), 0);
        QCOMPARE(holder.state().items.front()->name, QStringLiteral("Bulkedit 050"));
        button(screen, "bulkEditPrev")->click(); // nothing to lose: no question
        QVERIFY(settleNetwork());
        QCOMPARE(holder.state().currentPage, 1);

        // Saved: exactly the two changed rows, as their update requests, marked green.
        editTwo();
        const QString firstId = holder.state().items[0]->id;
        const json firstBody = holder.state().items[0]->toApiPayload();
        QVERIFY(rig.server.clearRequestCounts());
        button(screen, "bulkEditSave")->click();
        QVERIFY(settleNetwork());
        const auto bodies = rig.server.requestBodies(QStringLiteral("/api/medicine/"), QStringLiteral("PUT"));
        QVERIFY(bodies);
        QCOMPARE(bodies->size(), 2);
        QCOMPARE(json::parse(bodies->at(0).toStdString()).dump(), firstBody.dump());
        QCOMPARE(json::parse(bodies->at(0).toStdString())["stockQuantity"].dump(), std::string("77.0"));
        QCOMPARE(holder.state().statusMessage, QStringLiteral("Saved 2 items successfully."));
        QCOMPARE(markOf(screen, 0).value<QColor>(), QColor(0x16, 0xA3, 0x4A));
        QCOMPARE(markOf(screen, 1).value<QColor>(), QColor(0x16, 0xA3, 0x4A));
        const auto stored = rig.server.send("GET", QStringLiteral("/api/medicine/") + firstId, {}, rig.token);
        QCOMPARE(stored.json()["stockQuantity"].get<double>(), 77.0);

        // One update refused: its row red with the message, the banner red, one red snack bar.
        const BulkEditItems rows = holder.state().items;
        QVERIFY(rig.server.addFault(ServerFault::answer(QStringLiteral("/api/medicine/") + rows[3]->id, 400,
                                                        R"({"message":"Stock is locked by an audit"})", QStringLiteral("PUT"))));
        screen->grid()->editCell(3, Free);
        typeText(QStringLiteral("5"));
        screen->grid()->editCell(4, Cost);
        typeText(QStringLiteral("31"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        const qsizetype snacks = AppNotification::shownSnackBars().size();
        button(screen, "bulkEditSave")->click();
        QVERIFY(settleNetwork());
        const QString summary = QStringLiteral("Saved 1 items. 1 failed: Bulkedit 003: Stock is locked by an audit");
        QCOMPARE(holder.state().statusMessage, summary);
        QCOMPARE(markOf(screen, 3).value<QColor>(), QColor(0xEF, 0x44, 0x44));
        QCOMPARE(markOf(screen, 4).value<QColor>(), QColor(0x16, 0xA3, 0x4A));
        auto* banner = screen->findChild<QLabel*>(QStringLiteral("bulkEditBanner"));
        QVERIFY(banner->isVisible());
        QCOMPARE(banner->text(), summary);
        QVERIFY(banner->styleSheet().contains(QStringLiteral("#EF4444")));
        QCOMPARE(AppNotification::shownSnackBars().size(), snacks + 1);
        QCOMPARE(AppNotification::shownSnackBars().back(), summary);

        // A third, orange mark and an open details panel, for the picture.
        screen->grid()->editCell(6, Hsn);
        typeText(QStringLiteral("3004"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        screen->grid()->rows().toggleDetails(screen->grid()->rows().viewRowOf(6));
        QVERIFY(screen->findChild<QWidget*>(QStringLiteral("bulkEditDetails")));
        // A level with a fraction can be typed: "2." stays while it reads as 2.
        auto* minAlert = screen->findChild<QWidget*>(QStringLiteral("bulkEditDetails"))->findChild<QLineEdit*>(QStringLiteral("detailMinAlert"));
        minAlert->selectAll();
        minAlert->setFocus();
        QTest::keyClicks(minAlert, QStringLiteral("2."));
        QCOMPARE(minAlert->text(), QStringLiteral("2."));
        QTest::keyClicks(minAlert, QStringLiteral("5"));
        QCOMPARE(holder.state().items[6]->minStockLevel, 2.5);
        QCOMPARE(minAlert->text(), QStringLiteral("2.5"));
        settleEvents();
        saveGrab(screen, QStringLiteral("bulk_edit_1280"));
        screen->resize(599, 800);
        QVERIFY(screen->isCompact());
        QVERIFY(screen->cards()->isVisibleTo(screen));
        QCOMPARE(button(screen, "bulkEditSave")->text(), QStringLiteral("Save (2)"));
        settleEvents();
        saveGrab(screen, QStringLiteral("bulk_edit_599"));
        delete screen;
    }

    void narrowWindowEditsThroughCardsAndTheSheet()
    {
        for (const auto& [name, batch] : {std::pair{"Compactedit A", "CE-1"}, std::pair{"Compactedit B", "CE-2"}}) {
            const auto reply = rig.server.sendJson("POST", QStringLiteral("/api/medicine"),
                                                   json{{"name", name}, {"batchNumber", batch}, {"stockQuantity", 10.0},
                                                        {"mrpPrice", 50.0}, {"sellingPrice", 45.0}, {"gstPercent", 12.0},
                                                        {"minStockLevel", 0.0}, {"unit", "Strip"},
                                                        {"expiryDate", "2026-06-15T00:00:00.000Z"}},
                                                   rig.token);
            QCOMPARE(reply.status, 201);
        }
        auto* screen = new BulkEditScreen(*rig.container);
        screen->resize(480, 800);
        QVERIFY(showActive(*screen));
        QVERIFY(settleNetwork());
        BulkEditNotifier& holder = screen->holder();
        holder.loadMedicines(1, QStringLiteral("Compactedit"));
        QVERIFY(settleNetwork());
        QVERIFY(screen->isCompact());
        QVERIFY(!screen->grid()->isVisibleTo(screen));

        // One card a row of the page, without a bin: a click anywhere on it opens its row's sheet.
        BulkCardList* cards = screen->cards();
        QVERIFY(cards->isVisibleTo(screen));
        QCOMPARE(cards->model()->rowCount(), 2);
        const QModelIndex first = cards->model()->index(0, 0);
        QCOMPARE(first.data(BulkCardsModel::TitleRole).toString(), QStringLiteral("Compactedit A"));
        QCOMPARE(first.data(BulkCardsModel::FirstLineRole).toStringList(),
                 (QStringList{"Batch:\tCE-1", "Qty:\t10.0", "MRP:\t₹50.0"}));
        QCOMPARE(first.data(BulkCardsModel::SecondLineRole).toStringList(),
                 (QStringList{"Expiry:\t06/26", "GST:\t12.0%", "Status:\tPending"}));
        settleEvents();
        saveGrab(screen, QStringLiteral("bulk_edit_compact_cards"));
        QTest::mouseClick(cards->viewport(), Qt::LeftButton, {}, cards->binRect(0).center());
        QCOMPARE(holder.state().items.size(), size_t(2));
        QVERIFY(screen->sheet());
        // By keyboard too: Esc closes the sheet alone; Down and Enter open a card's sheet.
        QTest::keyClick(screen->sheet()->field(QStringLiteral("Quantity")), Qt::Key_Escape);
        settleEvents();
        QVERIFY(!screen->sheet());
        QVERIFY(screen->isVisible());
        cards->setFocus();
        QTest::keyClick(cards, Qt::Key_Down);
        QTest::keyClick(cards, Qt::Key_Return);
        BulkItemSheet* sheet = screen->sheet();
        QVERIFY(sheet);
        QCOMPARE(sheet->geometry(), QRect(0, BulkItemSheet::kFullHeightTop, 480, 800 - BulkItemSheet::kFullHeightTop));
        QVERIFY(!sheet->findChild<QPushButton*>(QStringLiteral("sheetSearch")));

        // The name and batch are edited too, yet alone they leave the row unchanged: they go with the
        // next change of another field. A level of 0 shows blank.
        const BulkEditItemPtr row = holder.state().items[0];
        QLineEdit* name = sheet->field(QStringLiteral("Medicine Name *"));
        QLineEdit* batch = sheet->field(QStringLiteral("Batch Number *"));
        QVERIFY(!name->isReadOnly());
        QVERIFY(!batch->isReadOnly());
        QCOMPARE(batch->text(), QStringLiteral("CE-1"));
        QCOMPARE(sheet->field(QStringLiteral("Min Alert"))->text(), QString());
        name->setFocus();
        name->selectAll();
        typeText(QStringLiteral("Compactedit Z"));
        batch->setFocus();
        batch->selectAll();
        typeText(QStringLiteral("CE-9"));
        QCOMPARE(row->name, QStringLiteral("Compactedit Z"));
        QCOMPARE(row->batchNumber, QStringLiteral("CE-9"));
        QCOMPARE(holder.state().dirtyCount(), 0);
        QCOMPARE(button(screen, "bulkEditSave")->text(), QStringLiteral("Save (0)"));

        // Typed into the sheet, written into the row at once; the card and the save button follow.
        QLineEdit* qty = sheet->field(QStringLiteral("Quantity"));
        qty->setFocus();
        qty->selectAll();
        typeText(QStringLiteral("77"));
        QCOMPARE(row->stockQuantity, 77.0);
        QCOMPARE(first.data(BulkCardsModel::FirstLineRole).toStringList().at(1), QStringLiteral("Qty:\t77.0"));
        QCOMPARE(first.data(BulkCardsModel::SecondLineRole).toStringList().at(2), QStringLiteral("Status:\tPending"));
        QCOMPARE(button(screen, "bulkEditSave")->text(), QStringLiteral("Save (1)"));
        // The sheet's digits alone say the expiry: no "/" is put in, an entry short of four digits is no
        // expiry, and the fourth digit sets the 28th of that month.
        QLineEdit* expiry = sheet->field(QStringLiteral("Expiry (MM/YY)"));
        QCOMPARE(expiry->text(), QStringLiteral("06/26"));
        expiry->setFocus();
        expiry->selectAll();
        typeText(QStringLiteral("0"));
        QVERIFY(!row->expiryDate);
        typeText(QStringLiteral("62"));
        QCOMPARE(expiry->text(), QStringLiteral("062"));
        QVERIFY(!row->expiryDate);
        typeText(QStringLiteral("6"));
        QCOMPARE(expiry->text(), QStringLiteral("0626"));
        QCOMPARE(row->expiryDate, std::optional(QDateTime(QDate(2026, 6, 28), QTime(0, 0))));
        QCOMPARE(holder.state().dirtyCount(), 1);
        settleEvents();
        saveGrab(screen, QStringLiteral("bulk_edit_compact_sheet"));

        // The page's save sends the row; the sheet goes on editing the row that replaced it.
        const json body = row->toApiPayload();
        QVERIFY(rig.server.clearRequestCounts());
        button(screen, "bulkEditSave")->click();
        QVERIFY(settleNetwork());
        const auto bodies = rig.server.requestBodies(QStringLiteral("/api/medicine/"), QStringLiteral("PUT"));
        QVERIFY(bodies);
        QCOMPARE(bodies->size(), 1);
        QCOMPARE(json::parse(bodies->at(0).toStdString()).dump(), body.dump());
        QCOMPARE(json::parse(bodies->at(0).toStdString())["stockQuantity"].dump(), std::string("77.0"));
        QCOMPARE(json::parse(bodies->at(0).toStdString())["name"].dump(), std::string("\"Compactedit Z\""));
        QCOMPARE(json::parse(bodies->at(0).toStdString())["batchNumber"].dump(), std::string("\"CE-9\""));
        const BulkEditItemPtr saved = holder.state().items[0];
        QVERIFY(saved != row);
        QCOMPARE(sheet->rowObject(), static_cast<const void*>(saved.get()));
        QCOMPARE(first.data(BulkCardsModel::SecondLineRole).toStringList().at(2), QStringLiteral("Status:\tSaved"));
        QLineEdit* free = sheet->field(QStringLiteral("Free Qty"));
        free->setFocus();
        typeText(QStringLiteral("3"));
        QCOMPARE(saved->freeQuantity, 3.0);
        QCOMPARE(holder.state().dirtyCount(), 1);
        // Reset puts the row back, and the sheet shows it.
        button(screen, "bulkEditReset")->click();
        QCOMPARE(saved->freeQuantity, 0.0);
        QCOMPARE(free->text(), QString());
        const std::optional<QDateTime> storedExpiry = saved->expiryDate;
        QVERIFY(storedExpiry);
        expiry->setFocus();
        expiry->selectAll();
        QTest::keyClick(expiry, Qt::Key_Backspace);
        QVERIFY(!saved->expiryDate);
        button(screen, "bulkEditReset")->click();
        QCOMPARE(saved->expiryDate, storedExpiry);
        QCOMPARE(expiry->text(), QStringLiteral("06/26"));
        free->setFocus();
        typeText(QStringLiteral("3"));

        // Wide again: the sheet goes, the grid shows the same rows.
        screen->resize(900, 800);
        settleEvents();
        QVERIFY(!screen->sheet());
        QVERIFY(screen->grid()->isVisibleTo(screen));
        QVERIFY(!cards->isVisibleTo(screen));
        QCOMPARE(screen->grid()->model()->index(0, Free).data().toString(), QStringLiteral("3"));
        delete screen;
    }

    // The back arrow and Esc close the page without a question; the edits stay in the holder, and the
    // next opening loads the page afresh.
    void leavingWithEditsRunsNoGuard()
    {
        auto* opener = new QWidget;
        opener->resize(1280, 800);
        QVERIFY(showActive(*opener));
        for (bool byKey : {false, true}) {
            PageWindow* page = BulkEditScreen::open(*rig.container, opener);
            QPointer<PageWindow> alive(page);
            QVERIFY(settleNetwork());
            auto* screen = qobject_cast<BulkEditScreen*>(page->screen());
            screen->holder().state().items[0]->stockQuantity += 1;
            screen->holder().notifyItemChanged();
            QCOMPARE(screen->holder().state().dirtyCount(), 1);

            ConfirmDialog::setNextAnswer(false); // a question, were one asked, would keep the page
            if (byKey)
                QTest::keyClick(page, Qt::Key_Escape);
            else
                screen->findChild<QToolButton*>(QStringLiteral("bulkEditBack"))->click();
            settleEvents();
            QVERIFY(!alive || !page->isVisible());
            QCOMPARE(rig.container->read(bulkEditProvider).state().dirtyCount(), 1);
            ConfirmDialog::setNextAnswer(std::nullopt);
        }
        delete opener;
    }
};

QTEST_MAIN(TestBulkEditScreen)
#include "tst_bulk_edit_screen.moc"

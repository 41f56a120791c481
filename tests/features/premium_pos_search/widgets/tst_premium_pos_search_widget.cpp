#include "../../billing/billing_rig.h"

#include "core/theme/app_theme.h"
#include "core/widgets/snack_bar.h"
#include "features/billing/screens/billing_screen.h"
#include "features/premium_pos_search/providers/premium_pos_search_controller.h"
#include "features/premium_pos_search/widgets/pos_search_details_panel.h"
#include "features/premium_pos_search/widgets/pos_search_results_model.h"
#include "features/premium_pos_search/widgets/premium_pos_search_widget.h"
#include "services/local_db/inventory_store.h"
#include "support/widget_fit.h"
#include "support/settle.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace kelvora;
using namespace kelvora::test;
using kelvora::testing::FaultMode;
using kelvora::testing::ServerFault;
using kelvora::testing::saveGrab;

// The desktop counter's medicine search, driven by keys and the pointer against the stand-in server.
class PremiumPosSearchWidgetTest : public QObject {
    Q_OBJECT

    struct Counter {
        // Declared before the screen so that it outlives it, since the screen is built over the
        // rig's parts.
        BillingRig rig;
        // Set this before open(); the screen asks for it through a lambda, not through a copy made
        // here.
        bool showMaster = false;
        std::unique_ptr<BillingScreen> screen;

        void open(QSize size = {1280, 800})
        {
            BillingRig* r = &rig;
            // The setting's lambda captures this struct and the sync's lambda points at its rig,
            // so a Counter must stay where it is for as long as its screen lives.
            screen = std::make_unique<BillingScreen>(BillingScreen::Deps{
                *rig.notifier, *rig.billing, *rig.db, {}, std::nullopt, [this] { return showMaster; },
                [r]() -> QCoro::Task<void> { co_await r->sync->forceInventorySync(); }});
            screen->resize(size);
            // A throw ends the whole test; a failed QVERIFY would leave just this helper and let
            // the test go on with a screen that is not shown.
            if (!showActive(*screen))
                throw std::runtime_error("screen not shown");
        }

        // A batch on the server and in the local inventory copy.
        json addBatch(const QString& name, const QString& batch, const QString& expiry, double stock, double mrp = 100,
                      double selling = 90, double purchase = 75, const QString& rack = QStringLiteral("A3"))
        {
            // The defaults of the parameters give a margin of 25% and rack A3, so a test names
            // just the figures it is about.
            json body{{"name", ss(name)},           {"manufacturer", "Acme Labs"}, {"batchNumber", ss(batch)},
                      {"expiryDate", ss(expiry)},   {"mrpPrice", mrp},           {"sellingPrice", selling},
                      {"purchasePrice", purchase},  {"gstPercent", 12.0},        {"stockQuantity", stock},
                      {"schedule", "General"},      {"rackNumber", ss(rack)},    {"rackRow", "2"},
                      {"packSize", "10 x 10"}};
            const auto reply = rig.server.sendJson("POST", QStringLiteral("/api/medicine"), body, rig.token);
            if (reply.status != 201)
                throw std::runtime_error("medicine not created");
            // The server's reply is stored, not the body sent, so the local row carries what the
            // server answered, and the search finds it without a sync.
            json medicine = reply.json();
            await(rig.db->upsertInventoryItem(medicine));
            return medicine;
        }

        // Needs open() first, as the search is looked up inside the screen; list() and text()
        // depend on it in the same way.
        PremiumPosSearchWidget* search() const { return screen->findChild<PremiumPosSearchWidget*>(); }
        QListView* list() const { return search()->results(); }
        QString text(const char* name) const { return screen->findChild<QLabel*>(QLatin1String(name))->text(); }

        // F1 and the text; returns once the search of the whole text has ended (an earlier keystroke's
        // answer may show first).
        void type(const QString& what)
        {
            // The key goes to whichever widget has the focus, as from a real keyboard, or to the
            // screen when none has it.
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : screen.get(), Qt::Key_F1);
            QTest::keyClicks(screen->searchField(), what);
            // Lets the search begin before the busy mark is looked at; otherwise the wait below
            // could pass before there is anything to wait for.
            kelvora::testing::settleEvents();
            // On a timeout the macro records the failure and leaves this helper, not the test that
            // called it.
            QTRY_VERIFY(!screen->findChild<QWidget*>(QStringLiteral("posSearchFieldBusy"))->isVisible());
        }
        // Expects a widget with the focus, so type() or a click has to come first.
        void key(int k) { QTest::keyClick(QApplication::focusWidget(), Qt::Key(k)); }

        // Looks among the screen's direct children alone and gives null when none is there, so
        // callers check the pointer before they read its text.
        SnackBar* snackBar() const { return screen->findChild<SnackBar*>(QStringLiteral("snackBar"), Qt::FindDirectChildrenOnly); }
    };

    // The search on its own over the counter's local stock, in a window of its own (the search
    // `searchWidth` wide, the window `windowWidth`), 600 pixels high; shown() shows it with the focus in
    // its field.
    struct LoneSearch {
        // The members are built in this order and taken down in reverse: the controller reads the
        // billing state, and the search uses the controller and belongs to the window. The window
        // therefore deletes the search while the controller is still alive.
        BillingNotifier* billing;
        PremiumPosSearchController controller;
        QWidget window;
        PremiumPosSearchWidget* search;

        // The Counter has to outlive this object, which keeps references to its rig; its billing
        // screen need not be opened.
        LoneSearch(Counter& c, int searchWidth, int windowWidth)
            : billing(c.rig.notifier.get()),
              controller(*c.rig.db, {[b = billing] { return b->state(); }, {}, {}, {}, {}}),
              search(new PremiumPosSearchWidget(controller, {}, &window))
        {
            window.resize(windowWidth, 600);
            search->resize(searchWidth, 600);
        }
        // Failure comes back as a value for the caller's QVERIFY, which then ends the test itself.
        bool shown()
        {
            window.show();
            if (!QTest::qWaitForWindowExposed(&window))
                return false;
            // The focus is given after the window is exposed, since a window not yet on screen
            // cannot take the keyboard.
            search->field()->setFocus();
            return true;
        }
    };

    // A result of null means that no such popup is shown, which is how the tests wait for it to
    // close.
    static QDialog* adHocPopup() { return shownTopLevel<QDialog>(QStringLiteral("adHocItemPopup")); }

    // A date counted from today at midnight, so that "expires soon" keeps its meaning whenever the
    // tests run.
    static QString inDays(int days) { return QDate::currentDate().addDays(days).toString(Qt::ISODate) + QStringLiteral("T00:00:00"); }

private Q_SLOTS:
    void initTestCase()
    {
        // Fonts and theme come before the first widget, because the tests below measure texts and
        // heights that depend on them.
        AppTheme::registerFonts();
        AppTheme::apply(*qApp); // as the application runs
    }

    void theDetailsFollowTheSelectedBatch_data()
    {
        QTest::addColumn<QSize>("size");
        // The same steps run in a roomy window and in a low one, where the results and details
        // have less height.
        QTest::newRow("1280x800") << QSize(1280, 800);
        QTest::newRow("960x600") << QSize(960, 600);
    }

    void theDetailsFollowTheSelectedBatch()
    {
        QFETCH(QSize, size);
        Counter c;
        // One product with two batches, the later expiry added first, so the order shown cannot
        // come from the order of entry. The second batch costs 130 against an MRP of 120, which
        // leaves no margin to show.
        c.addBatch(QStringLiteral("Zolcip 500"), QStringLiteral("ZC-01"), inDays(400), 40, 100, 90, 75);
        c.addBatch(QStringLiteral("Zolcip 500"), QStringLiteral("ZC-02"), inDays(30), 6.5, 120, 110, 130, QStringLiteral("B1"));
        c.addBatch(QStringLiteral("Zolfen 200"), QStringLiteral("ZF-01"), inDays(500), 0, 50, 45, 30);
        c.open(size);

        // the product's first batch is the one that expires soonest: its figures show at once
        c.type(QStringLiteral("zol"));
        QTRY_COMPARE(c.search()->model()->rowCount(), 1); // Zolfen has no stock and is hidden
        QVERIFY(c.search()->panel()->isVisible());
        QVERIFY(c.search()->panel()->height() <= PremiumPosSearchWidget::wideMaxHeight);
        QCOMPARE(c.screen->size(), size); // the panel gives way in a short window
        const QModelIndex product = c.search()->model()->index(0);
        QCOMPARE(product.data().toString(), QStringLiteral("Zolcip 500"));
        // The badge adds up the batches: 40 and 6.5 make 46.5.
        QCOMPARE(product.data(PosSearchResultsModel::BadgeRole).toString(), QStringLiteral("46.5 in stock"));
        // The arrow is 1 while the product is closed and 2 once Enter has opened it.
        QCOMPARE(product.data(PosSearchResultsModel::ArrowRole).toInt(), 1);
        QVERIFY(c.search()->details()->isVisible());
        QCOMPARE(c.text("detailsName"), QStringLiteral("Zolcip 500"));
        QCOMPARE(c.text("detailsBatch"), QStringLiteral("ZC-02"));
        // The first seven characters of the ISO date are the year and month; the day is left to
        // the batch line.
        QCOMPARE(c.text("detailsExpiry"), inDays(30).left(7));
        // The colour of an expiry that is near: 30 days ahead has it, 400 days ahead does not.
        QVERIFY(c.screen->findChild<QLabel*>(QStringLiteral("detailsExpiry"))->styleSheet().contains(QStringLiteral("#DC2626")));
        QCOMPARE(c.text("detailsSp"), QStringLiteral("₹110.0"));
        QCOMPARE(c.text("detailsMargin"), QStringLiteral("-")); // the cost is above the MRP
        QCOMPARE(c.text("detailsStock"), QStringLiteral("6.5"));
        // The rack is followed by its row in brackets, here row 2 from addBatch().
        QCOMPARE(c.text("detailsRack"), QStringLiteral("B1 (R2)"));

        // Enter opens the product on that batch; Down moves to the next one
        c.key(Qt::Key_Return);
        // The product's line and its two batches.
        QTRY_COMPARE(c.search()->model()->rowCount(), 3);
        // The batches come in below the product, which stays on row 0, so the index taken earlier
        // still reads it.
        QCOMPARE(product.data(PosSearchResultsModel::ArrowRole).toInt(), 2);
        // Batch lines are ordered by expiry, so ZC-02 with 30 days stands above ZC-01 with 400.
        const QModelIndex soon = c.search()->model()->index(1);
        QCOMPARE(soon.data().toString(), QStringLiteral("Batch: ZC-02"));
        QVERIFY(soon.data(PosSearchResultsModel::ExpiringRole).toBool());
        QVERIFY(soon.data(PosSearchResultsModel::SelectedRole).toBool());
        QCOMPARE(soon.data(PosSearchResultsModel::BadgeRole).toString(), QStringLiteral("MRP: ₹120.0"));
        QCOMPARE(soon.data(PosSearchResultsModel::SubEndRole).toString(), QStringLiteral("Stock: 6.5"));
        // The expiry's day.
        QCOMPARE(soon.data(PosSearchResultsModel::SubRole).toString(), QStringLiteral("Exp: ") + inDays(30).left(10));
        c.key(Qt::Key_Down);
        QTRY_COMPARE(c.text("detailsBatch"), QStringLiteral("ZC-01"));
        QVERIFY(!c.search()->model()->index(2).data(PosSearchResultsModel::ExpiringRole).toBool());
        QVERIFY(!c.screen->findChild<QLabel*>(QStringLiteral("detailsExpiry"))->styleSheet().contains(QStringLiteral("#DC2626")));
        QCOMPARE(c.text("detailsMrp"), QStringLiteral("₹100.0"));
        QCOMPARE(c.text("detailsSp"), QStringLiteral("₹90.0"));
        QCOMPARE(c.text("detailsPtr"), QStringLiteral("₹75.0"));
        QCOMPARE(c.text("detailsGst"), QStringLiteral("12.0%"));
        // Measured against the MRP: (100 - 75) / 100 is 25%. Against the selling price of 90 it
        // would be 16.7%.
        QCOMPARE(c.text("detailsMargin"), QStringLiteral("25.0%"));
        QCOMPARE(c.text("detailsStock"), QStringLiteral("40"));
        QCOMPARE(c.text("detailsPack"), QStringLiteral("10 x 10"));
        QCOMPARE(c.text("detailsRack"), QStringLiteral("A3 (R2)"));
        QCOMPARE(c.text("detailsManufacturer"), QStringLiteral("Acme Labs"));
        saveGrab(c.screen.get(), QStringLiteral("pos_search_%1x%2").arg(size.width()).arg(size.height()));

        // Enter sells the selected batch and closes the panel
        c.key(Qt::Key_Return);
        // The sale lands in the billing state, where the cart is read, and the batch number shows
        // that Down decided which batch was sold.
        QTRY_COMPARE(c.rig.notifier->state().cart.size(), std::size_t(1));
        QCOMPARE(c.rig.notifier->state().cart.front().batchNumber, QStringLiteral("ZC-01"));
        QVERIFY(!c.search()->panel()->isVisible());
    }

    // However narrow the wide layout's details get, each figure shows whole (a price cut to "₹288." reads
    // as another price): none is wider or shorter than its label, and each lies within the details' width
    // (a page taller than the details scrolls).
    void theDetailsShowEachFigureWhole_data()
    {
        QTest::addColumn<QSize>("size");
        // From a full window down to narrow ones, where the figures compete for room.
        QTest::newRow("1280x800") << QSize(1280, 800);
        QTest::newRow("beside the sidebar of a 1024x700 window") << QSize(824, 640);
        QTest::newRow("just wide") << QSize(800, 600);
    }

    void theDetailsShowEachFigureWhole()
    {
        QFETCH(QSize, size);
        Counter c;
        // Prices with two decimals make longer texts than round ones, and the second product is
        // there to be moved to at the end.
        c.addBatch(QStringLiteral("Quinzorel 100mg"), QStringLiteral("QZ-10011"), inDays(60), 22, 359.13, 288.58, 215.48,
                   QStringLiteral("12"));
        c.addBatch(QStringLiteral("Quinzorel 200mg"), QStringLiteral("QZ-20022"), inDays(90), 8, 420.5, 399.99, 250.25);
        c.open(size);
        c.type(QStringLiteral("quinz"));
        QTRY_VERIFY(c.search()->details()->isVisible());
        // The figures have to be in their labels before anything is measured, and the events after
        // that let the layout take them up.
        QTRY_COMPARE(c.text("detailsSp"), QStringLiteral("₹288.58"));
        QWidget* details = c.search()->details();
        kelvora::testing::settleEvents();
        for (const char* name : {"detailsBatch", "detailsExpiry", "detailsMrp", "detailsSp", "detailsPtr", "detailsGst",
                                 "detailsMargin", "detailsStock", "detailsPack", "detailsRack"}) {
            auto* label = details->findChild<QLabel*>(QLatin1String(name));
            QVERIFY2(label && label->isVisible(), name);
            // The width the text takes in the label's own font, to be compared with the room
            // inside the label's margins.
            const int needed = label->fontMetrics().horizontalAdvance(label->text());
            QVERIFY2(needed <= label->contentsRect().width(),
                     qPrintable(QStringLiteral("%1 \"%2\" needs %3, has %4").arg(QLatin1String(name), label->text()).arg(needed)
                                    .arg(label->contentsRect().width())));
            // A label squeezed below one line of its font would cut the figure from above or below
            // although its width is enough.
            QVERIFY2(label->height() >= label->fontMetrics().height(),
                     qPrintable(QStringLiteral("%1 is %2 high").arg(QLatin1String(name)).arg(label->height())));
            // The labels sit in nested widgets, so their place is worked out in the details'
            // coordinates. Left and right alone are checked, because a page that is too tall can
            // be scrolled.
            const QRect inDetails(label->mapTo(details, QPoint(0, 0)), label->size());
            QVERIFY2(inDetails.left() >= 0 && inDetails.right() <= details->rect().right(),
                     qPrintable(QStringLiteral("%1 at %2,%3 %4 wide").arg(QLatin1String(name)).arg(inDetails.x()).arg(inDetails.y())
                                    .arg(inDetails.width())));
        }
        saveGrab(c.screen.get(), QStringLiteral("pos_details_%1x%2").arg(size.width()).arg(size.height()));

        // Scrolled down, the details of the next product show from their top, its name first.
        auto* page = details->findChild<QScrollArea*>(QStringLiteral("posDetailsBatchScroll"));
        QVERIFY(page);
        QScrollBar* bar = page->verticalScrollBar();
        // Goes to the bottom of the page; where everything fits the maximum is 0 and the bar does
        // not move.
        bar->setValue(bar->maximum());
        // With the products closed, Down goes to the next product rather than to a batch.
        c.key(Qt::Key_Down);
        QTRY_COMPARE(c.text("detailsName"), QStringLiteral("Quinzorel 200mg"));
        QCOMPARE(bar->value(), 0);
    }

    void theSelectionStaysInViewPastTheVisibleRows_data()
    {
        QTest::addColumn<int>("width");
        // One width on each side of the limit between the two layouts, as the check of isCompact()
        // below confirms.
        QTest::newRow("wide") << 1000;
        QTest::newRow("compact") << 700;
    }

    // The search on its own in a window of the given width (the billing screen is never narrower than
    // the wide layout).
    void theSelectionStaysInViewPastTheVisibleRows()
    {
        QFETCH(int, width);
        Counter c;
        // The numbers are padded to two digits so that the order by name is also the order by
        // number: as plain texts, 10 would come before 2.
        for (int i = 1; i <= 14; ++i)
            c.addBatch(QStringLiteral("Zumax %1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("Z%1").arg(i), inDays(400), 10);
        LoneSearch lone(c, width, width);
        QVERIFY(lone.shown());
        PremiumPosSearchWidget* search = lone.search;
        QTest::keyClicks(search->field(), QStringLiteral("zumax"));
        QTRY_COMPARE(search->model()->rowCount(), 14);
        QCOMPARE(search->isCompact(), width < PremiumPosSearchWidget::compactBelow);
        QCOMPARE(search->details()->isVisible(), !search->isCompact());
        QVERIFY(search->panel()->height() <= (search->isCompact() ? PremiumPosSearchWidget::compactMaxHeight
                                                                  : PremiumPosSearchWidget::wideMaxHeight));
        // Without a details panel the line itself has to tell the stock and the number of batches.
        if (search->isCompact())
            QCOMPARE(search->model()->index(0).data(PosSearchResultsModel::SubRole).toString(),
                     QStringLiteral("Stock: 10  •  Batches: 1"));
        QScrollBar* bar = search->results()->verticalScrollBar();
        QVERIFY(bar->maximum() > 0); // more lines than fit
        // Finds the selected row and asks whether its whole rectangle lies in the viewport, so a
        // line cut at the edge does not count; with no row selected the answer is false.
        const auto selectionVisible = [search] {
            const auto* model = search->model();
            for (int r = 0; r < model->rowCount(); ++r)
                if (model->index(r).data(PosSearchResultsModel::SelectedRole).toBool())
                    return search->results()->viewport()->rect().contains(search->results()->visualRect(model->index(r)));
            return false;
        };
        // Starting on row 0, 13 presses reach row 13, the last of the 14. The view is checked
        // after each one, so a jump that catches up later would not pass unseen.
        for (int i = 0; i < 13; ++i) {
            QTest::keyClick(search->field(), Qt::Key_Down);
            QTRY_VERIFY2(selectionVisible(), qPrintable(QStringLiteral("after %1 presses").arg(i + 1)));
        }
        QVERIFY(bar->value() > 0);
        QVERIFY(search->model()->index(13).data(PosSearchResultsModel::SelectedRole).toBool());
        // The way back is checked at its end: with row 0 selected the list has to stand at the top
        // again.
        for (int i = 0; i < 13; ++i)
            QTest::keyClick(search->field(), Qt::Key_Up);
        QTRY_COMPARE(bar->value(), 0);
        QVERIFY(selectionVisible());
    }

    // In the wide layout the details panel shows however narrow the search itself is (the window's other
    // columns may leave it less than 560 pixels).
    void theDetailsShowInTheWideLayoutAtAnyWidth_data()
    {
        QTest::addColumn<int>("searchWidth");
        // The window stays 1000 wide in all three rows; the search alone gets narrower.
        QTest::newRow("620") << 620;
        QTest::newRow("540") << 540;
        QTest::newRow("420") << 420;
    }
    void theDetailsShowInTheWideLayoutAtAnyWidth()
    {
        QFETCH(int, searchWidth);
        Counter c;
        c.addBatch(QStringLiteral("Zumax 01"), QStringLiteral("Z1"), inDays(400), 10);
        LoneSearch lone(c, searchWidth, 1000);
        QVERIFY(lone.shown());
        QWidget& window = lone.window;
        PremiumPosSearchWidget* search = lone.search;
        QTest::keyClicks(search->field(), QStringLiteral("zumax"));
        QTRY_COMPARE(search->model()->rowCount(), 1);
        // The layout goes by the window and not by the search, so even 420 pixels of search keep
        // the wide one.
        QVERIFY(!search->isCompact());
        QTRY_VERIFY(search->details()->isVisible());
        QCOMPARE(window.findChild<QLabel*>(QStringLiteral("detailsName"))->text(), QStringLiteral("Zumax 01"));
    }

    // Bringing the selection into view takes an expanded product with its batch lines as one: when they
    // end below the list, the list scrolls until their end is at its bottom edge; when they begin above
    // it, until their beginning is at its top edge.
    void anExpandedProductComesIntoViewAsAWhole()
    {
        // Ten batches under one product, each expiring a day after the one before, so Z01 comes
        // first and the lines follow their numbers.
        Counter c;
        for (int i = 1; i <= 10; ++i)
            c.addBatch(QStringLiteral("Zumax"), QStringLiteral("Z%1").arg(i, 2, 10, QLatin1Char('0')), inDays(300 + i), 10);
        // A second product below, so that the expanded one does not end the list.
        c.addBatch(QStringLiteral("Zumbo"), QStringLiteral("ZB"), inDays(400), 10);
        LoneSearch lone(c, 1000, 1000);
        QVERIFY(lone.shown());
        PremiumPosSearchController& controller = lone.controller;
        PremiumPosSearchWidget* search = lone.search;
        QTest::keyClicks(search->field(), QStringLiteral("zum"));
        QTRY_COMPARE(search->model()->rowCount(), 2);
        QTest::keyClick(search->field(), Qt::Key_Return); // expands Zumax, its first batch selected
        // Two product lines and ten batch lines.
        QTRY_COMPARE(search->model()->rowCount(), 12);
        // The panel at its full height first.
        QTRY_COMPARE(search->panel()->height(), PremiumPosSearchWidget::wideMaxHeight);
        QScrollBar* bar = search->results()->verticalScrollBar();
        QCOMPARE(bar->value(), 0); // Enter does not scroll
        // Taken once the panel has stopped growing, since the scroll position expected below is
        // worked out from it.
        const int view = search->results()->viewport()->height();
        // The product's line and its batch area: 48 + 10 × 44 + 8 pixels, taller than the list.
        const int whole = search->results()->visualRect(search->model()->index(10)).bottom() + 1 + bar->value();
        QCOMPARE(whole, 48 + 10 * 44 + 8);
        // As the whole does not fit, the list can show its beginning or its end, and the two moves
        // below bring out one each.
        QVERIFY(whole > view);

        QTest::keyClick(search->field(), Qt::Key_Down); // the second batch
        QCOMPARE(controller.state().selectedBatchIndex, 1);
        // The end of the product meets the bottom edge when the list is scrolled by what does not
        // fit: with a list 400 high that would be 496 - 400 = 96.
        QTRY_COMPARE(bar->value(), whole - view);
        // A view that had changed its height in the meantime would make the sum above wrong.
        QCOMPARE(search->results()->viewport()->height(), view);
        QTest::keyClick(search->field(), Qt::Key_Up); // the first batch: the product's top is above the list
        QCOMPARE(controller.state().selectedBatchIndex, 0);
        QTRY_COMPARE(bar->value(), 0);
    }

    // "zu", Down nine times (the list scrolls), then "m": the new query's results start at the top, with
    // the first of them, the one Enter adds, in view and selected.
    void aNewQueryShowsItsFirstResult()
    {
        Counter c;
        for (int i = 1; i <= 14; ++i)
            c.addBatch(QStringLiteral("Zumax %1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("Z%1").arg(i), inDays(400), 10);
        LoneSearch lone(c, 1000, 1000);
        QVERIFY(lone.shown());
        PremiumPosSearchController& controller = lone.controller;
        PremiumPosSearchWidget* search = lone.search;
        QTest::keyClicks(search->field(), QStringLiteral("zu"));
        QTRY_COMPARE(search->model()->rowCount(), 14);
        // Nine presses take the selection to row 9, far enough down for the list to scroll.
        for (int i = 0; i < 9; ++i)
            QTest::keyClick(search->field(), Qt::Key_Down);
        QScrollBar* bar = search->results()->verticalScrollBar();
        QTRY_VERIFY(bar->value() > 0);
        QTest::keyClicks(search->field(), QStringLiteral("m"));
        // Both texts find the same 14 products, so the row count cannot tell the new results from
        // the old; the text they belong to can.
        QTRY_COMPARE(controller.state().resultsText, QStringLiteral("zum"));
        QCOMPARE(controller.state().selectedIndex, 0);
        QTRY_COMPARE(bar->value(), 0);
        const QModelIndex first = search->model()->index(0);
        QVERIFY(first.data(PosSearchResultsModel::SelectedRole).toBool());
        // A selected row is not enough: it also has to be inside the visible part of the list.
        QVERIFY(search->results()->viewport()->rect().contains(search->results()->visualRect(first)));
        // Moving within the same results keeps the list where the selection took it.
        for (int i = 0; i < 9; ++i)
            QTest::keyClick(search->field(), Qt::Key_Down);
        QTRY_VERIFY(bar->value() > 0);
    }

    void thePointerSelectsAndATapOutsideClears()
    {
        Counter c;
        // Three products with one batch each, so row 2 is the third product.
        for (const char* name : {"Zemet 1", "Zemet 2", "Zemet 3"})
            c.addBatch(QLatin1String(name), QStringLiteral("B"), inDays(400), 10);
        c.open();
        c.type(QStringLiteral("zemet"));
        QTRY_COMPARE(c.search()->model()->rowCount(), 3);
        // visualRect() gives viewport coordinates, so the pointer has to be moved over the
        // viewport and not over the list.
        const QRect third = c.list()->visualRect(c.search()->model()->index(2));
        // Moving alone selects; no button is pressed.
        QTest::mouseMove(c.list()->viewport(), third.center());
        QTRY_VERIFY(c.search()->model()->index(2).data(PosSearchResultsModel::SelectedRole).toBool());
        QCOMPARE(c.text("detailsName"), QStringLiteral("Zemet 3"));

        // The title lies outside the search, so the click on it closes the results and empties the
        // field.
        QTest::mouseClick(c.screen->findChild<QLabel*>(QStringLiteral("billingTitle")), Qt::LeftButton);
        QTRY_VERIFY(!c.search()->panel()->isVisible());
        QVERIFY(c.screen->searchField()->text().isEmpty());
        QVERIFY(!c.screen->searchField()->hasFocus());
        QVERIFY(QApplication::focusWidget()); // the screen keeps the keyboard: F1 is back in the search
        c.key(Qt::Key_F1);
        QCOMPARE(QApplication::focusWidget(), c.screen->searchField());
    }

    void syncInventoryNowShowsItsNotices()
    {
        Counter c;
        c.open();
        // a medicine the server has and the local copy does not yet
        json body{{"name", "Zyrcet 10"}, {"batchNumber", "ZY1"}, {"expiryDate", ss(inDays(300))}, {"mrpPrice", 30.0},
                  {"sellingPrice", 25.0},  {"purchasePrice", 18.0}, {"gstPercent", 12.0}, {"stockQuantity", 20.0}};
        QCOMPARE(c.rig.server.sendJson("POST", QStringLiteral("/api/medicine"), body, c.rig.token).status, 201);
        c.type(QStringLiteral("zyrcet"));
        // The button to add an item by hand is what an empty result offers, which proves that the
        // medicine is not found before the sync.
        QTRY_VERIFY(c.screen->findChild<QPushButton*>(QStringLiteral("addAdHocItemButton"))->isVisible());
        QTRY_COMPARE(c.search()->panel()->height(), PremiumPosSearchWidget::emptyPanelHeight);

        auto* sync = c.screen->findChild<QPushButton*>(QStringLiteral("syncInventoryButton"));
        QCOMPARE(sync->toolTip(), QStringLiteral("Sync Inventory Now"));
        // Checked before the click, so that the same check afterwards shows the click did not take
        // the focus away.
        QCOMPARE(QApplication::focusWidget(), c.screen->searchField());
        // A pointer click can move the focus as a cashier's would, which calling click() does not
        // do.
        QTest::mouseClick(sync, Qt::LeftButton);
        // Looked at without waiting: the notice has to be up as soon as the click returns, before
        // the sync has ended.
        QVERIFY(c.snackBar() && c.snackBar()->isVisible());
        QCOMPARE(c.snackBar()->text(), QStringLiteral("Syncing inventory from server..."));
        QTRY_COMPARE_WITH_TIMEOUT(c.snackBar()->text(), QStringLiteral("Inventory Synced Successfully!"), 15000);
        QTRY_COMPARE(c.search()->model()->rowCount(), 1); // the search ran again
        QCOMPARE(c.search()->model()->index(0).data().toString(), QStringLiteral("Zyrcet 10"));
        // The keyboard stays in the search field, where the cashier goes on typing.
        QCOMPARE(QApplication::focusWidget(), c.screen->searchField());
        QCOMPARE(c.screen->searchField()->text(), QStringLiteral("zyrcet"));

        ServerFault down;
        // Path and method together narrow the fault to reading the medicines; other requests are
        // left alone.
        down.path = QStringLiteral("/api/medicine");
        down.method = QStringLiteral("GET");
        down.count = -1;
        down.status = 503;
        down.body = R"({"message":"Inventory service unavailable"})";
        down.contentType = "application/json";
        QVERIFY(c.rig.server.addFault(down));
        // Calling click() is enough here, as the focus is not in question this time.
        sync->click();
        QTRY_VERIFY_WITH_TIMEOUT(c.snackBar()->text().startsWith(QStringLiteral("Sync failed: ")), 15000);
        // A reason has to follow the prefix; its wording is left open.
        QVERIFY(c.snackBar()->text().size() > QStringLiteral("Sync failed: ").size());
        QCOMPARE(c.snackBar()->background(), SnackColors::darkRed);
    }

    void addMissingItemOpensTheAdHocPopup()
    {
        Counter c;
        c.open();
        c.type(QStringLiteral("qxvw"));
        auto* adHoc = c.screen->findChild<QPushButton*>(QStringLiteral("addAdHocItemButton"));
        QTRY_VERIFY(adHoc->isVisible());
        // Nothing found: the panel, 50 high, holds only the button.
        QTRY_COMPARE(c.search()->panel()->height(), PremiumPosSearchWidget::emptyPanelHeight);
        // Walks through all widgets inside the panel: each must be hidden in it, be the button, or
        // be a part of the button. A visible one that is none of these is named with its class in
        // the failure.
        for (QWidget* part : c.search()->panel()->findChildren<QWidget*>())
            QVERIFY2(!part->isVisibleTo(c.search()->panel()) || part == adHoc || adHoc->isAncestorOf(part),
                     qPrintable(part->objectName() + QStringLiteral(" ") + QString::fromLatin1(part->metaObject()->className())));
        QVERIFY(!c.search()->details()->isVisible());
        // The call returns while the popup is open, so the test can go on to work with it.
        adHoc->click();
        QTRY_VERIFY(adHocPopup());
        QVERIFY(c.screen->searchField()->text().isEmpty()); // the search cleared itself
        adHocPopup()->findChild<QPushButton*>(QStringLiteral("adHocCancel"))->click();
        // Waits for the popup to go, or a later search for it could find this one.
        QTRY_VERIFY(!adHocPopup());
    }

    void masterRowsOnlyWithTheSetting_data()
    {
        QTest::addColumn<bool>("setting");
        QTest::newRow("off") << false;
        QTest::newRow("on") << true;
    }

    void masterRowsOnlyWithTheSetting()
    {
        QFETCH(bool, setting);
        Counter c;
        // Set before the screen opens, so the first search already goes by it.
        c.showMaster = setting;
        c.addBatch(QStringLiteral("Zincal 50"), QStringLiteral("ZN"), inDays(400), 5);
        // The master drug goes into the local database alone: it has a name and a price but no
        // batch or stock.
        await(c.rig.db->syncMasterDrugs({localdb::MasterDrug::fromJson(
            json{{"id", "md-9"}, {"name", "Zincovit Syrup"}, {"manufacturer", "Apex"}, {"mrp", 105.0}})}));
        c.open();
        c.type(QStringLiteral("zinc"));
        // One row is sure to come in both cases. That a second one stays away cannot be waited
        // for, so the events are settled before the count.
        QTRY_VERIFY(c.search()->model()->rowCount() >= 1);
        kelvora::testing::settleEvents();  // the master list comes from the same search
        QCOMPARE(c.search()->model()->rowCount(), setting ? 2 : 1);
        // The medicine in stock comes first, with the setting on as well.
        QVERIFY(!c.search()->model()->index(0).data(PosSearchResultsModel::IsMasterRole).toBool());
        if (!setting)
            return;
        const QModelIndex master = c.search()->model()->index(1);
        QCOMPARE(master.data().toString(), QStringLiteral("Zincovit Syrup"));
        QCOMPARE(master.data(PosSearchResultsModel::BadgeRole).toString(), QStringLiteral("Master Data"));
        c.key(Qt::Key_Down);
        QTRY_VERIFY(c.screen->findChild<QWidget*>(QStringLiteral("posDetailsMaster"))->isVisible());
        QCOMPARE(c.text("detailsMasterHeading"), QStringLiteral("Master Database Item"));
        QCOMPARE(c.text("detailsMasterMrp"), QStringLiteral("MRP: ₹105.0"));
        // Enter on a master row opens the popup with the name filled in, where on a batch it
        // sells.
        c.key(Qt::Key_Return);
        QTRY_VERIFY(adHocPopup());
        QCOMPARE(adHocPopup()->findChild<QLineEdit*>(QStringLiteral("adHocName"))->text(), QStringLiteral("Zincovit Syrup"));
        adHocPopup()->findChild<QPushButton*>(QStringLiteral("adHocCancel"))->click();
        QTRY_VERIFY(!adHocPopup());
    }

    // F1 and F2 come back to their field with the earlier search selected, so typing replaces it; a
    // customer search that finds nothing says so.
    void functionKeysSelectTheEarlierSearch()
    {
        Counter c;
        c.addBatch(QStringLiteral("Zolcip 500"), QStringLiteral("ZC-01"), inDays(400), 40);
        c.open();
        c.type(QStringLiteral("zol"));
        QTRY_COMPARE(c.search()->model()->rowCount(), 1);
        // The key is sent from the medicine field, where the cashier's hands would be after
        // typing.
        QTest::keyClick(c.screen->searchField(), Qt::Key_F2);
        QCOMPARE(QApplication::focusWidget(), c.screen->customerSearchField());
        QTest::keyClicks(c.screen->customerSearchField(), QStringLiteral("Qzzq"));
        auto* customers = c.screen->findChild<QListWidget*>(QStringLiteral("customerResults"));
        // The message is itself an item of the list, which is why the count is 1 and not 0.
        QTRY_VERIFY(customers->isVisible() && customers->count() == 1);
        QCOMPARE(customers->item(0)->text(), QStringLiteral("No customers found"));
        // Not selectable, so it cannot be picked as if it were a customer.
        QVERIFY(!(customers->item(0)->flags() & Qt::ItemIsSelectable));

        c.key(Qt::Key_F1);
        QCOMPARE(QApplication::focusWidget(), c.screen->searchField());
        QCOMPARE(c.screen->searchField()->selectedText(), QStringLiteral("zol"));
        c.key(Qt::Key_F2);
        QCOMPARE(c.screen->customerSearchField()->selectedText(), QStringLiteral("Qzzq"));
        QTest::keyClicks(c.screen->customerSearchField(), QStringLiteral("As"));
        // The typed letters took the place of the selected text; without the selection the field
        // would read "QzzqAs".
        QCOMPARE(c.screen->customerSearchField()->text(), QStringLiteral("As"));
    }
};

QTEST_MAIN(PremiumPosSearchWidgetTest)
#include "tst_premium_pos_search_widget.moc"

// The purchase entry page over the stand-in server, driven from the keyboard as a fast typist does:
// a supplier picked by typing, thirty lines through the medicine search bar and Ctrl+N, each filled by
// Tab, a credit amount above the total refused, Ctrl+S saving once (a second Ctrl+S before the page
// closes sends nothing), and a supplier created from the form, twice. With KELVORA_GRAB_DIR set,
// pictures of the page at two widths, of an opened line and of the supplier form are saved there.

#include "services/inventory_service.h"
#include "features/purchase/providers/purchase_form_provider.h"
#include "features/purchase/purchase_server_rig.h"
#include "features/purchase/screens/purchase_entry_screen.h"
#include "features/purchase/widgets/add_supplier_form.h"
#include "features/purchase/widgets/purchase_header_card.h"
#include "features/purchase/widgets/purchase_lines_grid.h"
#include "features/purchase/widgets/purchase_lines_model.h"
#include "core/number_text.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_notification.h"
#include "services/master_data_service.h"
#include "services/ocr_service.h"
#include "services/purchase_service.h"
#include "support/await.h"
#include "support/gate.h"
#include "support/mock_clock.h"
#include "support/shown.h"
#include "widgets/confirm_dialog.h"
#include "widgets/page_window.h"
#include "support/settle.h"
#include "support/signed_in_api.h"
#include "support/widget_fit.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QToolButton>
#include <QtTest>

using namespace kelvora;
using namespace kelvora::testing;
using namespace kelvora::purchase_grid;

namespace {

// The local store's answer for a typed name: one batch of the medicine of that name.
localdb::CounterHits hitsFor(const QString& text)
{
    localdb::CounterHits hits;
    hits.inventory.push_back({{QStringLiteral("id"), QStringLiteral("med-") + text.section(' ', -1)},
                              {QStringLiteral("name"), text},
                              {QStringLiteral("manufacturer"), QStringLiteral("Cipla")},
                              {QStringLiteral("batchNumber"), QStringLiteral("B") + text.section(' ', -1)},
                              {QStringLiteral("sellingPrice"), 0.0},
                              {QStringLiteral("purchasePrice"), 0.0},
                              {QStringLiteral("mrp"), 0.0},
                              {QStringLiteral("stockQuantity"), 0.0},
                              {QStringLiteral("unit"), QStringLiteral("Strip")}});
    return hits;
}

void keys(QWidget* to, const QString& text)
{
    QTest::keyClicks(to, text);
}

// The supplier list once the gate opens.
QCoro::Task<Result<std::vector<Supplier>>> afterGate(std::shared_ptr<Gate> gate,
                                                    std::function<QCoro::Task<Result<std::vector<Supplier>>>()> fetch)
{
    co_await gate->pass();
    Result<std::vector<Supplier>> list = co_await fetch();
    co_return list;
}

QWidget* focused()
{
    return QApplication::focusWidget();
}

} // namespace

class TestPurchaseEntryScreen : public QObject {
    Q_OBJECT

    test::PurchaseServerRig rig;
    TestServer& server = rig.server;

    PurchaseFormNotifier::Sources sources() { return rig.formSources(); }

    static PurchaseEntryScreen::Deps deps(PurchaseFormNotifier& form)
    {
        return test::entryDeps(form, [](QString text) -> QCoro::Task<std::optional<localdb::CounterHits>> {
            co_return hitsFor(text);
        });
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY2(rig.start(), qPrintable(server.log()));
    }
    void init() { server.resetControls(); }

    void aThirtyLineBillTypedFromTheKeyboard()
    {
        MockClock clock;
        PurchaseFormNotifier form(sources());
        QVERIFY(settleNetwork());
        PurchaseEntryScreen screen(deps(form), std::nullopt);
        screen.resize(1366, 900);
        screen.show();
        screen.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&screen));
        QVERIFY(!screen.saveButton()->isEnabled());

        // The supplier by typing and Enter.
        QLineEdit* supplier = screen.header()->supplierField();
        supplier->setFocus();
        keys(supplier, QStringLiteral("apex"));
        QVERIFY(screen.header()->supplierCompleter()->popup()->isVisible());
        QTest::keyClick(supplier, Qt::Key_Return);
        QCOMPARE(form.state().supplier->name, QStringLiteral("Apex Pharma Agencies"));
        QCOMPARE(supplier->text(), QStringLiteral("Apex Pharma Agencies"));
        // The offscreen platform leaves the closed options list as the active window.
        screen.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&screen));
        // Tab from the supplier reaches "Add supplier", which shows that it has the keyboard.
        auto* addSupplier = screen.findChild<QPushButton*>(QStringLiteral("addSupplier"));
        const auto edge = [addSupplier] { return addSupplier->grab().toImage().pixelColor(addSupplier->width() / 2, 1); };
        const QColor unfocused = edge();
        supplier->setFocus();
        QTest::keyClick(supplier, Qt::Key_Tab);
        QCOMPARE(focused(), addSupplier);
        QVERIFY2(edge() != unfocused, qPrintable(edge().name()));

        // 25 lines through the search bar, 5 by Ctrl+N with a typed name.
        QLineEdit* search = screen.searchBar()->field();
        for (int i = 1; i <= 25; ++i) {
            search->setFocus();
            keys(search, QStringLiteral("Medicine %1").arg(i, 2, 10, QLatin1Char('0')));
            settleEvents();
            QTest::keyClick(search, Qt::Key_Down);
            QTest::keyClick(search, Qt::Key_Return);
        }
        QVERIFY(settleNetwork()); // each line's completion from the server
        // Ctrl+N leaves the cell that had the keyboard: typing goes into the new line's first cell.
        for (int i = 26; i <= 30; ++i) {
            QTest::keyClick(focused(), Qt::Key_N, Qt::ControlModifier);
            QCOMPARE(focused()->parentWidget()->parentWidget(), screen.grid());
            QCOMPARE(screen.grid()->currentIndex(),
                     screen.grid()->lines().index(screen.grid()->lines().rowOfLine(i - 1), Medicine));
            keys(focused(), QStringLiteral("Typed line %1").arg(i));
        }
        QCOMPARE(form.state().items.size(), std::size_t(30));
        QCOMPARE(form.state().items.front()->itemName, QStringLiteral("Medicine 01"));

        // Each line: QTY, FREE, COST, MRP (Enter), then SELL and GST, moving by Tab.
        for (int i = 0; i < 30; ++i) {
            screen.grid()->editCell(i, Qty);
            keys(focused(), QStringLiteral("10"));

            QTest::keyClick(focused(), Qt::Key_Tab);
            keys(focused(), QStringLiteral("1"));
            QTest::keyClick(focused(), Qt::Key_Tab);
            keys(focused(), QStringLiteral("25.50"));
            QTest::keyClick(focused(), Qt::Key_Tab);
            keys(focused(), QStringLiteral("40"));
            QTest::keyClick(focused(), Qt::Key_Return);
            QTest::keyClick(focused(), Qt::Key_Tab); // to SELL, filled from the MRP
            QTest::keyClick(focused(), Qt::Key_Tab);
            keys(focused(), QStringLiteral("12"));
            QTest::keyClick(focused(), Qt::Key_Tab);
        }
        for (const PurchaseFormItemPtr& line : form.state().items) {
            QCOMPARE(line->quantity, 10.0);
            QCOMPARE(line->freeQuantity, 1.0);
            QCOMPARE(line->unitCost, 25.5);
            QCOMPARE(line->sellingPrice, 40.0);
            QCOMPARE(line->gstPercent, 12.0);
        }
        QCOMPARE(form.state().validItemCount(), 30);
        // 30 × (255.00 + 30.60 GST)
        QCOMPARE(formatMoney2(form.state().grandTotal()), QStringLiteral("8568.00"));
        saveGrab(&screen, QStringLiteral("purchase_entry_1366"));

        // Credit with more paid than the total: Save refused; back to cash: allowed.
        auto* mode = screen.findChild<QComboBox*>(QStringLiteral("paymentMode"));
        mode->setFocus();
        QTest::keyClick(mode, Qt::Key_Down);
        QCOMPARE(form.state().paymentMode, QStringLiteral("Credit"));
        QLineEdit* amount = screen.header()->amountField();
        QCOMPARE(amount->text(), QStringLiteral("0"));
        amount->setFocus();
        amount->selectAll();
        keys(amount, QStringLiteral("9000a"));
        QCOMPARE(amount->text(), QStringLiteral("9000"));
        QVERIFY(!screen.saveButton()->isEnabled());
        mode->setFocus();
        QTest::keyClick(mode, Qt::Key_Up);
        QCOMPARE(form.state().paymentMode, QStringLiteral("Cash"));
        QCOMPARE(amount->text(), QStringLiteral("8568.00"));
        QVERIFY(screen.saveButton()->isEnabled());

        // Ctrl+S saves once; a second Ctrl+S before the page closes sends nothing.
        QSignalSpy finished(&screen, &PurchaseEntryScreen::finished);
        QTest::keyClick(focused(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY(settleNetwork());
        QCOMPARE(server.requestCount(QStringLiteral("/api/purchase"), QStringLiteral("POST")), 1);
        QVERIFY(!screen.saveButton()->isEnabled());
        clock.advance(std::chrono::milliseconds(1000));
        QTest::keyClick(&screen, Qt::Key_S, Qt::ControlModifier);
        QVERIFY(settleNetwork());
        QCOMPARE(server.requestCount(QStringLiteral("/api/purchase"), QStringLiteral("POST")), 1);
        QCOMPARE(finished.size(), 0);
        clock.advance(std::chrono::milliseconds(500));
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.at(0).at(0), QVariant(true));

        const auto bodies = server.requestBodies(QStringLiteral("/api/purchase"), QStringLiteral("POST"));
        QVERIFY(bodies && bodies->size() == 1);
        const json sent = json::parse(bodies->front().toStdString());
        QCOMPARE(sent["items"].size(), std::size_t(30));
        for (const json& item : sent["items"])
            QCOMPARE(item.size(), std::size_t(26));
        QCOMPARE(sent["items"][0]["itemName"].get<std::string>(), std::string("Medicine 01"));
        QCOMPARE(sent["items"][29]["itemName"].get<std::string>(), std::string("Typed line 30"));
        QCOMPARE(sent["items"][4]["sellingPrice"].get<double>(), 40.0);
    }

    // Enter in the search with no hit keeps the page; Esc, the back arrow and the window ask before a
    // typed bill goes, and an untouched page closes at once.
    void enterAndEscapeKeepATypedBill()
    {
        MockClock clock;
        PurchaseFormNotifier form(sources());
        QVERIFY(settleNetwork());
        auto* screen = new PurchaseEntryScreen(deps(form), std::nullopt);
        QPointer<PageWindow> page = PageWindow::open(screen, QStringLiteral("Purchase Entry"), nullptr);
        screen->guardClosing(page);
        QSignalSpy closed(page.data(), &PageWindow::closed);
        QVERIFY(showActive(*page));
        QVERIFY(!screen->holdsUnsavedWork());

        QLineEdit* search = screen->searchBar()->field();
        search->setFocus();
        keys(search, QStringLiteral("d"));
        form.setInvoiceReference(QStringLiteral("INV-77"));
        QVERIFY(screen->holdsUnsavedWork());
        QTest::keyClick(search, Qt::Key_Return);
        settleEvents();
        QVERIFY(page && page->isVisible());
        QCOMPARE(closed.count(), 0);
        QVERIFY(!shownTopLevel(QStringLiteral("discardPurchase")));

        // Esc asks; "Keep Editing" keeps the bill.
        QTest::keyClick(search, Qt::Key_Escape);
        auto* question = shownTopLevel<ConfirmDialog>(QStringLiteral("discardPurchase"));
        QVERIFY(question);
        QVERIFY(page->isVisible());
        question->cancelButton()->click();
        settleEvents();
        QVERIFY(page && page->isVisible());
        QCOMPARE(form.state().invoiceReference, QStringLiteral("INV-77"));

        // The window's close asks too; "Discard" closes the page.
        page->close();
        question = shownTopLevel<ConfirmDialog>(QStringLiteral("discardPurchase"));
        QVERIFY(question);
        QVERIFY(page->isVisible());
        question->confirmButton()->click();
        settleEvents();
        settleEvents();
        QCOMPARE(closed.count(), 1);
        QVERIFY(!page || !page->isVisible());

        // A page left as it opened closes without a question.
        auto* untouched = new PurchaseEntryScreen(deps(form), std::nullopt);
        QPointer<PageWindow> second = PageWindow::open(untouched, QStringLiteral("Purchase Entry"), nullptr);
        untouched->guardClosing(second);
        QSignalSpy secondClosed(second.data(), &PageWindow::closed);
        QVERIFY(showActive(*second));
        QTest::keyClick(untouched->searchBar()->field(), Qt::Key_Escape);
        settleEvents();
        QVERIFY(!shownTopLevel(QStringLiteral("discardPurchase")));
        QCOMPARE(secondClosed.count(), 1);

        // The back arrow leaves at once, without a result, even with a typed bill; the form keeps it.
        auto* typed = new PurchaseEntryScreen(deps(form), std::nullopt);
        QPointer<PageWindow> third = PageWindow::open(typed, QStringLiteral("Purchase Entry"), nullptr);
        typed->guardClosing(third);
        QSignalSpy thirdClosed(third.data(), &PageWindow::closed);
        QVERIFY(showActive(*third));
        form.setInvoiceReference(QStringLiteral("INV-78"));
        QVERIFY(typed->holdsUnsavedWork());
        auto* back = typed->findChild<QAbstractButton*>(QStringLiteral("back"));
        QVERIFY(back);
        back->click();
        settleEvents();
        QVERIFY(!shownTopLevel(QStringLiteral("discardPurchase")));
        QCOMPARE(thirdClosed.count(), 1);
        QCOMPARE(form.state().invoiceReference, QStringLiteral("INV-78"));
    }

    // A discount above 100 % is refused with the line named; a large quantity and stock already past its
    // expiry month are saved as entered, without a question.
    void aDiscountAbove100IsRefused()
    {
        MockClock clock;
        clock.setNow(QDateTime(QDate(2026, 6, 15), QTime(10, 0)));
        PurchaseFormNotifier form(sources());
        QVERIFY(settleNetwork());
        PurchaseEntryScreen screen(deps(form), std::nullopt);
        screen.resize(1366, 900);
        QVERIFY(showActive(screen));
        QVERIFY(!form.state().suppliers.empty());
        form.setSupplier(form.state().suppliers.front());
        PurchaseFormItem& line = *form.state().items.front();
        line.itemName = QStringLiteral("Crocin");
        line.quantity = 10;
        line.unitCost = 20;
        form.notifyItemChanged();
        const auto posted = [&] { return server.requestCount(QStringLiteral("/api/purchase"), QStringLiteral("POST")); };
        const int before = posted();
        const auto toasts = [] {
            QStringList shown;
            for (AppNotificationCard* card : AppNotification::active())
                shown << card->message();
            return shown;
        };

        line.saleDiscountPct = 650;
        form.notifyItemChanged();
        QVERIFY(!await(screen.submit()));
        QVERIFY(toasts().contains(QStringLiteral("Line 1 (Crocin): a discount of 650% is more than 100%")));
        line.saleDiscountPct = 5;
        line.tradeDiscountPct = 100.5;
        QCOMPARE(PurchaseEntryScreen::refusedLines(form.state()),
                 QStringList{QStringLiteral("Line 1 (Crocin): a discount of 100.50% is more than 100%")});
        line.tradeDiscountPct = 100;
        QVERIFY(PurchaseEntryScreen::refusedLines(form.state()).isEmpty());
        line.tradeDiscountPct = 0;
        QVERIFY(settleNetwork());
        QCOMPARE(posted(), before);

        line.quantity = 2000000;
        line.expiryDate = QDateTime(QDate(2026, 5, 1), QTime(0, 0));
        form.notifyItemChanged();
        screen.submit(); // ends when the page closes, 1.5 s after the save
        QVERIFY(settleNetwork());
        QVERIFY(!shownTopLevel(QStringLiteral("expiredStock")));
        QCOMPARE(posted(), before + 1);
        clock.advance(std::chrono::seconds(2));
        QVERIFY(!screen.isVisible());
    }

    // While the supplier list loads the field holds a spinner and "Loading..."; bills still being read
    // show as "N Pending" when wide and as the icon with the count as its badge when compact.
    void loadingSuppliersAndPendingScans()
    {
        auto gate = std::make_shared<Gate>();
        PurchaseFormNotifier::Sources held = sources();
        auto fetchSuppliers = held.suppliers;
        held.suppliers = [gate, fetchSuppliers] { return afterGate(gate, fetchSuppliers); };
        held.pendingOcrCount = []() -> QCoro::Task<Result<int>> { co_return Success{3}; };
        PurchaseFormNotifier form(held);
        PurchaseEntryScreen screen(deps(form), std::nullopt);
        screen.resize(1000, 800);
        QVERIFY(showActive(screen));
        settleEvents(); // the page's opening resets the form
        form.loadMasterData(); // the lists asked again, held at the gate
        QLineEdit* supplier = screen.header()->supplierField();
        auto* busy = supplier->findChild<QWidget*>(QStringLiteral("supplierFieldBusy"));
        QVERIFY(busy);
        QVERIFY(busy->isVisible());
        QCOMPARE(supplier->placeholderText(), QStringLiteral("Loading..."));
        QVERIFY(supplier->isReadOnly());
        gate->open();
        QVERIFY(settleNetwork());
        QVERIFY(!busy->isVisible());
        QCOMPARE(supplier->placeholderText(), QStringLiteral("Type to search..."));

        auto* wide = screen.findChild<QPushButton*>(QStringLiteral("pendingScans"));
        auto* icon = screen.findChild<QToolButton*>(QStringLiteral("pendingScansIcon"));
        QVERIFY(wide && icon);
        QVERIFY(wide->isVisible());
        QCOMPARE(wide->text(), QStringLiteral("3 Pending"));
        QVERIFY(!icon->isVisible());
        screen.resize(599, 800);
        settleEvents();
        QVERIFY(!wide->isVisible());
        QVERIFY(icon->isVisible());
        QVERIFY(icon->text().isEmpty());
        auto* badge = icon->findChild<QLabel*>(QStringLiteral("pendingScansBadge"));
        QVERIFY(badge);
        QCOMPARE(badge->text(), QStringLiteral("3"));
    }

    void aSupplierCreatedFromTheForm()
    {
        PurchaseFormNotifier form(sources());
        QVERIFY(settleNetwork());
        PurchaseEntryScreen screen(deps(form), std::nullopt);
        screen.resize(1000, 800);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));

        for (int attempt = 0; attempt < 2; ++attempt) {
            screen.findChild<QPushButton*>(QStringLiteral("addSupplier"))->click();
            auto* dialog = screen.window()->findChild<AddSupplierForm*>();
            QVERIFY(dialog);
            QCOMPARE(dialog->kind(), AddSupplierForm::Kind::Dialog);
            dialog->field(QStringLiteral("name"))->setText(QStringLiteral("  Coastal Medico  "));
            dialog->field(QStringLiteral("phone"))->setText(QStringLiteral("9820011111"));
            if (attempt == 0)
                saveGrab(dialog, QStringLiteral("purchase_add_supplier"));
            dialog->createButton()->click();
            QVERIFY(settleNetwork());
            settleEvents();
        }
        // The first created and selected; the second refused by the server, the choice kept.
        QCOMPARE(form.state().supplier->name, QStringLiteral("Coastal Medico"));
        QCOMPARE(screen.header()->supplierField()->text(), QStringLiteral("Coastal Medico"));
        QVERIFY(form.state().errorMessage);
        QVERIFY2(form.state().errorMessage->startsWith(QStringLiteral("Failed to create supplier: ")),
                 qPrintable(*form.state().errorMessage));
        QStringList shown;
        for (AppNotificationCard* card : AppNotification::active())
            shown << card->message();
        QVERIFY2(shown.contains(*form.state().errorMessage), qPrintable(shown.join('|')));
        QVERIFY2(shown.contains(QStringLiteral("Supplier \"Coastal Medico\" created & selected")), qPrintable(shown.join('|')));
    }

    // The page covers the whole window: at 1280x800 a line's total in the ten thousands is shown whole
    // in its column, in the bold the grid paints it with.
    void aLineTotalShownWholeAt1280()
    {
        AppTheme::registerScreenFonts();
        const QFont before = qApp->font();
        qApp->setFont(AppTheme::lightTheme().font);
        PurchaseFormNotifier form(sources());
        QVERIFY(settleNetwork());
        PurchaseEntryScreen screen(deps(form), std::nullopt);
        PurchaseFormItem& line = *form.state().items.back();
        line.itemName = QStringLiteral("Amoxicillin 500mg");
        line.quantity = 100;
        line.unitCost = 885.25;
        line.gstPercent = 12;
        form.notifyItemChanged();
        screen.resize(1280, 800);
        QVERIFY(showActive(screen));
        settleEvents(); // the grid's columns laid out at the window's width
        const QString shown = screen.grid()->model()->index(0, Total).data().toString();
        QCOMPARE(shown, QStringLiteral("Rs.99148.00"));
        QFont bold = screen.grid()->font();
        bold.setWeight(QFont::DemiBold);
        const int room = screen.grid()->columnWidth(Total) - 12; // the cell's text margins
        QVERIFY2(QFontMetrics(bold).horizontalAdvance(shown) <= room, qPrintable(QString::number(room)));
        qApp->setFont(before);
    }

    // In the application's theme (fields padded 12 pixels above and below the text) the medicine search
    // over the lines keeps the height its text needs when the page is short of room: it was squeezed to
    // 36 pixels at 1280x800 and its hint drawn with the bottom of its letters cut.
    void theMedicineSearchShowsItsHintWhole()
    {
        AppTheme::apply(*qApp);
        PurchaseFormNotifier form(sources());
        QVERIFY(settleNetwork());
        PurchaseEntryScreen screen(deps(form), std::nullopt);
        screen.resize(1280, 800);
        QVERIFY(showActive(screen));
        auto* field = screen.findChild<QLineEdit*>(QStringLiteral("medicineSearchField"));
        QVERIFY(field && field->isVisible());
        const int needed = field->sizeHint().height();
        const int height = field->height();
        qApp->setStyleSheet(QString());
        QVERIFY2(height >= needed, qPrintable(QStringLiteral("%1 < %2").arg(height).arg(needed)));
    }

    // Ticking a unit of sale in an opened line's details adds its fields, and the details row grows
    // with them at once (it stayed at its first height until the line was closed and opened again).
    void detailsRowGrowsWithATickedUnit()
    {
        PurchaseFormNotifier form(sources());
        QVERIFY(settleNetwork());
        PurchaseEntryScreen screen(deps(form), std::nullopt);
        form.state().items.back()->itemName = QStringLiteral("Amoxicillin 500mg");
        form.notifyItemChanged();
        screen.grid()->lines().setExpanded(0, true);
        screen.resize(1280, 800);
        QVERIFY(showActive(screen));
        QCheckBox* unit = screen.grid()->findChild<QCheckBox*>();
        QVERIFY(unit && unit->objectName().startsWith(QStringLiteral("unitCheck_")));
        QWidget* details = screen.grid()->indexWidget(screen.grid()->model()->index(1, 0));
        QVERIFY(details && details->isAncestorOf(unit));
        const int before = screen.grid()->rowHeight(1);
        unit->click();
        QTRY_VERIFY(details->sizeHint().height() > before);
        QTRY_COMPARE(screen.grid()->rowHeight(1), details->sizeHint().height());
    }

    void pictures()
    {
        if (qEnvironmentVariableIsEmpty("KELVORA_GRAB_DIR"))
            QSKIP("pictures only when KELVORA_GRAB_DIR is set");
        PurchaseFormNotifier form(sources());
        QVERIFY(settleNetwork());
        PurchaseEntryScreen screen(deps(form), std::nullopt);
        for (int i = 0; i < 30; ++i) {
            if (i > 0)
                form.addItem();
            PurchaseFormItem& line = *form.state().items.back();
            line.itemName = QStringLiteral("Medicine %1 500mg").arg(i + 1);
            line.batchNumber = QStringLiteral("B%1").arg(1000 + i);
            line.quantity = 10 + i;
            line.unitCost = 20 + i;
            line.mrpPrice = 45;
            line.sellingPrice = i == 3 ? 2 : 40;
            line.gstPercent = i % 3 ? 12 : 5;
            line.expiryDate = QDateTime(QDate(2027, 1 + i % 12, 1), QTime(0, 0));
            form.notifyItemChanged();
        }
        screen.grid()->lines().setExpanded(1, true);
        for (int width : {1366, 600}) {
            screen.resize(width, 900);
            screen.show();
            QVERIFY(QTest::qWaitForWindowExposed(&screen));
            settleEvents();
            saveGrab(&screen, QStringLiteral("purchase_entry_30_lines_%1").arg(width));
            QVERIFY(!screen.findChild<QScrollArea*>()->horizontalScrollBar()->isVisible()); // nothing wider than the page
            QCOMPARE(screen.width(), width);
        }
    }
};

QTEST_MAIN(TestPurchaseEntryScreen)
#include "tst_purchase_entry_screen.moc"

// The purchase entry page below 600 pixels: the lines as cards (599 pixels gives cards, 600 the grid),
// a card's bin removing its line, and the line's sheet writing each keystroke into the line: numbers
// that do not read storing their fallback while the field keeps the text, the expiry typed as MM/YYYY
// ending as that month rather than the year its first four digits gave, cleared texts removing or
// emptying their field, a GST slab chip, drop-downs that leave a value the list lacks, and the summary
// following every edit. The sheet closes by Done, Escape, or dragged below half the window. With
// KELVORA_GRAB_DIR set, the page and the sheet are pictured at 480 pixels.

#include "features/purchase/purchase_form_fakes.h"
#include "features/purchase/screens/purchase_entry_screen.h"
#include "features/purchase/widgets/purchase_line_cards.h"
#include "features/purchase/widgets/purchase_line_sheet.h"
#include "features/purchase/widgets/purchase_lines_grid.h"
#include "support/settle.h"
#include "support/shown.h"
#include "support/widget_fit.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QtTest>

using namespace kelvora;
using namespace kelvora::testing;

namespace {

PurchaseEntryScreen::Deps depsOf(PurchaseFormNotifier& form)
{
    return PurchaseEntryScreen::Deps{
        form, [](QString) -> QCoro::Task<std::optional<localdb::CounterHits>> { co_return localdb::CounterHits{}; },
        [] { return std::vector<double>{0, 5, 12, 18}; }};
}

// Replaces the field's text the way typing does, one keystroke at a time.
void retype(QLineEdit* field, const QString& text)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

} // namespace

class TestPurchaseCompactEntry : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void layoutByWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("cards");
        QTest::newRow("599") << 599 << true;
        QTest::newRow("600") << 600 << false;
        QTest::newRow("480") << 480 << true;
    }
    void layoutByWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, cards);
        test::FakePurchaseServices services;
        PurchaseFormNotifier form(services.sources());
        PurchaseEntryScreen screen(depsOf(form), std::nullopt);
        screen.resize(width, 800);
        QVERIFY(showActive(screen));
        QCOMPARE(screen.isCompact(), cards);
        QCOMPARE(screen.lineCards()->isVisible(), cards);
        QCOMPARE(screen.grid()->isVisible(), !cards);
        // Nothing wider than the window.
        screen.resize(width, 800);
        settleEvents();
        QVERIFY2(screen.width() == width, qPrintable(QString::number(screen.minimumSizeHint().width())));
        QVERIFY(screen.findChild<QWidget*>(QStringLiteral("purchaseBodyInner"))->width() <= width);
        QCOMPARE(screen.searchBar()->field()->placeholderText(),
                 cards ? QStringLiteral("Search medicine to add...")
                       : QStringLiteral("Type medicine name or scan barcode to add to purchase..."));
    }

    void cardsAndTheirSheet()
    {
        test::FakePurchaseServices services;
        services.categories = Success{std::vector<CategoryItem>{{QStringLiteral("c1"), QStringLiteral("Tablets")}}};
        services.manufacturers = Success{std::vector<ManufacturerItem>{{QStringLiteral("m1"), QStringLiteral("Cipla")}}};
        PurchaseFormNotifier form(services.sources());
        settleEvents();
        PurchaseEntryScreen screen(depsOf(form), std::nullopt);
        screen.resize(480, 860);
        QVERIFY(showActive(screen));
        screen.resize(480, 860); // the wide layout's least width held it wider before it turned compact
        QVERIFY(screen.isCompact());
        form.addItem();
        PurchaseFormItem& second = *form.state().items[1];
        second.itemName = QStringLiteral("Dolo 650");
        second.unit = QStringLiteral("Pack");
        second.categoryId = QStringLiteral("gone");
        second.batchNumber = QStringLiteral("B1");
        second.genericName = QStringLiteral("Paracetamol");
        second.expiryDate = QDateTime(QDate(2026, 1, 1), QTime(0, 0));
        form.notifyItemChanged();

        settleEvents();
        PurchaseLineCards* cards = screen.lineCards();
        QCOMPARE(cards->model()->rowCount(), 2);
        QCOMPARE(cards->height(), 2 * (PurchaseLineCardDelegate::kCardHeight + PurchaseLineCardDelegate::kGap));
        QCOMPARE(cards->model()->index(0, 0).data().toString(), QStringLiteral("Unnamed Medicine"));
        QCOMPARE(PurchaseLineCardDelegate::figuresLine(*form.state().items[0]),
                 QStringLiteral("Qty: 0.0 · MRP: ₹0.00 · Total: ₹0.00"));
        saveGrab(&screen, QStringLiteral("purchase-entry-480"));

        // The first card's bin removes its line at once.
        const QRect first = cards->cardRect(0);
        QTest::mouseClick(cards->viewport(), Qt::LeftButton, {}, PurchaseLineCardDelegate::binRect(first).center());
        QCOMPARE(form.state().items.size(), size_t(1));
        QCOMPARE(cards->model()->index(0, 0).data().toString(), QStringLiteral("Dolo 650"));

        // A tap on the card opens its sheet at 92 % of the window.
        QTest::mouseClick(cards->viewport(), Qt::LeftButton, {}, cards->cardRect(0).topLeft() + QPoint(60, 20));
        auto* sheet = shownTopLevel<PurchaseLineSheet>(QStringLiteral("lineSheet"));
        QVERIFY(sheet);
        QCOMPARE(sheet->height(), int(860 * 0.92));
        QCOMPARE(sheet->width(), 480);
        QCOMPARE(sheet->findChild<QLabel*>(QStringLiteral("sheetTitle"))->text(), QStringLiteral("Item 1"));
        QCOMPARE(sheet->field(QStringLiteral("Qty"))->text(), QStringLiteral("0.0"));
        QCOMPARE(sheet->field(QStringLiteral("Expiry (MM/YY)"))->text(), QStringLiteral("01/26"));

        // Numbers: what does not read stores the fallback, the field keeps the text.
        QLineEdit* qty = sheet->field(QStringLiteral("Qty"));
        retype(qty, QStringLiteral("12a"));
        QCOMPARE(second.quantity, 0.0);
        QCOMPARE(qty->text(), QStringLiteral("12a"));
        retype(qty, QStringLiteral("10"));
        QCOMPARE(second.quantity, 10.0);
        retype(sheet->field(QStringLiteral("Cost")), QStringLiteral("100"));
        retype(sheet->field(QStringLiteral("TD %")), QStringLiteral("20"));
        retype(sheet->field(QStringLiteral("SD %")), QStringLiteral("10"));
        // The card behind the sheet follows.
        QCOMPARE(PurchaseLineCardDelegate::figuresLine(*form.state().items[0]),
                 QStringLiteral("Qty: 10.0 · MRP: ₹0.00 · Total: ₹720.00"));
        QCOMPARE(sheet->summaryValue(QStringLiteral("Base Amount"))->text(), QStringLiteral("₹1000.00"));
        // The discount row is the trade discount alone; the total takes both.
        QCOMPARE(sheet->summaryValue(QStringLiteral("Discount"))->text(), QStringLiteral("-₹200.00"));
        QCOMPARE(sheet->summaryValue(QStringLiteral("Total Cost"))->text(), QStringLiteral("₹720.00"));

        // A slab chip: the rate into the line and the field, the summary after it.
        QTest::mouseClick(sheet->slabChip(5), Qt::LeftButton);
        QCOMPARE(second.gstPercent, 5.0);
        QCOMPARE(sheet->field(QStringLiteral("GST %"))->text(), QStringLiteral("5"));
        QCOMPARE(sheet->summaryValue(QStringLiteral("GST"))->text(), QStringLiteral("₹36.00"));

        // Expiry typed as MM/YYYY ends as that month; an impossible month changes nothing.
        QLineEdit* expiry = sheet->field(QStringLiteral("Expiry (MM/YY)"));
        retype(expiry, QStringLiteral("05/2027"));
        QCOMPARE(second.expiryDate->date(), QDate(2027, 5, 1));
        retype(expiry, QStringLiteral("13/27"));
        QCOMPARE(second.expiryDate->date(), QDate(2027, 5, 1));
        retype(expiry, QStringLiteral("0628"));
        QCOMPARE(second.expiryDate->date(), QDate(2028, 6, 1));

        // Cleared fields: the alert levels' defaults, no batch, an empty generic name.
        for (const char* label : {"Min Alert", "Expiry Alert Days", "Batch", "Generic Name / Salt Name"})
            retype(sheet->field(QString::fromLatin1(label)), QString());
        QCOMPARE(second.minStockLevel, 10.0);
        QCOMPARE(second.expiryAlertDays, 30);
        QVERIFY(!second.batchNumber);
        QCOMPARE(second.genericName, std::optional<QString>(QString()));
        retype(sheet->field(QStringLiteral("Medicine Name")), QStringLiteral("Dolo 650 Tab"));
        QCOMPARE(second.itemName, QStringLiteral("Dolo 650 Tab"));

        // Drop-downs: a unit the list lacks shows Strip and stays until another is chosen; a category
        // not loaded shows "Select".
        QComboBox* unit = sheet->dropdown(QStringLiteral("Unit"));
        QCOMPARE(unit->currentText(), QStringLiteral("Strip"));
        QCOMPARE(second.unit, QStringLiteral("Pack"));
        QComboBox* category = sheet->dropdown(QStringLiteral("Category"));
        QCOMPARE(category->currentIndex(), -1);
        QCOMPARE(category->placeholderText(), QStringLiteral("Select"));
        category->activated(category->findText(QStringLiteral("Tablets")));
        QCOMPARE(second.categoryId, std::optional<QString>(QStringLiteral("c1")));
        unit->activated(unit->findText(QStringLiteral("Box")));
        QCOMPARE(second.unit, QStringLiteral("Box"));
        saveGrab(sheet, QStringLiteral("purchase-line-sheet-480"));

        // Dragged between 50 % and 95 %; lower than half, it closes.
        sheet->setHeightShare(0.99);
        QCOMPARE(sheet->heightShare(), PurchaseLineSheet::kMaxShare);
        const QPoint grip = sheet->handle()->rect().center();
        QTest::mousePress(sheet->handle(), Qt::LeftButton, {}, grip);
        QTest::mouseMove(sheet->handle(), grip + QPoint(0, int(860 * 0.2)));
        QVERIFY(sheet->isVisible());
        QVERIFY(qAbs(sheet->heightShare() - 0.75) < 0.02);
        QTest::mouseMove(sheet->handle(), grip + QPoint(0, int(860 * 0.6)));
        QTest::mouseRelease(sheet->handle(), Qt::LeftButton);
        settleEvents();
        QVERIFY(!shownTopLevel<PurchaseLineSheet>(QStringLiteral("lineSheet")));

        // Done and Escape close it too; every change stays in the line.
        sheet = screen.openLineSheet(0);
        QTest::mouseClick(sheet->doneButton(), Qt::LeftButton);
        settleEvents();
        QVERIFY(!shownTopLevel<PurchaseLineSheet>(QStringLiteral("lineSheet")));
        sheet = screen.openLineSheet(0);
        QTest::keyClick(sheet, Qt::Key_Escape);
        settleEvents();
        QVERIFY(!shownTopLevel<PurchaseLineSheet>(QStringLiteral("lineSheet")));
        QCOMPARE(form.state().items[0]->quantity, 10.0);
    }
};

QTEST_MAIN(TestPurchaseCompactEntry)
#include "tst_purchase_compact_entry.moc"

// The accounting command palette: searching, the selection's bounds, and running a command after the
// palette has closed.

#include "features/accounting/screens/accounting_shell_screen.h"
#include "features/accounting/widgets/accounting_command_palette.h"

#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QTest>

using namespace kelvora;
using accounting::CommandPalette;
using accounting::CommandPaletteItem;

// Opens the command palette over a plain window and drives it with keys and clicks. The items come
// from the accounting shell's own destinations, but their actions just log the title in ran and
// note whether the palette was still visible. A test calls open(), acts on the search field or
// list, then compares ran, the shown titles and the selection. The palette pointer is a QPointer,
// so it turns null once the palette is destroyed, which is how the tests tell closing from hiding.
class AccountingPaletteTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QWidget> window;
    QStringList ran;
    bool paletteOpenWhenRun = false;
    QPointer<CommandPalette> palette;

    std::vector<CommandPaletteItem> accountingItems()
    {
        std::vector<CommandPaletteItem> items;
        for (int index : AccountingShellScreen::paletteOrder()) {
            const auto& d = AccountingShellScreen::destinations()[index];
            // The title is captured by value, so the action can still log it after the loop has
            // moved on.
            items.push_back({d.paletteTitle, {}, d.shortcut, [this, title = d.paletteTitle] {
                                 ran << title;
                                 paletteOpenWhenRun = palette && palette->isVisible();
                             }});
        }
        return items;
    }

    QStringList shown()
    {
        QStringList out;
        for (int i = 0; i < palette->model().shownCount(); ++i)
            out << palette->model().shown(i).title;
        return out;
    }

    void open(std::vector<CommandPaletteItem> items)
    {
        palette = CommandPalette::show(window.get(), std::move(items));
        QTRY_VERIFY(palette->searchField()->hasFocus());
    }

private Q_SLOTS:
    void init()
    {
        window = std::make_unique<QWidget>();
        window->resize(1000, 700);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        ran.clear();
    }

    void cleanup()
    {
        // Does nothing if the palette has already deleted itself, since the QPointer is null by
        // then.
        delete palette;
        window.reset();
    }

    void searching()
    {
        open(accountingItems());
        QCOMPARE(shown().size(), 17);
        QCOMPARE(palette->selected(), 0);
        // Moves the selection off the first row, so that the 0 expected after typing shows that a
        // new search resets it.
        QTest::keyClick(palette->searchField(), Qt::Key_Down);
        QTest::keyClicks(palette->searchField(), "BALANCE");
        QCOMPARE(shown(), (QStringList{"Trial Balance", "Balance Sheet"}));
        QCOMPARE(palette->selected(), 0);
        // No wrap at either end.
        QTest::keyClick(palette->searchField(), Qt::Key_Up);
        QCOMPARE(palette->selected(), 0);
        QTest::keyClick(palette->searchField(), Qt::Key_Down);
        // Two rows are shown, so the first Down reaches row 1 and this one has to stay there.
        QTest::keyClick(palette->searchField(), Qt::Key_Down);
        QCOMPARE(palette->selected(), 1);
        // Nothing matches: Enter does nothing; cleared, all again with the first selected.
        palette->searchField()->setText("nothing like it");
        QTest::keyClick(palette->searchField(), Qt::Key_Return);
        QVERIFY(palette && palette->isVisible());
        QVERIFY(ran.isEmpty());
        palette->searchField()->clear();
        QCOMPARE(shown().size(), 17);
        QCOMPARE(palette->selected(), 0);
        QTest::keyClick(palette->searchField(), Qt::Key_Escape);
        QTRY_VERIFY(!palette);
        QVERIFY(ran.isEmpty());
    }

    void runsAfterClosing()
    {
        open(accountingItems());
        QTest::keyClicks(palette->searchField(), "bud");
        QTest::keyClick(palette->searchField(), Qt::Key_Return);
        QCOMPARE(ran, QStringList{"Budgets"});
        // The flag means something here because the comparison above has shown that the action ran
        // and so wrote it.
        QVERIFY(!paletteOpenWhenRun);

        // A click on a row runs that row; a click beside the box runs nothing.
        open(accountingItems());
        // visualRect answers in viewport coordinates, so the click has to go to the viewport
        // rather than to the list.
        const QRect third = palette->list()->visualRect(palette->model().index(2));
        QTest::mouseClick(palette->list()->viewport(), Qt::LeftButton, {}, third.center());
        QCOMPARE(ran.last(), QStringLiteral("Receipt Voucher"));
        open(accountingItems());
        QTest::mouseClick(palette, Qt::LeftButton, {}, QPoint(3, 3));
        QTRY_VERIFY(!palette);
        // Still two entries, Budgets and Receipt Voucher: the click beside the box added none.
        QCOMPARE(ran.size(), 2);
    }

    void emptyList()
    {
        open({});
        QTest::keyClick(palette->searchField(), Qt::Key_Return);
        QVERIFY(palette && palette->isVisible());
        QVERIFY(!palette->list()->isVisible());
    }

    // Over a search that matches nothing the window still shows through, dimmed: the palette draws the
    // window as it stood under its shade, also where no desktop compositing makes a window see-through.
    void theBackdropIsTheWindowDimmed()
    {
        // Set before opening, because the palette shows the window as it stood; white gives the
        // shade a known base.
        window->setStyleSheet(QStringLiteral("background: white;"));
        open(accountingItems());
        QTest::keyClicks(palette->searchField(), QStringLiteral("zzzz"));
        QVERIFY(!palette->list()->isVisible());
        const QImage drawn = palette->grab().toImage();
        // Five pixels in from the bottom right corner, clear of the box. White at 255 with 46 %
        // left gives about 117, and the check allows 6 either way, so 111 to 123 in equal red,
        // green and blue.
        const QColor corner = drawn.pixelColor(drawn.width() - 5, drawn.height() - 5);
        // White under 54 % black.
        QVERIFY2(qAbs(corner.red() - 117) <= 6 && corner.red() == corner.green() && corner.green() == corner.blue(),
                 qPrintable(corner.name()));
    }
};

QTEST_MAIN(AccountingPaletteTest)
#include "tst_accounting_palette.moc"

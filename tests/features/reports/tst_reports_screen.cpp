// The reports screen against the stand-in server: its sections from the server's figures, a quick
// period that the server answers for, report files through a stand-in save dialog (written, refused by
// the server, cancelled), its two layouts, a new load changing the page in place, and the page fitting
// beside the sidebar of a 1280 px window. With KELVORA_GRAB_DIR set, pictures at 1340, 800, 799 and
// 1280 x 800.

#include "core/widgets/app_notification.h"
#include "features/reports/screens/reports_screen.h"
#include "features/reports/services/reports_service.h"
#include "features/reports/widgets/report_cards.h"
#include "features/reports/widgets/report_charts.h"
#include "services/api_client.h"
#include "support/signed_in_api.h"
#include "support/fake_save_file_dialog.h"
#include "support/settle.h"
#include "support/shown.h"
#include "support/test_server.h"
#include "support/widget_fit.h"
#include "widgets/load_state_stack.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVariantAnimation>

using namespace kelvora;
using namespace kelvora::reports;
using namespace kelvora::testing;

namespace {

// Opens the real reports screen on a provider container whose HTTP client talks to a running test
// server. The container, the server and the save dialog are made once and shared, while each test
// builds its own screen on them. A test prepares the dialog's answer or a server fault, clicks,
// waits for the network to settle, and then looks at the holder's state, the snack bars, the
// widgets or the disk. The answer has to be set before the click, since the dialog is asked during
// the download.
QWidget* tile(QWidget* screen, int number)
{
    return screen->findChild<QWidget*>(QStringLiteral("exportTile_%1").arg(number));
}

// Gives empty text when no bar has been shown, so a comparison fails with a readable difference
// and not on an empty list.
QString lastSnack() { return AppNotification::shownSnackBars().isEmpty() ? QString() : AppNotification::shownSnackBars().last(); }

} // namespace

// The members go in reverse order of declaration: the container first, while the server and the
// temporary home it works with still exist.
class TestReportsScreen : public QObject {
    Q_OBJECT

    QTemporaryDir home;
    TestServer server;
    QString token;
    // Not owned here. The provider holds the dialog, so this pointer is good for as long as the
    // container keeps it.
    FakeSaveFileDialog* dialog = nullptr;
    std::unique_ptr<ProviderContainer> root;

    // Reads through the same container as the screens, so a test sees the state that the screen on
    // view is showing.
    ReportsNotifier& holder() { return root->read(reportsProvider); }

private slots:
    // The order matters: folders first, then the server, its token and its data, and the container
    // last. If a check fails here, Qt Test runs none of the tests.
    void initTestCase()
    {
        // The documents folder of this test only.
        qputenv("HOME", home.path().toLocal8Bit());
        // On Linux the documents folder can be redirected by a file in the configuration folder;
        // pointing that into the temporary home as well keeps the user's own setting out.
        qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral(".config")).toLocal8Bit());
        QVERIFY2(server.start(), qPrintable(server.log()));
        token = server.accessToken(TestServer::kAdminEmail);
        // The invoices must be there before the first screen loads, because the tests below
        // compare figures counted from them.
        QCOMPARE(server.send("POST", QStringLiteral("/__test/invoice/demo?tenant=greenlife")).status, 200);
        root = std::make_unique<ProviderContainer>(std::vector<Override>{
            testing::httpClientOn(server, token),
            overrideProvider(saveFileDialogProvider, [this](Ref&) -> std::unique_ptr<SaveFileDialog> {
                auto fake = std::make_unique<FakeSaveFileDialog>();
                // The plain pointer is taken before the ownership goes to the provider with the
                // return.
                dialog = fake.get();
                return fake;
            })});
        // The factory runs at the first read, not when the container is built. Reading it here
        // fills the pointer before any test sets an answer.
        root->read(saveFileDialogProvider);
        QVERIFY(dialog);
    }

    void showsTheServersFiguresInTwoLayouts()
    {
        ReportsScreen screen(*root);
        screen.resize(1340, 900);
        QVERIFY(showActive(screen));
        // Looked at before the network settles; afterwards the content has taken the place of the
        // loading page.
        QCOMPARE(screen.body()->page(), LoadStateStack::Page::Loading);
        QVERIFY(settleNetwork());
        QCOMPARE(screen.body()->page(), LoadStateStack::Page::Content);
        QVERIFY(holder().state().stats && holder().state().profitLoss && holder().state().gstSummary);
        QVERIFY(!screen.isNarrow());
        QVERIFY(screen.findChild<QWidget*>(QStringLiteral("profitLossSection")));
        QVERIFY(screen.findChild<QLabel*>(QStringLiteral("netTaxPayable")));
        // The tiles are numbered from 1, and the tests below pick them by these numbers.
        for (int i = 1; i <= 8; ++i)
            QVERIFY(tile(&screen, i));
        // No chip stands for a period that carries the time of day.
        QVERIFY(!screen.findChild<QPushButton*>(QStringLiteral("preset_30D"))->isChecked());
        saveGrab(&screen, QStringLiteral("reports_1340"));
        saveGrab(screen.findChild<QWidget*>(QStringLiteral("reportsPage")), QStringLiteral("reports_1340_page"));

        screen.resize(800, 900);
        // The layout is chosen again while the resize is handled, so the events have to run before
        // it is checked.
        settleEvents();
        QVERIFY(!screen.isNarrow());
        saveGrab(&screen, QStringLiteral("reports_800"));
        screen.resize(799, 900);
        settleEvents();
        // A minimum width could hold the screen wider than asked. Then the check for the narrow
        // layout would say nothing about 799, the first width under the limit.
        QCOMPARE(screen.width(), 799);
        QVERIFY(screen.isNarrow());
        saveGrab(&screen, QStringLiteral("reports_799"));
    }

    void aQuickPeriodIsTheOneTheServerAnswersFor()
    {
        ReportsScreen screen(*root);
        screen.resize(1340, 900);
        QVERIFY(showActive(screen));
        QVERIFY(settleNetwork());
        QTest::mouseClick(screen.findChild<QPushButton*>(QStringLiteral("preset_Today")), Qt::LeftButton);
        // The click starts the load at once, before any reply can have come.
        QVERIFY(holder().state().isLoading);
        QVERIFY(settleNetwork());
        const ReportsState& s = holder().state();
        QCOMPARE(s.fromDate, QDateTime(QDate::currentDate(), QTime(0, 0)));
        // The dashboard counts today's invoices whatever the period is, while the profit and loss
        // record counts those of the period sent. The two agree only if today was really asked
        // for.
        QCOMPARE(s.profitLoss->totalInvoices, s.stats->todayInvoiceCount);
        // The chosen period starts at midnight, so unlike the one at the start it matches a chip.
        QVERIFY(screen.findChild<QPushButton*>(QStringLiteral("preset_Today"))->isChecked());
    }

    void aTileWritesTheServersFile()
    {
        ReportsScreen screen(*root);
        QVERIFY(showActive(screen));
        QVERIFY(settleNetwork());
        QTemporaryDir out;
        dialog->answer = out.filePath(QStringLiteral("GSTR3B.xlsx"));
        // The dialog is shared and remembers each request, so those of earlier tests are dropped
        // before counting.
        dialog->asked.clear();
        QTest::mouseClick(tile(&screen, 7), Qt::LeftButton);
        QVERIFY(settleNetwork());
        // One click asks for one place to save, no more.
        QCOMPARE(dialog->asked.size(), size_t(1));
        QCOMPARE(dialog->asked[0].title, QStringLiteral("Save Report"));
        QCOMPARE(dialog->asked[0].extension, QStringLiteral("xlsx"));
        // Just the beginning is checked, as the rest of the suggested name is not fixed here.
        QVERIFY(dialog->asked[0].fileName.startsWith(QStringLiteral("GSTR3B_")));
        // The file is looked for at the path the dialog answered, not under the name it was
        // offered.
        QFile file(dialog->answer);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.errorString()));
        QVERIFY(file.read(2) == "PK"); // a spreadsheet is a zip archive
        QCOMPARE(lastSnack(), QStringLiteral("GSTR-3B saved to: ") + dialog->answer);
        // The tile can be used again once the download has ended.
        QVERIFY(tile(&screen, 7)->isEnabled());

        // Tile 4 reports under its own label.
        dialog->answer = out.filePath(QStringLiteral("pl.xlsx"));
        QTest::mouseClick(tile(&screen, 4), Qt::LeftButton);
        QVERIFY(settleNetwork());
        QCOMPARE(lastSnack(), QStringLiteral("P&L Report saved to: ") + dialog->answer);
    }

    void refusedAndCancelledDownloadsLeaveNoFile_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("server error") << 500 << "Report engine is down";
        // Under 500 the shared client hands the reply back: it must not be written as the report.
        QTest::newRow("not found") << 404 << "No such report";
    }
    // Runs once for each kind of refusal. Both must end alike: the server's own message is shown
    // and nothing is on disk.
    void refusedAndCancelledDownloadsLeaveNoFile()
    {
        QFETCH(int, status);
        QFETCH(QString, message);
        ReportsScreen screen(*root);
        QVERIFY(showActive(screen));
        QVERIFY(settleNetwork());
        QTemporaryDir out;
        // The folder is new for each row, so a file found there later could only come from this
        // download.
        dialog->answer = out.filePath(QStringLiteral("refused.xlsx"));
        // The message goes into the JSON as it is, so the rows may use only text without quotes or
        // backslashes.
        const QByteArray body = QByteArray("{\"message\":\"") + message.toUtf8() + "\"}";
        // Set after the screen has loaded and before the click, so the fault meets the download
        // request.
        QVERIFY(server.addFault(ServerFault::answer(QStringLiteral("/api/reports/gstr3b/excel"), status, body, {}, "application/json")));
        QTest::mouseClick(tile(&screen, 7), Qt::LeftButton);
        QVERIFY(settleNetwork());
        // The text after the colon is taken from the reply's body, not made up from the status.
        QCOMPARE(lastSnack(), QStringLiteral("Failed to download GSTR-3B: ") + message);
        QVERIFY(!QFile::exists(dialog->answer));
        // Leaves no fault of this row behind for the next one.
        QVERIFY(server.clearFaults());
    }

    void aNewLoadChangesThePageInPlace()
    {
        ReportsScreen screen(*root);
        screen.resize(1340, 900);
        QVERIFY(showActive(screen));
        QVERIFY(settleNetwork());
        QWidget* page = screen.findChild<QWidget*>(QStringLiteral("reportsPage"));
        QVERIFY(page);
        // The addresses of all widgets in the page, in order. A section that was deleted and built
        // anew would change this list even if it looked the same.
        const QList<QWidget*> before = page->findChildren<QWidget*>();
        const QList<FigureCard*> cards = page->findChildren<FigureCard*>();
        QVERIFY(!cards.isEmpty());
        // The next figures: a day of one sale, no trend and no best sellers; P&L and GST as the server has them.
        QVERIFY(server.addFault(ServerFault::answer(
            QStringLiteral("/api/dashboard"), 200,
            R"({"todayRevenue":12345,"todayInvoiceCount":1,"monthRevenue":99000,"monthInvoiceCount":7,"cashCount":1})", {},
            "application/json")));
        QTest::mouseClick(screen.findChild<QToolButton*>(QStringLiteral("reportsRefresh")), Qt::LeftButton);
        QVERIFY(settleNetwork());
        QCOMPARE(holder().state().stats->todayRevenue, 12345.0);
        // The same page and the same widgets, showing the new figures.
        QCOMPARE(screen.findChild<QWidget*>(QStringLiteral("reportsPage")), page);
        // This also means that sections without data are hidden and not removed, or the list would
        // be shorter.
        QCOMPARE(page->findChildren<QWidget*>(), before);
        // The first card shows today's revenue, so 12345 from the reply has to appear on it as a
        // formatted amount.
        QCOMPARE(cards.first()->value(), QStringLiteral("₹12,345"));
        QCOMPARE(cards.first()->subtitle(), QStringLiteral("1 invoices"));
        // The reply has no trend and no best sellers; missing lists read as empty, and their
        // sections are hidden.
        QVERIFY(!page->findChild<QWidget*>(QStringLiteral("reportsTrend"))->isVisible());
        QVERIFY(!page->findChild<TopSellerList*>()->isVisibleTo(page));

        // The server's own figures again bring the trend back.
        QTest::mouseClick(screen.findChild<QToolButton*>(QStringLiteral("reportsRefresh")), Qt::LeftButton);
        QVERIFY(settleNetwork());
        QCOMPARE(page->findChildren<QWidget*>(), before);
        // Compared with the loaded state and not with a fixed value, so it holds whether or not
        // the server has a trend.
        QCOMPARE(page->findChild<QWidget*>(QStringLiteral("reportsTrend"))->isVisible(), !holder().state().stats->salesTrend.empty());
    }

    void fitsAWindowOf1280()
    {
        // The screen as the main window holds it: beside the 200 px sidebar of a 1280 x 800 window.
        QWidget window;
        auto* row = new QHBoxLayout(&window);
        // Without margins and spacing the screen gets exactly what the sidebar leaves: 1280 less
        // 200 is 1080 px.
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        auto* sidebar = new QWidget(&window);
        sidebar->setFixedWidth(200);
        row->addWidget(sidebar);
        auto* screen = new ReportsScreen(*root, &window);
        row->addWidget(screen, 1);
        window.resize(1280, 800);
        QVERIFY(showActive(window));
        QVERIFY(settleNetwork());
        settleEvents();
        // 1080 is above the limit of 800, so it is the wide layout that has to fit here.
        QVERIFY(!screen->isNarrow());
        auto* scroll = screen->findChild<QScrollArea*>(QStringLiteral("reportsScroll"));
        QVERIFY(!scroll->horizontalScrollBar()->isVisible());
        QWidget* page = scroll->widget();
        // Tested apart from the scroll bar, which could also be absent because it was switched off
        // while the page was still too wide.
        QVERIFY2(page->width() <= scroll->viewport()->width(), qPrintable(QString::number(page->width())));
        // Every card stands inside the page's width.
        for (QWidget* card : page->findChildren<QWidget*>()) {
            // Hidden widgets may keep a position from before they were laid out, so they are left
            // out.
            if (!card->isVisibleTo(page))
                continue;
            // A card may sit several levels deep; its position is turned into the page's
            // coordinates before it is compared.
            const QRect box(card->mapTo(page, QPoint(0, 0)), card->size());
            // The right edge of a QRect is its last pixel: a card at 0 with a width of 1000 ends
            // at 999. So it must be less than the width, not equal to it.
            QVERIFY2(box.right() < scroll->viewport()->width(), qPrintable(card->metaObject()->className() + QStringLiteral(" ") + card->objectName()));
        }
        const QStringList clipped = clippedTexts(screen);
        // The texts that do not fit are listed one per line in the failure, so a single run names
        // them all.
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QLatin1Char('\n'))));
        // The picture shows the trend's bars grown: their animation has ended.
        for (auto* grow : screen->findChildren<QVariantAnimation*>())
            if (dynamic_cast<reports::TrendBars*>(grow->parent()))
                QTRY_COMPARE(grow->state(), QAbstractAnimation::Stopped);
        saveGrab(&window, QStringLiteral("reports_1280x800"));
        // Half of the scroll range, to have the sections below the first view in a picture too.
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum() / 2);
        saveGrab(&window, QStringLiteral("reports_1280x800_middle"));
    }

    void cancellingTheDialogStillMakesTheFolder()
    {
        ReportsScreen screen(*root);
        QVERIFY(showActive(screen));
        QVERIFY(settleNetwork());
        const QString folder = QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                                   .filePath(QStringLiteral("Kelvora/Reports"));
        // Removed first, so finding the folder at the end proves that this download made it.
        QDir(folder).removeRecursively();
        // An empty answer stands for a dialog that was closed without choosing a file.
        dialog->answer.clear();
        QTest::mouseClick(tile(&screen, 7), Qt::LeftButton);
        QVERIFY(settleNetwork());
        QCOMPARE(lastSnack(), QStringLiteral("Failed to download GSTR-3B: Download cancelled"));
        // The folder is made before the dialog is asked, since the dialog is to open in it;
        // cancelling does not take it away again.
        QVERIFY(QDir(folder).exists());
        // The list is not cleared in this test, so the last request is the one just made. The
        // separators are made alike because some platforms use backslashes.
        QCOMPARE(QDir::fromNativeSeparators(dialog->asked.back().folder), folder);

        // A screen opened later does not tell that outcome again.
        const auto told = AppNotification::shownSnackBars().size();
        // Both screens use the same container, so the earlier message can still be in the state
        // when this one opens. It must react to new outcomes only.
        ReportsScreen later(*root);
        QVERIFY(showActive(later));
        settleEvents();
        QCOMPARE(AppNotification::shownSnackBars().size(), told);
    }

    // The export folders are the user's alone: Kelvora/Reports made anew, and a Kelvora folder an older
    // version left open to others set so too.
    void theExportFoldersAreTheUsersAlone()
    {
        const QString kelvora = QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                                    .filePath(QStringLiteral("Kelvora"));
        const QString reports = QDir(kelvora).filePath(QStringLiteral("Reports"));
        // One folder is missing and the other exists, so a single download covers both cases:
        // creating a folder and tightening an old one.
        QDir(reports).removeRecursively();
        QVERIFY(QDir().mkpath(kelvora));
        // Sets read and enter rights for group and others, so there is something for the download
        // to take away.
        QVERIFY(QFile::setPermissions(kelvora, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                   | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                                                   | QFileDevice::ReadOther | QFileDevice::ExeOther));
        ReportsScreen screen(*root);
        QVERIFY(showActive(screen));
        QVERIFY(settleNetwork());
        // Cancelling is enough here, because the folders are prepared before the dialog answers.
        dialog->answer.clear();
        QTest::mouseClick(tile(&screen, 7), Qt::LeftButton);
        QVERIFY(settleNetwork());
        // All six rights that group and others can have. The owner's rights are not part of the
        // check.
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                                | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        for (const QString& folder : {kelvora, reports}) {
            // Has to come first: a folder that does not exist reports no permissions at all and
            // would pass the next comparison.
            QVERIFY2(QFileInfo(folder).isDir(), qPrintable(folder));
            QCOMPARE(QFileInfo(folder).permissions() & others, QFileDevice::Permissions());
        }
    }
};

// Creates the application object that the widgets need before any test runs, then runs the test
// methods in the order of their declaration.
QTEST_MAIN(TestReportsScreen)
#include "tst_reports_screen.moc"

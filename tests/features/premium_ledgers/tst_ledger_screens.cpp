// The ledger pages over the stand-in server: a supplier's ledger with its totals kept last while the
// rows are sorted, the stock entered by hand without a period, the spreadsheet through the save dialog
// (a real workbook, or "Download Failed" and no file), a refused load with "Retry", the cards at 800 and
// 799 px, and the page of a group opened with a kind that is not exactly "manufacturer".
// With KELVORA_GRAB_DIR set, pictures of the supplier ledger at 1280, 800 and 799 px are saved there.

#include "features/premium_ledgers/screens/ledger_screens.h"
#include "providers/auth_provider.h"
#include "services/client_fixture.h"
#include "support/table_texts.h"
#include "support/await.h"
#include "support/fake_save_file_dialog.h"
#include "support/settle.h"
#include "support/shown.h"
#include "support/toasts.h"
#include "support/widget_fit.h"
#include "widgets/load_state_stack.h"
#include "widgets/save_file_dialog.h"

#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>

using namespace kelvora;
using kelvora::testing::ServerFault;
using kelvora::testing::settleNetwork;
using kelvora::testing::TestServer;

namespace {

const QString kLedgers = QStringLiteral("/api/v1/ledgers");

} // namespace

// Each test runs against a server and a signed-in client of its own: init() builds them and looks
// up a supplier, openSupplier() puts the page over them, and cleanup() takes them down in the
// opposite order.
class LedgerScreens : public QObject {
    Q_OBJECT
    std::unique_ptr<ClientFixture> f;
    // Belongs to the provider container; the pointer is good from init() until the fixture is
    // reset.
    testing::FakeSaveFileDialog* saver = nullptr;
    QTemporaryDir files;
    // Lets the tests ask the server directly, beside the client under test.
    QString token;
    QString supplierId;
    QString supplierName;
    // Declared after the fixture so that it is destroyed first, since the page works over the
    // fixture's container.
    std::unique_ptr<SupplierLedgerScreen> supplier;

    // The demo supplier whose bill has two lines.
    void findSupplier()
    {
        // Asks for the ledger of one supplier after another and stops at the first with two items.
        // With no match supplierId is left as it was.
        const json list = f->server.send("GET", "/api/supplier?page=1&pageSize=50", {}, token).json();
        for (const json& s : list["items"]) {
            const QString id = QString::fromStdString(s["id"].get<std::string>());
            const json ledger = f->server.send("GET", kLedgers + "/supplier/" + id, {}, token).json();
            if (ledger["items"].size() == 2) {
                supplierId = id;
                supplierName = QString::fromStdString(s["name"].get<std::string>());
                return;
            }
        }
    }

    SupplierLedgerScreen* openSupplier(int width = 1280)
    {
        // The new page replaces an earlier one; the pointer returned lasts until the next call or
        // cleanup().
        supplier = std::make_unique<SupplierLedgerScreen>(*f->container, supplierId, supplierName);
        supplier->resize(width, 800);
        // QVERIFY returns without a value when it fails, which a function with a result cannot do,
        // so it is wrapped in a lambda. A failure is recorded, but this function goes on and still
        // returns the page.
        [&] { QVERIFY(testing::showActive(*supplier)); }();
        // Once the network has settled the first load has ended, so callers can read the rows at
        // once.
        [&] { QVERIFY(settleNetwork()); }();
        return supplier.get();
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<ClientFixture>();
        QVERIFY2(f->start({overrideProvider(saveFileDialogProvider,
                                            [this](Ref&) -> std::unique_ptr<SaveFileDialog> {
                                                auto fake = std::make_unique<testing::FakeSaveFileDialog>();
                                                // The plain pointer is taken before ownership passes
                                                // to the provider.
                                                saver = fake.get();
                                                return fake;
                                            })}),
                 qPrintable(f->server.log()));
        // The override runs when the provider is read; reading it here sets saver before a test
        // gives it an answer.
        f->container->read(saveFileDialogProvider);
        QVERIFY(testing::await(f->container->read(authProvider)
                                   .login(LoginRequestDto{TestServer::kAdminEmail, TestServer::kDemoPassword, {}})));
        token = f->server.accessToken(TestServer::kAdminEmail);
        findSupplier();
        QVERIFY(!supplierId.isEmpty());
    }

    void cleanup()
    {
        // The page goes first because it was built over the container; the requests still under
        // way are then waited for before the fixture is dropped.
        supplier.reset();
        QVERIFY(settleNetwork());
        f.reset();
    }

    void supplierLedgerSortsWithTotalsLast()
    {
        SupplierLedgerScreen* page = openSupplier();
        QCOMPARE(page->body()->page(), LoadStateStack::Page::Content);
        QCOMPARE(page->title()->text(), supplierName + " - Ledger & Analytics");
        QCOMPARE(page->table()->rowCount(), 2);
        QCOMPARE(page->cardValues().size(), 4);
        QCOMPARE(page->totals()->cell(0, 0).text, QStringLiteral("TOTAL"));
        // The totals stand under their columns, also with the table scrolled sideways.
        QHeaderView* rowsHeader = page->tableView()->horizontalHeader();
        QHeaderView* totalsHeader = page->findChild<TextTableView*>(QStringLiteral("ledgerTotals"))->horizontalHeader();
        // A factor of 0 is the left end of the scroll range and 1 the right end.
        for (int scrolled : {0, 1}) {
            page->tableView()->horizontalScrollBar()->setValue(scrolled * page->tableView()->horizontalScrollBar()->maximum());
            for (int c = 0; c < rowsHeader->count() - 1; ++c)
                QCOMPARE(totalsHeader->sectionViewportPosition(c), rowsHeader->sectionViewportPosition(c));
        }
        // The order of the reply, kept to compare with the table after the reload.
        const QString reply = testing::columnTexts(*page->table(), 2).join(',');
        // Before any click the page is marked as sorted by column 0, descending.
        QCOMPARE(page->sortColumn(), 0);
        QVERIFY(!page->sortAscending());

        // A click on "Medicine" sorts it ascending, a second one descending; the totals stay.
        QHeaderView* header = page->tableView()->horizontalHeader();
        const auto clickHeader = [&](int section) {
            // The click lands 10 pixels inside the section's left edge. The position is the
            // viewport's, so it allows for the sideways scroll that the loop above left behind.
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(section) + 10, header->height() / 2));
        };
        clickHeader(2);
        QCOMPARE(testing::columnTexts(*page->table(), 2), (QStringList{"Azithral 500 Tablet", "Pan 40 Tablet"}));
        QVERIFY(page->sortAscending());
        clickHeader(2);
        QCOMPARE(testing::columnTexts(*page->table(), 2), (QStringList{"Pan 40 Tablet", "Azithral 500 Tablet"}));
        QCOMPARE(page->totals()->rowCount(), 1);
        QCOMPARE(page->totals()->cell(0, 0).text, QStringLiteral("TOTAL"));
        // A reload comes in the reply's order, the arrow where it was.
        page->reload();
        QVERIFY(settleNetwork());
        QCOMPARE(testing::columnTexts(*page->table(), 2).join(','), reply);
        QCOMPARE(page->sortColumn(), 2);

        // The stock entered by hand has no period: none is sent and the period controls go.
        page->choosePeriod(PeriodChoice::Last3Months);
        QVERIFY(settleNetwork());
        const QString manualPath = kLedgers + "/supplier/" + supplierId + "/manual-inventory";
        // No request so far, so the one counted afterwards comes from the click.
        QCOMPARE(f->server.requestCount(manualPath), 0);
        page->viewButton(SupplierLedgerScreen::View::ManualInventory)->click();
        QVERIFY(settleNetwork());
        QCOMPARE(f->server.requestCount(manualPath), 1);
        // isHidden() asks about the box itself, not whether a parent is out of sight.
        QVERIFY(page->periodBox()->isHidden());
        QCOMPARE(page->body()->page(), LoadStateStack::Page::Content);
        page->viewButton(SupplierLedgerScreen::View::Purchases)->click();
        QVERIFY(settleNetwork());
        QVERIFY(page->periodBox()->isVisible());
        QCOMPARE(page->periodBox()->currentText(), QStringLiteral("Last 3 Months"));
        QCOMPARE(page->table()->rowCount(), 2); // the bill is of five weeks ago
    }

    void spreadsheetThroughTheSaveDialog()
    {
        SupplierLedgerScreen* page = openSupplier();
        const QString path = files.filePath("ledger.xlsx");
        // The path the fake dialog will answer with; an empty one stands for a dialog turned down.
        saver->answer = path;
        page->downloadButton()->click();
        QVERIFY(settleNetwork());
        QCOMPARE(saver->asked.size(), size_t(1));
        QCOMPARE(saver->asked[0].title, QStringLiteral("Save Supplier Ledger"));
        QCOMPARE(saver->asked[0].extension, QStringLiteral("xlsx"));
        QString expectedName = supplierName;
        // Blanks alone are replaced here, so this expects a demo name without characters that a
        // file name refuses.
        expectedName.replace(QRegularExpression("\\s+"), "_");
        // The stamp changes from run to run, so 13 digits are matched in its place; the name is
        // escaped so that a dot in it matches a dot.
        QVERIFY2(QRegularExpression("^SupplierLedger_" + QRegularExpression::escape(expectedName) + "_\\d{13}\\.xlsx$")
                     .match(saver->asked[0].fileName).hasMatch(),
                 qPrintable(saver->asked[0].fileName));
        // The file may appear a little after the last reply, hence the wait.
        QTRY_VERIFY(QFile::exists(path));
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QByteArray bytes = written.readAll();
        QVERIFY(bytes.startsWith("PK")); // a zip
        // A zip keeps the names of its entries uncompressed, so this one can be found in the raw
        // bytes.
        QVERIFY(bytes.contains("xl/workbook.xml"));
        QVERIFY(testing::toasts().contains("Success: Excel downloaded successfully to " + path));

        // A refused export: "Download Failed", the dialog not asked, no file.
        QFile::remove(path);
        // One answer uses the fault up: the third download below gets through and reaches the
        // dialog again.
        QVERIFY(f->server.addFault(ServerFault::answer(kLedgers + "/supplier/" + supplierId + "/export", 404,
                                                       R"({"message":"Export not found"})")));
        page->downloadButton()->click();
        QVERIFY(settleNetwork());
        QVERIFY(testing::toasts().contains("Download Failed: Export not found"));
        // The dialog comes after the export has arrived, so a refusal leaves the count at 1.
        QCOMPARE(saver->asked.size(), size_t(1));
        QVERIFY(!QFile::exists(path));

        // Turned down: nothing more than "Downloading...".
        saver->answer.clear();
        // Counted beforehand, as the toasts of the earlier downloads are still in the list.
        const int shown = int(testing::toasts().size());
        page->downloadButton()->click();
        QVERIFY(settleNetwork());
        QCOMPARE(saver->asked.size(), size_t(2));
        QCOMPARE(testing::toasts().size(), shown + 1);
        QVERIFY(testing::toasts().last().startsWith("Downloading..."));
    }

    void refusedLoadOffersRetry()
    {
        // Set before the page opens so that its first load meets it; "Retry" then gets the real
        // reply.
        QVERIFY(f->server.addFault(ServerFault::answer(kLedgers + "/supplier/" + supplierId, 400,
                                                       R"({"message":"startDate must be yyyy-MM-dd"})")));
        SupplierLedgerScreen* page = openSupplier();
        QCOMPARE(page->body()->page(), LoadStateStack::Page::Error);
        QCOMPARE(page->body()->errorLabel()->text(), QStringLiteral("startDate must be yyyy-MM-dd"));
        page->findChild<QPushButton*>(QStringLiteral("ledgerRetry"))->click();
        QVERIFY(settleNetwork());
        QCOMPARE(page->body()->page(), LoadStateStack::Page::Content);
        QCOMPARE(page->table()->rowCount(), 2);
    }

    // In the application's look both views name themselves, the one not chosen too (it had the theme's
    // white text on its white face), and every fixed text shows whole.
    void bothViewsShowTheirNames()
    {
        // Made before the page and kept to the end of the test, so the page is built and measured
        // in that look.
        const testing::ApplicationLook look;
        SupplierLedgerScreen* page = openSupplier();
        // Starting with the stock view shows each button both chosen and not chosen within two
        // rounds.
        for (auto view : {SupplierLedgerScreen::View::ManualInventory, SupplierLedgerScreen::View::Purchases}) {
            page->viewButton(view)->click();
            QVERIFY(settleNetwork());
            const QStringList clipped = testing::clippedTexts(page);
            QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join('\n')));
        }
    }

    void cardsInARowFrom800()
    {
        // 800 is the narrowest width with the cards in a row and 799 the first without. Each round
        // opens a new page, so the layout is not reached by resizing a shown one.
        for (int width : {1280, 800, 799}) {
            SupplierLedgerScreen* page = openSupplier(width);
            QCOMPARE(page->cardsInARow(), width >= 800);
            testing::saveGrab(page, QStringLiteral("supplier-ledger-%1").arg(width));
        }
    }

    void otherLedgers()
    {
        // Only the exact "manufacturer" asks for a manufacturer's ledger.
        MasterDataLedgerScreen group(*f->container, QStringLiteral("m-1"), QStringLiteral("Manufacturer"), QStringLiteral("Cipla"));
        QVERIFY(testing::showActive(group));
        QVERIFY(settleNetwork());
        // The capital M sends the request to the category route, which knows no m-1, hence the
        // error text below.
        QCOMPARE(f->server.requestCount(kLedgers + "/category/m-1"), 1);
        QCOMPARE(f->server.requestCount(kLedgers + "/manufacturer/"), 0);
        QCOMPARE(group.body()->errorLabel()->text(), QStringLiteral("Category not found"));

        const json customers = f->server.send("GET", "/api/customer?page=1&pageSize=5", {}, token).json();
        // The list may come bare or under "items"; the reference points into customers, which
        // outlives it.
        const json& first = customers.is_array() ? customers[0] : customers["items"][0];
        // Both pages of this test are locals, so they are gone before cleanup() drops the
        // container.
        CustomerLedgerScreen customer(*f->container, QString::fromStdString(first["id"].get<std::string>()),
                                      QStringLiteral("Walk In"));
        QVERIFY(testing::showActive(customer));
        QVERIFY(settleNetwork());
        QCOMPARE(customer.body()->page(), LoadStateStack::Page::Content);
        // A ledger without items is content, not an error: the cards show zero and a text stands
        // in for the rows.
        QCOMPARE(customer.cardValues(), (QStringList{"₹0", "₹0", "₹0"}));
        QVERIFY(customer.emptyText()->isVisible());
        QCOMPARE(customer.emptyText()->text(), QStringLiteral("No medicines bought in this period."));
    }
};

QTEST_MAIN(LedgerScreens)
#include "tst_ledger_screens.moc"

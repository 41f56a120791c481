// The incoming challan form against the stand-in server: an edit saved without touching the expiries
// keeps them as stored, its totals those the incoming list shows, the checks before a save, a reconciled challan's bill, difference, unreconcile
// and delete with their exact questions, and the two layouts either side of 768 px. With
// KELVORA_GRAB_DIR set, pictures of both layouts.

#include "features/challans/providers/challan_list_provider.h"
#include "features/challans/screens/incoming_challan_form_screen.h"
#include "features/challans/widgets/incoming_line_card.h"
#include "services/api_client.h"
#include "core/calc_engine/paise.h"
#include "core/number_text.h"
#include "support/settle.h"
#include "support/signed_in_api.h"
#include "support/shown.h"
#include "support/test_server.h"
#include "support/toasts.h"
#include "support/widget_fit.h"
#include "widgets/confirm_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace kelvora;
using namespace kelvora::testing;

namespace {

// Types as a user would, key by key, so the field's own input handling takes part. Selecting first
// makes the new text replace the old. An empty text would send no key and leave the field as it
// was, so blank input is typed as spaces.
void typeInto(QLineEdit* field, const QString& text)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
}

// Stands in for the medicine search with an answer that is present but holds no hits, so typing a
// name brings up no suggestions.
MedicineSearchBar::Search noMedicines()
{
    return [](QString) -> QCoro::Task<std::optional<localdb::CounterHits>> { co_return localdb::CounterHits{}; };
}

} // namespace

// One server serves all the tests, and every test gets a new scope. Tests choose their challan by
// status rather than by a fixed id, and compare what the form shows with what direct requests
// return.
class TestIncomingChallanFormScreen : public QObject {
    Q_OBJECT

    TestServer server;
    QString token;
    // The forms hold a reference into the scope, so they have to be gone before it. Each form is
    // local to its test and is destroyed before cleanup() resets the scope.
    std::unique_ptr<ProviderContainer> scope;

    // Replaces the HTTP client in the container, so that all that is built from the scope talks to
    // the test server with the token.
    std::unique_ptr<ProviderContainer> makeScope()
    {
        return std::make_unique<ProviderContainer>(std::vector<Override>{httpClientOn(server, token)});
    }

    // The id of the first incoming challan with that status.
    QString incoming(const QString& status)
    {
        // Gives an empty id when no challan has the status, which some callers check before
        // opening the form.
        const json list = server.send("GET", QStringLiteral("/api/challan/incoming?status=") + status, {}, token).json();
        return list.empty() ? QString() : qs(list[0]["id"].get<std::string>());
    }

    // Reads the challan past the form, so a test sees what was stored and not what the screen
    // believes.
    json stored(const QString& id) { return server.send("GET", QStringLiteral("/api/challan/") + id, {}, token).json(); }

    // Gives a form only once its challan is there, otherwise null, so callers check the pointer
    // first. The order in the condition matters: showing the form comes first, then the wait for
    // the network, and only then is the challan asked for.
    std::unique_ptr<IncomingChallanFormScreen> openForm(const QString& id, int width = 1000)
    {
        auto form = std::make_unique<IncomingChallanFormScreen>(*scope, id, nullptr, noMedicines());
        form->resize(width, 900);
        if (!showActive(*form) || !settleNetwork() || !form->challan())
            return nullptr;
        return form;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(server.start(), qPrintable(server.log()));
        // Taken once and used again by each new scope and by the direct requests.
        token = server.accessToken(TestServer::kAdminEmail);
    }
    void init()
    {
        QVERIFY(server.resetControls());
        // A new container for each test keeps provider state from one form out of the next.
        scope = makeScope();
    }
    void cleanup()
    {
        // An answer that a test set but did not use must not reply to a question in the next one.
        // Requests are then allowed to finish before the scope they use is dropped.
        ConfirmDialog::setNextAnswer(std::nullopt);
        QVERIFY(settleNetwork());
        scope.reset();
    }

    void savedEditKeepsUntouchedExpiries()
    {
        const QString id = incoming(QStringLiteral("Pending"));
        QVERIFY(!id.isEmpty());
        // Noted before the form opens, so that it can be compared with what is stored after the
        // save.
        const json before = stored(id);
        auto form = openForm(id);
        QVERIFY(form);
        QCOMPARE(named<QLabel>(form.get(), "incomingBannerText")->text(), QStringLiteral("Pending reconciliation with purchase bill"));
        QCOMPARE(named<QLabel>(form.get(), "incomingStatus")->text(), QStringLiteral("Pending"));
        // On a pending challan there is nothing to undo and no bill to show, so that button and
        // the bill's field must be hidden, while delete is offered.
        QVERIFY(!named<QToolButton>(form.get(), "incomingUnreconcile")->isVisible());
        QVERIFY(named<QToolButton>(form.get(), "incomingDelete")->isVisible());
        QVERIFY(!named<QLineEdit>(form.get(), "incomingBillTotal")->isVisible());
        QCOMPARE(form->cards().size(), before["items"].size());

        IncomingLineCard* first = form->cards()[0];
        typeInto(first->field(QStringLiteral("qty")), QStringLiteral("12"));
        QVERIFY(first->amountsText().startsWith(QStringLiteral("Taxable: ₹")));
        QTest::mouseClick(named<QPushButton>(form.get(), "incomingSave"), Qt::LeftButton);
        QVERIFY(settleNetwork());
        QVERIFY(form->answeredYes());
        QVERIFY(toasts().contains(QStringLiteral("Incoming challan ") + qs(before["challanNumber"].get<std::string>()) +
                                  QStringLiteral(" updated successfully.")));
        const json after = stored(id);
        QCOMPARE(after["items"][0]["quantity"].get<double>(), 12.0);
        // The expiries are compared as JSON text, so even the same day written in another form
        // would fail. A missing expiry counts as null on both sides, since the save may send
        // either.
        for (size_t i = 0; i < before["items"].size(); ++i)
            QCOMPARE(qs(after["items"][i].value("expiryDate", json(nullptr)).dump()), qs(before["items"][i].value("expiryDate", json(nullptr)).dump()));
    }

    // Every challan's footer shows what the incoming list shows for it, and is the sum of its lines as
    // their cards show them: each line's value and GST to the paisa. The demo's challans (IC/.../D1 had
    // ₹3,714.74 in the list and ₹3714.75 here), and one of two lines of 1 x 2.50 at 5 %, whose GST of
    // 0.125 each is 0.13 on its card.
    void totalsAreTheListsTotals()
    {
        const QString corrected = incoming(QStringLiteral("Pending"));
        json line{{"medicineId", nullptr}, {"medicineName", "Loose Strips"}, {"quantity", 1.0}, {"freeQty", 0.0},
                  {"rate", 2.5}, {"mrp", 0.0}, {"discountPct", 0.0}, {"gstPct", 5.0}, {"unit", "Strip"}};
        const json body{{"supplierName", "Metro Medical Traders"}, {"items", json::array({line, line})}};
        // Stored before the list is read, so the two-line challan with its half paise is among the
        // rows checked below.
        QCOMPARE(server.sendJson("PUT", QStringLiteral("/api/challan/incoming/") + corrected, body, token).status, 200);

        QStringList faults;
        const json list = server.send("GET", QStringLiteral("/api/challan/incoming"), {}, token).json();
        // Makes sure that the loop has challans to check and cannot pass on an empty list.
        QVERIFY(list.size() > 2);
        for (const json& row : list) {
            const QString id = qs(row["id"].get<std::string>());
            const QString number = qs(row["challanNumber"].get<std::string>());
            const json doc = stored(id);
            auto form = openForm(id);
            QVERIFY(form);
            const auto shown = [&](const char* name) { return named<QLabel>(form.get(), name)->text(); };
            // Notes a difference and goes on, so one run reports every figure that is off on every
            // challan.
            const auto expect = [&](const QString& what, const QString& text, const QString& expected) {
                if (text != expected)
                    faults << QStringLiteral("%1 %2: \"%3\" shown, \"%4\" expected").arg(number, what, text, expected);
            };
            // The total is held to the list's row, while GST and value are held to the stored
            // challan, which the list is not asked for.
            expect(QStringLiteral("total as listed"), shown("incomingTotal"), QStringLiteral("Total: ₹") + formatMoney2(row["totalValue"].get<double>()));
            expect(QStringLiteral("GST"), shown("incomingGst"), QStringLiteral("GST: ₹") + formatMoney2(doc["gstAmount"].get<double>()));
            expect(QStringLiteral("value"), shown("incomingTaxable"), QStringLiteral("Taxable: ₹") + formatMoney2(doc["subTotal"].get<double>()));
            // Added in whole paise from what each card holds. For the two lines of 2.50 that is
            // 250 + 250 and 13 + 13, so the footer must say 5.26 and not 5.25.
            qint64 taxable = 0, gst = 0;
            for (IncomingLineCard* card : form->cards()) {
                taxable += toPaise(card->line().taxableValue());
                gst += toPaise(card->line().gstAmount());
                // Each line must also add up by itself: 250 + 13 has to be 263 paise.
                if (toPaise(card->line().taxableValue()) + toPaise(card->line().gstAmount()) != toPaise(card->line().totalPrice()))
                    faults << number + QStringLiteral(" line: ") + card->amountsText();
            }
            expect(QStringLiteral("total as its lines show"), shown("incomingTotal"), QStringLiteral("Total: ₹") + formatMoney2(double(taxable + gst) / 100));
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    }

    void checksComeBeforeAnythingIsSent()
    {
        auto form = openForm(incoming(QStringLiteral("Pending")));
        QVERIFY(form);
        // The number of saves already sent is the base for the comparison below, which shows that
        // the refused saves sent none.
        const int puts = server.requestCount(QStringLiteral("/api/challan/incoming"), QStringLiteral("PUT"));
        auto* save = named<QPushButton>(form.get(), "incomingSave");

        QTest::mouseClick(named<QPushButton>(form.get(), "incomingAddRow"), Qt::LeftButton);
        // A new row goes to the end, so its number in the messages, which count from 1, equals the
        // number of cards.
        IncomingLineCard* added = form->cards().back();
        const int number = int(form->cards().size());
        typeInto(added->field(QStringLiteral("name")), QStringLiteral("Loose Strips"));
        typeInto(added->field(QStringLiteral("qty")), QStringLiteral("0"));
        QTest::mouseClick(save, Qt::LeftButton);
        QVERIFY(toasts().contains(QStringLiteral("Item #%1 (Loose Strips) must have a valid quantity greater than 0.").arg(number)));
        // Spaces alone count as no name. The quantity is still 0, yet the missing name has to be
        // reported.
        typeInto(added->field(QStringLiteral("name")), QStringLiteral("  "));
        QTest::mouseClick(save, Qt::LeftButton);
        QVERIFY(toasts().contains(QStringLiteral("Item #%1 must have a medicine name.").arg(number)));
        // The line is still wrong as well, but the blank supplier has to be named.
        typeInto(named<QLineEdit>(form.get(), "incomingSupplier"), QStringLiteral(" "));
        QTest::mouseClick(save, Qt::LeftButton);
        QVERIFY(toasts().contains(QStringLiteral("Supplier name is required.")));
        QVERIFY(settleNetwork());
        // Compared only after the network has settled, so that a save sent late would be counted
        // too.
        QCOMPARE(server.requestCount(QStringLiteral("/api/challan/incoming"), QStringLiteral("PUT")), puts);
        QVERIFY(!form->answeredYes());

        // Lines go one by one, but never the last.
        while (form->cards().size() > 1)
            QTest::mouseClick(form->cards().front()->findChild<QToolButton*>(QStringLiteral("incomingLineRemove")), Qt::LeftButton);
        // With a single line left, the same click must change nothing but bring up the message.
        QTest::mouseClick(form->cards().front()->findChild<QToolButton*>(QStringLiteral("incomingLineRemove")), Qt::LeftButton);
        QCOMPARE(form->cards().size(), std::size_t(1));
        QVERIFY(toasts().contains(QStringLiteral("A challan must have at least one item.")));
    }

    void reconciledChallanShowsItsBillAndGoesBackToPending()
    {
        const QString id = incoming(QStringLiteral("Matched"));
        QVERIFY(!id.isEmpty());
        auto form = openForm(id);
        QVERIFY(form);
        QCOMPARE(named<QLabel>(form.get(), "incomingBannerText")->text(), QStringLiteral("Reconciled with Purchase Bill \"B-7741\""));
        QVERIFY(named<QLabel>(form.get(), "incomingBannerNote")->isVisible());
        QVERIFY(named<QToolButton>(form.get(), "incomingUnreconcile")->isVisible());

        // The difference against the lines: within a rupee green, beyond it red, none for unreadable text.
        double lines = 0;
        // The difference is taken against the sum of the cards' totals, so the amounts typed below
        // are built from that sum.
        for (IncomingLineCard* card : form->cards())
            lines += card->line().totalPrice();
        auto* billTotal = named<QLineEdit>(form.get(), "incomingBillTotal");
        auto* diff = named<QLabel>(form.get(), "incomingDiff");
        typeInto(billTotal, QString::number(lines + 1.0, 'f', 2));
        QCOMPARE(diff->text(), QStringLiteral("Diff: ₹1.00"));
        // Exactly 1.00 is still within the limit and green; 1.01 is the first amount that turns
        // red.
        QCOMPARE(diff->palette().color(QPalette::WindowText), QColor(0x16, 0xA3, 0x4A));
        typeInto(billTotal, QString::number(lines + 1.01, 'f', 2));
        QCOMPARE(diff->text(), QStringLiteral("Diff: ₹1.01"));
        QCOMPARE(diff->palette().color(QPalette::WindowText), QColor(0xEF, 0x44, 0x44));
        typeInto(billTotal, QStringLiteral("n/a"));
        QVERIFY(!diff->isVisible());
        // Text that is no number must be sent as null, not as a bill of 0.
        QVERIFY(form->updateBody()["billTotal"].is_null());

        // The answer is set before the click because the question comes up in the course of it. A
        // No must leave the stored status alone.
        ConfirmDialog::setNextAnswer(false);
        QTest::mouseClick(named<QToolButton>(form.get(), "incomingUnreconcile"), Qt::LeftButton);
        QVERIFY(settleNetwork());
        QCOMPARE(qs(stored(id)["reconciliationStatus"].get<std::string>()), QStringLiteral("Matched"));
        ConfirmDialog::setNextAnswer(true);
        QTest::mouseClick(named<QToolButton>(form.get(), "incomingUnreconcile"), Qt::LeftButton);
        QVERIFY(settleNetwork());
        QVERIFY(toasts().contains(QStringLiteral("Challan unreconciled. Status is now Pending.")));
        QVERIFY(form->isVisible()); // stays, on the challan read again
        // The form has to show the new state without being opened again: status, button and
        // difference all follow the challan read back.
        QCOMPARE(named<QLabel>(form.get(), "incomingStatus")->text(), QStringLiteral("Pending"));
        QVERIFY(!named<QToolButton>(form.get(), "incomingUnreconcile")->isVisible());
        QVERIFY(!diff->isVisible());
    }

    void deleteAsksWithTheChallansNumber()
    {
        const QString id = incoming(QStringLiteral("Pending"));
        auto form = openForm(id);
        QVERIFY(form);
        // Copied while the challan exists, since the message after the deletion still names it.
        const QString number = form->challan()->challanNumber;
        QTest::mouseClick(named<QToolButton>(form.get(), "incomingDelete"), Qt::LeftButton);
        // No answer is set in advance here, so the dialog really opens and its text and its button
        // can be tested.
        auto* dialog = shownTopLevel<QDialog>(QStringLiteral("deleteIncomingDialog"));
        QVERIFY(dialog);
        QCOMPARE(named<QLabel>(dialog, "deleteIncomingDialogText")->text(),
                 QStringLiteral("This will reverse the inventory stock added by %1 and permanently delete this incoming challan.\n\nContinue?").arg(number));
        QTest::mouseClick(named<QPushButton>(dialog, "deleteIncomingDialogConfirm"), Qt::LeftButton);
        QVERIFY(settleNetwork());
        QVERIFY(form->answeredYes());
        QVERIFY(toasts().contains(QStringLiteral("Challan %1 deleted and stock reversed.").arg(number)));
        QCOMPARE(server.send("GET", QStringLiteral("/api/challan/") + id, {}, token).status, 404);
    }

    // The two widths on either side of the limit: 768 itself already belongs to the wide layout.
    void layoutTurnsAt768Pixels_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wide");
        QTest::newRow("767") << 767 << false;
        QTest::newRow("768") << 768 << true;
    }
    // In the application's look; its fixed texts show whole, the challan's date too (its white field had
    // the theme's white text), and "Save Changes" is not squeezed.
    void layoutTurnsAt768Pixels()
    {
        QFETCH(int, width);
        QFETCH(bool, wide);
        // Made before the form so that the form is built in this look, and destroyed after it, as
        // locals go in reverse order.
        const ApplicationLook look;
        auto form = openForm(incoming(QStringLiteral("Pending")), width);
        QVERIFY(form);
        QCOMPARE(form->isWide(), wide);
        IncomingLineCard* card = form->cards()[0];
        // The positions are taken relative to the card, because the two fields may sit in
        // different inner widgets. Equal tops mean one row, which is expected only in the wide
        // layout.
        const int batchTop = card->field(QStringLiteral("batch"))->mapTo(card, QPoint()).y();
        const int packTop = card->field(QStringLiteral("packSize"))->mapTo(card, QPoint()).y();
        QCOMPARE(batchTop == packTop, wide);
        const QStringList clipped = clippedTexts(form.get());
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join('\n')));
        // "Save Changes" keeps its height (the theme's button height had made it a 20-pixel strip).
        QVERIFY(form->findChild<QPushButton*>(QStringLiteral("incomingSave"))->height() >= 36);
        // The width is part of the name, so the picture of one layout does not overwrite the
        // other.
        saveGrab(form.get(), QStringLiteral("incoming_challan_form_%1").arg(width));
    }
};

// Widgets need a full QApplication, which this macro creates.
QTEST_MAIN(TestIncomingChallanFormScreen)
#include "tst_incoming_challan_form_screen.moc"

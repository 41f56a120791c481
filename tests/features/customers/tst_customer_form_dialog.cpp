// The customer form dialog over the stand-in server, driven from the keyboard where a user would: the
// GSTIN check and what it fills, a new customer added, one edited with fields emptied, the checks made
// on save, a refused save, and a save left running when the dialog is cancelled. With KELVORA_GRAB_DIR
// set, a picture of the dialog with its messages is saved there.

#include "customers_rig.h"

#include "features/customers/providers/customer_provider.h"
#include "features/customers/widgets/customer_form_dialog.h"
#include "support/settle.h"
#include "support/widget_fit.h"
#include "widgets/party_form/party_form.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace kelvora;
using namespace kelvora::testing;

namespace {

// Looks a text field up by its object name, anywhere below the dialog. A name that matches nothing
// gives null, and the tests use the result unchecked, so a renamed field crashes the test rather
// than failing a comparison.
QLineEdit* line(CustomerFormDialog& dialog, const char* field)
{
    return dialog.findChild<QLineEdit*>(QString::fromLatin1(field));
}

// Sends one key event per character, so whatever the field does while a user types, such as
// upper-casing a GSTIN, happens here too; PartyForm::setText is used where that must not happen.
// The text goes in at the cursor and nothing is cleared first. The focus stays on the field, which
// the Tab steps after it rely on.
void typeInto(QWidget* field, const QString& text)
{
    field->setFocus();
    QTest::keyClicks(field, text);
}

// A push button or check box acts when Space is released, and keyClick sends both the press and
// the release. The focus is left on the button, so a later check of the focused widget shows where
// the form itself moved it.
void press(QWidget* button)
{
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Space);
}

} // namespace

// All slots share one server, one container and one parent window, set up once, while each test or
// data row opens a dialog of its own. A dialog ends either by reject() or by a save that succeeds.
// Customers stored by one test stay for the next ones, so list loads are compared with a count
// taken at the start of the test, and records are read back by id.
class TestCustomerFormDialog : public QObject {
    Q_OBJECT

    CustomersRig rig;
    // Handed to each dialog as its parent. Declared after the rig so that it is destroyed first: a
    // dialog still open then goes before the container it was opened on.
    std::unique_ptr<QWidget> window;

    // Without a customer the form opens for adding, with one for editing. Needs the container and
    // window made in initTestCase, and gives null when the dialog is not exposed in time. The
    // caller does not own the pointer: the dialog deletes itself once closed, so tests that look
    // at it after that hold a QPointer.
    CustomerFormDialog* openDialog(std::optional<Customer> customer = std::nullopt)
    {
        auto* dialog = CustomerFormDialog::open(*rig.container, std::move(customer), window.get());
        return QTest::qWaitForWindowExposed(dialog) ? dialog : nullptr;
    }

    // Goes through the server's JSON and Customer::fromJson, so an edit form is filled from what
    // the server really returns and not from the literal the test wrote.
    Customer stored(const QString& id) { return Customer::fromJson(rig.customer(id)); }

    // Only differences of this count mean something: one more after a save shows that the list was
    // fetched again, no change shows that it was not.
    int listLoads() { return rig.server.requestCount(QStringLiteral("/api/customer"), QStringLiteral("GET")); }

private slots:
    void initTestCase()
    {
        QVERIFY2(rig.start(), qPrintable(rig.server.log()));
        window = std::make_unique<QWidget>();
        window->resize(1280, 860);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        rig.container->read(customerListProvider); // the shared list, loaded once before the tests count
        QVERIFY(settleNetwork());
    }
    // Runs before each data row as well as each plain test, so a fault armed for one does not
    // answer the next. Checks for a fixed number of requests, such as 0 verify calls or 1 POST,
    // also need the counts to start over here, because earlier tests have sent the same requests.
    void init() { QVERIFY(rig.server.resetControls()); }

    void gstinCheck_data()
    {
        QTest::addColumn<QByteArray>("armed"); // empty: the server's own answer
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QStringList>("fields"); // business name, address, state, code, city afterwards
        // The same five texts as `before` in gstinCheck. Change both together: a row that expects
        // a field to be left alone expects exactly these.
        const QStringList untouched{"Old Name", "Old Address", "Old State", "00", "Old City"};
        // The business name ends in characters 3 to 7 of the number sent, 27ABCDE1234F1Z5, and the
        // state code is its first two.
        QTest::newRow("registered") << QByteArray() << 200 << "GST Verified: Registered Party ABCDE"
                                    << QStringList{"Registered Party ABCDE", "1 Market Road, Mumbai", "Maharashtra",
                                                   "27", "Mumbai"};
        // Keys that the answer lacks leave their fields as they were; only the name is replaced.
        QTest::newRow("only the legal name") << QByteArray(R"({"isValid":true,"legalName":"Sharma Pharma"})") << 200
                                             << "GST Verified: Sharma Pharma"
                                             << QStringList{"Sharma Pharma", "Old Address", "Old State", "00", "Old City"};
        // An empty text is a value and overwrites the city, whereas a null state counts as not
        // sent and keeps "Old State".
        QTest::newRow("an empty city empties the field")
            << QByteArray(R"({"isValid":true,"legalName":"Sharma Pharma","city":"","state":null})") << 200
            << "GST Verified: Sharma Pharma" << QStringList{"Sharma Pharma", "Old Address", "Old State", "00", ""};
        // Only a real JSON true counts as valid. The text "true" is refused even though the status
        // is 200.
        QTest::newRow("isValid as text") << QByteArray(R"({"isValid":"true","legalName":"X"})") << 200
                                         << "Invalid GSTIN" << untouched;
        // A 404 is reported like an invalid number, not as a failed verification.
        QTest::newRow("not registered, 404") << QByteArray(R"({"message":"Not found"})") << 404 << "Invalid GSTIN"
                                             << untouched;
        // Fields are filled one by one in this order, with no going back: name, address and state
        // are already written when the number 27 is met where a text is needed, and the city after
        // it is never reached.
        QTest::newRow("numeric state code stops midway")
            << QByteArray(R"({"isValid":true,"legalName":"A","address":"B","state":"C","stateCode":27,"city":"D"})")
            << 200 << "GST Verification Failed: stateCode is not a text"
            << QStringList{"A", "B", "C", "00", "Old City"};
        QTest::newRow("plain text body") << QByteArray("OK") << 200
                                         << "GST Verification Failed: The server's answer could not be read"
                                         << untouched;
    }
    // Presets the five target fields, arms the row's answer if it has one, then types and verifies
    // a GSTIN by keyboard. The toast and the five fields afterwards show what the answer did.
    void gstinCheck()
    {
        QFETCH(QByteArray, armed);
        QFETCH(int, status);
        QFETCH(QString, toast);
        QFETCH(QStringList, fields);
        if (!armed.isEmpty()) {
            // The content type follows from the first character: a body that starts with a brace
            // goes out as JSON, the row "OK" as plain text.
            const QByteArray type = armed.startsWith('{') ? QByteArray("application/json") : QByteArray("text/plain");
            QVERIFY(rig.server.addFault(ServerFault::answer(QStringLiteral("/api/v1/gst/verify"), status, armed, {}, type)));
        }
        CustomerFormDialog* dialog = openDialog();
        QVERIFY(dialog);
        PartyForm& form = dialog->form();
        const char* targets[] = {"businessName", "address", "state", "stateCode", "city"};
        const QStringList before{"Old Name", "Old Address", "Old State", "00", "Old City"};
        for (int i = 0; i < 5; ++i)
            form.setText(QString::fromLatin1(targets[i]), before[i]);
        // Typed in lower case: the field upper-cases it as typed, the caret staying where it was.
        QLineEdit* gst = line(*dialog, "gstNumber");
        // Fourteen characters, which leaves room for one more within the fifteen of a GSTIN. With
        // the caret at 2, the x lands as the third character and the caret belongs at 3;
        // upper-casing by a plain setText would throw it to the end, at 15.
        typeInto(gst, QStringLiteral("27abcde1234f1z"));
        gst->setCursorPosition(2);
        QTest::keyClicks(gst, QStringLiteral("x")); // becomes the 15th character, in the middle
        QCOMPARE(gst->text(), QStringLiteral("27XABCDE1234F1Z"));
        QCOMPARE(gst->cursorPosition(), 3);
        // Replaces the jumbled number with a well-formed one, the number that the "registered"
        // row's values belong to.
        gst->setText(QStringLiteral("27ABCDE1234F1Z5"));
        QTest::keyClick(gst, Qt::Key_Tab);
        auto* verify = dialog->findChild<QPushButton*>(QStringLiteral("verifyGstin"));
        QCOMPARE(QApplication::focusWidget(), verify);
        QTest::keyClick(verify, Qt::Key_Space);
        // Has to be read before settleNetwork: the button is off only while the request is out,
        // which keeps a second press from sending another one.
        QVERIFY(!verify->isEnabled());
        QVERIFY(settleNetwork());
        QVERIFY(verify->isEnabled());
        QCOMPARE(toasts().last(), toast);
        QStringList after;
        for (const char* target : targets)
            after << form.text(QString::fromLatin1(target));
        QCOMPARE(after, fields);
        dialog->reject();
    }

    void shortGstinSendsNothing()
    {
        CustomerFormDialog* dialog = openDialog();
        // Twelve characters with three blanks around them, so the raw text is exactly 15 long. The
        // message appears only if the blanks are dropped before the length is counted.
        typeInto(line(*dialog, "gstNumber"), QStringLiteral("  27ABCDE1234F "));
        press(dialog->findChild<QPushButton*>(QStringLiteral("verifyGstin")));
        QCOMPARE(toasts().last(), QStringLiteral("GSTIN must be 15 characters"));
        // Gives a request sent by mistake the time to arrive; without the wait a count of 0 would
        // prove nothing.
        QVERIFY(settleNetwork());
        QCOMPARE(rig.server.requestCount(QStringLiteral("/api/v1/gst/verify")), 0);
        dialog->reject();
    }

    void replyAfterTheDialogClosedShowsNothing()
    {
        ServerFault slow;
        slow.path = QStringLiteral("/api/v1/gst/verify");
        slow.mode = FaultMode::Delay;
        // Holds the answer back long enough for the dialog to be rejected while the request is
        // still out.
        slow.delayMs = 300;
        QVERIFY(rig.server.addFault(slow));
        CustomerFormDialog* dialog = openDialog();
        QPointer<CustomerFormDialog> watched(dialog);
        dialog->form().setText(QStringLiteral("gstNumber"), QStringLiteral("27ABCDE1234F1Z5"));
        press(dialog->findChild<QPushButton*>(QStringLiteral("verifyGstin")));
        // Taken after the press and before the answer, so any toast that the late reply caused
        // would raise the count.
        const int shown = toasts().size();
        dialog->reject();
        QVERIFY(settleNetwork());
        // Shows that the request did go out, so the unchanged toast count comes from a dropped
        // reply and not from a missing request.
        QCOMPARE(rig.server.requestCount(QStringLiteral("/api/v1/gst/verify")), 1);
        QCOMPARE(toasts().size(), shown);
        QVERIFY(!watched); // closed dialogs go
    }

    // Walks the whole way of a new customer: typed fields, a verified GSTIN that fills others,
    // credit terms and the wholesale box, then the save. The proof is in the body the server
    // received, not in the form's own state.
    void addFromTheKeyboard()
    {
        const int loads = listLoads();
        CustomerFormDialog* dialog = openDialog();
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Add Customer"));
        QCOMPARE(dialog->saveButton()->text(), QStringLiteral("Add"));
        typeInto(line(*dialog, "name"), QStringLiteral("  Zara Khan  "));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); // on to "Business Name"
        QCOMPARE(QApplication::focusWidget(), line(*dialog, "businessName"));
        typeInto(line(*dialog, "gstNumber"), QStringLiteral("29pqrst6789k1z3"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space); // Verify
        QVERIFY(settleNetwork());
        // Nobody typed a city: it came with the verify answer, as did the business name that is
        // checked in the request below.
        QCOMPARE(dialog->form().text(QStringLiteral("city")), QStringLiteral("Bengaluru"));
        typeInto(line(*dialog, "creditDays"), QStringLiteral("30"));
        typeInto(line(*dialog, "creditLimit"), QStringLiteral("2500.50"));
        press(dialog->findChild<QCheckBox*>(QStringLiteral("isWholesale")));
        QPointer<CustomerFormDialog> watched(dialog);
        press(dialog->saveButton());
        QVERIFY(settleNetwork());
        QVERIFY(!watched);
        // A save that succeeds fetches the shared list again, exactly once.
        QCOMPARE(listLoads(), loads + 1);

        const auto body = rig.server.requestBodies(QStringLiteral("/api/customer"), QStringLiteral("POST"));
        QVERIFY(body && !body->isEmpty());
        const json sent = json::parse(body->last().toStdString());
        QCOMPARE(QString::fromStdString(sent["name"].get<std::string>()), QStringLiteral("Zara Khan"));
        // The two fields left empty are treated differently: the phone number is sent as an empty
        // text, the email key is left out altogether.
        QCOMPARE(sent["phoneNumber"].get<std::string>(), std::string());
        QVERIFY(!sent.contains("email"));
        QCOMPARE(sent["gstNumber"].get<std::string>(), std::string("29PQRST6789K1Z3"));
        QCOMPARE(sent["businessName"].get<std::string>(), std::string("Registered Party PQRST"));
        QCOMPARE(sent["creditDays"].get<int>(), 30);
        QCOMPARE(sent["creditLimit"].get<double>(), 2500.5);
        QVERIFY(sent["isWholesale"].get<bool>());
    }

    void editEmptiesWhatIsCleared()
    {
        const QString id = rig.addCustomer({{"name", "Ravi Kumar"}, {"phoneNumber", "9811111111"}, {"email", "ravi@x.in"},
                                            {"bankName", "SBI"}, {"creditLimit", 5000}, {"creditDays", 15},
                                            {"drugLicenceExpiry1", "2027-03-31T00:00:00.000"}});
        QVERIFY(!id.isEmpty());
        CustomerFormDialog* dialog = openDialog(stored(id));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Edit Customer"));
        QCOMPARE(dialog->saveButton()->text(), QStringLiteral("Update"));
        PartyForm& form = dialog->form();
        // The limit is a decimal and shows its fraction even when whole, so 5000 reads "5000.0";
        // the days are a whole number and read "15".
        QCOMPARE(form.text(QStringLiteral("creditLimit")), QStringLiteral("5000.0"));
        QCOMPARE(form.text(QStringLiteral("creditDays")), QStringLiteral("15"));
        auto* expiry = dialog->findChild<PartyDateField*>(QStringLiteral("drugLicenceExpiry1"));
        QCOMPARE(expiry->shownText(), QStringLiteral("31/03/2027"));
        // A date the customer does not have shows as an empty text.
        QCOMPARE(dialog->findChild<PartyDateField*>(QStringLiteral("foodLicenceExpiry"))->shownText(), QString());

        // The date's clear button empties it; the email and the bank go with their texts.
        expiry->findChild<QPushButton*>()->click();
        QCOMPARE(expiry->shownText(), QString());
        line(*dialog, "email")->clear();
        // Blanks alone count as empty, so the bank name goes just like the cleared email.
        line(*dialog, "bankName")->setText(QStringLiteral("   "));
        line(*dialog, "name")->setText(QStringLiteral("Ravi K."));
        press(dialog->saveButton());
        QVERIFY(settleNetwork());

        const json now = rig.customer(id);
        QCOMPARE(QString::fromStdString(now["name"].get<std::string>()), QStringLiteral("Ravi K."));
        // Cleared fields must vanish from the stored record. An update that merely skipped them
        // and was merged would leave the old values in place.
        QVERIFY(!now.contains("email"));
        QVERIFY(!now.contains("bankName"));
        QVERIFY(!now.contains("drugLicenceExpiry1"));
        // The counterpart: a field nobody touched comes through the update with its value.
        QCOMPARE(now["creditLimit"].get<double>(), 5000.0);
    }

    void aLimitSentAsTextIsKept()
    {
        // A server that sends the limit as text: the form shows it, and the update sends it back.
        const QString id = rig.addCustomer({{"name", "Meena"}, {"phoneNumber", "9822222222"}, {"creditLimit", "5000"}});
        QVERIFY(!id.isEmpty());
        // Reading the customer already turns the text "5000" into a number, which is what the form
        // is then filled from.
        QCOMPARE(stored(id).creditLimit, std::optional<double>(5000.0));
        CustomerFormDialog* dialog = openDialog(stored(id));
        QCOMPARE(dialog->form().text(QStringLiteral("creditLimit")), QStringLiteral("5000.0"));
        line(*dialog, "name")->setText(QStringLiteral("Meena S."));
        press(dialog->saveButton());
        QVERIFY(settleNetwork());
        const json now = rig.customer(id);
        QCOMPARE(QString::fromStdString(now["name"].get<std::string>()), QStringLiteral("Meena S."));
        // Asking nlohmann's JSON for a double throws if the value is a text, so this also shows
        // that the update sent the limit back as a number.
        QCOMPARE(now["creditLimit"].get<double>(), 5000.0);
    }

    // Credit terms that are no such number are left out of the request, with no message.
    void creditTermsThatAreNoNumberAreLeftOut_data()
    {
        QTest::addColumn<QString>("days");
        QTest::addColumn<QString>("limit");
        QTest::addColumn<QString>("sent"); // the credit keys of the request
        QTest::newRow("both numbers") << "30" << "1500.5" << R"({"creditDays":30,"creditLimit":1500.5})";
        // The numbers at the front, 30 and 1, are not picked out: a text that is not a number as a
        // whole is dropped whole.
        QTest::newRow("30 days and 1,500") << "30 days" << "1,500" << "{}";
        // 12.5 is neither rounded nor cut to 12, and the limit beside it is still sent: each term
        // is judged on its own.
        QTest::newRow("a fraction of a day") << "12.5" << "1500" << R"({"creditLimit":1500.0})";
        QTest::newRow("words for the limit") << "45" << "abc" << R"({"creditDays":45})";
        QTest::newRow("left empty") << "" << "" << "{}";
    }
    void creditTermsThatAreNoNumberAreLeftOut()
    {
        QFETCH(QString, days);
        QFETCH(QString, limit);
        QFETCH(QString, sent);
        CustomerFormDialog* dialog = openDialog();
        PartyForm& form = dialog->form();
        // The row's tag makes the name, so each row stores a customer that can be told apart.
        form.setText(QStringLiteral("name"), QStringLiteral("Credit Terms ") + QString::fromLatin1(QTest::currentDataTag()));
        form.setText(QStringLiteral("creditDays"), days);
        form.setText(QStringLiteral("creditLimit"), limit);
        QPointer<CustomerFormDialog> watched(dialog);
        press(dialog->saveButton());
        QVERIFY(settleNetwork());
        QVERIFY(!watched); // saved, no message held it open
        const auto body = rig.server.requestBodies(QStringLiteral("/api/customer"), QStringLiteral("POST"));
        QVERIFY(body && !body->isEmpty());
        const json request = json::parse(body->last().toStdString());
        // Holds just the credit keys the request really has, so a key that should have been left
        // out shows up as a difference, as does a missing one.
        json credit = json::object();
        for (const char* key : {"creditDays", "creditLimit"})
            if (request.contains(key))
                credit[key] = request[key];
        QCOMPARE(credit, json::parse(sent.toStdString()));
    }

    void checksOnSave_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message"); // empty: passes
        QTest::newRow("name of blanks") << "name" << "   " << "Name is required";
        // Right but for its case. form.setText does not upper-case as typing does, so the check
        // sees the small letters and refuses them.
        QTest::newRow("gstin in lower case, not typed") << "gstNumber" << "27abcde1234f1z5" << "Invalid GST format";
        // Differs from the accepted 27ABCDE1234F1Z5 only in the fourteenth character, X in place
        // of Z.
        QTest::newRow("gstin of the wrong pattern") << "gstNumber" << "27ABCDE1234F1X5" << "Invalid GST format";
        // Passing the check does not mean being sent: 12.5 is accepted here without a message and
        // then left out of the request.
        QTest::newRow("credit days with a fraction pass") << "creditDays" << "12.5" << "";
        QTest::newRow("credit limit with a comma passes") << "creditLimit" << "1,500" << "";
        QTest::newRow("credit days of blanks are none") << "creditDays" << "  " << "";
    }
    void checksOnSave()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        CustomerFormDialog* dialog = openDialog();
        PartyForm& form = dialog->form();
        form.setText(QStringLiteral("name"), QStringLiteral("Asha"));
        // Comes after the valid name on purpose: in the row that tests the name, this overwrites
        // it.
        form.setText(field, typed); // as prefilled: no upper-casing
        const int posts = rig.server.requestCount(QStringLiteral("/api/customer"), QStringLiteral("POST"));
        // Rows that pass are only validated, not saved, so they store no customer.
        if (message.isEmpty()) {
            QVERIFY(form.validate());
            dialog->reject();
            return;
        }
        press(dialog->saveButton());
        // Waits so that a POST sent in spite of the message would be counted.
        QVERIFY(settleNetwork());
        QCOMPARE(form.errorOf(field), message);
        QCOMPARE(rig.server.requestCount(QStringLiteral("/api/customer"), QStringLiteral("POST")), posts);
        QVERIFY(dialog->isVisible());
        // Put right, the message goes at the next save.
        form.setText(field, field == QLatin1String("name") ? QStringLiteral("Asha") : QString());
        // Validates without saving, so nothing is stored. An emptied GSTIN passes, as the field
        // may be left blank.
        QVERIFY(form.validate());
        QCOMPARE(form.errorOf(field), QString());
        dialog->reject();
    }

    void everyMessageAtOnceWithTheFirstInView()
    {
        CustomerFormDialog* dialog = openDialog();
        PartyForm& form = dialog->form();
        form.setText(QStringLiteral("name"), QStringLiteral("  "));
        form.setText(QStringLiteral("gstNumber"), QStringLiteral("27ABC"));
        press(dialog->saveButton());
        // Can be read right after the key press: the save stops at the form's own checks, so there
        // is no reply to wait for.
        QCOMPARE(form.errorOf(QStringLiteral("name")), QStringLiteral("Name is required"));
        QCOMPARE(form.errorOf(QStringLiteral("gstNumber")), QStringLiteral("Invalid GST format"));
        // Of several fields with a message, the first on the form gets the focus, though the save
        // button had it a moment ago.
        QCOMPARE(QApplication::focusWidget(), line(*dialog, "name"));
        // From further down the form, the first message is brought into view.
        form.setText(QStringLiteral("name"), QStringLiteral("Asha"));
        line(*dialog, "bankIfscCode")->setFocus();
        press(dialog->saveButton());
        QCOMPARE(QApplication::focusWidget(), line(*dialog, "gstNumber"));
        // A field scrolled out of its view has an empty visible region, so a height above 0 means
        // that at least part of it can be seen.
        QVERIFY(line(*dialog, "gstNumber")->visibleRegion().boundingRect().height() > 0);
        saveGrab(dialog, QStringLiteral("customer_form_errors"));
        dialog->reject();
    }

    void refusedSaveKeepsTheDialog()
    {
        QVERIFY(rig.server.addFault(ServerFault::answer(QStringLiteral("/api/customer"), 400,
                                                        R"({"message":"Phone number already used"})", "POST",
                                                        "application/json")));
        CustomerFormDialog* dialog = openDialog();
        dialog->form().setText(QStringLiteral("name"), QStringLiteral("Meena"));
        dialog->form().setText(QStringLiteral("creditDays"), QStringLiteral("45"));
        press(dialog->saveButton());
        QVERIFY(settleNetwork());
        QCOMPARE(toasts().last(), QStringLiteral("Error: Phone number already used"));
        QVERIFY(dialog->isVisible());
        // With the button back on and the typed text kept, the user can correct the entry and save
        // again.
        QVERIFY(dialog->saveButton()->isEnabled());
        QCOMPARE(dialog->form().text(QStringLiteral("creditDays")), QStringLiteral("45"));
        dialog->reject();
    }

    void cancelWhileSavingShowsNothing()
    {
        ServerFault slow;
        slow.path = QStringLiteral("/api/customer");
        // Limits the delay to POST, so fetching the list from the same path is not slowed.
        slow.method = QStringLiteral("POST");
        slow.mode = FaultMode::Delay;
        slow.delayMs = 300;
        QVERIFY(rig.server.addFault(slow));
        const int loads = listLoads();
        CustomerFormDialog* dialog = openDialog();
        dialog->form().setText(QStringLiteral("name"), QStringLiteral("Late Saver"));
        press(dialog->saveButton());
        QVERIFY(!dialog->saveButton()->isEnabled());
        const int shown = toasts().size();
        press(dialog->findChild<QPushButton*>(QStringLiteral("customerFormCancel")));
        QVERIFY(settleNetwork());
        QCOMPARE(toasts().size(), shown);
        // The customer is stored, yet the cancelled dialog no longer asks for the list again.
        QCOMPARE(listLoads(), loads);
        QCOMPARE(rig.server.requestCount(QStringLiteral("/api/customer"), QStringLiteral("POST")), 1); // saved anyway
    }

    // The save answers while the date's calendar is open over the form: the form closes, and the calendar
    // goes with it (it once ran a loop of its own and was freed twice).
    void saveAnsweredWhileTheCalendarIsOpen()
    {
        ServerFault slow;
        slow.path = QStringLiteral("/api/customer");
        slow.method = QStringLiteral("POST");
        slow.mode = FaultMode::Delay;
        slow.delayMs = 300;
        QVERIFY(rig.server.addFault(slow));
        CustomerFormDialog* dialog = openDialog();
        const QPointer<CustomerFormDialog> watched(dialog);
        dialog->form().setText(QStringLiteral("name"), QStringLiteral("Calendar Open"));
        // click() starts the save without moving the focus. The reply is held for 300 ms, which
        // leaves time to open the calendar first.
        dialog->saveButton()->click();
        auto* field = dialog->findChild<PartyDateField*>(QStringLiteral("foodLicenceExpiry"));
        field->openPicker();
        // Found below the dialog, so it is a child of it and is destroyed along with it.
        const QPointer<QDialog> picker = dialog->findChild<QDialog*>(QStringLiteral("partyDatePicker"));
        QVERIFY(picker && picker->isVisible());
        QVERIFY(settleNetwork());
        // Keeps trying because the dialog may be deleted some turns of the event loop after the
        // network has gone quiet.
        QTRY_VERIFY(!watched); // saved and closed, the calendar with it
        QVERIFY(!picker);
        QCOMPARE(rig.server.requestCount(QStringLiteral("/api/customer"), QStringLiteral("POST")), 1);
    }

    void datePickerFromTheKeyboard()
    {
        CustomerFormDialog* dialog = openDialog();
        auto* field = dialog->findChild<PartyDateField*>(QStringLiteral("foodLicenceExpiry"));
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Return);
        // The calendar opens over the form without holding up the caller.
        auto* picker = dialog->findChild<QDialog*>(QStringLiteral("partyDatePicker"));
        QVERIFY(picker && picker->isVisible());
        auto* calendar = picker->findChild<QCalendarWidget*>();
        // Both limits are copied out before OK is clicked, because the calendar may not outlive
        // the closing of its picker.
        const QDate first = calendar->minimumDate();
        const QDate last = calendar->maximumDate();
        calendar->setSelectedDate(QDate(2031, 7, 9));
        picker->findChild<QPushButton*>(QStringLiteral("partyDatePickerOk"))->click();
        QCOMPARE(first, QDate(2000, 1, 1));
        QCOMPARE(last, QDate(2050, 1, 1));
        // The day comes first. With 9 July, a swapped order would read 07/09/2031 and be caught.
        QCOMPARE(field->shownText(), QStringLiteral("09/07/2031"));
        // The picked day is sent as its midnight in local time.
        QCOMPARE(dialog->request().foodLicenceExpiry, QDateTime(QDate(2031, 7, 9), QTime(0, 0)));
        dialog->reject();
    }
};

// Makes a QApplication, which widgets need. The moc file is included below because the class with
// Q_OBJECT is declared in this source file.
QTEST_MAIN(TestCustomerFormDialog)
#include "tst_customer_form_dialog.moc"

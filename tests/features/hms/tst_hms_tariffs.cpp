// The service tariff master: the form's rules (the code suggested from a name, the price check, a price
// written back as stored), the list's filter and figures, and the screen over the stand-in server: an
// edit that changes nothing keeps the price and an unlisted category, a double toggle sends one request,
// a refused save keeps the form and a refused deactivation the question, and the shared list is asked
// anew when the screen opens again and kept on show while it is asked again. Pictures of the grid,
// the table and the form.

#include "features/hms/logic/master_rules.h"
#include "features/hms/screens/service_charge_dialog.h"
#include "features/hms/screens/service_charge_master_screen.h"
#include "features/hms/widgets/figure_row.h"
#include "features/hms/widgets/hms_kpi_card.h"
#include "features/hms/widgets/hms_screen_parts.h"
#include "features/hms/widgets/master_list_frame.h"
#include "hms_rig.h"
#include "support/settle.h"
#include "support/shown.h"
#include "support/toasts.h"
#include "widgets/load_state_stack.h"
#include "widgets/text_table.h"
#include "core/number_text.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace kelvora;
using namespace kelvora::testing;

namespace {

// Builds a tariff for the tests of the pure rules. The code doubles as the id, so it must be
// copied there before it is moved into the service code.
ServiceChargeMasterDto tariff(QString name, QString code, QString category, double price, bool active)
{
    ServiceChargeMasterDto t;
    t.id = code;
    t.serviceName = std::move(name);
    t.serviceCode = std::move(code);
    t.category = std::move(category);
    t.basePrice = price;
    t.isActive = active;
    return t;
}

// The dialog open over the screen, if any.
ServiceChargeDialog* openForm()
{
    // A closed dialog can still be among the top-level widgets, so visibility is tested as well as
    // type. Null means that no form is open, which the tests use to check that a save has closed
    // it.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<ServiceChargeDialog*>(w); d && d->isVisible())
            return d;
    return nullptr;
}

// The question is looked up as a plain QDialog, a type too general to tell it from other dialogs,
// so its object name decides.
QDialog* openQuestion()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible() && d->objectName() == QStringLiteral("tariffDeactivateDialog"))
            return d;
    return nullptr;
}

// Asks the server itself instead of reading the screen, so the tests compare what was really
// stored. An unknown code gives a null value.
json tariffOnServer(HospitalRig& rig, const QString& code)
{
    for (const json& t : rig.get(QStringLiteral("/api/hms/service-charges")))
        if (t.value("serviceCode", "") == code.toStdString())
            return t;
    return json();
}

} // namespace

// The first tests call the form's and the list's rules directly; the later ones drive a real
// screen against the shared server. Those that write use tariffs of their own, picked by code, so
// that one test's change does not upset another's starting point.
class TestHmsTariffs : public QObject {
    Q_OBJECT

    HospitalRig rig;

    // The row shown for the tariff with this code.
    int rowOf(ServiceChargeMasterScreen& screen, const QString& code)
    {
        // The shown list holds indexes into the full list, one for each row. If it is {4, 7} and
        // the code belongs to tariff 7, the answer is row 1, the number that the grid's actions
        // take.
        for (size_t i = 0; i < screen.shown().size(); ++i)
            if (screen.tariffs()[size_t(screen.shown()[i])].serviceCode == code)
                return int(i);
        // Reached both when the code does not exist and when the current filter hides it.
        return -1;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(rig.start(), qPrintable(rig.server.log())); }
    void init() { rig.server.resetControls(); }
    // Qt Test runs this after a failed test too, so a dialog left open there is not found by
    // openForm or openQuestion in the next test.
    void cleanup()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QDialog*>(w))
                d->close();
        settleEvents();
    }

    void suggestedCode_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("code");
        // The first three letters are taken across words and signs: G and I, then L from "Liver",
        // give "GIL" before the suffix.
        QTest::newRow("letters after signs") << "GI & Liver Unit" << "-01" << "GIL-01";
        QTest::newRow("tariff") << "Senior Specialist Consultation" << "-100" << "SEN-100";
        QTest::newRow("digits skipped") << "  a1b2c3" << "-01" << "ABC-01";
        // Three letters are needed; with fewer there is no suggestion at all, not a shorter code.
        QTest::newRow("two letters") << "AB" << "-100" << "";
        // Only the x counts here, which is one letter and so too few.
        QTest::newRow("letters outside ASCII do not count") << "Éxé" << "-01" << "";
    }
    void suggestedCode()
    {
        QFETCH(QString, name);
        QFETCH(QString, suffix);
        QFETCH(QString, code);
        // A missing suggestion is turned into an empty string, which is how the table writes "no
        // code".
        QCOMPARE(hms::suggestedCode(name, suffix).value_or(QString()), code);
    }

    // An empty message marks a price that is accepted. In the refused rows the 0.0 is only a
    // filler, since priceCheck compares the value only when there is one.
    void priceCheck_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::addColumn<double>("value");
        QTest::newRow("blank") << "  " << "Price required" << 0.0;
        QTest::newRow("thousands comma") << "1,200" << "Invalid price" << 0.0;
        QTest::newRow("negative") << "-5" << "Invalid price" << 0.0;
        // Qt's own number parsing accepts "nan", "inf" and "1e3", so these rows fail if the check
        // relies on it alone.
        QTest::newRow("not a number") << "nan" << "Invalid price" << 0.0;
        QTest::newRow("infinity") << "inf" << "Invalid price" << 0.0;
        QTest::newRow("exponent") << "1e3" << "Invalid price" << 0.0;
        QTest::newRow("letters") << "abc" << "Invalid price" << 0.0;
        // Zero is a valid price, the lowest one; only values below it are refused.
        QTest::newRow("zero") << "0" << "" << 0.0;
        QTest::newRow("paise") << " 1200.75 " << "" << 1200.75;
        QTest::newRow("point first") << ".5" << "" << 0.5;
    }
    void priceCheck()
    {
        QFETCH(QString, text);
        QFETCH(QString, message);
        QFETCH(double, value);
        const hms::AmountCheck check = hms::checkAmount(text, QStringLiteral("Price required"), QStringLiteral("Invalid price"));
        QCOMPARE(check.message, message);
        // The check gives either a message or a value, never both and never neither.
        QCOMPARE(check.value.has_value(), message.isEmpty());
        if (check.value)
            QCOMPARE(*check.value, value);
    }

    // The four tariffs are chosen so that each rule shows: one is inactive, two share a category,
    // and one has a category in lower case with a name that does not mention it.
    void filterAndFigures()
    {
        const std::vector<ServiceChargeMasterDto> list{tariff("CBC", "LAB-01", "Lab", 300, true),
                                                       tariff("Lipid", "LAB-02", "Lab", 600, false),
                                                       tariff("Ward", "ROOM-01", "Room", 1500, true),
                                                       tariff("Home Visit", "CON-09", "consultation", 1000, true)};
        const hms::TariffFigures f = hms::tariffFigures(list);
        QCOMPARE(f.total, 4);
        QCOMPARE(f.active, 3);
        QCOMPARE(f.categories, 3); // Lab, Room, consultation
        // The inactive tariff counts too: 300 + 600 + 1500 + 1000 is 3400, and a quarter of that
        // is 850. Over the active ones alone it would be about 933.
        QCOMPARE(f.average, 850.0);
        // An empty list must give zero instead of dividing by its count.
        QCOMPARE(hms::tariffFigures({}).average, 0.0);
        QCOMPARE(formatRupees(hms::tariffFigures({}).average), QStringLiteral("₹0.00"));
        // Indian grouping: the last three digits stand together and the ones before them go in
        // pairs.
        QCOMPARE(formatRupees(123456), QStringLiteral("₹1,23,456.00"));

        using V = std::vector<int>;
        // The filter returns positions in the list it was given, not copies of the tariffs: the
        // one inactive Lab entry is at position 1.
        QCOMPARE(hms::filterTariffs(list, QString(), QStringLiteral("Lab"), QStringLiteral("Inactive")), V{1});
        // The search text is trimmed and its case ignored, so it finds LAB-01 and LAB-02 by code.
        // The parentheses around the expected value keep the macro from splitting it at the comma.
        QCOMPARE(hms::filterTariffs(list, QStringLiteral(" lab-0 "), QStringLiteral("All"), QStringLiteral("All")), (V{0, 1}));
        QCOMPARE(hms::filterTariffs(list, QStringLiteral("ROOM"), QStringLiteral("All"), QStringLiteral("Active")), V{2});
        // A category spelt otherwise passes "All" alone.
        QCOMPARE(hms::filterTariffs(list, QString(), QStringLiteral("Consultation"), QStringLiteral("All")), V{});
        // Neither the name "Home Visit" nor the code CON-09 contains this text, so the match comes
        // from the category.
        QCOMPARE(hms::filterTariffs(list, QStringLiteral("consult"), QStringLiteral("All"), QStringLiteral("All")), V{3});

        // Unlike the rupee format, this text adds no padding zeros and no grouping, so it can go
        // into the price field and be read back as the same number.
        QCOMPARE(hms::exactAmountText(499.5), QStringLiteral("499.5"));
        QCOMPARE(hms::exactAmountText(500), QStringLiteral("500"));
        // The prefix is removed however often it is repeated, here twice, so the user sees only
        // the message.
        QCOMPARE(hms::toastError(QStringLiteral("Exception: Exception: Code taken")), QStringLiteral("Code taken"));
    }

    // The list, its figures and filters over the demo tariff; the grid and the table.
    void screenShowsFiltersAndTurns()
    {
        ServiceChargeMasterScreen screen(*rig.container);
        screen.resize(1200, 800);
        QVERIFY(showActive(screen));
        // Has to be checked before the network settles, as the reply then replaces the loading
        // page.
        QCOMPARE(screen.frame()->body()->page(), LoadStateStack::Page::Loading);
        QVERIFY(settleNetwork());
        QCOMPARE(screen.frame()->body()->page(), LoadStateStack::Page::Content);
        QCOMPARE(int(screen.shown().size()), int(screen.tariffs().size()));
        QVERIFY(screen.tariffs().size() >= 25);
        QCOMPARE(screen.findChild<KpiCard*>(QStringLiteral("tariffFigure0"))->value(), QString::number(screen.tariffs().size()));
        QCOMPARE(screen.frame()->grid()->columns(), 3);
        saveGrab(screen, QStringLiteral("hms_tariffs_grid"));

        QTest::keyClicks(screen.searchField(), QStringLiteral("SEN"));
        QCOMPARE(int(screen.shown().size()), 1);
        QVERIFY(screen.frame()->resetButton()->isVisibleTo(&screen) == false); // a list is shown
        screen.searchField()->setText(QStringLiteral("no such tariff"));
        // The reset button appears when the filters leave nothing to show; one click then clears
        // the search and brings the whole list back.
        QVERIFY(screen.frame()->resetButton()->isVisibleTo(&screen));
        screen.frame()->resetButton()->click();
        QCOMPARE(screen.searchField()->text(), QString());
        QCOMPARE(int(screen.shown().size()), int(screen.tariffs().size()));

        screen.frame()->tableViewButton()->click();
        QVERIFY(!screen.frame()->isCardView());
        QCOMPARE(screen.frame()->tableModel()->rowCount(), int(screen.tariffs().size()));
        saveGrab(screen, QStringLiteral("hms_tariffs_table"));
        screen.frame()->cardViewButton()->click();

        screen.resize(720, 800);
        // At 720 px the figures must have left their wide layout; the caption below is checked in
        // that state.
        QVERIFY(!screen.frame()->figures()->isWide());
        QCOMPARE(screen.findChild<KpiCard*>(QStringLiteral("tariffFigure3"))->caption(), QStringLiteral("Avg. Tariff"));
        saveGrab(screen, QStringLiteral("hms_tariffs_720"));
    }

    // Editing without touching anything sends the price and the category as stored.
    void untouchedEditKeepsPriceAndCategory()
    {
        ServiceChargeMasterScreen screen(*rig.container);
        screen.resize(1200, 800);
        QVERIFY(showActive(screen));
        QVERIFY(settleNetwork());
        // Each code covers one risk: CON-04 has its category stored in lower case, and LAB-03 has
        // a price of 499.5, which rounding to whole rupees would change.
        for (const QString& code : {QStringLiteral("CON-04"), QStringLiteral("LAB-03")}) {
            const int row = rowOf(screen, code);
            QVERIFY2(row >= 0, qPrintable(code));
            // The second number picks the row's action. In these tests 0 switches the status, 1
            // opens the form for editing and 2 asks about deactivating.
            screen.frame()->grid()->chooseAction(row, 1);
            ServiceChargeDialog* form = openForm();
            QVERIFY(form);
            if (code == QLatin1String("CON-04")) {
                QCOMPARE(form->categoryBox()->currentText(), QStringLiteral("consultation"));
                saveGrab(*form, QStringLiteral("hms_tariff_dialog"));
            } else {
                QCOMPARE(form->priceField()->text(), QStringLiteral("499.5"));
            }
            // Read while the form is open but before saving, so it is the stored state that the
            // untouched save must reproduce.
            const json before = tariffOnServer(rig, code);
            QTest::mouseClick(form->saveButton(), Qt::LeftButton);
            QVERIFY(settleNetwork());
            QVERIFY(!openForm());
            const json after = tariffOnServer(rig, code);
            QVERIFY(after["category"] == before["category"]);
            QCOMPARE(after["basePrice"].get<double>(), before["basePrice"].get<double>());
            QVERIFY(toasts().contains(QStringLiteral("Tariff Updated: ") + QString::fromStdString(before["serviceName"].get<std::string>())
                                      + QStringLiteral(" tariff has been saved.")));
        }
    }

    // The second choice is made before events have run, so the first request is still under way
    // and the screen must ignore the repeat.
    void doubleToggleSendsOneRequest()
    {
        ServiceChargeMasterScreen screen(*rig.container);
        screen.resize(1200, 800);
        QVERIFY(showActive(screen));
        QVERIFY(settleNetwork());
        const int row = rowOf(screen, QStringLiteral("PRC-03"));
        // Taken before the change, so the checks hold whichever state the tariff starts in.
        const bool wasActive = screen.tariffs()[size_t(screen.shown()[size_t(row)])].isActive;
        rig.server.clearRequestCounts();
        screen.frame()->grid()->chooseAction(row, 0);
        screen.frame()->grid()->chooseAction(row, 0);
        QVERIFY(settleNetwork());
        QCOMPARE(rig.server.requestCount(QStringLiteral("/api/hms/service-charges/"), QStringLiteral("PUT")), 1);
        // The state has switched exactly once; a second switch would have put it back.
        QCOMPARE(tariffOnServer(rig, QStringLiteral("PRC-03"))["isActive"].get<bool>(), !wasActive);
        QVERIFY(toasts().contains(QStringLiteral("Tariff Status Updated: Nebulisation is now %1.")
                                      .arg(wasActive ? QStringLiteral("Inactive") : QStringLiteral("Active"))));
    }

    void refusalsKeepTheFormAndTheQuestion()
    {
        ServiceChargeMasterScreen screen(*rig.container);
        screen.resize(1200, 800);
        QVERIFY(showActive(screen));
        QVERIFY(settleNetwork());
        QTest::mouseClick(screen.findChild<QPushButton*>(QStringLiteral("tariffAdd")), Qt::LeftButton);
        ServiceChargeDialog* form = openForm();
        QVERIFY(form);
        QTest::keyClicks(form->nameField(), QStringLiteral("Senior Review"));
        // The code is filled in while the name is typed: "SEN" from "Senior" with the suffix -100,
        // as in the table for suggestedCode.
        QCOMPARE(form->codeField()->text(), QStringLiteral("SEN-100"));
        form->priceField()->setText(QStringLiteral("1,200"));
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        // The label is read right after the click, with no wait for the network, so the form
        // itself must have refused the price.
        QCOMPARE(form->findChild<QLabel*>(QStringLiteral("tariffPriceError"))->text(), QStringLiteral("Invalid price"));
        form->priceField()->setText(QStringLiteral("1200.75"));
        // Limited to POST, so that a request reading the list from the same path does not use up
        // the planted refusal.
        rig.server.addFault(ServerFault::answer(QStringLiteral("/api/hms/service-charges"), 400,
                                                R"({"message":"Tariff code taken"})", "POST", "application/json"));
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        // The button stays off while the save is under way, which keeps a second click from
        // sending the tariff twice. It must come back on after the refusal so that the user can
        // try again.
        QVERIFY(!form->saveButton()->isEnabled());
        QVERIFY(settleNetwork());
        // The same object, not a new form, so what the user typed is still there.
        QCOMPARE(openForm(), form);
        QVERIFY(form->saveButton()->isEnabled());
        QCOMPARE(form->nameField()->text(), QStringLiteral("Senior Review"));
        QVERIFY(toasts().contains(QStringLiteral("Failed to Save Tariff: Tariff code taken")));
        QCOMPARE(form->body()["basePrice"].get<double>(), 1200.75);
        // Closes the form before the deactivation is tried, leaving the question as the only
        // dialog of interest.
        form->reject();

        const int row = rowOf(screen, QStringLiteral("OTH-01"));
        screen.frame()->grid()->chooseAction(row, 2);
        QDialog* question = openQuestion();
        QVERIFY(question);
        rig.server.addFault(ServerFault::answer(QStringLiteral("/api/hms/service-charges/"), 409,
                                                R"({"message":"Billed on open invoices"})", "DELETE", "application/json"));
        QTest::mouseClick(question->findChild<QPushButton*>(QStringLiteral("tariffDeactivateConfirm")), Qt::LeftButton);
        QVERIFY(settleNetwork());
        QCOMPARE(openQuestion(), question);
        QVERIFY(toasts().contains(QStringLiteral("Deactivation Error: Billed on open invoices")));
        // No new refusal has been planted, so the same question, confirmed again, now reaches the
        // server's normal answer and closes.
        QTest::mouseClick(question->findChild<QPushButton*>(QStringLiteral("tariffDeactivateConfirm")), Qt::LeftButton);
        QVERIFY(settleNetwork());
        QVERIFY(!openQuestion());
        // Deactivating sends a DELETE, yet the tariff stays in the server's list with its flag
        // off; if it were removed, there would be nothing to read here.
        QCOMPARE(tariffOnServer(rig, QStringLiteral("OTH-01"))["isActive"].get<bool>(), false);
    }

    // The shared list: asked anew at each opening, and kept on show while it is asked again.
    void listIsAskedAnewAndKeptWhileAsked()
    {
        rig.server.clearRequestCounts();
        {
            ServiceChargeMasterScreen screen(*rig.container);
            QVERIFY(showActive(screen));
            QVERIFY(settleNetwork());
        }
        {
            ServiceChargeMasterScreen screen(*rig.container);
            QVERIFY(showActive(screen));
            QVERIFY(settleNetwork());
            // One request for each of the two screens. The first is destroyed at the end of its
            // block, and what it loaded must not spare the second its own request.
            QCOMPARE(rig.server.requestCount(QStringLiteral("/api/hms/service-charges"), QStringLiteral("GET")), 2);
            const int shown = int(screen.shown().size());
            // A successful but empty list, so that the old rows and the new answer are easy to
            // tell apart.
            rig.server.addFault(ServerFault::answer(QStringLiteral("/api/hms/service-charges"), 200, "[]", "GET", "application/json"));
            screen.frame()->refreshButton()->click();
            // Checked before the reply is handled: the old rows stay on the content page instead
            // of giving way to the loading page.
            QCOMPARE(screen.frame()->body()->page(), LoadStateStack::Page::Content);
            QCOMPARE(int(screen.shown().size()), shown);
            QVERIFY(settleNetwork());
            QCOMPARE(int(screen.shown().size()), 0);
            // The list is empty because the server sent nothing, not because of a filter, so there
            // is nothing to reset and the button stays hidden.
            QVERIFY(!screen.frame()->resetButton()->isVisibleTo(&screen));
        }
    }
};

// The screens are widgets, so this test needs the main that creates a full application object.
QTEST_MAIN(TestHmsTariffs)
#include "tst_hms_tariffs.moc"

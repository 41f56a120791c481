// The Master Data tab of the settings screen over the stand-in server, as a user drives it: categories
// and manufacturers created, edited, switched and deleted; a one-letter name refused; a search typed while
// the first reply is held back ends on its own results; the tool row at 499 and 500 pixels. With
// KELVORA_GRAB_DIR set, pictures at both widths are saved there.

#include "../customers/customers_rig.h"

#include "features/master_data/providers/master_list_provider.h"
#include "features/master_data/screens/master_data_screen.h"
#include "features/master_data/widgets/master_cards.h"
#include "features/settings/screens/settings_screen.h"
#include "support/settle.h"
#include "widgets/confirm_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QtTest>

using namespace kelvora;
using namespace kelvora::testing;

namespace {

// Names come in the order the model holds them, so a comparison with a whole list checks the
// sorting as well as the contents.
QStringList shownNames(MasterDataTab& tab)
{
    QStringList names;
    for (int i = 0; i < tab.listView()->rows()->count(); ++i)
        names << tab.listView()->rows()->row(i).name;
    return names;
}

// The dialog is looked up among the application's top-level windows. Hidden ones are skipped, so
// null means that no entry dialog is on screen, which the tests use to check that a save closed
// it.
MasterEntryDialog* openDialogNamed()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == QLatin1String("masterEntryDialog"))
            return qobject_cast<MasterEntryDialog*>(w);
    return nullptr;
}

// A button clicks when Space is released, so this takes the keyboard's way through the button and
// needs no mouse position.
void press(QWidget* button)
{
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Space);
}

} // namespace

// Qt Test runs the slots in the order they are declared, and they share one server and one
// settings screen. Entries, the chosen tab and the search text carry over from test to test, so
// moving a slot can change what the next one finds.
class TestMasterDataScreen : public QObject {
    Q_OBJECT

    CustomersRig rig;
    // Built on the rig's container and declared after the rig, so it is destroyed first, while the
    // container still exists.
    std::unique_ptr<SettingsScreen> settings;

    MasterDataScreen* masterData() { return settings->findChild<MasterDataScreen*>(); }
    // Follows the tab bar, so the helpers below work on whichever list the test has chosen.
    MasterDataTab* tab() { return masterData()->currentTab(); }

    // Types into the tab's search and waits for the page it asks for.
    void search(const QString& text)
    {
        // An empty text types nothing, so search(QString()) just takes the filter off; tests end
        // with it to leave the shared tab unfiltered.
        tab()->searchField()->clear();
        QTest::keyClicks(tab()->searchField(), text);
        QVERIFY(settleNetwork());
    }

    // Adds (row null) or edits an entry through its dialog, typing `texts` into the named fields.
    void fillAndSave(const MasterCardRow* row, const std::map<QString, QString>& texts)
    {
        // The dialog is looked up straight after this call, so openDialog has to return while the
        // dialog is still showing.
        tab()->openDialog(row);
        MasterEntryDialog* dialog = openDialogNamed();
        QVERIFY(dialog);
        // The map is walked in key order, so "description" is typed before "name" however the
        // caller lists them. Fields that are not named keep what the dialog put there.
        for (const auto& [key, text] : texts) {
            QWidget* field = dialog->field(key);
            QVERIFY(field);
            // A field must be one of these two kinds. It is cleared first because an edit opens
            // with the entry's old text, and typing would add to it.
            if (auto* line = qobject_cast<QLineEdit*>(field))
                line->clear();
            else
                qobject_cast<QPlainTextEdit*>(field)->clear();
            field->setFocus();
            QTest::keyClicks(field, text);
        }
        press(dialog->saveButton());
        QVERIFY(settleNetwork());
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(rig.start(), qPrintable(rig.server.log()));
        settings = std::make_unique<SettingsScreen>(*rig.container, nullptr);
        settings->resize(1100, 760);
        settings->show();
        // Focus and the later isVisible() check need a window that is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(settings.get()));
        settings->tabBar()->setCurrentIndex(SettingsScreen::kMasterData);
        QVERIFY(settleNetwork());
        QVERIFY(masterData());
    }
    // Runs before each test; when it fails, Qt Test does not run that test.
    void init() { QVERIFY(rig.server.resetControls()); }
    // Runs after a failed test too, so an answer no dialog has used up cannot confirm a deletion
    // in a later test.
    void cleanup() { ConfirmDialog::setNextAnswer(std::nullopt); }

    void categoriesCreateEditSwitchDelete()
    {
        // Index 0 holds the categories and index 1 the manufacturers.
        masterData()->tabBar()->setCurrentIndex(0);
        QVERIFY(settleNetwork());
        QVERIFY(shownNames(*tab()).contains(QStringLiteral("Syrups")));
        // Counts the server's starting entries, so this must run before any test that leaves
        // categories behind, as aSearchEndsOnItsOwnResults does.
        QCOMPARE(tab()->findChild<QLabel*>(QStringLiteral("masterTotal"))->text(), QStringLiteral("5 Total"));

        // The spaces around the name are typed on purpose: the card checked below must show it
        // without them.
        fillAndSave(nullptr, {{QStringLiteral("name"), QStringLiteral("  Antibiotics ")},
                              {QStringLiteral("description"), QStringLiteral("For infections")}});
        QVERIFY(!openDialogNamed());
        QVERIFY(shownNames(*tab()).contains(QStringLiteral("Antibiotics")));
        // The filter stays on until the end of the test. It makes row 0 the new entry, and it is
        // why the list is empty after the delete although other categories remain.
        search(QStringLiteral("Antibio"));
        QCOMPARE(shownNames(*tab()), QStringList{"Antibiotics"});
        // A copy, so its id can still be used after the list has reloaded.
        MasterCardRow row = tab()->listView()->rows()->row(0);
        QCOMPARE(row.line, QStringLiteral("For infections"));

        // Edit: the description emptied is sent as an empty text; the line falls back to the count.
        QVERIFY(rig.server.clearRequestCounts());
        fillAndSave(&row, {{QStringLiteral("description"), QString()}});
        // The earlier clear also drops recorded bodies, so exactly one means one PATCH for one
        // save. The name was not typed, yet it is in the body because the dialog was filled from
        // the row.
        const auto bodies = rig.server.requestBodies(QStringLiteral("/api/Category/") + row.id, QStringLiteral("PATCH"));
        QVERIFY(bodies && bodies->size() == 1);
        QCOMPARE(bodies->at(0), QByteArray(R"({"name":"Antibiotics","description":""})"));
        QCOMPARE(tab()->listView()->rows()->row(0).line, QStringLiteral("0 medicines"));

        // The switch sends isActive alone; the reloaded card is inactive, and back.
        QVERIFY(rig.server.clearRequestCounts());
        // Space acts on the current card, so the card is made current before the key is sent.
        tab()->listView()->setCurrentIndex(tab()->listView()->rows()->index(0));
        tab()->listView()->setFocus();
        QTest::keyClick(tab()->listView(), Qt::Key_Space);
        QVERIFY(settleNetwork());
        QCOMPARE(rig.server.requestBodies(QStringLiteral("/api/Category/") + row.id, QStringLiteral("PATCH"))->at(0),
                 QByteArray(R"({"isActive":false})"));
        QVERIFY(!tab()->listView()->rows()->row(0).isActive);

        // Has to be set before confirmDelete, which asks the question.
        ConfirmDialog::setNextAnswer(true);
        tab()->confirmDelete(tab()->listView()->rows()->row(0));
        QVERIFY(settleNetwork());
        QVERIFY(shownNames(*tab()).isEmpty());
        QVERIFY(tab()->findChild<QWidget*>(QStringLiteral("masterEmpty"))->isVisible());
        search(QString());
    }

    void manufacturersCreateEditSwitchDelete()
    {
        masterData()->tabBar()->setCurrentIndex(1);
        QVERIFY(settleNetwork());
        QVERIFY(shownNames(*tab()).contains(QStringLiteral("Cipla")));
        QVERIFY(rig.server.clearRequestCounts());
        fillAndSave(nullptr, {{QStringLiteral("name"), QStringLiteral("Torrent Pharma")},
                              {QStringLiteral("phone"), QStringLiteral("9876500000")}});
        const auto created = rig.server.requestBodies(QStringLiteral("/api/Manufacturer"), QStringLiteral("POST"));
        QVERIFY(created && created->size() == 1);
        // Contact person, email and address were left empty, and a create leaves them out; the
        // edit below sends them as empty texts.
        QCOMPARE(created->at(0), QByteArray(R"({"name":"Torrent Pharma","phone":"9876500000"})"));
        search(QStringLiteral("Torrent"));
        MasterCardRow row = tab()->listView()->rows()->row(0);
        // The phone is the one detail given so far.
        QCOMPARE(row.details.size(), size_t(1));

        QVERIFY(rig.server.clearRequestCounts());
        fillAndSave(&row, {{QStringLiteral("email"), QStringLiteral("hi@torrent.in")}, {QStringLiteral("phone"), QString()}});
        QCOMPARE(rig.server.requestBodies(QStringLiteral("/api/Manufacturer/") + row.id, QStringLiteral("PATCH"))->at(0),
                 QByteArray(R"({"name":"Torrent Pharma","contactPerson":"","phone":"","email":"hi@torrent.in","address":""})"));
        // The row is read again for each toggle, because the switch goes by the state in the row
        // it is given: the first call turns the entry off, the second sees it inactive and turns
        // it on.
        tab()->toggleActive(tab()->listView()->rows()->row(0));
        QVERIFY(settleNetwork());
        QVERIFY(!tab()->listView()->rows()->row(0).isActive);
        tab()->toggleActive(tab()->listView()->rows()->row(0));
        QVERIFY(settleNetwork());
        QVERIFY(tab()->listView()->rows()->row(0).isActive);
        ConfirmDialog::setNextAnswer(true);
        tab()->confirmDelete(tab()->listView()->rows()->row(0));
        QVERIFY(settleNetwork());
        QVERIFY(shownNames(*tab()).isEmpty());
        search(QString());
    }

    void aOneLetterNameIsRefused()
    {
        masterData()->tabBar()->setCurrentIndex(0);
        QVERIFY(settleNetwork());
        QVERIFY(rig.server.clearRequestCounts());
        // Messages from earlier tests are still in the list, so the check is for one more than
        // before.
        const int snacks = AppNotification::shownSnackBars().size();
        // Three characters are typed, but one is left after trimming, which is under the minimum
        // of 2.
        fillAndSave(nullptr, {{QStringLiteral("name"), QStringLiteral(" X ")}});
        QCOMPARE(AppNotification::shownSnackBars().size(), snacks + 1);
        QCOMPARE(AppNotification::shownSnackBars().last(), QStringLiteral("Name must be at least 2 characters"));
        QCOMPARE(rig.server.requestCount(QStringLiteral("/api/Category"), QStringLiteral("POST")), 0);
        // A refused save keeps the dialog open. It is closed here so that the next
        // openDialogNamed() does not find it.
        MasterEntryDialog* dialog = openDialogNamed();
        QVERIFY(dialog);
        dialog->reject();
    }

    void aSearchEndsOnItsOwnResults()
    {
        masterData()->tabBar()->setCurrentIndex(0);
        QVERIFY(settleNetwork());
        // Sent straight to the server, past the screen, so the open list learns of them only
        // through the search.
        for (const char* name : {"Absorbents", "Abrasives"})
            QCOMPARE(rig.server.sendJson("POST", QStringLiteral("/api/Category"), {{"name", name}}, rig.token).status, 201);
        // The reply to "a" is held back past the reply to "ab".
        ServerFault slow;
        slow.path = QStringLiteral("/api/Category");
        slow.mode = FaultMode::Delay;
        slow.method = QStringLiteral("GET");
        slow.delayMs = 600;
        QVERIFY(rig.server.addFault(slow));
        QTest::keyClicks(tab()->searchField(), QStringLiteral("ab"));
        QVERIFY(settleNetwork());
        // "Tablets" belongs here because the search also matches inside a word: T-ab-lets. The
        // order is alphabetical, "Abr" before "Abs".
        QCOMPARE(shownNames(*tab()), QStringList({"Abrasives", "Absorbents", "Tablets"}));
        search(QString());
    }

    void toolRowBreaksBelow500()
    {
        masterData()->tabBar()->setCurrentIndex(0);
        QVERIFY(settleNetwork());
        const QString dir = qEnvironmentVariable("KELVORA_GRAB_DIR");
        for (const int width : {499, 500}) {
            // A window of its own rather than the one inside the settings, so the width set is
            // exactly the width the screen gets.
            MasterDataScreen screen(*rig.container);
            screen.resize(width, 640);
            screen.show();
            QVERIFY(QTest::qWaitForWindowExposed(&screen));
            QVERIFY(settleNetwork());
            MasterDataTab* shown = screen.currentTab();
            QCOMPARE(shown->isWide(), width >= 500);
            const QRect search = shown->searchField()->geometry();
            const QRect add = shown->findChild<QPushButton*>(QStringLiteral("masterAdd"))->geometry();
            // At 499 the button starts at or below the search field's last pixel row, so it is on
            // a second line; at 500 it starts above that, beside the field.
            QCOMPARE(add.top() >= search.bottom(), width < 500);
            // QPixmap::save does not create folders, so the directory must already exist.
            if (!dir.isEmpty())
                screen.grab().save(dir + QStringLiteral("/master_data_%1.png").arg(width));
        }
    }
};

// Widgets need a QApplication, which this main creates; the moc file is included because the
// Q_OBJECT class is declared in a .cpp.
QTEST_MAIN(TestMasterDataScreen)
#include "tst_master_data_screen.moc"

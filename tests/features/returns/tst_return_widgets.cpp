// The quantity entry of returned lines: the decimal field that clamps what is typed, and the quantity
// dialog that refuses what is out of bounds and keeps itself open.

#include "core/widgets/app_notification.h"
#include "features/returns/widgets/decimal_quantity_input.h"
#include "features/returns/widgets/quantity_dialog.h"
#include "support/shown.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace kelvora;
using namespace kelvora::testing;

// Types into a DecimalQuantityInput and works a QuantityDialog, checking the text shown, the
// quantities reported and whether the dialog closes. The two treat a figure above the maximum
// differently: the field replaces it while it is typed, the dialog keeps it and refuses to save.
// Each test builds its own widgets, so none depends on another.
class TestReturnWidgets : public QObject {
    Q_OBJECT

private slots:
    void decimalFieldClampsWhatIsTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QList<double>>("reported");
        QTest::newRow("over the maximum") << "8" << "5" << QList<double>{5};
        // Each key press reports: "2" gives 2, "2." still reads as 2, "2.5" gives 2.5.
        QTest::newRow("a fraction") << "2.5" << "2.5" << QList<double>{2, 2, 2.5};
        // A point alone is not a number yet, so it stays in the field and nothing is reported.
        QTest::newRow("a lone point") << "." << "." << QList<double>{};
        // The minus is dropped without a report; the 3 gives the single one.
        QTest::newRow("no sign") << "-3" << "3" << QList<double>{3};
    }
    void decimalFieldClampsWhatIsTyped()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QList<double>, reported);
        DecimalQuantityInput field(0, 5);
        // Cleared before the spy is attached, so typing starts from an empty field and the
        // clearing is not counted.
        field.clear();
        QSignalSpy spy(&field, &DecimalQuantityInput::quantityEdited);
        QTest::keyClicks(&field, typed);
        QCOMPARE(field.text(), shown);
        QCOMPARE(field.cursorPosition(), int(shown.size()));
        QList<double> got;
        for (const QList<QVariant>& call : spy)
            got << call[0].toDouble();
        QCOMPARE(got, reported);
    }

    void decimalFieldKeepsATextThatReadsAsTheValue()
    {
        DecimalQuantityInput field(0, 5);
        field.setText(QStringLiteral("2."));
        // "2." already reads as 2, so the text must stay, or the point would vanish while someone
        // types 2.5.
        field.setValue(2, 5);
        QCOMPARE(field.text(), QStringLiteral("2."));
        field.setValue(2.5, 5);
        QCOMPARE(field.text(), QStringLiteral("2.50"));
        field.setValue(3, 5);
        QCOMPARE(field.text(), QStringLiteral("3"));
    }

    void dialogTakesOnlyAQuantityWithinBounds()
    {
        QWidget window;
        window.resize(400, 300);
        QVERIFY(showActive(window));
        QuantityDialog dialog(QStringLiteral("Return Quantity"), 1, 3, &window);
        dialog.show();
        QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("quantityDialogLabel"))->text(), QStringLiteral("Quantity (Max: 3.0)"));
        QCOMPARE(dialog.field()->text(), QStringLiteral("1"));
        auto* save = dialog.findChild<QPushButton*>(QStringLiteral("quantityDialogSave"));

        dialog.field()->setText(QStringLiteral("4"));
        QTest::keyClick(dialog.field(), Qt::Key_Return); // Enter does not save
        QVERIFY(dialog.isVisible());
        // 4 is over the maximum of 3.
        save->click();
        QVERIFY(dialog.isVisible());
        QCOMPARE(AppNotification::shownSnackBars().last(), QStringLiteral("Please enter a valid quantity between 0 and 3.0"));

        dialog.field()->setText(QStringLiteral("2.5"));
        save->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.value(), 2.5);
    }
};

QTEST_MAIN(TestReturnWidgets)
#include "tst_return_widgets.moc"

// The units-of-sale chips are narrow and hold two fields side by side: in the application's theme the
// fields' padding left too little room for a price such as "799.0", drawn with its first digit cut off.

#include "core/theme/app_theme.h"
#include "features/purchase/widgets/units_of_sale_builder.h"
#include "support/widget_fit.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTest>

using namespace kelvora;

namespace {

// The width a line edit has for its text: inside its border and the style sheet's padding, less the
// two pixels a QLineEdit keeps on either side of the text.
int textRoom(QLineEdit* field)
{
    QStyleOptionFrame option;
    option.initFrom(field);
    option.rect = field->rect();
    option.lineWidth = field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field);
    option.state |= QStyle::State_Sunken;
    const QRect contents = field->style()->subElementRect(QStyle::SE_LineEditContents, &option, field);
    const QMargins margins = field->textMargins();
    return contents.width() - margins.left() - margins.right() - 2 * 2;
}

} // namespace

class TestUnitsOfSaleFit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        AppTheme::registerScreenFonts();
        AppTheme::apply(*qApp);
    }

    void aChipShowsItsQuantityAndPriceWhole_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("price");
        QTest::newRow("box of ten strips") << "Box" << "10.0" << "799.0";
        QTest::newRow("strip") << "Strip" << "10" << "79.90";
        QTest::newRow("bottle") << "Bottle" << "100" << "1250.0";
    }
    void aChipShowsItsQuantityAndPriceWhole()
    {
        QFETCH(QString, unit);
        QFETCH(QString, quantity);
        QFETCH(QString, price);
        auto line = std::make_shared<PurchaseFormItem>();
        line->unit = QStringLiteral("Tablet");
        line->sellingPrice = 79.9;
        UnitsOfSaleBuilder builder(line, [] {});
        builder.resize(1200, 200);
        builder.show();
        QVERIFY(QTest::qWaitForWindowExposed(&builder));
        auto* check = builder.findChild<QCheckBox*>(QStringLiteral("unitCheck_") + unit);
        QVERIFY(check);
        check->click();
        QVERIFY(check->isChecked());
        auto* quantityField = builder.findChild<QLineEdit*>(QStringLiteral("unitQty_") + unit);
        auto* priceField = builder.findChild<QLineEdit*>(QStringLiteral("unitPrice_") + unit);
        QVERIFY(quantityField && priceField);
        quantityField->setText(quantity);
        priceField->setText(price);
        QApplication::processEvents();
        QVERIFY(priceField->isVisible());
        testing::saveGrab(&builder, QStringLiteral("units-of-sale-") + unit);
        for (QLineEdit* field : {quantityField, priceField}) {
            const int needs = field->fontMetrics().horizontalAdvance(field->text());
            QVERIFY2(needs <= textRoom(field), qPrintable(QStringLiteral("%1 \"%2\" needs %3 px, has %4")
                                                               .arg(field->objectName(), field->text())
                                                               .arg(needs)
                                                               .arg(textRoom(field))));
        }
    }
};

QTEST_MAIN(TestUnitsOfSaleFit)
#include "tst_units_of_sale_fit.moc"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"

using namespace kelvora;

Q_DECLARE_METATYPE(const TextStyle*)

class Theme : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(AppTheme::registerFonts()); }

    void embeddedFontsAreRegistered()
    {
        const QStringList families = QFontDatabase::families();
        for (const char* family : {"Inter", "Roboto", "Courier Prime", "Liberation Sans"})
            QVERIFY2(families.contains(QString::fromLatin1(family)), family);
        QCOMPARE(QFontInfo(AppTypography::body().font).family(), QStringLiteral("Inter"));
        QFont bold = AppTypography::h1().font;
        QCOMPARE(QFontInfo(bold).family(), QStringLiteral("Inter"));
    }

    void typography_data()
    {
        QTest::addColumn<const TextStyle*>("style");
        QTest::addColumn<int>("weight");
        QTest::addColumn<int>("pixelSize"); // -1: takes the size around it
        QTest::addColumn<QString>("color");
        QTest::newRow("regular") << &AppTypography::regular() << 400 << -1 << "#111827";
        QTest::newRow("medium") << &AppTypography::medium() << 500 << -1 << "#111827";
        QTest::newRow("semiBold") << &AppTypography::semiBold() << 600 << -1 << "#111827";
        QTest::newRow("bold") << &AppTypography::bold() << 700 << -1 << "#111827";
        QTest::newRow("h1") << &AppTypography::h1() << 700 << 24 << "#111827";
        QTest::newRow("h2") << &AppTypography::h2() << 700 << 20 << "#111827";
        QTest::newRow("body") << &AppTypography::body() << 400 << 14 << "#111827";
        QTest::newRow("caption") << &AppTypography::caption() << 400 << 12 << "#6b7280";
        QTest::newRow("subtitle") << &AppTypography::subtitle() << 500 << 16 << "#374151";
    }

    void typography()
    {
        QFETCH(const TextStyle*, style);
        QFETCH(int, weight);
        QFETCH(int, pixelSize);
        QFETCH(QString, color);
        QCOMPARE(style->font.family(), QStringLiteral("Inter"));
        QCOMPARE(int(style->font.weight()), weight);
        QCOMPARE(style->font.pixelSize(), pixelSize);
        QCOMPARE(style->color.name(), color);
    }

    void derivedStylesAndSizeLessStyles()
    {
        const TextStyle header = AppTypography::semiBold().withSize(10).withLetterSpacing(0.5);
        QCOMPARE(header.font.pixelSize(), 10);
        QCOMPARE(header.font.letterSpacing(), 0.5);
        QCOMPARE(int(AppTypography::semiBold().font.weight()), 600); // the base is untouched

        QLabel label(QStringLiteral("x"));
        QFont f = label.font();
        f.setPixelSize(18);
        label.setFont(f);
        AppTypography::bold().applyTo(&label);
        QCOMPARE(label.font().pixelSize(), 18);
        QCOMPARE(int(label.font().weight()), 700);
        // A size in points is a size too.
        QFont twenty = AppTypography::bold().font;
        twenty.setPointSize(20);
        TextStyle{twenty, AppColors::text}.applyTo(&label);
        QCOMPARE(label.font().pointSize(), 20);
        QCOMPARE(label.palette().color(QPalette::WindowText), AppColors::text);
        AppTypography::caption().applyTo(&label);
        QCOMPARE(label.font().pixelSize(), 12);
        QCOMPARE(label.palette().color(QPalette::WindowText), AppColors::textGrey);
    }

    void themeOnTheApplication()
    {
        AppTheme::apply(*qApp);
        QCOMPARE(qApp->palette().color(QPalette::Window), QColor(0xF5, 0xF7, 0xFA));
        QCOMPARE(qApp->palette().color(QPalette::Highlight), QColor(0x0D, 0x94, 0x88));
        QCOMPARE(QFontInfo(qApp->font()).family(), QStringLiteral("Inter"));

        // The style sheet draws filled buttons at least 48 high and outlined ones in the secondary text colour.
        QWidget page;
        auto* filled = new QPushButton(QStringLiteral("Save"), &page);
        auto* outlined = new QPushButton(QStringLiteral("Cancel"), &page);
        outlined->setProperty("variant", QStringLiteral("outlined"));
        page.show();
        QVERIFY(filled->sizeHint().height() >= 48);
        QCOMPARE(filled->palette().color(QPalette::ButtonText), AppColors::white);
        QCOMPARE(outlined->palette().color(QPalette::ButtonText), AppColors::textSecondary);
        qApp->setStyleSheet(QString());
    }
};

QTEST_MAIN(Theme)
#include "tst_theme.moc"

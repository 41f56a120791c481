#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRawFont>
#include <QTest>

#include <cmath>

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "core/theme/css_colors.h"

using namespace kelvora;

Q_DECLARE_METATYPE(const TextStyle*)

// The palette is made when the program is compiled: a screen's own colour copied from it at start-up
// (a constant at namespace scope) never copies it unmade, whichever file starts first.
[[maybe_unused]] constexpr QColor kCopiedAtStartUp = AppColors::primary;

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

    void screenFacesKeepTheirScripts()
    {
        // The screens' faces are cut down at build time; what they keep is drawn from them and not from
        // another font: doses in micrograms ("μg", Greek mu), rupees, accented names.
        const QString kept = QStringLiteral("μg ₹ é ŝ Ω – …");
        for (const char* face : {"Inter-Regular", "Inter-Medium", "Inter-SemiBold", "Inter-Bold"}) {
            const QByteArray data = AppTheme::embeddedFontData(QStringLiteral(":/fonts/%1.otf").arg(face));
            const QRawFont font(data, 12);
            QVERIFY2(font.isValid(), face);
            for (const QChar c : kept)
                QVERIFY2(font.supportsCharacter(c),
                         qPrintable(QStringLiteral("%1 lacks U+%2").arg(face).arg(c.unicode(), 4, 16, QLatin1Char('0'))));
            // Cut down all the same: Cyrillic is drawn from the system's fonts.
            QVERIFY2(!font.supportsCharacter(QChar(0x0416)), face);
        }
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

    // A font made larger or smaller from another keeps a positive size whether that one's size is in
    // pixels (every style here) or points: a size read as points from a pixel font is -1.
    void derivedFontSizes_data()
    {
        QTest::addColumn<QFont>("font");
        QTest::addColumn<double>("factor"); // 0: grown by `points` instead
        QTest::addColumn<double>("points");
        QTest::addColumn<int>("pixelSize");   // -1: in points
        QTest::addColumn<double>("pointSize"); // -1: in pixels
        QTest::newRow("pixels scaled down") << interFont(14, QFont::Normal) << 0.92 << 0.0 << 13 << -1.0;
        QTest::newRow("pixels scaled up") << interFont(14, QFont::Normal) << 1.2 << 0.0 << 17 << -1.0;
        QTest::newRow("pixels grown") << interFont(13, QFont::Normal) << 0.0 << 2.0 << 16 << -1.0;
        QTest::newRow("pixels shrunk") << interFont(13, QFont::Normal) << 0.0 << -1.0 << 12 << -1.0;
        QTest::newRow("tiny pixels kept at one") << interFont(1, QFont::Normal) << 0.0 << -3.0 << 1 << -1.0;
        QFont points(QStringLiteral("Inter"));
        points.setPointSizeF(10);
        QTest::newRow("points scaled") << points << 1.2 << 0.0 << -1 << 12.0;
        QTest::newRow("points shrunk") << points << 0.0 << -1.0 << -1 << 9.0;
    }
    void derivedFontSizes()
    {
        QFETCH(QFont, font);
        QFETCH(double, factor);
        QFETCH(double, points);
        QFETCH(int, pixelSize);
        QFETCH(double, pointSize);
        const QFont derived = factor > 0 ? scaledFont(font, factor) : grownFont(font, points);
        QCOMPARE(derived.pixelSize(), pixelSize);
        QCOMPARE(derived.pointSizeF(), pointSize);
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

    // A button's text stands out from what is behind it (its fill, or the white page where it has none),
    // read from the palette the style sheet gives the polished button: a close mark or a word of its own
    // colour is not painted over the filled buttons' teal, and a filled button of a widget's own colour
    // turns grey when disabled.
    void buttonTextStandsOut_data()
    {
        QTest::addColumn<QString>("ownSheet");
        QTest::addColumn<bool>("flat");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("fill"); // the fill expected, "" where only the contrast matters
        const QString teal = QStringLiteral("QPushButton { color: white; background: #0D9488; border: none; }");
        QTest::newRow("filled") << QString() << false << true << "";
        QTest::newRow("filled, disabled") << QString() << false << false << AppColors::border.name();
        QTest::newRow("flat: a close mark") << QString() << true << true << "transparent";
        QTest::newRow("flat, own colour only: a stepper's All")
            << QStringLiteral("QPushButton { color: #0D9488; font-weight: 600; border: none; padding: 4px 6px; }") << true
            << true << "transparent";
        QTest::newRow("own teal fill, disabled") << teal + AppTheme::disabledButtonRules() << false << false
                                                 << AppColors::border.name();
    }

    void buttonTextStandsOut()
    {
        QFETCH(QString, ownSheet);
        QFETCH(bool, flat);
        QFETCH(bool, enabled);
        QFETCH(QString, fill);
        qApp->setStyleSheet(AppTheme::lightTheme().styleSheet);
        QWidget page;
        auto* button = new QPushButton(QStringLiteral("All"), &page);
        button->setFlat(flat);
        button->setEnabled(enabled);
        if (!ownSheet.isEmpty())
            button->setStyleSheet(ownSheet);
        page.show();
        button->ensurePolished();
        const QPalette::ColorGroup group = enabled ? QPalette::Active : QPalette::Disabled;
        const QColor text = button->palette().color(group, QPalette::ButtonText);
        QColor behind = button->palette().color(group, QPalette::Button);
        if (fill == QLatin1String("transparent"))
            QVERIFY2(behind.alpha() == 0, qPrintable(behind.name(QColor::HexArgb)));
        else if (!fill.isEmpty())
            QCOMPARE(behind.name(), fill);
        if (behind.alpha() == 0)
            behind = AppColors::white;
        const auto luminance = [](const QColor& c) {
            const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
            return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
        };
        const double a = luminance(text) + 0.05, b = luminance(behind) + 0.05;
        const double contrast = std::max(a, b) / std::min(a, b);
        // Disabled text is meant to be faint, but still readable.
        QVERIFY2(contrast >= (enabled ? 3.0 : 1.8),
                 qPrintable(QStringLiteral("%1 on %2: %3").arg(text.name(), behind.name()).arg(contrast)));
        qApp->setStyleSheet(QString());
    }

    // A button that cannot be pressed does not look like one that can: its text or its fill changes, for
    // the application's own kinds of button and for a widget's own filled or outlined button that takes
    // the theme's rules.
    void disabledButtonsLookDisabled_data()
    {
        QTest::addColumn<QString>("ownSheet");
        QTest::addColumn<QString>("variant");
        const QString outlined = QStringLiteral("QPushButton { background: white; color: " CSS_PRIMARY
                                                "; border: 1px solid " CSS_PRIMARY "; border-radius: 8px; }");
        QTest::newRow("filled") << QString() << QString();
        QTest::newRow("outlined") << QString() << QStringLiteral("outlined");
        QTest::newRow("text") << QString() << QStringLiteral("text");
        QTest::newRow("own fill") << QStringLiteral("QPushButton { background: " CSS_ERROR "; color: white; }")
                                         + AppTheme::disabledButtonRules()
                                  << QString();
        QTest::newRow("own outline") << outlined + AppTheme::disabledUnfilledButtonRules() << QString();
    }

    void disabledButtonsLookDisabled()
    {
        QFETCH(QString, ownSheet);
        QFETCH(QString, variant);
        qApp->setStyleSheet(AppTheme::lightTheme().styleSheet);
        QWidget page;
        page.resize(300, 200);
        auto* enabled = new QPushButton(QStringLiteral("Save"), &page);
        auto* disabled = new QPushButton(QStringLiteral("Save"), &page);
        disabled->setEnabled(false);
        for (QPushButton* b : {enabled, disabled}) {
            if (!variant.isEmpty())
                b->setProperty("variant", variant);
            if (!ownSheet.isEmpty())
                b->setStyleSheet(ownSheet);
        }
        page.show();
        const QImage on = enabled->grab().toImage(), off = disabled->grab().toImage();
        QCOMPARE(off.size(), on.size());
        QVERIFY2(on != off, "a disabled button is drawn as an enabled one");
        QCOMPARE(disabled->palette().color(QPalette::Disabled, QPalette::ButtonText), AppColors::hint);
        qApp->setStyleSheet(QString());
    }

    // AppColors reads the palette's texts when it is compiled: each colour is the one Qt reads from its
    // text, whatever the case of the hexadecimal letters, and the roles are the texts style sheets name.
    void paletteTextMatchesTheColours()
    {
        const std::pair<const char*, QColor> read[] = {
            {"#000000", AppColors::fromText("#000000")}, {"#FFFFFF", AppColors::fromText("#FFFFFF")},
            {"#09AFaf", AppColors::fromText("#09AFaf")}, {"#A0f91B", AppColors::fromText("#A0f91B")},
            {"#FE0180", AppColors::fromText("#FE0180")},
        };
        for (const auto& [text, colour] : read)
            QCOMPARE(colour, QColor(QLatin1String(text)));

        const std::pair<const char*, QColor> roles[] = {
            {CSS_PRIMARY, AppColors::primary},       {CSS_SECONDARY, AppColors::secondary},
            {CSS_HIGHLIGHT, AppColors::highlight},   {CSS_PRIMARY_TINT, AppColors::primaryTint},
            {CSS_PRIMARY_DARK, AppColors::primaryDark}, {CSS_TEXT, AppColors::text},
            {CSS_TEXT_SECONDARY, AppColors::textSecondary}, {CSS_TEXT_GREY, AppColors::textGrey},
            {CSS_HINT, AppColors::hint},             {CSS_BORDER, AppColors::border},
            {CSS_GREY_BAR, AppColors::greyBar},      {CSS_PAGE_BACKGROUND, AppColors::pageBackground},
            {CSS_ERROR, AppColors::error},           {CSS_SUCCESS, AppColors::success},
            {CSS_WARNING, AppColors::warning},       {CSS_WHITE, AppColors::white},
        };
        for (const auto& [text, colour] : roles)
            QCOMPARE(QColor(QLatin1String(text)), colour);
    }
};

QTEST_MAIN(Theme)
#include "tst_theme.moc"

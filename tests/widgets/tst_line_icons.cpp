// The line icons drawn by the client's own reader of their SVG shapes, against Qt Svg's drawing of the
// same <svg> text: every drawing of every icon set in the source tree (the sets keep their tables in
// their own files, so the tree is read for them), in both variants where a drawing has a filled one, at
// several sizes, two pixel ratios and an opaque and a see-through colour; shapes the sets do not use yet
// (quadratic curves, rotated and large arcs, corner radii) beside them. A filled variant is not the plain
// drawing with its parts filled: its inner lines are cut out of the fill (comp-op="dst-out"), so the
// reference for it is Qt Svg's drawing of that same cut. Then the sidebar's filled icons keep their inner
// lines, the path data grammar case by case, and what the reader refuses.

#include "widgets/icons/line_icon.h"
#include "widgets/icons/shell_icons.h"
#include "widgets/icons/svg_path_data.h"

#include <QDirIterator>
#include <QFile>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTest>

using namespace kelvora;

namespace {

// The wrapper and the drawing the icons had from Qt Svg.
QImage svgDrawing(const QString& shapes, const QColor& color, int size, qreal ratio)
{
    QImage image(QSize(size, size) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    const QString svg = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\" fill=\"none\""
                                       " stroke=\"%1\" stroke-width=\"1.8\" stroke-linecap=\"round\""
                                       " stroke-linejoin=\"round\">%2</svg>")
                            .arg(color.name(QColor::HexRgb), shapes);
    QSvgRenderer renderer(svg.toUtf8());
    QPainter painter(&image);
    painter.setOpacity(color.alphaF());
    renderer.render(&painter, QRectF(0, 0, size, size));
    return image;
}

struct Difference {
    int largest = 0; // the largest difference of one channel
    int pixels = 0;  // the pixels that differ at all
};

Difference compare(const QImage& a, const QImage& b)
{
    Difference d;
    if (a.size() != b.size())
        return {255, a.width() * a.height()};
    for (int y = 0; y < a.height(); ++y) {
        const auto* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            if (pa[x] == pb[x])
                continue;
            ++d.pixels;
            for (int shift : {0, 8, 16, 24})
                d.largest = std::max(d.largest, std::abs(int((pa[x] >> shift) & 0xff) - int((pb[x] >> shift) & 0xff)));
        }
    }
    return d;
}

// Every shapes string in the client's sources: the raw strings that begin with a shape element.
QStringList fragmentsInTheTree()
{
    static const QRegularExpression rawString(QStringLiteral(R"re(R"\((<(?:path|circle|rect)\b.*?)\)")re"));
    QStringList found;
    QDirIterator files(QStringLiteral(KELVORA_TEST_SOURCE_DIR "/../src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                       QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        for (const QRegularExpressionMatch& match : rawString.globalMatch(text))
            found << match.captured(1);
    }
    found.removeDuplicates();
    return found;
}

// A drawing with its filled parts marked (the shell icons' "S", and "K" for the inner lines cut out of
// that fill), in both variants as the set draws them, else as it is.
QStringList variants(const QString& fragment, const QColor& color)
{
    if (!fragment.contains(QStringLiteral(" S ")))
        return {fragment};
    QString plain = fragment;
    QString filled = fragment;
    plain.replace(QStringLiteral("S "), QString());
    plain.replace(QStringLiteral("K "), QString());
    filled.replace(QStringLiteral("S "), QStringLiteral("fill=\"%1\" ").arg(color.name(QColor::HexRgb)));
    filled.replace(QStringLiteral("K "), QStringLiteral("comp-op=\"dst-out\" "));
    return {plain, filled};
}

// What the sets do not use yet, for the same comparison.
const QStringList kMoreShapes{
    QStringLiteral(R"(<path d="M3 12q4.5-9 9 0t9 0M3 18Q7 14 12 18T21 18"/>)"),
    QStringLiteral(R"(<path d="M4 12a12 6 30 1 0 16 0"/><path d="M4 12a8 4 30 1 0 16 0M4 6A6 3 -45 0 1 14 6"/>)"),
    QStringLiteral(R"(<path d="M6 6a1 1 0 0 0 12 12"/><path fill="#2563eb" d="M12 2a10 10 0 0 1 0 20z"/>)"),
    QStringLiteral(R"(<path d="M3 3c3 6 6 6 9 0s6-6 9 0M3 21C6 15 9 15 12 21S18 27 21 21"/>)"),
    QStringLiteral(R"(<rect x="2" y="3" width="20" height="8" rx="7"/><rect x="3" y="13" width="18" height="8" ry="3"/>)"),
    QStringLiteral(R"(<rect x="4" y="4" width="16" height="16" rx="5" ry="2" fill="#ff8800"/><circle cx="12" cy="12" r="0"/>)"),
    QStringLiteral(R"(<path d="M5 5h.01M9 5h0M5 9l.001.001"/><path d="M14 4l6 0 0 6z" fill="#00aa00"/>)"),
    // A cut: out of a fill, over a line's end, through an outline, and over nothing.
    QStringLiteral(R"(<circle fill="#0d9488" cx="12" cy="12" r="8"/><path d="M2 2l8 8"/><path comp-op="dst-out" d="M7 12h14M4 4l3 3"/>)"
                   R"(<rect comp-op="dst-out" fill="#ffffff" x="10" y="15" width="3" height="2"/><circle comp-op="dst-out" cx="21" cy="3" r="1"/>)"),
};

void addPathRow(const char* name, const QString& d, const QPainterPath& expected, bool error = false)
{
    QTest::newRow(name) << d << expected << error;
}

QPainterPath moveLines(std::initializer_list<QPointF> points)
{
    QPainterPath path;
    for (const QPointF& p : points)
        path.elementCount() == 0 ? path.moveTo(p) : path.lineTo(p);
    return path;
}

// The control points of a quarter of a circle: 4/3 tan(pi/8).
constexpr qreal kQuarter = 0.5522847498307936;

} // namespace

Q_DECLARE_METATYPE(QPainterPath)

class LineIcons : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void drawnAsQtSvgDrewThem()
    {
        // Nothing in the sets may be refused.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("line icon")));
        const QStringList fragments = fragmentsInTheTree();
        QVERIFY2(fragments.size() > 200, qPrintable(QString::number(fragments.size()))); // the tree was read

        Difference worst;
        QString worstCase;
        int drawings = 0;
        int differingPixels = 0;
        for (const QColor& color : {QColor(0x1f, 0x29, 0x37), QColor(37, 99, 235, 140)}) {
            for (const QString& fragment : fragments + kMoreShapes) {
                for (const QString& shapes : variants(fragment, color)) {
                    for (int size : {16, 18, 20, 24}) {
                        for (qreal ratio : {1.0, 2.0}) {
                            const QImage ours = lineIconImage(shapes, color, size, ratio);
                            const Difference d = compare(ours, svgDrawing(shapes, color, size, ratio));
                            ++drawings;
                            differingPixels += d.pixels;
                            if (d.largest > worst.largest || (d.largest == worst.largest && d.pixels > worst.pixels)) {
                                worst = d;
                                worstCase = QStringLiteral("%1 at %2 px, ratio %3, %4")
                                                .arg(shapes)
                                                .arg(size)
                                                .arg(ratio)
                                                .arg(color.name(QColor::HexArgb));
                            }
                        }
                    }
                }
            }
        }
        qInfo("%d drawings; %d pixels differ in all; the largest channel difference %d (%d pixels) in %s", drawings,
              differingPixels, worst.largest, worst.pixels, qPrintable(worstCase));
        // The same calls into the same paint engine: the same pixels, not merely close ones.
        QVERIFY2(differingPixels == 0, qPrintable(worstCase));
    }

    // A selected destination's icon is the filled variant: its inner lines show as gaps in the fill, where
    // drawn over it in the fill's colour they were lost (Returns and Reception / HMS were plain squares).
    void aFilledSidebarIconKeepsItsInnerLines_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QPointF>("onALine"); // in the drawing's 24 x 24 units
        QTest::addColumn<QPointF>("inTheFill");
        QTest::newRow("billing") << QStringLiteral("billing") << QPointF(12, 17) << QPointF(5, 15);
        QTest::newRow("invoices") << QStringLiteral("invoices") << QPointF(12, 12) << QPointF(8, 19);
        QTest::newRow("purchases") << QStringLiteral("receipt") << QPointF(12, 11) << QPointF(7, 18);
        QTest::newRow("inventory") << QStringLiteral("medication") << QPointF(12, 14.5) << QPointF(8, 19);
        QTest::newRow("suppliers") << QStringLiteral("business") << QPointF(8, 12) << QPointF(4.5, 19);
        QTest::newRow("returns") << QStringLiteral("returns") << QPointF(12, 13) << QPointF(12, 6);
        QTest::newRow("reports") << QStringLiteral("analytics") << QPointF(12, 12) << QPointF(6, 6);
        QTest::newRow("prescriptions") << QStringLiteral("medical") << QPointF(12, 14) << QPointF(6, 18);
        QTest::newRow("settings") << QStringLiteral("settings") << QPointF(12, 9) << QPointF(12, 6);
        QTest::newRow("orders") << QStringLiteral("basket") << QPointF(9, 15) << QPointF(12, 15);
        QTest::newRow("audit logs") << QStringLiteral("history") << QPointF(12, 9) << QPointF(7, 16);
        QTest::newRow("reception / hms") << QStringLiteral("hospital") << QPointF(12, 12) << QPointF(6, 6);
    }

    void aFilledSidebarIconKeepsItsInnerLines()
    {
        QFETCH(QString, name);
        QFETCH(QPointF, onALine);
        QFETCH(QPointF, inTheFill);
        const QColor teal(0x0d, 0x94, 0x88);
        const QImage plain = shellIconPixmap(name, teal, 48).toImage();
        const QImage filled = shellIconPixmap(name, teal, 48, true).toImage();
        const auto alphaAt = [](const QImage& image, QPointF point) {
            const qreal scale = image.width() / 24.0;
            return qAlpha(image.pixel(int(point.x() * scale), int(point.y() * scale)));
        };
        QCOMPARE(alphaAt(plain, onALine), 255); // the point is on the line
        QCOMPARE(alphaAt(filled, inTheFill), 255);
        QCOMPARE(alphaAt(filled, onALine), 0); // the line is a gap in the fill
    }

    void pathData_data()
    {
        QTest::addColumn<QString>("d");
        QTest::addColumn<QPainterPath>("expected");
        QTest::addColumn<bool>("error");

        addPathRow("numbers written against each other", QStringLiteral("M1.5.5L-1-2l1e1-.5E1 .5,+2"),
                   moveLines({{1.5, 0.5}, {-1, -2}, {9, -7}, {9.5, -5}}));
        addPathRow("a move's further pairs are lines, absolute", QStringLiteral("M1 2 3 4,5 6"),
                   moveLines({{1, 2}, {3, 4}, {5, 6}}));
        addPathRow("a move's further pairs are lines, relative", QStringLiteral("m1 2 3 4 1 1"),
                   moveLines({{1, 2}, {4, 6}, {5, 7}}));
        addPathRow("horizontal and vertical lines", QStringLiteral("M1 1H5V7h-2v-3"),
                   moveLines({{1, 1}, {5, 1}, {5, 7}, {3, 7}, {3, 4}}));
        {
            // After a close the pen is back at the subpath's start, for the next relative command too.
            QPainterPath path = moveLines({{10, 10}, {15, 10}, {15, 15}});
            path.closeSubpath();
            path.moveTo(12, 12);
            path.lineTo(13, 12);
            addPathRow("relative after a close", QStringLiteral("M10 10h5v5zm2 2h1"), path);
        }
        {
            QPainterPath path;
            path.moveTo(0, 0);
            path.cubicTo(0, 10, 10, 10, 10, 0);
            path.cubicTo(10, -10, 20, -10, 20, 0); // the first handle mirrors the last one
            path.lineTo(25, 0);
            path.cubicTo(25, 0, 30, 5, 30, 0); // after a line there is nothing to mirror
            addPathRow("S mirrors the curve before it", QStringLiteral("M0 0C0 10 10 10 10 0s10-10 10 0L25 0S30 5 30 0"),
                       path);
        }
        {
            QPainterPath path;
            path.moveTo(0, 0);
            path.quadTo(5, 10, 10, 0);
            path.quadTo(15, -10, 20, 0);
            path.quadTo(25, 10, 30, 0);
            path.cubicTo(35, 5, 40, 5, 40, 0);
            path.quadTo(40, 0, 45, 0); // T after a cubic curve: its control is the current point
            addPathRow("T mirrors the quadratic curve before it", QStringLiteral("M0 0Q5 10 10 0t10 0T30 0c5 5 10 5 10 0t5 0"),
                       path);
        }
        {
            // A quarter of the circle round (10, 12), the flags written against the end point.
            QPainterPath path;
            path.moveTo(10, 10);
            path.cubicTo(10 + 2 * kQuarter, 10, 12, 12 - 2 * kQuarter, 12, 12);
            addPathRow("arc flags without separators", QStringLiteral("M10 10a2 2 0 012 2"), path);
        }
        {
            // Radius 1 cannot reach across 10: it grows to 5, half a circle above the chord.
            QPainterPath path;
            path.moveTo(0, 0);
            path.cubicTo(0, -5 * kQuarter, 5 - 5 * kQuarter, -5, 5, -5);
            path.cubicTo(5 + 5 * kQuarter, -5, 10, -5 * kQuarter, 10, 0);
            addPathRow("an arc's radii too small", QStringLiteral("M0 0A1 1 0 0 1 10 0"), path);
        }
        {
            // Three quarters round (0, 0): the large arc, swept the positive way.
            QPainterPath path;
            path.moveTo(0, -5);
            path.cubicTo(5 * kQuarter, -5, 5, -5 * kQuarter, 5, 0);
            path.cubicTo(5, 5 * kQuarter, 5 * kQuarter, 5, 0, 5);
            path.cubicTo(-5 * kQuarter, 5, -5, 5 * kQuarter, -5, 0);
            addPathRow("the large arc in quarters", QStringLiteral("M0-5A5 5 0 1 1-5 0"), path);
        }
        addPathRow("an arc of radius 0 is a line", QStringLiteral("M0 0a0 4 0 1 1 10 0"), moveLines({{0, 0}, {10, 0}}));
        addPathRow("an arc to its own start is left out", QStringLiteral("M3 3A5 5 0 0 1 3 3L4 4"),
                   moveLines({{3, 3}, {4, 4}}));
        addPathRow("a rotated ellipse is the other one's turned", QStringLiteral("M0 0A10 5 90 0 1 0 10"),
                   readSvgPathData(u"M0 0A5 10 0 0 1 0 10").path);

        // Errors: what came before is kept.
        addPathRow("a number missing", QStringLiteral("M1 2L3"), moveLines({{1, 2}}), true);
        addPathRow("no move first", QStringLiteral("L1 2"), QPainterPath(), true);
        addPathRow("numbers after a close", QStringLiteral("M1 2h3z4"), [] {
            QPainterPath path = moveLines({{1, 2}, {4, 2}});
            path.closeSubpath();
            return path;
        }(), true);
        addPathRow("an unknown command", QStringLiteral("M1 2h3X4"), moveLines({{1, 2}, {4, 2}}), true);
        addPathRow("a flag that is not 0 or 1", QStringLiteral("M1 2h1a2 2 0 2 1 3 3"), moveLines({{1, 2}, {2, 2}}), true);
    }

    void pathData()
    {
        QFETCH(QString, d);
        QFETCH(QPainterPath, expected);
        QFETCH(bool, error);
        const SvgPathData read = readSvgPathData(d);
        QCOMPARE(!read.error.isEmpty(), error);
        QCOMPARE(read.path.elementCount(), expected.elementCount());
        for (int i = 0; i < expected.elementCount(); ++i) {
            const QPainterPath::Element got = read.path.elementAt(i);
            const QPainterPath::Element want = expected.elementAt(i);
            const QString where = QStringLiteral("element %1: (%2, %3) type %4, expected (%5, %6) type %7")
                                      .arg(i)
                                      .arg(got.x)
                                      .arg(got.y)
                                      .arg(got.type)
                                      .arg(want.x)
                                      .arg(want.y)
                                      .arg(want.type);
            QVERIFY2(got.type == want.type && std::abs(got.x - want.x) < 1e-9 && std::abs(got.y - want.y) < 1e-9,
                     qPrintable(where));
        }
    }

    // An element, attribute or value the reader does not know is not drawn, with a warning the first time
    // only; the rest of the drawing is.
    void unknownPartsAreRefused_data()
    {
        QTest::addColumn<QString>("refused");
        QTest::addColumn<QString>("warning");
        QTest::newRow("element") << QStringLiteral(R"(<line x1="2" y1="2" x2="22" y2="22"/>)") << QStringLiteral("<line>");
        QTest::newRow("attribute") << QStringLiteral(R"x(<circle cx="12" cy="12" r="6" transform="scale(2)"/>)x")
                                   << QStringLiteral("transform");
        QTest::newRow("length with a unit") << QStringLiteral(R"(<rect x="2" y="2" width="10px" height="10"/>)")
                                            << QStringLiteral("10px");
        QTest::newRow("fill") << QStringLiteral(R"x(<path fill="url(#g)" d="M2 2h10v10z"/>)x") << QStringLiteral("url");
        QTest::newRow("compositing") << QStringLiteral(R"(<path comp-op="multiply" d="M2 2h10v10z"/>)") << QStringLiteral("multiply");
    }

    void unknownPartsAreRefused()
    {
        QFETCH(QString, refused);
        QFETCH(QString, warning);
        const QString kept = QStringLiteral(R"(<path d="M4 20L20 4"/>)");
        const QImage alone = lineIconImage(kept, Qt::black, 24, 1);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(warning)));
        QCOMPARE(lineIconImage(kept + refused, Qt::black, 24, 1), alone);
        QTest::failOnWarning(QRegularExpression(QStringLiteral("line icon")));
        QCOMPARE(lineIconImage(refused + kept + QStringLiteral(" "), Qt::black, 24, 1), alone);
    }

    // Broken path data or markup is drawn up to where it breaks, as an SVG reader draws it.
    void drawnUpToABreak_data()
    {
        QTest::addColumn<QString>("broken");
        QTest::addColumn<QString>("warning");
        QTest::newRow("path data") << QStringLiteral(R"(<path d="M4 20L20 4L12"/>)") << QStringLiteral("path data");
        QTest::newRow("markup") << QStringLiteral(R"(<path d="M4 20L20 4"/><rect S x="3" y="3" width="4" height="4"/>)"
                                                  R"(<circle cx="12" cy="12" r="3"/>)")
                                << QStringLiteral("error in the shapes");
    }

    void drawnUpToABreak()
    {
        QFETCH(QString, broken);
        QFETCH(QString, warning);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(warning)));
        QCOMPARE(lineIconImage(broken, Qt::black, 24, 2), lineIconImage(QStringLiteral(R"(<path d="M4 20L20 4"/>)"), Qt::black, 24, 2));
    }
};

QTEST_MAIN(LineIcons)
#include "tst_line_icons.moc"

/*
 * Checks that layout blocks paint where their measuring said they would, and that long content
 * flows over pages without loss. It looks in two ways: Probe blocks placed in a Row, a Column or a
 * ScaleDown record the rectangle and scale they were painted with, while real text goes through
 * PdfPageWriter, becomes PDF bytes in finish(), and is read back by pdfWords or pdfPages.
 * Block::measure comes before paint in the text test, because the target rectangle is built from
 * the measured height. Qt Test runs a function that has a _data twin once per row of that twin.
 */
#include <QTest>

#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cmath>
#include <map>

#include "services/pdf/layout.h"
#include "services/pdf/flow_document.h"
#include "services/pdf/page_writer.h"
#include "services/pdf/table.h"

#include "pdf_text.h"

using namespace kelvora;
using namespace kelvora::testing;

namespace {

// A block of fixed size that records where it was painted.
class Probe : public Block {
public:
    Probe(double w, double h) : size_(w, h) {}
    // Only the width gives way to maxWidth: a probe 500 wide that is offered 300 reports 300 and
    // keeps its height, where text would wrap and grow taller.
    QSizeF measure(double maxWidth) const override { return {std::min(size_.width(), maxWidth), size_.height()}; }
    void paint(QPainter& painter, const QRectF& rect) const override
    {
        painted = rect;
        // m11 is the horizontal factor of the world transform, so it reads 1.0 at full size and
        // 0.5 when a parent block has halved the painter.
        scale = painter.worldTransform().m11();
    }
    // Mutable because paint is const. Both fields hold the latest paint only, so read them before
    // painting the same probe again.
    mutable QRectF painted;
    mutable double scale = 0.0;

private:
    QSizeF size_;
};

// A word of a PDF page with its box, as pdftotext -bbox reports it.
struct Word {
    QString text;
    QRectF box;
};

// Writes the PDF to a temporary file and parses what the pdftotext program prints, so that program
// must be on the PATH. If the file can't be written or the run fails, the list comes back empty,
// which shows up in the caller as a mismatch of words. Boxes are in points from the top left
// corner of the page, with y growing downwards, as in QPainter.
std::vector<Word> pdfWords(const QByteArray& pdf)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("doc.pdf")));
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size())
        return {};
    // Closing flushes the buffered bytes; the other process could otherwise read a truncated file.
    file.close();
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file.fileName(), QStringLiteral("-")});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    // The raw string needs its own delimiter because the pattern contains a closing parenthesis
    // followed by a quote, which would end a plain raw string early.
    static const QRegularExpression word(QStringLiteral(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    std::vector<Word> words;
    const QString html = QString::fromUtf8(process.readAllStandardOutput());
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        const QPointF topLeft(m.captured(1).toDouble(), m.captured(2).toDouble());
        const QPointF bottomRight(m.captured(3).toDouble(), m.captured(4).toDouble());
        words.push_back({m.captured(5), QRectF(topLeft, bottomRight)});
    }
    return words;
}

} // namespace

class PdfLayout : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this once before the first test function. Text widths come from the fonts, so
    // these have to be loaded before anything is measured.
    void initTestCase() { ensurePdfFontsLoaded(); }

    void textWrapsAtSpacesAndBreaksLongWords()
    {
        const TextStyle style = TextStyle::regular(10);
        const double line = style.lineHeight();
        const Text one({{QStringLiteral("Paracetamol 500"), style}});
        // With 1000 points on offer nothing wraps, so this is the width of the unbroken line and
        // one point less must force a break.
        const double natural = one.measure(1000).width();
        QCOMPARE(one.measure(1000).height(), line);
        // Narrower than the text: the second word goes to a second line.
        const QSizeF wrapped = one.measure(natural - 1);
        QCOMPARE(wrapped.height(), 2 * line);
        // The measured width is that of the widest line, not the width on offer, so it shrinks
        // once the second word has moved down.
        QVERIFY(wrapped.width() < natural - 1);
        // A word wider than the line is broken between characters; nothing is lost.
        const Text word({{QString(40, QLatin1Char('W')), style}});
        QVERIFY(word.measure(50).height() > 3 * line);
        // Explicit line breaks, and a line that may not wrap stays one line.
        QCOMPARE(Text({{QStringLiteral("QTY.\n+FREE"), style}}).measure(1000).height(), 2 * line);
        // The last argument turns wrapping off: the text keeps the height of one line even though
        // 20 points can't hold it.
        QCOMPARE(Text({{QStringLiteral("GST->1000.00*6.0+6.0%"), style}}, HAlign::Left, false).measure(20).height(), line);
    }

    // Text is drawn from the glyphs shaped when it was measured: every word lands once, in order, on the
    // line and at the place the layout gave it.
    void paintedTextSitsWhereItWasLaidOut_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second"); // a second run in bold, or none
        // HAlign travels as an int and is cast back in the test function.
        QTest::addColumn<int>("align");
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("wraps"); // more than one line, else exactly one
        QTest::newRow("one line, left") << "Paracetamol 500 mg" << "" << int(HAlign::Left) << 300.0 << false;
        QTest::newRow("wrapped, left") << "Paracetamol 500 mg tablets of ten" << "" << int(HAlign::Left) << 60.0 << true;
        QTest::newRow("wrapped, right") << "Paracetamol 500 mg tablets of ten" << "" << int(HAlign::Right) << 60.0 << true;
        QTest::newRow("wrapped, centred") << "Paracetamol 500 mg tablets of ten" << "" << int(HAlign::Center) << 60.0
                                          << true;
        QTest::newRow("line breaks and spaces") << "QTY.\n+FREE   now" << "" << int(HAlign::Left) << 300.0 << true;
        // The second run starts with a space, which keeps "words:" and "Rupees" apart both in the
        // drawing and in the joined string the expected words are split from.
        QTest::newRow("two runs wrapped") << "Amount in words:" << " Rupees One Thousand Only" << int(HAlign::Left)
                                          << 90.0 << true;
        QTest::newRow("two runs, right") << "Total:" << " 1,234.50" << int(HAlign::Right) << 200.0 << false;
    }

    void paintedTextSitsWhereItWasLaidOut()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(int, align);
        QFETCH(double, width);
        QFETCH(bool, wraps);
        std::vector<TextSpan> spans{{first, TextStyle::regular(10)}};
        if (!second.isEmpty())
            spans.push_back({second, TextStyle::bold(10)});
        const Text block(spans, HAlign(align));
        const QSizeF size = block.measure(width);
        const double line = TextStyle::regular(10).lineHeight();
        // Rounding gives the nearest whole number of lines, and the comparison after it proves the
        // height is an exact multiple. The regular style's line height serves for the bold run
        // too, so a bold run must not make its line taller.
        const int lines = int(std::lround(size.height() / line));
        QCOMPARE(size.height(), lines * line);
        QCOMPARE(lines > 1, wraps);

        PdfPageWriter writer(PageFormat::a5Landscape(6), QStringLiteral("t"));
        const QRectF rect(100, 50, width, size.height());
        block.paint(writer.beginPage(), rect);
        const std::vector<Word> words = pdfWords(writer.finish());

        // Splitting on runs of white space treats the line break and the triple space in the data
        // as plain separators, just as the PDF's word list does.
        QStringList expected = (first + second).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        QStringList found;
        for (const Word& w : words)
            found << w.text;
        QCOMPARE(found, expected);
        // Lines top to bottom; each line's words against the edge its alignment names.
        std::map<int, std::vector<QRectF>> byLine;
        for (const Word& w : words) {
            // The centre of the box decides the line, since glyph boxes may reach a little over
            // the line's edges. A centre 1.5 line heights below the top of the rectangle gives
            // index 1.
            const int index = int((w.box.center().y() - rect.top()) / line);
            QVERIFY2(index >= 0 && index < lines, qPrintable(w.text));
            byLine[index].push_back(w.box);
        }
        QCOMPARE(int(byLine.size()), lines);
        for (const auto& [index, boxes] : byLine) {
            // The words were just found to be in reading order, so the first box of a line is its
            // leftmost and the last its rightmost.
            const double left = boxes.front().left();
            const double right = boxes.back().right();
            QVERIFY(left >= rect.left() - 0.5 && right <= rect.right() + 0.5);
            if (HAlign(align) == HAlign::Left)
                QVERIFY2(std::abs(left - rect.left()) < 0.5, qPrintable(QString::number(left)));
            else if (HAlign(align) == HAlign::Right)
                QVERIFY2(std::abs(right - rect.right()) < 1.0, qPrintable(QString::number(right)));
            else
                QVERIFY(std::abs((left - rect.left()) - (rect.right() - right)) < 1.0);
            // A gap must remain between neighbours; overlapping or touching words would mean that
            // a run was drawn at the wrong offset.
            for (std::size_t i = 1; i < boxes.size(); ++i)
                QVERIFY(boxes[i].left() > boxes[i - 1].right());
        }
    }

    void rowsShareTheWidthLeftByFixedChildren()
    {
        auto a = std::make_shared<Probe>(30, 10);
        auto b = std::make_shared<Probe>(500, 20);
        auto c = std::make_shared<Probe>(500, 5);
        Row row;
        row.add(a).add(b, 2.0).add(c, 1.0);
        QCOMPARE(row.measure(330), QSizeF(330, 20));
        PdfPageWriter writer(PageFormat::a5Landscape(6), QStringLiteral("t"));
        row.paint(writer.beginPage(), QRectF(0, 0, 330, 20));
        // The child without a weight takes its 30 points first. The other 300 are split 2 to 1,
        // giving 200 at x = 30 and 100 at x = 230, and the heights stay the children's own.
        QCOMPARE(a->painted, QRectF(0, 0, 30, 10));
        QCOMPARE(b->painted, QRectF(30, 0, 200, 20));
        QCOMPARE(c->painted, QRectF(230, 0, 100, 5));
        writer.finish();
    }

    void columnGivesTheRestToItsExpandingChildAndScalesDownWhatDoesNotFit()
    {
        auto top = std::make_shared<Probe>(100, 40);
        auto footer = std::make_shared<Probe>(100, 120);
        Column page;
        page.add(top);
        // The true marks the child that receives the height left over by the others; ScaleDown
        // then places the footer inside that space.
        page.add(std::make_shared<ScaleDown>(footer, HAlign::Center, VAlign::Bottom), true);
        PdfPageWriter writer(PageFormat::a5Landscape(6), QStringLiteral("t"));
        QPainter& painter = writer.beginPage();
        page.paint(painter, QRectF(0, 0, 200, 300));
        QCOMPARE(top->painted, QRectF(0, 0, 200, 40));
        // 260 points left: the footer sits at the bottom, centred, full size.
        QCOMPARE(footer->painted, QRectF(50, 180, 100, 120));
        QCOMPARE(footer->scale, 1.0);
        // The same page is painted again in a lower rectangle, which replaces the values the
        // probes recorded before.
        page.paint(painter, QRectF(0, 0, 200, 100));
        // 60 points left for 120: half size.
        QCOMPARE(footer->scale, 0.5);
        writer.finish();
    }

    void flowingTableRepeatsItsHeadingAndMovesBlocksWhole()
    {
        Table table({1.0, 3.0}, Table::Style{});
        const TextStyle style = TextStyle::regular(10);
        table.addHeading({text(QStringLiteral("No"), style), text(QStringLiteral("Heading"), style)});
        for (int i = 1; i <= 120; ++i)
            table.addRow({text(QString::number(i), style), text(QStringLiteral("Row %1").arg(i), style)});
        PdfPageWriter writer(PageFormat::a4Portrait(24), QStringLiteral("t"));
        FlowDocument document(writer, text(QStringLiteral("Page header"), TextStyle::bold(14)));
        document.addTable(table);
        // A probe draws no text, so its page can be recognised by having the page header but no
        // rows.
        document.addBlock(std::make_shared<Probe>(100, 700));
        const QStringList pages = pdfPages(writer.finish());
        QVERIFY(pages.size() >= 3);
        int rows = 0;
        for (const QString& page : pages) {
            QVERIFY(page.contains(QStringLiteral("Page header")));
            // "Row " with its space occurs once per table row and in neither heading nor page
            // header, so the sum shows rows lost or repeated at a page break.
            rows += int(page.count(QStringLiteral("Row ")));
            if (page.contains(QStringLiteral("Row ")))
                QVERIFY(page.contains(QStringLiteral("Heading")));
        }
        QCOMPARE(rows, 120);
        // The 700-point block did not fit below the last rows: it has a page to itself.
        QVERIFY(!pages.last().contains(QStringLiteral("Row ")));
    }
};

// QTEST_MAIN sets up an application object with GUI support, which fonts and painting need. The
// moc include after it is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(PdfLayout)
#include "tst_pdf_layout.moc"

/*
 * Checks a character page of 136 columns and 36 rows that is drawn with text and box lines and
 * then encoded as ESC/P printer bytes. A cell holds a glyph and, beside it, style markers that
 * take no room and become printer commands on encoding. Tests of drawing read the cells directly,
 * while tests of output cut one row out of the encoded page. Encoding also changes the grid, as it
 * turns line crossings into tees, so a test that expects tees must encode before it reads the
 * cells.
 */
#include <QTest>

#include "services/escp_builder.h"
#include "services/text_grid.h"

using kelvora::GridText;
using kelvora::TextGrid;

namespace {

// In order: reset, code page, page length, line spacing and condensed print, as builderCommands()
// checks against the builder. The length byte 0x24 is 36, the number of rows on the page.
const QByteArray PageOpening("\x1B\x40\x1B\x74\x01\x1B\x43\x24\x1B\x32\x0F", 11);

// The bytes of one row of an encoded page (without its CR LF).
QByteArray encodedRow(const QByteArray& page, int row)
{
    const QList<QByteArray> rows = page.mid(PageOpening.size()).split('\n');
    return rows.value(row).chopped(1);
}

// Both ends are included. A cell with markers adds more than one character, so the text can be
// longer than the range.
QString rowText(const TextGrid& grid, int y, int from, int to)
{
    QString text;
    for (int x = from; x <= to; ++x)
        text += grid.cell(x, y);
    return text;
}

// Strings and not single characters, so they can be joined to literals and to each other when
// expected cells are built.
const QString WOn{QChar(TextGrid::WideBoldOn)}, WOff{QChar(TextGrid::WideBoldOff)}, BOn{QChar(TextGrid::BoldOn)},
    BOff{QChar(TextGrid::BoldOff)};

} // namespace

class TextGridTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void builderCommands()
    {
        kelvora::EscpBuilder b;
        b.init();
        b.setCP437();
        b.setPageLength();
        b.setLineSpacing6LPI();
        b.setCondensed();
        b.appendByte('A');
        QCOMPARE(b.build(), PageOpening + "A");
    }

    // The 11 opening bytes and 36 times CR LF make 83. Blank rows therefore carry no spaces and no
    // form feed follows the last one; other tests use this size to show that nothing was drawn.
    void blankPageIs83Bytes()
    {
        TextGrid grid;
        const QByteArray bytes = grid.toEscpBytes();
        QCOMPARE(bytes.size(), 83);
        QByteArray expected = PageOpening;
        for (int i = 0; i < 36; ++i)
            expected += "\r\n";
        QCOMPARE(bytes, expected);
    }

    void drawText_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("maxWidth");      // -1: none
        QTest::addColumn<int>("centerInWidth"); // -1: none
        QTest::addColumn<bool>("right");
        QTest::addColumn<QStringList>("cells"); // cells from column 0 up to the last one written

        auto blanks = [](int n) { return QStringList(n, QStringLiteral(" ")); };
        // Columns end at 135, so the six glyphs from A to F fit and the other four are dropped
        // without wrapping.
        QTest::newRow("clipped at the right edge")
            << 130 << "ABCDEFGHIJ" << -1 << -1 << false
            << (blanks(130) << "A" << "B" << "C" << "D" << "E" << "F");
        // Three of the six columns are spare, and half of that rounded down is 1, so the text
        // starts at column 2.
        QTest::newRow("centred") << 1 << "abc" << -1 << 6 << false << (blanks(2) << "a" << "b" << "c");
        // The start is not moved left of x, and the width to centre in does not cut the text.
        QTest::newRow("centred in too little room") << 1 << "abc" << -1 << 2 << false << (blanks(1) << "a" << "b" << "c");
        // Right alignment within 8 would start at column 6; centring within 6 starts at column 2
        // and is used.
        QTest::newRow("centre wins over right alignment") << 1 << "abc" << 8 << 6 << true << (blanks(2) << "a" << "b" << "c");
        // The end of the field decides the start: 10 + 8 - 5 = 13.
        QTest::newRow("right aligned") << 10 << "12.50" << 8 << -1 << true
                                       << (blanks(13) << "1" << "2" << "." << "5" << "0");
        // The closing marker stood after H, which is cut. It moves to D, the last glyph kept, or
        // bold would run on into the rest of the page.
        QTest::newRow("cut bold run is closed")
            << 2 << BOn + "ABCDEFGH" + BOff << 4 << -1 << false
            << (blanks(2) << BOn + "A" << "B" << "C" << "D" + BOff);
        // The bold closer stays although its opening marker was cut. The text closes bold before
        // wide, yet the cell ends with wide off and then bold off.
        QTest::newRow("cut wide run: closing markers of the cut part kept")
            << 0 << WOn + "AB" + BOn + "CD" + BOff + WOff << 1 << -1 << false << QStringList{WOn + "A" + WOff + BOff};
        QTest::newRow("cut run: opening markers of the cut part dropped")
            << 0 << "AB" + BOn + "C" << 2 << -1 << false << QStringList{"A", "B"};
        // One glyph in a field of three starts at column 2; counting the markers as well would
        // start it at column 0.
        QTest::newRow("markers take no room when right aligned")
            << 0 << BOn + "7" + BOff << 3 << -1 << true << (blanks(2) << BOn + "7" + BOff);
        // Without a glyph to join, the markers get a cell of their own.
        QTest::newRow("markers only") << 4 << QString(BOn) + BOff << -1 << -1 << false << (blanks(4) << QString(BOn) + BOff);
        QTest::newRow("trailing markers join the last glyph") << 0 << "x" + QString(BOff) << -1 << -1 << false
                                                              << QStringList{"x" + QString(BOff)};
        QTest::newRow("negative start drops the cells left of the grid") << -2 << "abcd" << -1 << -1 << false
                                                                         << QStringList{"c", "d"};
        // The grid counts UTF-16 units, so a character outside the basic plane occupies one cell
        // for each half of its pair.
        QTest::newRow("surrogate pair takes two cells") << 0 << QString::fromUtf8("\xF0\x9F\x98\x80") + "z" << -1 << -1
                                                        << false
                                                        << QStringList{QString(QChar(0xD83D)), QString(QChar(0xDE00)), "z"};
    }

    // -1 leaves an option at its default. The whole row is compared, with blanks expected after
    // the listed cells, so a glyph written too far right also fails.
    void drawText()
    {
        QFETCH(int, x);
        QFETCH(QString, text);
        QFETCH(int, maxWidth);
        QFETCH(int, centerInWidth);
        QFETCH(bool, right);
        QFETCH(QStringList, cells);

        TextGrid grid;
        TextGrid::TextOptions options;
        if (maxWidth >= 0)
            options.maxWidth = maxWidth;
        if (centerInWidth >= 0)
            options.centerInWidth = centerInWidth;
        options.rightAlignInWidth = right;
        grid.drawText(x, 3, GridText::marked(text), options);

        for (int column = 0; column < TextGrid::Width; ++column)
            QCOMPARE(grid.cell(column, 3), cells.value(column, QStringLiteral(" ")));
    }

    void textOutsideTheRowsIsIgnored()
    {
        TextGrid grid;
        grid.drawText(0, -1, "a");
        grid.drawText(0, 36, "a");
        QCOMPARE(grid.toEscpBytes().size(), 83);
    }

    // A line replaces text outright, markers included. Two plain lines in different directions
    // join into a crossing.
    void lineMerging_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("afterH");
        QTest::addColumn<QString>("afterV");
        QTest::newRow("blank") << " " << "─" << "│";
        QTest::newRow("text") << "A" << "─" << "│";
        QTest::newRow("text with a marker") << "A" + QString(BOff) << "─" << "│";
        QTest::newRow("─") << "─" << "─" << "┼";
        QTest::newRow("│") << "│" << "┼" << "│";
        // Corners outlast a line in either direction, so a line through the edge row of a frame
        // does not break it.
        for (const char* corner : {"┌", "┐", "└", "┘"})
            QTest::newRow(corner) << corner << corner << corner;
        // A tee survives a line along its single arm but turns into a plain line when one runs
        // along its bar. The last row shows that a crossing does not survive a second line either,
        // so the drawing order matters.
        QTest::newRow("├") << "├" << "├" << "│";
        QTest::newRow("┤") << "┤" << "┤" << "│";
        QTest::newRow("┬") << "┬" << "─" << "┬";
        QTest::newRow("┴") << "┴" << "─" << "┴";
        QTest::newRow("┼") << "┼" << "─" << "│";
    }

    // Reads the cells without encoding, so it sees the result of drawing alone. The vertical line
    // has the same first and last row and covers one cell, as both ends are included.
    void lineMerging()
    {
        QFETCH(QString, before);
        QFETCH(QString, afterH);
        QFETCH(QString, afterV);
        // Row 5 has nothing above or below, so the crossing at column 7 is not refined away.
        TextGrid h;
        h.drawText(7, 5, GridText::marked(before));
        h.drawHLine(5);
        QCOMPARE(h.cell(7, 5), afterH);
        QCOMPARE(h.cell(0, 5), QStringLiteral("─"));

        TextGrid v;
        v.drawText(7, 5, GridText::marked(before));
        v.drawVLine(7, 5, 5);
        QCOMPARE(v.cell(7, 5), afterV);
    }

    // The top edge is always on row 1 and the argument names the bottom row; row 0 stays free.
    void frame()
    {
        TextGrid grid;
        grid.drawBox(4);
        QCOMPARE(rowText(grid, 1, 0, 2), QStringLiteral("┌──"));
        QCOMPARE(rowText(grid, 1, 134, 135), QStringLiteral("─┐"));
        QCOMPARE(grid.cell(0, 2) + grid.cell(135, 3), QStringLiteral("││"));
        QCOMPARE(rowText(grid, 4, 0, 1) + rowText(grid, 4, 134, 135), QStringLiteral("└──┘"));
        QCOMPARE(grid.cell(0, 5), QStringLiteral(" "));
        QCOMPARE(grid.cell(0, 0), QStringLiteral(" "));

        // A bottom edge on or above the top edge leaves no room for a frame, so nothing is drawn.
        for (int bottom : {1, 0, -3}) {
            TextGrid none;
            none.drawBox(bottom);
            QCOMPARE(none.toEscpBytes().size(), 83);
        }
    }

    // Drawing leaves a crossing wherever lines meet, and encoding then removes the arm that has no
    // neighbour. At column 60 nothing continues below row 4, so the crossing there becomes ┴.
    void crossingsBecomeTees()
    {
        TextGrid grid;
        grid.drawBox(10);
        grid.drawHLine(4);          // meets the sides: ├ and ┤
        grid.drawVLine(50, 1, 10);  // through top edge, the line and the bottom edge
        grid.drawVLine(60, 2, 4);   // hangs from the top edge down to the line
        grid.drawVLine(70, 4, 6);   // stands on the line and ends in the open
        // Called for its effect on the cells; before it, the places checked as tees still hold ┼.
        grid.toEscpBytes();
        QCOMPARE(grid.cell(0, 4), QStringLiteral("├"));
        QCOMPARE(grid.cell(135, 4), QStringLiteral("┤"));
        QCOMPARE(grid.cell(50, 1), QStringLiteral("┬"));
        QCOMPARE(grid.cell(50, 4), QStringLiteral("┼"));
        QCOMPARE(grid.cell(50, 10), QStringLiteral("┴"));
        QCOMPARE(grid.cell(60, 1), QStringLiteral("─")); // a line below the top edge does not cross it
        QCOMPARE(grid.cell(60, 4), QStringLiteral("┴"));
        QCOMPARE(grid.cell(70, 4), QStringLiteral("┬"));
        QCOMPARE(grid.cell(70, 6), QStringLiteral("│"));
    }

    void crossingWithTwoArmsStays()
    {
        // A ┼ with arms up and left only (its lines end in it) stays ┼.
        TextGrid grid;
        // The cells to the right and below are blank. With two arms missing no tee fits, so the
        // crossing is left alone.
        grid.drawText(10, 6, "─┼");
        grid.drawText(11, 5, "│");
        grid.toEscpBytes();
        QCOMPARE(grid.cell(11, 6), QStringLiteral("┼"));
        // A box character next to a marker counts as neither a horizontal nor a vertical neighbour.
        TextGrid marked;
        // The cell on the left looks like a line but carries a marker, so it does not count as an
        // arm. Up, down and right remain, which makes ├.
        marked.drawText(10, 6, GridText::marked("─" + QString(BOff)));
        marked.drawText(11, 6, "┼─");
        marked.drawText(11, 5, "│");
        marked.drawText(11, 7, "│");
        marked.toEscpBytes();
        QCOMPARE(marked.cell(11, 6), QStringLiteral("├"));
    }

    void encoding_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("x");
        QTest::addColumn<QByteArray>("row");
        QTest::newRow("leading blanks, no trailing ones") << "abc" << 5 << QByteArray("     abc");
        // Each character outside ASCII becomes one '?', so the columns after it stay aligned. The
        // double line is not among the supported box characters.
        QTest::newRow("non-ASCII prints as ?") << QString::fromUtf8("₹°═é") << 0 << QByteArray("????");
        QTest::newRow("box characters in code page 437")
            << QString::fromUtf8("─│┌┐└┘┬┴├┤┼") << 0 << QByteArray("\xC4\xB3\xDA\xBF\xC0\xD9\xC2\xC1\xC3\xB4\xC5");
        // The length is given because the command that ends double width contains a zero byte,
        // where a C string would stop. The literal is split before AB because both letters are hex
        // digits and would join the escape.
        QTest::newRow("double width bold") << TextGrid::wideBold("AB").markedText() << 0
                                           << QByteArray("\x1B\x57\x01\x1B\x45" "AB\x1B\x57\x00\x1B\x46", 12);
        // The leading blank comes before the bold command, so the style starts at the glyph's own
        // column.
        QTest::newRow("bold") << TextGrid::bold("A").markedText() << 1 << QByteArray(" \x1B\x45" "A\x1B\x46");
        QTest::newRow("closing marker on a space counts as content")
            << BOn + QString("ab") + BOff << 0 << QByteArray("\x1B\x45" "ab\x1B\x46");
        QTest::newRow("markers only print a space") << QString(BOn) + BOff << 0 << QByteArray("\x1B\x45 \x1B\x46");
        // Control characters of a name never reach the printer as commands: each is a blank cell.
        QTest::newRow("ESC @ (reset) and ESC C 1 (page length)")
            << QString::fromLatin1("A\x1B@B\x1B" "C\x01" "D") << 0 << QByteArray("A @B C D");
        QTest::newRow("form feed, line feed, CR, tab") << QString::fromLatin1("a\fb\nc\rd\te") << 0
                                                       << QByteArray("a b c d e");
        // Drawn at column 2, so the two leading blanks and the cell of the NUL make three spaces
        // before x.
        QTest::newRow("NUL, DEL and C1 controls") << QString(QChar(0)) + "x" + QChar(0x7F) + QChar(0x9B) + "y" << 2
                                                  << QByteArray("   x  y");
    }

    void encoding()
    {
        QFETCH(QString, text);
        QFETCH(int, x);
        QFETCH(QByteArray, row);
        TextGrid grid;
        grid.drawText(x, 7, GridText::marked(text));
        const QByteArray page = grid.toEscpBytes();
        QVERIFY(page.startsWith(PageOpening));
        // Exactly one CR LF per row shows that no line break in the drawn text got through.
        QCOMPARE(page.count("\r\n"), 36);
        QCOMPARE(encodedRow(page, 7), row);
    }

    // Column 2 was never drawn and column 3 is a space with a marker. The marker makes that space
    // count as content, so both spaces are sent and not trimmed as trailing blanks.
    void closingMarkerOnASpace()
    {
        TextGrid grid;
        grid.drawText(0, 0, GridText::marked("AB" + QString(BOff))); // "B" + closer
        grid.drawText(3, 0, GridText::marked(QString(" ") + BOff));
        QCOMPARE(encodedRow(grid.toEscpBytes(), 0), QByteArray("AB\x1B\x46  \x1B\x46"));
    }

    // The private-use characters the grid marks its runs with, in a name or a note, are data: they print
    // as '?' and never as ESC W or ESC E, inside a bold run as outside one.
    void markerCharactersOfDataAreNoCommands_data()
    {
        QTest::addColumn<bool>("inBold");
        QTest::addColumn<QByteArray>("row");
        QTest::newRow("plain") << false << QByteArray("A????B");
        QTest::newRow("inside a bold run") << true << QByteArray("\x1B\x45" "A????B\x1B\x46");
    }

    void markerCharactersOfDataAreNoCommands()
    {
        QFETCH(bool, inBold);
        QFETCH(QByteArray, row);
        // Handed over as a plain string and not through GridText::marked(), which is what gives
        // the same characters their meaning as markers in the other tests.
        const QString name = QStringLiteral("A") + QChar(0xE000) + QChar(0xE002) + QChar(0xE003) + QChar(0xE001)
                             + QStringLiteral("B");
        TextGrid grid;
        if (inBold)
            grid.drawText(0, 4, TextGrid::bold(name));
        else
            grid.drawText(0, 4, name);
        QCOMPARE(encodedRow(grid.toEscpBytes(), 4), row);
        // Joined to a run of the grid's own, the data stays data.
        TextGrid joined;
        // The name takes six cells, one for each data character, and C is the seventh. The width
        // of 7 fits exactly, so counting the bold markers too would cut C off.
        joined.drawText(0, 4, name + TextGrid::bold("C"), {.maxWidth = 7});
        QCOMPARE(encodedRow(joined.toEscpBytes(), 4), QByteArray("A????B\x1B\x45" "C\x1B\x46"));
    }

    // The first encoding turns the crossings at both ends of row 9 into tees in the grid itself.
    // The second must find nothing left to change, or printing a page twice would give two
    // different results.
    void encodingIsRepeatable()
    {
        TextGrid grid;
        grid.drawBox(35);
        grid.drawHLine(9);
        const QByteArray first = grid.toEscpBytes();
        QCOMPARE(grid.toEscpBytes(), first);
    }
};

QTEST_GUILESS_MAIN(TextGridTest)
#include "tst_text_grid.moc"

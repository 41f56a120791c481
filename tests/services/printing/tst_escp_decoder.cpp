/*
 * Checks how EscpDecoder turns a printer's ESC/P bytes into text spans with a bold flag. decode()
 * runs over a table of short byte strings and their expected spans, previewFace() pins the font
 * settings that come with the text, and readsAGridPageBack() decodes a page that TextGrid encoded,
 * so a change to either class that breaks their agreement shows up here.
 */
#include <QTest>

#include "services/escp_decoder.h"
#include "services/text_grid.h"

using kelvora::EscpDecoder;
using kelvora::EscpTextSpan;

Q_DECLARE_METATYPE(std::vector<EscpTextSpan>)

namespace {

EscpTextSpan run(const QString& text, bool bold = false) { return {text, bold}; }

} // namespace

class EscpDecoderTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void decode_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<std::vector<EscpTextSpan>>("spans");

        QTest::newRow("empty") << QByteArray() << std::vector<EscpTextSpan>{};
        QTest::newRow("page set-up leaves no text")
            << QByteArray("\x1B\x40\x1B\x74\x01\x1B\x43\x24\x1B\x32\x0F", 11) << std::vector<EscpTextSpan>{};
        // The length is passed because the 0 that ends double width is a NUL byte, and a
        // QByteArray made from the literal alone would stop there.
        QTest::newRow("double width is bold with a space after each character")
            << QByteArray("\x1B\x57\x01\x1B\x45G\x1B\x57\x00\x1B\x46", 11) << std::vector{run("G ", true)};
        // The literals are split because a hex escape takes in the hex digits that follow it:
        // "\x45cd" in one piece would be read as a single escape.
        QTest::newRow("runs split only at bold and width switches")
            << QByteArray("ab\x1B\x45" "cd\x1B\x46" "e\r\nf") << std::vector{run("ab"), run("cd", true), run("e\nf")};
        // With its ESC gone, the command letter and its parameter 0x41 come out as the text "JA".
        QTest::newRow("unknown command: only the ESC is dropped") << QByteArray("\x1B\x4A\x41") << std::vector{run("JA")};
        QTest::newRow("command with a parameter skipped whole at the end") << QByteArray("x\x1B\x74") << std::vector{run("x")};
        QTest::newRow("ESC W without its parameter shows the W") << QByteArray("x\x1B\x57") << std::vector{run("xW")};
        QTest::newRow("lone ESC at the end") << QByteArray("x\x1B") << std::vector{run("x")};
        QTest::newRow("box characters; unknown high byte is a space")
            << QByteArray("\xC4\xC5\xB3\x9C\xF8") << std::vector{run(QString::fromUtf8("─┼│ °"))};
        QTest::newRow("control bytes show as spaces, SI and DC2 vanish")
            << QByteArray("a\x01\x0F\x12" "b\x7F") << std::vector{run("a b ")};
        QTest::newRow("form feed") << QByteArray("a\x0C" "b") << std::vector{run("a\n\n--- PAGE BREAK ---\n\nb")};
        QTest::newRow("initialise does not end bold")
            << QByteArray("\x1B\x45" "a\x1B\x40" "b\x1B\x46") << std::vector{run("ab", true)};
        QTest::newRow("wide line feed gets no space")
            << QByteArray("\x1B\x57\x01" "a\n\x0C", 6) << std::vector{run("a \n\n\n--- PAGE BREAK ---\n\n", true)};
        QTest::newRow("ESC W with any other parameter ends double width")
            << QByteArray("\x1B\x57\x01" "a\x1B\x57\x02" "b") << std::vector{run("a ", true), run("b")};
    }

    void decode()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(std::vector<EscpTextSpan>, spans);
        const kelvora::EscpRichText text = EscpDecoder::decodeToRichText(bytes);
        // QCOMPARE leaves the function when it fails, so the loop below indexes text.spans only
        // when both lists have the same length.
        QCOMPARE(text.spans.size(), spans.size());
        for (size_t i = 0; i < spans.size(); ++i) {
            QCOMPARE(text.spans[i].text, spans[i].text);
            QCOMPARE(text.spans[i].bold, spans[i].bold);
        }
    }

    void previewFace()
    {
        const auto text = EscpDecoder::decodeToRichText(QByteArray("\x1B\x45" "a\x1B\x46" "b"));
        QCOMPARE(text.style.fontFamilies.value(0), QStringLiteral("Courier Prime"));
        QCOMPARE(text.style.fontSize, 13.0);
        QCOMPARE(text.style.lineHeight, 1.2);
        QCOMPARE(text.spans.at(0).weight(), 700);
        QCOMPARE(text.spans.at(1).weight(), 400);
    }

    void readsAGridPageBack()
    {
        // The frame is 136 columns wide: two sides with 134 between them. In row 2 the left side,
        // a blank, "x" and "y" fill columns 0 to 3, so 131 blanks reach the right side at column
        // 135.
        kelvora::TextGrid grid;
        grid.drawBox(3);
        grid.drawText(2, 0, kelvora::TextGrid::wideBold("AB"));
        grid.drawText(2, 2, "x" + kelvora::TextGrid::bold("y"));
        const auto text = EscpDecoder::decodeToRichText(grid.toEscpBytes());
        const QStringList lines = text.plainText().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 37); // 36 rows, each ended by a line feed
        QCOMPARE(lines.at(0), QStringLiteral("  A B "));
        QCOMPARE(lines.at(1), QString::fromUtf8("┌") + QString(134, QChar(0x2500)) + QString::fromUtf8("┐"));
        QCOMPARE(lines.at(2), QString::fromUtf8("│ xy") + QString(131, QLatin1Char(' ')) + QString::fromUtf8("│"));
        // Span 0 holds the two plain blanks left of the text; the blank after each wide letter
        // belongs to the bold span.
        QCOMPARE(text.spans.at(1), run("A B ", true));
    }
};

QTEST_GUILESS_MAIN(EscpDecoderTest)
#include "tst_escp_decoder.moc"

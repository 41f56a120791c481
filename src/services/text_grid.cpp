/*
 * Builds one printed page as a grid of cells in memory and turns it into printer bytes. Drawing
 * calls write straight into cells_, so their order matters: text replaces what it lands on, while
 * lines merge with the box characters already there. Attribute markers in a text become flag bits
 * on cells, and toEscpBytes turns those bits into printer commands around the character. Crossings
 * get their final shape just before encoding, when the neighbours of each one are known.
 */
#include "services/text_grid.h"

#include "services/escp_builder.h"

#include <algorithm>
#include <vector>

namespace kelvora {

namespace {

constexpr char16_t H = u'\u2500';         // ─
constexpr char16_t V = u'\u2502';         // │
constexpr char16_t DownRight = u'\u250C'; // ┌
constexpr char16_t DownLeft = u'\u2510';  // ┐
constexpr char16_t UpRight = u'\u2514';   // └
constexpr char16_t UpLeft = u'\u2518';    // ┘
constexpr char16_t TeeDown = u'\u252C';   // ┬
constexpr char16_t TeeUp = u'\u2534';     // ┴
constexpr char16_t TeeRight = u'\u251C';  // ├
constexpr char16_t TeeLeft = u'\u2524';   // ┤
constexpr char16_t Cross = u'\u253C';     // ┼

// Marker flags of a cell, one bit per marker character.
constexpr std::uint8_t WideOnFlag = 1, WideOffFlag = 2, BoldOnFlag = 4, BoldOffFlag = 8;

bool isControl(char16_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

// Relies on the four marker constants being consecutive code points, WideBoldOn first and BoldOff
// last.
bool isMarker(char16_t c) { return c >= TextGrid::WideBoldOn && c <= TextGrid::BoldOff; }
// Call only for a character that passed isMarker. The distance from WideBoldOn is the bit number,
// so BoldOn (U+E002) gives 1 << 2 = 4, which is BoldOnFlag; the flags and the marker constants
// must keep the same order.
std::uint8_t markerFlag(char16_t c) { return std::uint8_t(1u << (c - TextGrid::WideBoldOn)); }

// The code page 437 byte of a single-line box character, or 0 for any other character.
char boxByte(char16_t c)
{
    // These bytes are above 0x7F and come out negative where char is signed, so a result may only
    // be compared with 0, not tested for being greater.
    switch (c) {
    case H: return char(0xC4);
    case V: return char(0xB3);
    case DownRight: return char(0xDA);
    case DownLeft: return char(0xBF);
    case UpRight: return char(0xC0);
    case UpLeft: return char(0xD9);
    case TeeDown: return char(0xC2);
    case TeeUp: return char(0xC1);
    case TeeRight: return char(0xC3);
    case TeeLeft: return char(0xB4);
    case Cross: return char(0xC5);
    default: return 0;
    }
}

} // namespace

GridText::GridText(const QString& plain) : text_(plain)
{
    // A marker character in data prints as what any character without a glyph prints as.
    for (QChar& c : text_)
        if (isMarker(c.unicode()))
            c = QChar(QChar::ReplacementCharacter);
}

GridText GridText::marked(const QString& text)
{
    // Sets text_ directly, because the constructor would replace the markers this text is meant to
    // keep.
    GridText marked;
    marked.text_ = text;
    return marked;
}

GridText TextGrid::wideBold(const QString& text)
{
    // The inner GridText replaces markers found in the data before the real pair goes round it. An
    // empty text still yields both markers, which drawText places in a cell of their own if
    // nothing else is in the text.
    return GridText::marked(QChar(WideBoldOn) + GridText(text).markedText() + QChar(WideBoldOff));
}

GridText TextGrid::bold(const QString& text)
{
    return GridText::marked(QChar(BoldOn) + GridText(text).markedText() + QChar(BoldOff));
}

// Cell has no default values, so every cell is set to a blank here.
TextGrid::TextGrid() { cells_.fill(Cell{u' ', 0}); }

QString TextGrid::cell(int x, int y) const
{
    if (x < 0 || x >= Width || y < 0 || y >= Height)
        return QStringLiteral(" ");
    const Cell& c = at(x, y);
    QString text;
    if (c.markers & WideOnFlag)
        text += QChar(WideBoldOn);
    if (c.markers & BoldOnFlag)
        text += QChar(BoldOn);
    if (c.ch != 0)
        text += QChar(c.ch);
    if (c.markers & WideOffFlag)
        text += QChar(WideBoldOff);
    if (c.markers & BoldOffFlag)
        text += QChar(BoldOff);
    return text;
}

void TextGrid::set(int x, int y, Cell cell)
{
    if (x < 0 || x >= Width || y < 0 || y >= Height)
        return;
    at(x, y) = cell;
}

void TextGrid::drawText(int x, int y, const GridText& marked, const TextOptions& options)
{
    if (y < 0 || y >= Height)
        return;

    // Glyphs: each character with the markers in front of it; markers left at the end join the last.
    Cell glyphs[Width + 1];
    std::vector<Cell> more; // only for text longer than a row
    int count = 0;
    std::uint8_t pending = 0;
    std::uint8_t closingBeyond = 0; // closing markers of glyphs beyond maxWidth
    // -1 stands for no limit; a negative maxWidth is taken as 0, which draws nothing.
    const int limit = options.maxWidth ? std::max(0, *options.maxWidth) : -1;
    // The fixed array covers indexes 0 to 136 and the vector goes on from there: index 137 is
    // more[0].
    auto glyphAt = [&](int i) -> Cell& { return i <= Width ? glyphs[i] : more[size_t(i - Width - 1)]; };
    const QString& text = marked.markedText();
    for (QChar qc : text) {
        // A control character in a name or a note (ESC, a form feed, a line feed) would reach the printer
        // as a command of its own: it takes a cell as a blank. The page's commands come only from the
        // encoding below.
        const char16_t c = isControl(qc.unicode()) ? u' ' : qc.unicode();
        if (isMarker(c)) {
            pending |= markerFlag(c);
            continue;
        }
        // Glyphs past the limit are counted but not stored, so that count > limit later shows the
        // text was cut. Their opening markers are dropped, while closing ones are collected:
        // without them a run opened before the cut would stay switched on.
        if (limit >= 0 && count >= limit) {
            closingBeyond |= pending & (WideOffFlag | BoldOffFlag);
            pending = 0;
            ++count;
            continue;
        }
        if (count > Width)
            more.push_back(Cell{c, pending});
        else
            glyphs[count] = Cell{c, pending};
        pending = 0;
        ++count;
    }
    if (pending) {
        // A text of markers alone still needs a cell to carry them; character 0 marks it as having
        // no glyph.
        if (count == 0) {
            glyphs[0] = Cell{0, pending};
            count = 1;
        } else if (limit >= 0 && count > limit) {
            closingBeyond |= pending & (WideOffFlag | BoldOffFlag);
        } else {
            glyphAt(count - 1).markers |= pending;
        }
    }
    // Example: bold "ABCDE" with maxWidth 3 counts to 5, and its BoldOff ends up in closingBeyond.
    // The count goes back to 3 and C receives the BoldOff.
    if (limit >= 0 && count > limit) {
        count = limit;
        if (count > 0)
            glyphAt(count - 1).markers |= closingBeyond;
    }

    // Ten glyphs centred in 136 columns start at x + 63; five aligned right in 12 start at x + 7.
    // A text wider than its room starts at x, never left of it. Right alignment without maxWidth
    // has no effect.
    int start = x;
    if (options.centerInWidth)
        start = x + std::max(0, (*options.centerInWidth - count) / 2);
    else if (options.rightAlignInWidth && options.maxWidth)
        start = x + std::max(0, *options.maxWidth - count);

    for (int i = 0; i < count; ++i) {
        const int column = start + i;
        if (column >= 0 && column < Width)
            at(column, y) = glyphAt(i);
    }
}

// Adds one horizontal or vertical line piece to a cell and merges it with the line there: V drawn
// on H, or H on V, gives Cross.
void TextGrid::setBoxChar(int x, int y, char16_t line)
{
    if (x < 0 || x >= Width || y < 0 || y >= Height)
        return;
    if (line != H && line != V)
        return;
    Cell& cell = at(x, y);
    // A cell with markers counts as text even if it holds a box character, so the line replaces
    // it.
    const char16_t c = cell.markers == 0 ? cell.ch : u'\0';
    char16_t result = line;
    switch (c) {
    case H: result = line == H ? H : Cross; break;
    case V: result = line == H ? Cross : V; break;
    case DownRight:
    case DownLeft:
    case UpRight:
    case UpLeft: return; // corners are never overwritten by a line
    case TeeRight:
    case TeeLeft:
        if (line == H)
            return;
        result = V;
        break;
    case TeeDown:
    case TeeUp:
        if (line == V)
            return;
        result = H;
        break;
    default: result = line; break; // blank, text, or a crossing
    }
    cell = Cell{result, 0};
}

void TextGrid::drawBox(int bottom)
{
    if (bottom <= 1)
        return;
    set(0, 1, Cell{DownRight, 0});
    set(Width - 1, 1, Cell{DownLeft, 0});
    set(0, bottom, Cell{UpRight, 0});
    set(Width - 1, bottom, Cell{UpLeft, 0});
    // The corners are already in place and these loops pass them by. The edges go through
    // setBoxChar so that lines drawn earlier become crossings instead of being wiped out.
    for (int x = 1; x <= Width - 2; ++x) {
        setBoxChar(x, 1, H);
        setBoxChar(x, bottom, H);
    }
    for (int y = 2; y <= bottom - 1; ++y) {
        setBoxChar(0, y, V);
        setBoxChar(Width - 1, y, V);
    }
}

void TextGrid::drawHLine(int y)
{
    // The line also crosses columns 0 and 135. On a frame's left side V becomes Cross there, and
    // refineBorders makes it TeeRight, since nothing lies to its left.
    for (int x = 0; x < Width; ++x)
        setBoxChar(x, y, H);
}

void TextGrid::drawVLine(int x, int fromY, int toY)
{
    for (int y = fromY; y <= toY; ++y)
        setBoxChar(x, y, V);
}

// Any box character except V counts, corners and tees included, whichever way their arms point.
bool TextGrid::isH(const Cell& cell) { return cell.markers == 0 && cell.ch != V && boxByte(cell.ch) != 0; }

bool TextGrid::isV(const Cell& cell) { return cell.markers == 0 && cell.ch != H && boxByte(cell.ch) != 0; }

// Changes cells in place while scanning. That is sound because a tee counts for isH and isV just
// as the crossing did, so an earlier change can't alter a later decision. A crossing lacking two
// or more arms stays as it is.
void TextGrid::refineBorders()
{
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            Cell& cell = at(x, y);
            if (cell.ch != Cross || cell.markers != 0)
                continue;
            const bool up = y > 0 && isV(at(x, y - 1));
            const bool down = y < Height - 1 && isV(at(x, y + 1));
            const bool left = x > 0 && isH(at(x - 1, y));
            const bool right = x < Width - 1 && isH(at(x + 1, y));
            if (!up && down && left && right)
                cell.ch = TeeDown;
            else if (up && !down && left && right)
                cell.ch = TeeUp;
            else if (up && down && !left && right)
                cell.ch = TeeRight;
            else if (up && down && left && !right)
                cell.ch = TeeLeft;
        }
    }
}

QByteArray TextGrid::toEscpBytes()
{
    refineBorders();

    EscpBuilder out;
    out.reserve(11 + Height * (Width + 2) + 64);
    out.init();
    out.setCP437();
    out.setPageLength();
    out.setLineSpacing6LPI();
    out.setCondensed();

    const Cell blank{u' ', 0};
    char row[Width * 11 + 2];
    for (int y = 0; y < Height; ++y) {
        // Trailing blanks are not sent. A blank with a marker differs from the plain one and is
        // kept, so its command still goes out. An empty row ends with last at -1 and sends only CR
        // LF, which keeps the rows below in position.
        int last = Width - 1;
        while (last >= 0 && at(last, y) == blank)
            --last;
        char* p = row;
        for (int x = 0; x <= last; ++x) {
            const Cell& s = at(x, y);
            if (s.markers & WideOnFlag)
                p = std::copy_n("\x1B\x57\x01\x1B\x45", 5, p);
            if (s.markers & BoldOnFlag)
                p = std::copy_n("\x1B\x45", 2, p);
            // A markers-only cell prints a space so that later columns stay aligned. Characters
            // that are neither ASCII nor box characters print as '?'.
            if (s.ch == 0)
                *p++ = ' ';
            else if (const char box = boxByte(s.ch))
                *p++ = box;
            else
                *p++ = s.ch < 128 ? static_cast<char>(s.ch) : '?';
            // The length is given because this command contains a zero byte, where a C string
            // would end.
            if (s.markers & WideOffFlag)
                p = std::copy_n("\x1B\x57\x00\x1B\x46", 5, p);
            if (s.markers & BoldOffFlag)
                p = std::copy_n("\x1B\x46", 2, p);
        }
        *p++ = '\r';
        *p++ = '\n';
        out.appendBytes(row, p - row);
    }
    return out.build();
}

} // namespace kelvora

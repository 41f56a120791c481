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

// The code page 437 byte of a single-line box character, or 0 for any other character.
char boxByte(char16_t c)
{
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

bool isMarker(char16_t c) { return c >= TextGrid::WideBoldOn && c <= TextGrid::BoldOff; }

bool holds(const std::u16string& cell, char16_t c) { return cell.find(c) != std::u16string::npos; }

bool isBlank(const std::u16string& cell) { return cell.size() == 1 && cell[0] == u' '; }

} // namespace

TextGrid::TextGrid() { cells_.fill(Cell(1, u' ')); }

QString TextGrid::cell(int x, int y) const
{
    if (x < 0 || x >= Width || y < 0 || y >= Height)
        return QStringLiteral(" ");
    const Cell& c = at(x, y);
    return QString::fromUtf16(c.data(), static_cast<qsizetype>(c.size()));
}

void TextGrid::set(int x, int y, Cell text)
{
    if (x < 0 || x >= Width || y < 0 || y >= Height)
        return;
    at(x, y) = std::move(text);
}

void TextGrid::drawText(int x, int y, const QString& text, const TextOptions& options)
{
    if (y < 0 || y >= Height)
        return;

    std::vector<Cell> glyphs;
    glyphs.reserve(static_cast<size_t>(text.size()));
    Cell pending;
    for (QChar qc : text) {
        const char16_t c = qc.unicode();
        if (isMarker(c)) {
            pending.push_back(c);
            continue;
        }
        pending.push_back(c);
        glyphs.push_back(std::move(pending));
        pending.clear();
    }
    if (!pending.empty()) {
        if (glyphs.empty())
            glyphs.push_back(std::move(pending));
        else
            glyphs.back() += pending;
    }

    if (options.maxWidth && static_cast<int>(glyphs.size()) > *options.maxWidth) {
        const size_t keep = static_cast<size_t>(std::max(0, *options.maxWidth));
        Cell closing;
        for (size_t i = keep; i < glyphs.size(); ++i)
            for (char16_t c : glyphs[i])
                if (c == WideBoldOff || c == BoldOff)
                    closing.push_back(c);
        glyphs.resize(keep);
        if (!glyphs.empty())
            glyphs.back() += closing;
    }

    const int count = static_cast<int>(glyphs.size());
    int start = x;
    if (options.centerInWidth)
        start = x + std::max(0, (*options.centerInWidth - count) / 2);
    else if (options.rightAlignInWidth && options.maxWidth)
        start = x + std::max(0, *options.maxWidth - count);

    for (int i = 0; i < count; ++i) {
        const int column = start + i;
        if (column >= 0 && column < Width)
            at(column, y) = std::move(glyphs[static_cast<size_t>(i)]);
    }
}

void TextGrid::setBoxChar(int x, int y, char16_t line)
{
    if (x < 0 || x >= Width || y < 0 || y >= Height)
        return;
    if (line != H && line != V)
        return;
    Cell& cell = at(x, y);
    const char16_t c = cell.size() == 1 ? cell[0] : u'\0';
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
    case Cross: result = line; break;
    default: result = line; break; // blank or text
    }
    cell.assign(1, result);
}

void TextGrid::drawBox(int bottom)
{
    if (bottom <= 1)
        return;
    set(0, 1, Cell(1, DownRight));
    set(Width - 1, 1, Cell(1, DownLeft));
    set(0, bottom, Cell(1, UpRight));
    set(Width - 1, bottom, Cell(1, UpLeft));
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
    for (int x = 0; x < Width; ++x)
        setBoxChar(x, y, H);
}

void TextGrid::drawVLine(int x, int fromY, int toY)
{
    for (int y = fromY; y <= toY; ++y)
        setBoxChar(x, y, V);
}

bool TextGrid::isH(const Cell& cell) { return cell.size() == 1 && cell[0] != V && boxByte(cell[0]) != 0; }

bool TextGrid::isV(const Cell& cell) { return cell.size() == 1 && cell[0] != H && boxByte(cell[0]) != 0; }

void TextGrid::refineBorders()
{
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            Cell& cell = at(x, y);
            if (cell.size() != 1 || cell[0] != Cross)
                continue;
            const bool up = y > 0 && isV(at(x, y - 1));
            const bool down = y < Height - 1 && isV(at(x, y + 1));
            const bool left = x > 0 && isH(at(x - 1, y));
            const bool right = x < Width - 1 && isH(at(x + 1, y));
            if (!up && down && left && right)
                cell[0] = TeeDown;
            else if (up && !down && left && right)
                cell[0] = TeeUp;
            else if (up && down && !left && right)
                cell[0] = TeeRight;
            else if (up && down && left && !right)
                cell[0] = TeeLeft;
        }
    }
}

QByteArray TextGrid::toEscpBytes()
{
    refineBorders();

    EscpBuilder out;
    out.reserve(11 + Height * (Width + 8));
    out.init();
    out.setCP437();
    out.setPageLength();
    out.setLineSpacing6LPI();
    out.setCondensed();

    for (int y = 0; y < Height; ++y) {
        int last = Width - 1;
        while (last >= 0 && isBlank(at(last, y)))
            --last;
        for (int x = 0; x <= last; ++x) {
            const Cell& s = at(x, y);
            if (isBlank(s)) {
                out.appendByte(' ');
                continue;
            }
            if (holds(s, WideBoldOn))
                out.appendBytes(QByteArray("\x1B\x57\x01\x1B\x45", 5));
            if (holds(s, BoldOn))
                out.appendBytes(QByteArray("\x1B\x45", 2));
            char16_t c = 0;
            bool empty = true;
            for (char16_t u : s) {
                if (!isMarker(u)) {
                    c = u;
                    empty = false;
                    break;
                }
            }
            if (empty)
                out.appendByte(' ');
            else if (const char box = boxByte(c))
                out.appendByte(box);
            else
                out.appendByte(c < 128 ? static_cast<char>(c) : '?');
            if (holds(s, WideBoldOff))
                out.appendBytes(QByteArray("\x1B\x57\x00\x1B\x46", 5));
            if (holds(s, BoldOff))
                out.appendBytes(QByteArray("\x1B\x46", 2));
        }
        out.appendBytes(QByteArray("\r\n", 2));
    }
    return out.build();
}

} // namespace kelvora

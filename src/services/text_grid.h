#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace kelvora {

// A text for the grid, with runs in bold or double width bold. Every character of a plain text is data:
// one in the range of the grid's attribute markers prints as '?', so a name never switches the printer
// into bold or double width. Runs are made only by TextGrid::bold() and wideBold() (and marked(), which
// reads markers in a text of the grid's own), and joined with +.
class GridText {
public:
    GridText() = default;
    GridText(const QString& plain);
    GridText(const char* plain) : GridText(QString::fromUtf8(plain)) {}

    // `text` as it is: its marker characters are markers. For texts the program itself writes.
    static GridText marked(const QString& text);

    const QString& markedText() const { return text_; }
    GridText& operator+=(const GridText& other)
    {
        text_ += other.text_;
        return *this;
    }
    friend GridText operator+(GridText a, const GridText& b) { return a += b; }

private:
    QString text_;
};

// Placement of a text: cut after maxWidth glyphs; centre in centerInWidth columns (this wins), or
// align right within maxWidth columns.
struct TextGridTextOptions {
    std::optional<int> maxWidth;
    std::optional<int> centerInWidth;
    bool rightAlignInWidth = false;
};

// One dot-matrix page as a grid of 136 x 36 character cells, encoded as ESC/P bytes.
//
// A cell holds a blank, one printable character (possibly with attribute markers around it), or one of
// the eleven single-line box characters. Lines merge where they cross; the encoding turns crossings
// with a missing arm into tees.
class TextGrid {
public:
    static constexpr int Width = 136;
    static constexpr int Height = 36;

    // Attribute markers: private-use characters that take no cell of their own, read only in a
    // GridText::marked() text. The opening marker goes in front of a run's first character and the
    // closing one behind its last.
    static constexpr char16_t WideBoldOn = u'\uE000';
    static constexpr char16_t WideBoldOff = u'\uE001';
    static constexpr char16_t BoldOn = u'\uE002';
    static constexpr char16_t BoldOff = u'\uE003';

    // `text` (all of it data) as one run in double width bold, or in bold.
    static GridText wideBold(const QString& text);
    static GridText bold(const QString& text);

    using TextOptions = TextGridTextOptions;

    TextGrid();

    // Writes text into row y from column x, one character a cell; the markers of its runs ride on their
    // neighbour. A control character (below 0x20, DEL, 0x80-0x9F) is written as a blank.
    // Text beyond maxWidth is cut (closing markers of the cut part are kept); cells outside are dropped.
    void drawText(int x, int y, const GridText& text, const TextOptions& options = {});
    // A frame over all columns from row 1 down to the bottom row.
    void drawBox(int bottom);
    void drawHLine(int y);
    void drawVLine(int x, int fromY, int toY);

    // Refines the borders (the grid keeps them) and returns the page as ESC/P bytes: the printer set-up,
    // then 36 rows each ended by CR LF.
    QByteArray toEscpBytes();

    // The text of one cell (a blank outside the grid).
    QString cell(int x, int y) const;

private:
    // One cell: a character (0 when the cell holds markers only) and the markers riding on it. Only
    // which markers are present matters to the encoding, so they are kept as flags.
    struct Cell {
        char16_t ch;
        std::uint8_t markers;

        bool operator==(const Cell&) const = default;
    };

    Cell& at(int x, int y) { return cells_[static_cast<size_t>(y) * Width + static_cast<size_t>(x)]; }
    const Cell& at(int x, int y) const { return cells_[static_cast<size_t>(y) * Width + static_cast<size_t>(x)]; }

    void set(int x, int y, Cell cell);
    void setBoxChar(int x, int y, char16_t line);
    void refineBorders();
    static bool isH(const Cell& cell);
    static bool isV(const Cell& cell);

    std::array<Cell, static_cast<size_t>(Width) * Height> cells_;
};

} // namespace kelvora

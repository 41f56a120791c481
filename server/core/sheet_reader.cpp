/*
 * Turns the bytes of a CSV text or an xlsx workbook into rows of text, under shared limits on
 * rows, columns and cells. The CSV reader walks the text once, character by character. The
 * workbook reader unpacks the shared strings first, since cells refer to them by index, and both
 * parts draw on one budget of unpacked bytes. In either format an empty row stays as an empty
 * list, so later rows keep their place. Going over a limit ends the read with an error, not a
 * shortened result.
 */
#include "core/sheet_reader.h"
#include "core/sheet_reader_detail.h"

#include <QXmlStreamReader>

#include <zip.h>

#include <algorithm>
#include <memory>

namespace kelvora::server {

using namespace sheet_detail;

std::optional<SheetRows> readCsv(const QByteArray& bytes, SheetError* error)
{
    QString text = QString::fromUtf8(bytes);
    // A byte order mark left in place would become part of the first cell.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    SheetRows rows;
    QStringList row;
    QString cell;
    bool quoted = false;
    // Set by a comma or an opening quote, so a row of empty cells can be told from a blank line.
    bool any = false;
    qint64 cells = 0;
    // False when the row may not take one more cell.
    const auto addCell = [&] {
        if (row.size() >= SheetLimits::kMaxColumns || cells >= SheetLimits::kMaxCells)
            return false;
        row << cell;
        ++cells;
        cell.clear();
        return true;
    };
    const auto endRow = [&] {
        if (int(rows.size()) >= SheetLimits::kMaxRows)
            return false;
        // addCell() has to run first, as last() needs a cell. A blank line holds one empty cell
        // and becomes an empty list, while "," stays as two empty cells.
        rows.push_back(any || !row.last().isEmpty() ? row : QStringList{});
        row.clear();
        any = false;
        return true;
    };
    const auto limitError = [&] {
        return tooLarge(error, int(rows.size()) >= SheetLimits::kMaxRows ? tooManyRows()
                                   : cells >= SheetLimits::kMaxCells     ? tooManyCells()
                                                                         : tooManyColumns());
    };
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        // Inside quotes, commas and line breaks are plain text, and a doubled quote stands for
        // one: "a ""b""" reads as a "b".
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < n && text.at(i + 1) == QLatin1Char('"')) {
                    cell += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cell += c;
            }
            continue;
        }
        // A quote opens only while the cell is empty, so the one in 5" is kept as text.
        if (c == QLatin1Char('"') && cell.isEmpty()) {
            quoted = true;
            any = true;
        } else if (c == QLatin1Char(',')) {
            if (!addCell())
                return limitError();
            any = true;
        } else if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            // CR LF counts as one break; taken as two it would add a blank row after each line.
            if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            if (!addCell() || !endRow())
                return limitError();
        } else {
            cell += c;
        }
    }
    // Takes in a last line without a line break; "a," still gets its empty second cell here
    // through `any`. A text ending in a break adds no further row, and an unclosed quote keeps
    // what it gathered.
    if (any || !cell.isEmpty()) {
        if (!addCell() || !endRow())
            return limitError();
    }
    return rows;
}

namespace {

// Closing the archive also frees the source it was opened from.
struct ZipCloser {
    void operator()(zip_t* z) const { zip_close(z); }
};

struct ZipFileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

// One part of the workbook, inflated a piece at a time and never past the limits, whatever size its
// header claims: nullopt when it is missing or unreadable (error not set) or too large (error set).
// `budget` is what the parts read so far left of the total.
std::optional<QByteArray> entry(zip_t* archive, const char* name, qint64& budget, SheetError* error)
{
    zip_stat_t stat;
    zip_stat_init(&stat);
    // Both sizes must be known, as the limit and the packing ratio are worked out from them.
    if (zip_stat(archive, name, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE) || !(stat.valid & ZIP_STAT_COMP_SIZE))
        return std::nullopt;
    const auto refuse = [&](const QString& why) -> std::optional<QByteArray> {
        if (error)
            *error = SheetError{SheetError::Kind::TooLarge, why};
        return std::nullopt;
    };
    const QString part = QString::fromLatin1(name);
    const qint64 limit = std::min(SheetLimits::kMaxEntryBytes, budget);
    // The claimed sizes are checked first, the bytes as they come next: a header may lie.
    if (stat.size > quint64(limit))
        return refuse(QStringLiteral("%1 is too large when unpacked").arg(part));
    // A small part may pack well; past a megabyte, a part packed tighter than any sheet is a bomb.
    const auto packedTooTight = [&](qint64 inflated) {
        // A 2 MiB part stored in 1024 bytes has a ratio of 2048. The max() keeps a claimed packed
        // size of 0 from dividing by zero.
        return inflated > (qint64(1) << 20) && inflated / std::max<qint64>(1, qint64(stat.comp_size)) > SheetLimits::kMaxEntryRatio;
    };
    // The size is within the limit by now, so the cast to a signed number can't turn it negative.
    if (packedTooTight(qint64(stat.size)))
        return refuse(QStringLiteral("%1 is packed too tightly to be a sheet").arg(part));
    std::unique_ptr<zip_file_t, ZipFileCloser> file(zip_fopen(archive, name, 0));
    if (!file)
        return std::nullopt;
    QByteArray data;
    data.reserve(qsizetype(std::min<quint64>(stat.size, quint64(limit))));
    char piece[64 * 1024];
    for (;;) {
        const zip_int64_t read = zip_fread(file.get(), piece, sizeof piece);
        if (read < 0)
            return std::nullopt;
        if (read == 0)
            break;
        // Checked before the piece is added, so the data held never exceeds the limit.
        if (data.size() + read > limit)
            return refuse(QStringLiteral("%1 is too large when unpacked").arg(part));
        data.append(piece, qsizetype(read));
        if (packedTooTight(data.size()))
            return refuse(QStringLiteral("%1 is packed too tightly to be a sheet").arg(part));
    }
    // A part shorter or longer than its header says counts as unreadable, and only a part read
    // whole is charged to the budget.
    if (quint64(data.size()) != stat.size)
        return std::nullopt;
    budget -= data.size();
    return data;
}

// The text of an element holding <t> runs (a shared string, an inline string), up to its end.
QString runsText(QXmlStreamReader& xml, QStringView endName)
{
    QString text;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("t"))
            text += xml.readElementText();
        else if (xml.isEndElement() && xml.name() == endName)
            break;
    }
    return text;
}

// "BC12" -> 54 (0-based column); -1 for none; kMaxColumns or more for a column past the limit (the
// letters are not read further than that, so no reference overflows).
int columnOf(QStringView ref)
{
    int column = 0;
    bool any = false;
    for (QChar c : ref) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) {
            // Letters are digits from 1 to 26: B gives 2, then C gives 2 * 26 + 3 = 55, and the
            // return takes off one.
            column = column * 26 + (c.unicode() - 'A' + 1);
            any = true;
            if (column > SheetLimits::kMaxColumns)
                return SheetLimits::kMaxColumns;
        } else {
            break;
        }
    }
    return any ? column - 1 : -1;
}

} // namespace

std::optional<SheetRows> readXlsx(const QByteArray& bytes, SheetError* error)
{
    const auto fail = [error](const QString& why) { return refused(error, SheetError::Kind::Unreadable, why); };
    zip_error_t zipError;
    zip_error_init(&zipError);
    // The 0 leaves the bytes with the caller: libzip reads them in place, so they must outlive the
    // archive.
    zip_source_t* source = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &zipError);
    if (!source)
        return fail(QStringLiteral("not a workbook"));
    std::unique_ptr<zip_t, ZipCloser> archive(zip_open_from_source(source, ZIP_RDONLY, &zipError));
    if (!archive) {
        // Only a successful open takes over the source; after a failed one it must be freed here.
        zip_source_free(source);
        return fail(QStringLiteral("not a workbook"));
    }
    qint64 budget = SheetLimits::kMaxTotalBytes;
    SheetError entryError;
    std::vector<QString> shared;
    if (const auto strings = entry(archive.get(), "xl/sharedStrings.xml", budget, &entryError)) {
        QXmlStreamReader xml(*strings);
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("si")) {
                if (int(shared.size()) >= SheetLimits::kMaxSharedStrings)
                    return tooLarge(error, QStringLiteral("the workbook has more than %L1 texts").arg(SheetLimits::kMaxSharedStrings));
                shared.push_back(runsText(xml, u"si"));
            }
        }
        if (xml.hasError())
            return fail(QStringLiteral("unreadable shared strings"));
    } else if (!entryError.message.isEmpty()) {
        return refused(error, entryError.kind, entryError.message);
    }
    const auto sheet = entry(archive.get(), "xl/worksheets/sheet1.xml", budget, &entryError);
    if (!sheet && !entryError.message.isEmpty())
        return refused(error, entryError.kind, entryError.message);
    if (!sheet)
        return fail(QStringLiteral("the workbook has no first sheet"));
    SheetRows rows;
    qint64 cells = 0;
    QXmlStreamReader xml(*sheet);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("row")) {
            // Rows carry their number: missing ones stay as empty rows.
            bool numbered = false;
            const qint64 number = xml.attributes().value(QLatin1String("r")).toLongLong(&numbered);
            if (numbered && number > SheetLimits::kMaxRows)
                return tooLarge(error, tooManyRows());
            // With two rows read, a row numbered 5 first adds two empty ones and then becomes the
            // fifth itself. The check above keeps a huge number from filling memory here.
            while (numbered && number > 0 && qint64(rows.size()) < number - 1)
                rows.emplace_back();
            if (int(rows.size()) >= SheetLimits::kMaxRows)
                return tooLarge(error, tooManyRows());
            rows.emplace_back();
        } else if (xml.name() == QLatin1String("c") && !rows.empty()) {
            const QString type = xml.attributes().value(QLatin1String("t")).toString();
            int column = columnOf(xml.attributes().value(QLatin1String("r")));
            if (column >= SheetLimits::kMaxColumns)
                return tooLarge(error, tooManyColumns());
            QString value;
            if (type == QLatin1String("inlineStr")) {
                value = runsText(xml, u"c");
            } else {
                // Keeps only the stored value, so a formula's text is passed over and its saved
                // result is read.
                while (!xml.atEnd()) {
                    xml.readNext();
                    if (xml.isStartElement() && xml.name() == QLatin1String("v"))
                        value = xml.readElementText();
                    else if (xml.isEndElement() && xml.name() == QLatin1String("c"))
                        break;
                }
                if (type == QLatin1String("s")) {
                    const qsizetype at = value.toLongLong();
                    // An index outside the table gives an empty cell.
                    value = at >= 0 && at < qsizetype(shared.size()) ? shared[size_t(at)] : QString();
                }
            }
            QStringList& row = rows.back();
            // A cell without a usable reference goes right after the row's last one, which is why
            // the column limit is checked again below.
            if (column < 0)
                column = int(row.size());
            if (column >= SheetLimits::kMaxColumns)
                return tooLarge(error, tooManyColumns());
            // Padding counts too: a cell in F (column 5) of a row with two cells adds 6 - 2 = 4,
            // three empty ones and itself. A column already filled adds 0, and its value is
            // replaced.
            const qint64 added = std::max<qint64>(0, column + 1 - row.size());
            if (cells + added > SheetLimits::kMaxCells)
                return tooLarge(error, tooManyCells());
            cells += added;
            while (row.size() < column)
                row << QString();
            if (row.size() == column)
                row << value;
            else
                row[column] = value;
        }
    }
    // Broken XML ends the loop like a normal end, so without this check a damaged sheet would pass
    // as a shorter one.
    if (xml.hasError())
        return fail(QStringLiteral("unreadable sheet"));
    return rows;
}

}  // namespace kelvora::server

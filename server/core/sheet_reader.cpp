#include "core/sheet_reader.h"

#include <QFile>
#include <QTemporaryFile>
#include <QXmlStreamReader>

#include <freexl.h>
#include <zip.h>

#include <algorithm>
#include <memory>

namespace kelvora::server {

namespace {

std::optional<SheetRows> refused(SheetError* error, SheetError::Kind kind, const QString& why)
{
    if (error)
        *error = SheetError{kind, why};
    return std::nullopt;
}

std::optional<SheetRows> tooLarge(SheetError* error, const QString& why)
{
    return refused(error, SheetError::Kind::TooLarge, why);
}

QString tooManyRows()
{
    return QStringLiteral("the file has more than %L1 rows").arg(SheetLimits::kMaxRows);
}

QString tooManyColumns()
{
    return QStringLiteral("a row has more than %1 columns").arg(SheetLimits::kMaxColumns);
}

QString tooManyCells()
{
    return QStringLiteral("the file has more than %L1 cells").arg(SheetLimits::kMaxCells);
}

}  // namespace

std::optional<SheetRows> readCsv(const QByteArray& bytes, SheetError* error)
{
    QString text = QString::fromUtf8(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    SheetRows rows;
    QStringList row;
    QString cell;
    bool quoted = false;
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
        if (c == QLatin1Char('"') && cell.isEmpty()) {
            quoted = true;
            any = true;
        } else if (c == QLatin1Char(',')) {
            if (!addCell())
                return limitError();
            any = true;
        } else if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            if (!addCell() || !endRow())
                return limitError();
        } else {
            cell += c;
        }
    }
    if (any || !cell.isEmpty()) {
        if (!addCell() || !endRow())
            return limitError();
    }
    return rows;
}

namespace {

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
        return inflated > (qint64(1) << 20) && inflated / std::max<qint64>(1, qint64(stat.comp_size)) > SheetLimits::kMaxEntryRatio;
    };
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
        if (data.size() + read > limit)
            return refuse(QStringLiteral("%1 is too large when unpacked").arg(part));
        data.append(piece, qsizetype(read));
        if (packedTooTight(data.size()))
            return refuse(QStringLiteral("%1 is packed too tightly to be a sheet").arg(part));
    }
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
    zip_source_t* source = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &zipError);
    if (!source)
        return fail(QStringLiteral("not a workbook"));
    std::unique_ptr<zip_t, ZipCloser> archive(zip_open_from_source(source, ZIP_RDONLY, &zipError));
    if (!archive) {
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
                while (!xml.atEnd()) {
                    xml.readNext();
                    if (xml.isStartElement() && xml.name() == QLatin1String("v"))
                        value = xml.readElementText();
                    else if (xml.isEndElement() && xml.name() == QLatin1String("c"))
                        break;
                }
                if (type == QLatin1String("s")) {
                    const qsizetype at = value.toLongLong();
                    value = at >= 0 && at < qsizetype(shared.size()) ? shared[size_t(at)] : QString();
                }
            }
            QStringList& row = rows.back();
            if (column < 0)
                column = int(row.size());
            if (column >= SheetLimits::kMaxColumns)
                return tooLarge(error, tooManyColumns());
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
    if (xml.hasError())
        return fail(QStringLiteral("unreadable sheet"));
    return rows;
}

namespace {

// ---- .xls: the compound file's streams, walked before FreeXL opens it --------------------------------

constexpr quint32 kEndOfChain = 0xFFFFFFFE;

quint16 le16(const QByteArray& b, qsizetype at)
{
    return quint16(quint8(b[at]) | quint8(b[at + 1]) << 8);
}

quint32 le32(const QByteArray& b, qsizetype at)
{
    return quint32(le16(b, at)) | quint32(le16(b, at + 2)) << 16;
}

// A compound file read only as far as finding its streams: every sector number and chain is checked
// against the file, so a looping or out-of-range chain ends the walk instead of the server.
class Compound {
public:
    explicit Compound(const QByteArray& bytes) : bytes_(bytes) {}

    bool open()
    {
        static const QByteArray signature = QByteArray::fromHex("D0CF11E0A1B11AE1");
        if (bytes_.size() < 512 || !bytes_.startsWith(signature))
            return false;
        const quint16 shift = le16(bytes_, 30);
        const quint16 miniShift = le16(bytes_, 32);
        if ((shift != 9 && shift != 12) || miniShift != 6)
            return false;
        sectorSize_ = qsizetype(1) << shift;
        // A last sector cut short reads as if padded with zeros.
        if (const qsizetype cut = bytes_.size() % sectorSize_)
            bytes_.append(QByteArray(sectorSize_ - cut, '\0'));
        if (bytes_.size() < 2 * sectorSize_)
            return false;
        sectors_ = quint32(bytes_.size() / sectorSize_ - 1);
        miniCutoff_ = le32(bytes_, 56);
        // The sectors of the allocation table: 109 named in the header, the rest in a chain of their own.
        std::vector<quint32> fatSectors;
        for (int i = 0; i < 109; ++i)
            if (const quint32 s = le32(bytes_, 76 + 4 * i); s < sectors_)
                fatSectors.push_back(s);
        quint32 difat = le32(bytes_, 68);
        for (quint32 steps = 0; difat < sectors_; ++steps) {
            if (steps > sectors_)
                return false;
            const qsizetype at = offsetOf(difat);
            const int perSector = int(sectorSize_ / 4) - 1;
            for (int i = 0; i < perSector; ++i)
                if (const quint32 s = le32(bytes_, at + 4 * i); s < sectors_)
                    fatSectors.push_back(s);
            difat = le32(bytes_, at + 4 * perSector);
        }
        if (fatSectors.size() > sectors_)
            return false;
        for (quint32 s : fatSectors)
            for (qsizetype i = 0; i < sectorSize_ / 4; ++i)
                fat_.push_back(le32(bytes_, offsetOf(s) + 4 * i));
        const std::optional<QByteArray> directory = chain(le32(bytes_, 48), fat_, sectorSize_, bytes_, 0);
        if (!directory)
            return false;
        for (qsizetype at = 0; at + 128 <= directory->size(); at += 128)
            entries_.push_back(directory->mid(at, 128));
        if (entries_.empty() || quint8(entries_[0][66]) != 5)
            return false;
        // The small streams: the root entry's stream, cut in 64-byte pieces by the mini table.
        if (const auto miniFat = chain(le32(bytes_, 60), fat_, sectorSize_, bytes_, 0)) {
            for (qsizetype i = 0; i + 4 <= miniFat->size(); i += 4)
                miniFat_.push_back(le32(*miniFat, i));
        }
        miniStream_ = chain(le32(entries_[0], 116), fat_, sectorSize_, bytes_, 0).value_or(QByteArray());
        return true;
    }

    // The streams named `name` (letter case aside), each cut to its stated size; nullopt when one of
    // them cannot be read.
    std::optional<std::vector<QByteArray>> streams(QStringView name) const
    {
        std::vector<QByteArray> found;
        for (const QByteArray& e : entries_) {
            const int nameUnits = std::max(0, std::min<int>(le16(e, 64), 64) / 2 - 1);
            QString entryName;
            for (int i = 0; i < nameUnits; ++i)
                entryName += QChar(le16(e, 2 * i));
            if (quint8(e[66]) != 2 || entryName.compare(name, Qt::CaseInsensitive) != 0)
                continue;
            const quint32 start = le32(e, 116);
            const quint32 size = le32(e, 120);
            if (size == 0) {
                found.emplace_back();
                continue;
            }
            const std::optional<QByteArray> data = size < miniCutoff_ ? chain(start, miniFat_, 64, miniStream_, size)
                                                                      : chain(start, fat_, sectorSize_, bytes_, size);
            if (!data)
                return std::nullopt;
            found.push_back(*data);
        }
        return found;
    }

private:
    qsizetype offsetOf(quint32 sector) const { return (qsizetype(sector) + 1) * sectorSize_; }

    // The bytes of the chain from `start` through `table`, in pieces of `piece` bytes of `from` (the
    // file, whose first piece is its header, or the mini stream); `size` bytes of it when not 0.
    static std::optional<QByteArray> chain(quint32 start, const std::vector<quint32>& table, qsizetype piece,
                                           const QByteArray& from, quint32 size)
    {
        const bool file = piece >= 512;
        const qsizetype pieces = (from.size() - (file ? piece : 0)) / piece;
        QByteArray data;
        for (quint32 at = start, steps = 0; at != kEndOfChain; at = table[at], ++steps) {
            if (at >= table.size() || qsizetype(at) >= pieces || qsizetype(steps) > pieces)
                return std::nullopt;
            data.append(from.constData() + (qsizetype(at) + (file ? 1 : 0)) * piece, piece);
            if (size && quint32(data.size()) >= size)
                break;
        }
        if (size && quint32(data.size()) < size)
            return std::nullopt;
        if (size)
            data.truncate(qsizetype(size));
        return data;
    }

    QByteArray bytes_;
    qsizetype sectorSize_ = 512;
    quint32 sectors_ = 0;
    quint32 miniCutoff_ = 4096;
    std::vector<quint32> fat_;
    std::vector<quint32> miniFat_;
    QByteArray miniStream_;
    std::vector<QByteArray> entries_;
};

// What the workbook's records make FreeXL set aside, held to the limits: every sheet's claimed rows and
// columns (the cells of all sheets together) and the shared texts. An empty message when within them.
QString xlsPastLimits(const std::vector<QByteArray>& workbooks)
{
    qint64 cells = 0;
    for (const QByteArray& stream : workbooks) {
        for (qsizetype at = 0; at + 4 <= stream.size();) {
            const quint16 kind = le16(stream, at);
            const quint16 length = le16(stream, at + 2);
            const qsizetype body = at + 4;
            if (body + length > stream.size())
                break;
            qint64 rows = -1, columns = -1;
            if (kind == 0x0200 && length >= 14) {          // dimensions, 32-bit rows
                rows = le32(stream, body + 4);
                columns = le16(stream, body + 10);
            } else if ((kind == 0x0200 || kind == 0x0000) && length >= 8) { // dimensions, 16-bit rows
                rows = le16(stream, body + 2);
                columns = le16(stream, body + 6);
            } else if (kind == 0x00FC && length >= 8) {    // shared texts
                if (std::max(le32(stream, body), le32(stream, body + 4)) > quint32(SheetLimits::kMaxSharedStrings))
                    return QStringLiteral("the workbook has more than %L1 texts").arg(SheetLimits::kMaxSharedStrings);
            }
            if (rows >= 0) {
                if (rows > SheetLimits::kMaxRows)
                    return tooManyRows();
                if (columns > SheetLimits::kMaxColumns)
                    return tooManyColumns();
                cells += rows * columns;
                if (cells > SheetLimits::kMaxCells)
                    return tooManyCells();
            }
            at = body + length;
        }
    }
    return {};
}

struct FreeXlCloser {
    void operator()(const void* handle) const { freexl_close(handle); }
};

QString cellText(const FreeXL_CellValue& cell)
{
    switch (cell.type) {
    case FREEXL_CELL_INT:
        return QString::number(cell.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return QString::number(cell.value.double_value, 'g', 15);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        return cell.value.text_value ? QString::fromUtf8(cell.value.text_value) : QString();
    default:
        return {};
    }
}

}  // namespace

std::optional<SheetRows> readXls(const QByteArray& bytes, SheetError* error)
{
    const auto fail = [error](const QString& why) { return refused(error, SheetError::Kind::Unreadable, why); };
    if (bytes.size() > SheetLimits::kMaxTotalBytes)
        return tooLarge(error, QStringLiteral("the workbook is larger than %L1 MiB").arg(SheetLimits::kMaxTotalBytes >> 20));
    Compound compound(bytes);
    if (!compound.open())
        return fail(QStringLiteral("not a workbook"));
    std::optional<std::vector<QByteArray>> workbooks = compound.streams(u"Workbook");
    if (workbooks && workbooks->empty())
        workbooks = compound.streams(u"Book");
    if (!workbooks || workbooks->empty())
        return fail(QStringLiteral("not a workbook"));
    if (const QString why = xlsPastLimits(*workbooks); !why.isEmpty())
        return tooLarge(error, why);

    // FreeXL reads a file by its path: the upload goes to a file of this process's own, removed after.
    QTemporaryFile file;
    if (!file.open() || file.write(bytes) != bytes.size() || !file.flush())
        return fail(QStringLiteral("the workbook could not be set aside for reading"));
    const void* opened = nullptr;
    const int status = freexl_open(QFile::encodeName(file.fileName()).constData(), &opened);
    std::unique_ptr<const void, FreeXlCloser> book(opened);
    if (status != FREEXL_OK)
        return fail(QStringLiteral("not a workbook"));
    unsigned int info = 0;
    if (freexl_get_info(book.get(), FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED)
        return fail(QStringLiteral("the workbook is protected by a password"));
    if (freexl_get_info(book.get(), FREEXL_BIFF_SHEET_COUNT, &info) != FREEXL_OK || info == 0
        || freexl_select_active_worksheet(book.get(), 0) != FREEXL_OK)
        return fail(QStringLiteral("the workbook has no first sheet"));
    unsigned int rowCount = 0;
    unsigned short columnCount = 0;
    if (freexl_worksheet_dimensions(book.get(), &rowCount, &columnCount) != FREEXL_OK)
        return fail(QStringLiteral("unreadable sheet"));
    if (rowCount > unsigned(SheetLimits::kMaxRows))
        return tooLarge(error, tooManyRows());
    if (columnCount > SheetLimits::kMaxColumns)
        return tooLarge(error, tooManyColumns());
    if (qint64(rowCount) * columnCount > SheetLimits::kMaxCells)
        return tooLarge(error, tooManyCells());
    SheetRows rows(rowCount);
    for (unsigned int r = 0; r < rowCount; ++r) {
        QStringList& row = rows[r];
        for (unsigned short c = 0; c < columnCount; ++c) {
            FreeXL_CellValue cell;
            if (freexl_get_cell_value(book.get(), r, c, &cell) != FREEXL_OK)
                return fail(QStringLiteral("unreadable sheet"));
            row << cellText(cell);
        }
        // Cells the row leaves empty at its end are not cells of the file.
        while (!row.isEmpty() && row.last().isEmpty())
            row.removeLast();
    }
    return rows;
}

}  // namespace kelvora::server

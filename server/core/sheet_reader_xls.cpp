#include "core/sheet_reader.h"
#include "core/sheet_reader_detail.h"

#include <QFile>
#include <QTemporaryFile>

#include <freexl.h>

#include <algorithm>
#include <memory>

namespace kelvora::server {

using namespace sheet_detail;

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
        // FreeXL reads the names of the first directory sector's entries by the length each states: one
        // longer than its 64 bytes would be read from past the entry.
        for (size_t i = 0; i < entries_.size() && i < size_t(sectorSize_ / 128); ++i)
            if (le16(entries_[i], 64) > 64)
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

// ---- .xls: the strings of the workbook's records, as FreeXL reads them ---------------------------------

// FreeXL copies each record into a buffer of its own and reads the strings in it by the lengths they
// state, without holding them to the record's size: a text said to be longer than its record (a shared
// text of 65,535 characters in a record of 131 bytes) is read from memory past the buffer. So every
// string FreeXL reads is followed here the way FreeXL follows it, and a file with one that runs past its
// record is refused before FreeXL opens it. The shared texts (SST and the CONTINUE records after it) are
// walked with FreeXL's own rule for a text cut at a record's end.
class BiffStrings {
public:
    // False when a string of the record would be read from past its end.
    bool record(quint16 kind, const QByteArray& body)
    {
        if (kind == kContinue)
            return previous_ != kSst || sharedTexts(body);
        previous_ = kind;
        switch (kind) {
        case kBof:
            if (!versionKnown_ && body.size() >= 2) {
                biff5_ = le16(body, 0) == 0x0500;
                versionKnown_ = true;
            }
            return true;
        case kSst:
            return sharedTexts(body);
        case kLabel:
        case kRichLabel:
            // row, column, format, length; then the text (BIFF8: flags first)
            return body.size() >= 8 && (biff5_ ? 8 + qint64(le16(body, 6)) <= body.size()
                                               : unicodeWithin(body, 8, le16(body, 6)));
        case kFormat:
            // BIFF8: index, length, then the text; FreeXL reads a BIFF5 format by one byte of length
            return biff5_ || (body.size() >= 4 && unicodeWithin(body, 4, le16(body, 2)));
        case kSheet:
            // offset, state, kind, length (one byte); then the name (BIFF8: one byte of flags first)
            if (body.size() < 7)
                return false;
            if (biff5_)
                return 7 + qint64(quint8(body[6])) <= body.size();
            return body.size() >= 8 && 8 + qint64(quint8(body[6])) * (body[7] == 0 ? 1 : 2) <= body.size();
        default:
            return true;
        }
    }

private:
    static constexpr quint16 kBof = 0x0809, kSst = 0x00FC, kContinue = 0x003C, kLabel = 0x0204,
                             kRichLabel = 0x00D6, kFormat = 0x041E, kSheet = 0x0085;

    // The flags of a BIFF8 text at `at` and what follows them: false when they do not fit the record.
    struct Unicode {
        qint64 textAt = 0;      // where the characters start
        bool wide = false;      // two bytes a character
        quint32 extra = 0;      // bytes after the characters (formatting runs, phonetic data)
    };
    static bool unicodeFlags(const QByteArray& body, qint64 at, Unicode* out)
    {
        if (at + 1 > body.size())
            return false;
        const quint8 flags = quint8(body[at]);
        qint64 p = at + 1;
        quint32 runs = 0, phonetic = 0;
        if (flags & 0x08) {
            if (p + 2 > body.size())
                return false;
            runs = le16(body, p);
            p += 2;
        }
        if (flags & 0x04) {
            if (p + 4 > body.size())
                return false;
            phonetic = le32(body, p);
            p += 4;
        }
        *out = Unicode{p, (flags & 0x01) != 0, phonetic + runs * 4};
        return true;
    }
    static bool unicodeWithin(const QByteArray& body, qint64 at, quint16 characters)
    {
        Unicode text;
        return unicodeFlags(body, at, &text) && text.textAt + qint64(characters) * (text.wide ? 2 : 1) <= body.size();
    }

    // Where FreeXL goes on after a text: past the record ends the record's texts; a position that FreeXL's
    // 32-bit arithmetic would bring back inside it is a read far outside the record.
    static bool onward(const QByteArray& body, qint64 next, qint64* at)
    {
        *at = next;
        return next < body.size() || quint32(next) >= quint32(body.size());
    }

    bool sharedTexts(const QByteArray& body)
    {
        qint64 at = 0;
        if (!sstStarted_) {
            if (body.size() < 8)
                return false;
            count_ = le32(body, 4);
            sstStarted_ = true;
            at = 8;
        } else if (cutLength_ > 0) {
            // The rest of a text cut at the last record's end: one byte of flags, then its characters.
            if (body.isEmpty())
                return false;
            const qint64 rest = qint64(cutLength_ - cutDone_) * ((quint8(body[0]) & 0x01) ? 2 : 1);
            if (1 + rest > body.size())
                return false;
            if (!onward(body, 1 + rest + qint64(cutExtra_), &at))
                return false;
            cutLength_ = cutDone_ = cutExtra_ = 0;
            ++index_;
        }
        for (; index_ < count_; ++index_) {
            if (at >= body.size())
                return true;
            if (at + 2 > body.size())
                return false;
            const quint16 characters = le16(body, at);
            Unicode text;
            if (!unicodeFlags(body, at + 2, &text))
                return false;
            const qint64 needed = qint64(characters) * (text.wide ? 2 : 1);
            const qint64 available = body.size() - text.textAt;
            if (needed > available) {
                // FreeXL keeps what this record holds and takes the rest from the next CONTINUE.
                cutLength_ = characters;
                cutDone_ = quint32(text.wide ? available / 2 : available);
                cutExtra_ = text.extra;
                return true;
            }
            if (!onward(body, text.textAt + needed + qint64(text.extra), &at))
                return false;
        }
        return true;
    }

    quint16 previous_ = 0;
    bool versionKnown_ = false;
    bool biff5_ = false;
    bool sstStarted_ = false;
    quint32 count_ = 0;
    quint32 index_ = 0;
    quint32 cutLength_ = 0;  // characters of a text cut at a record's end (0: none)
    quint32 cutDone_ = 0;    // of which the record held this many
    quint32 cutExtra_ = 0;
};

// Empty when FreeXL can read every record of the streams and every string in them within its record;
// otherwise why not. A record that runs past the end of its stream would be read from past it too.
QString xlsRecordsUnreadable(const std::vector<QByteArray>& workbooks)
{
    for (const QByteArray& stream : workbooks) {
        BiffStrings strings;
        for (qsizetype at = 0; at + 4 <= stream.size();) {
            const quint16 kind = le16(stream, at);
            const quint16 length = le16(stream, at + 2);
            if (at + 4 + length > stream.size())
                return QStringLiteral("a record runs past the end of the workbook");
            if (!strings.record(kind, stream.mid(at + 4, length)))
                return QStringLiteral("a text runs past the end of its record");
            at += 4 + length;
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
    // FreeXL reads the first stream named either way: all of them are walked.
    std::optional<std::vector<QByteArray>> workbooks = compound.streams(u"Workbook");
    const std::optional<std::vector<QByteArray>> books = compound.streams(u"Book");
    if (!workbooks || !books)
        return fail(QStringLiteral("not a workbook"));
    workbooks->insert(workbooks->end(), books->begin(), books->end());
    if (workbooks->empty())
        return fail(QStringLiteral("not a workbook"));
    if (const QString why = xlsPastLimits(*workbooks); !why.isEmpty())
        return tooLarge(error, why);
    if (const QString why = xlsRecordsUnreadable(*workbooks); !why.isEmpty())
        return fail(why);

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

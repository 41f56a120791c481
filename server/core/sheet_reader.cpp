#include "core/sheet_reader.h"

#include <QXmlStreamReader>

#include <zip.h>

#include <map>
#include <memory>

namespace kelvora::server {

SheetRows readCsv(const QByteArray& bytes)
{
    QString text = QString::fromUtf8(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    SheetRows rows;
    QStringList row;
    QString cell;
    bool quoted = false;
    bool any = false;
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
            row << cell;
            cell.clear();
            any = true;
        } else if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            row << cell;
            rows.push_back(any || !cell.isEmpty() ? row : QStringList{});
            row.clear();
            cell.clear();
            any = false;
        } else {
            cell += c;
        }
    }
    if (any || !cell.isEmpty()) {
        row << cell;
        rows.push_back(row);
    }
    return rows;
}

namespace {

struct ZipCloser {
    void operator()(zip_t* z) const { zip_close(z); }
};

std::optional<QByteArray> entry(zip_t* archive, const char* name)
{
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat(archive, name, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE) || stat.size > 512u * 1024 * 1024)
        return std::nullopt;
    zip_file_t* file = zip_fopen(archive, name, 0);
    if (!file)
        return std::nullopt;
    QByteArray data(qsizetype(stat.size), Qt::Uninitialized);
    const zip_int64_t read = zip_fread(file, data.data(), stat.size);
    zip_fclose(file);
    if (read != zip_int64_t(stat.size))
        return std::nullopt;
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

// "BC12" -> 54 (0-based column); -1 for none.
int columnOf(QStringView ref)
{
    int column = 0;
    bool any = false;
    for (QChar c : ref) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) {
            column = column * 26 + (c.unicode() - 'A' + 1);
            any = true;
        } else {
            break;
        }
    }
    return any ? column - 1 : -1;
}

} // namespace

std::optional<SheetRows> readXlsx(const QByteArray& bytes, QString* error)
{
    const auto fail = [error](const QString& why) -> std::optional<SheetRows> {
        if (error)
            *error = why;
        return std::nullopt;
    };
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
    std::vector<QString> shared;
    if (const auto strings = entry(archive.get(), "xl/sharedStrings.xml")) {
        QXmlStreamReader xml(*strings);
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("si"))
                shared.push_back(runsText(xml, u"si"));
        }
        if (xml.hasError())
            return fail(QStringLiteral("unreadable shared strings"));
    }
    const auto sheet = entry(archive.get(), "xl/worksheets/sheet1.xml");
    if (!sheet)
        return fail(QStringLiteral("the workbook has no first sheet"));
    SheetRows rows;
    QXmlStreamReader xml(*sheet);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("row")) {
            // Rows carry their number: missing ones stay as empty rows.
            const int number = xml.attributes().value(QLatin1String("r")).toInt();
            while (number > 0 && int(rows.size()) < number - 1)
                rows.emplace_back();
            rows.emplace_back();
        } else if (xml.name() == QLatin1String("c") && !rows.empty()) {
            const QString type = xml.attributes().value(QLatin1String("t")).toString();
            int column = columnOf(xml.attributes().value(QLatin1String("r")));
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

}  // namespace kelvora::server

/*
 * Turns a text style into a QFont and into line metrics, both drawn from one process-wide table of
 * embedded faces. The first call that needs the table registers each font with QFontDatabase and
 * reads its ascender and descender; later calls only read the result. A failed load is recorded in
 * a flag, which ensurePdfFontsLoaded turns into a PdfError. Call that before laying out text,
 * because the font and metric methods do not look at the flag.
 */
#include "services/pdf/text_style.h"

#include "services/pdf/pdf_error.h"

#include "core/theme/app_theme.h"

#include <QFontDatabase>
#include <QRawFont>
#include <QStringList>
#include <QtEndian>

#include <mutex>

namespace kelvora {

namespace {

// Ascender and descender (positive, below the baseline) of a face, per unit of font size.
struct LineMetrics {
    // These values stand when a face's tables are missing, short or unusable: a 10 point line is
    // then (0.93 + 0.24) * 10 = 11.7 points high.
    double ascent = 0.93;
    double descent = 0.24;
};

struct Families {
    QString sans;
    QString caption;
    QString mono;
    LineMetrics sansRegular, sansBold, captionMetrics, monoMetrics;
    bool ok = false;
};

LineMetrics readLineMetrics(const QByteArray& data)
{
    LineMetrics m;
    const QRawFont raw(data, 12.0);
    const QByteArray hhea = raw.fontTable("hhea");
    const QByteArray head = raw.fontTable("head");
    // The reads below reach byte 7 of hhea and byte 19 of head, so these are the smallest sizes
    // that keep them in bounds.
    if (hhea.size() < 8 || head.size() < 20)
        return m;
    const auto unitsPerEm = qFromBigEndian<quint16>(head.constData() + 18);
    const auto ascender = qFromBigEndian<qint16>(hhea.constData() + 4);
    const auto descender = qFromBigEndian<qint16>(hhea.constData() + 6);
    if (unitsPerEm == 0 || ascender <= 0)
        return m;
    m.ascent = double(ascender) / unitsPerEm;
    // The font stores a descender below the baseline as a negative number, so the sign is turned:
    // -500 at 2048 units per em gives about 0.244.
    m.descent = double(-descender) / unitsPerEm;
    return m;
}

QString loadFamily(const QString& resource, bool& ok, LineMetrics* metrics = nullptr)
{
    const QByteArray data = AppTheme::embeddedFontData(resource);
    const int id = data.isEmpty() ? -1 : QFontDatabase::addApplicationFontFromData(data);
    // `ok` is only ever cleared here, so one flag passed through several loads stays false once
    // any of them has failed.
    if (id < 0) {
        ok = false;
        return {};
    }
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) {
        ok = false;
        return {};
    }
    if (metrics)
        *metrics = readLineMetrics(data);
    return families.first();
}

const Families& families()
{
    static std::once_flag once;
    static Families result;
    // Threads that arrive during the first load wait for it to end. Nothing writes the table
    // afterwards, so the returned reference is read without a lock.
    std::call_once(once, [] {
        bool ok = true;
        result.sans = loadFamily(QStringLiteral(":/fonts/Roboto-Regular.ttf"), ok, &result.sansRegular);
        // The family name is dropped because font() reaches the bold face through the sans family
        // with setBold; the load still registers the face and reads its metrics.
        loadFamily(QStringLiteral(":/fonts/Roboto-Bold.ttf"), ok, &result.sansBold);
        result.caption = loadFamily(QStringLiteral(":/fonts/LiberationSans-Italic.ttf"), ok, &result.captionMetrics);
        result.mono = loadFamily(QStringLiteral(":/fonts/CourierPrime-Regular.otf"), ok, &result.monoMetrics);
        result.ok = ok;
    });
    return result;
}

} // namespace

void ensurePdfFontsLoaded()
{
    if (!families().ok)
        throw PdfError(QStringLiteral("The document fonts could not be loaded"));
}

QFont TextStyle::font() const
{
    const Families& f = families();
    QFont font;
    switch (face) {
    case PdfFace::Regular:
    case PdfFace::Bold:
        font.setFamily(f.sans);
        font.setBold(face == PdfFace::Bold);
        break;
    case PdfFace::Caption:
        font.setFamily(f.caption);
        font.setItalic(true);
        break;
    case PdfFace::Mono:
        font.setFamily(f.mono);
        font.setStyleHint(QFont::Monospace);
        break;
    }
    font.setPointSizeF(size);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    if (letterSpacing != 0.0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    font.setUnderline(underline);
    return font;
}

namespace {

const LineMetrics& metricsOf(PdfFace face)
{
    const Families& f = families();
    switch (face) {
    case PdfFace::Bold:
        return f.sansBold;
    case PdfFace::Caption:
        return f.captionMetrics;
    case PdfFace::Mono:
        return f.monoMetrics;
    case PdfFace::Regular:
        break;
    }
    return f.sansRegular;
}

} // namespace

double TextStyle::ascent() const
{
    return metricsOf(face).ascent * size;
}

double TextStyle::lineHeight() const
{
    const LineMetrics& m = metricsOf(face);
    return (m.ascent + m.descent) * size;
}

} // namespace kelvora

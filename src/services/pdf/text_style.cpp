#include "services/pdf/text_style.h"

#include "services/pdf/pdf_error.h"

#include <QFontDatabase>
#include <QStringList>

#include <mutex>

namespace kelvora {

namespace {

struct Families {
    QString sans;
    QString caption;
    QString mono;
    bool ok = false;
};

QString loadFamily(const QString& resource, bool& ok)
{
    const int id = QFontDatabase::addApplicationFont(resource);
    if (id < 0) {
        ok = false;
        return {};
    }
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) {
        ok = false;
        return {};
    }
    return families.first();
}

const Families& families()
{
    static std::once_flag once;
    static Families result;
    std::call_once(once, [] {
        bool ok = true;
        result.sans = loadFamily(QStringLiteral(":/fonts/Roboto-Regular.ttf"), ok);
        loadFamily(QStringLiteral(":/fonts/Roboto-Bold.ttf"), ok);
        result.caption = loadFamily(QStringLiteral(":/fonts/LiberationSans-Italic.ttf"), ok);
        result.mono = loadFamily(QStringLiteral(":/fonts/CourierPrime-Regular.otf"), ok);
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

} // namespace kelvora

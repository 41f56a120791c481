#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>
#include <QStringList>

#include <vector>

namespace kelvora {

// One run of the preview text. Bold covers text printed in bold or in double width.
struct EscpTextSpan {
    QString text;
    bool bold = false;

    int weight() const { return bold ? 700 : 400; }
    bool operator==(const EscpTextSpan&) const = default;
};

// The on-screen face of the dot-matrix preview; every span takes all but its weight from here.
struct EscpPreviewStyle {
    QColor color = Qt::black;
    QStringList fontFamilies = {QStringLiteral("Courier Prime"), QStringLiteral("Courier New"),
                                QStringLiteral("monospace")};
    double fontSize = 13;
    double letterSpacing = 0;
    double lineHeight = 1.2; // a multiple of the font size
};

struct EscpRichText {
    EscpPreviewStyle style;
    std::vector<EscpTextSpan> spans;

    // All spans' text joined, without styles.
    QString plainText() const;
};

// Reads an ESC/P byte stream back into styled monospaced text for the print preview. Bold and double
// width switch the runs; double-width characters are followed by a space; set-up commands leave no trace.
class EscpDecoder {
public:
    static EscpRichText decodeToRichText(const QByteArray& bytes);
};

} // namespace kelvora

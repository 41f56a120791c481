/*
 * Walks an ESC/P stream byte by byte and turns it into text runs for the preview. Text collects in
 * a buffer that is closed into a span whenever bold or double width is set, so one span never
 * mixes weights. Commands are skipped by their length; a wrong length here would show parameter
 * bytes as text or swallow real characters.
 */
#include "services/escp_decoder.h"

namespace kelvora {

namespace {

// Code page 437 characters the preview shows for bytes outside printable ASCII; others show as a space.
QChar previewChar(unsigned char b)
{
    switch (b) {
    case 179: return QChar(0x2502); // │
    case 180: return QChar(0x2524); // ┤
    case 191: return QChar(0x2510); // ┐
    case 192: return QChar(0x2514); // └
    case 193: return QChar(0x2534); // ┴
    case 194: return QChar(0x252C); // ┬
    case 195: return QChar(0x251C); // ├
    case 196: return QChar(0x2500); // ─
    case 197: return QChar(0x253C); // ┼
    case 217: return QChar(0x2518); // ┘
    case 218: return QChar(0x250C); // ┌
    case 181: return QChar(0x2561); // ╡
    case 184: return QChar(0x2555); // ╕
    case 186: return QChar(0x2551); // ║
    case 190: return QChar(0x255B); // ╛
    case 198: return QChar(0x255E); // ╞
    case 205: return QChar(0x2550); // ═
    case 207: return QChar(0x2567); // ╧
    case 209: return QChar(0x2564); // ╤
    case 212: return QChar(0x2558); // ╘
    case 213: return QChar(0x2552); // ╒
    case 216: return QChar(0x256A); // ╪
    case 248: return QChar(0x00B0); // °
    case 250: return QChar(0x00B7); // ·
    case 254: return QChar(0x25A0); // ■
    default: return QLatin1Char(' ');
    }
}

} // namespace

QString EscpRichText::plainText() const
{
    QString text;
    for (const EscpTextSpan& span : spans)
        text += span.text;
    return text;
}

EscpRichText EscpDecoder::decodeToRichText(const QByteArray& bytes)
{
    EscpRichText result;
    bool bold = false;
    bool wide = false;
    QString buffer;

    // Must run before a style flag changes, because the span takes the flags as they stand now. An
    // empty buffer adds no span, so repeated commands leave no empty runs.
    const auto flush = [&] {
        if (buffer.isEmpty())
            return;
        result.spans.push_back({buffer, bold || wide});
        buffer.clear();
    };

    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b == 0x1B) {
            // An ESC at the very end has no command byte to read and is dropped.
            if (i + 1 >= n) {
                i += 1;
                continue;
            }
            const auto c = static_cast<unsigned char>(bytes[i + 1]);
            switch (c) {
            case 0x45: flush(); bold = true; i += 2; break;
            case 0x46: flush(); bold = false; i += 2; break;
            case 0x40: case 0x50: case 0x4D: case 0x32: case 0x30: case 0x4F: i += 2; break;
            case 0x57:
                if (i + 2 < n) {
                    flush();
                    wide = static_cast<unsigned char>(bytes[i + 2]) == 0x01;
                    i += 3;
                } else {
                    i += 1; // the W is read as a character
                }
                break;
            // These carry one parameter byte, so ESC t 1 skips three bytes; a truncated one moves
            // past the end and ends the loop.
            case 0x74: case 0x43: case 0x2D: case 0x33: case 0x78: case 0x4E: i += 3; break;
            default: i += 1; break; // only the ESC is dropped
            }
            continue;
        }
        switch (b) {
        case 0x0F:
        case 0x12:
        case 0x0D: break;
        case 0x0A: buffer += QLatin1Char('\n'); break;
        case 0x0C: buffer += QStringLiteral("\n\n--- PAGE BREAK ---\n\n"); break;
        default:
            buffer += (b >= 0x20 && b <= 0x7E) ? QChar(QLatin1Char(static_cast<char>(b))) : previewChar(b);
            // Keeps columns aligned, as a double-width character takes two cells: AB becomes "A B
            // ". Line breaks do not pass here.
            if (wide)
                buffer += QLatin1Char(' ');
            break;
        }
        ++i;
    }
    // The last run has no style command after it to close it.
    flush();
    return result;
}

} // namespace kelvora

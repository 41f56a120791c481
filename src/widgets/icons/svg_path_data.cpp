#include "widgets/icons/svg_path_data.h"

#include <QtMath>

#include <algorithm>
#include <cmath>
#include <optional>

namespace kelvora {

namespace {

bool isSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The text read from left to right: numbers and flags, each after an optional comma and white space.
class Cursor {
public:
    explicit Cursor(QStringView text) : m_text(text) {}

    bool atEnd()
    {
        skipSpace();
        return m_pos >= m_text.size();
    }
    QChar peek() const { return m_pos < m_text.size() ? m_text[m_pos] : QChar(); }
    void advance() { ++m_pos; }
    qsizetype position() const { return m_pos; }

    // Whether a number follows (after white space and at most one comma).
    bool numberFollows()
    {
        const qsizetype start = m_pos;
        skipSeparator();
        const QChar c = peek();
        const bool number = isDigit(c) || c == u'.' || c == u'-' || c == u'+';
        m_pos = start;
        return number;
    }

    // sign? (digits ("." digits?)? | "." digits) (("e" | "E") sign? digits)?: "1.5.5" is 1.5 then .5,
    // "-1-2" is -1 then -2.
    std::optional<qreal> number()
    {
        skipSeparator();
        const qsizetype start = m_pos;
        if (peek() == u'-' || peek() == u'+')
            advance();
        bool digits = false;
        while (isDigit(peek())) {
            advance();
            digits = true;
        }
        if (peek() == u'.') {
            advance();
            while (isDigit(peek())) {
                advance();
                digits = true;
            }
        }
        if (!digits) {
            m_pos = start;
            return std::nullopt;
        }
        if (peek() == u'e' || peek() == u'E') {
            const qsizetype beforeExponent = m_pos;
            advance();
            if (peek() == u'-' || peek() == u'+')
                advance();
            if (!isDigit(peek()))
                m_pos = beforeExponent; // not an exponent after all: the number ends before the "e"
            while (isDigit(peek()))
                advance();
        }
        bool ok = false;
        const qreal value = m_text.sliced(start, m_pos - start).toDouble(&ok);
        if (!ok || !std::isfinite(value)) {
            m_pos = start;
            return std::nullopt;
        }
        return value;
    }

    // An arc's flag: one "0" or "1", which may stand right against what follows ("012 2").
    std::optional<bool> flag()
    {
        skipSeparator();
        const QChar c = peek();
        if (c != u'0' && c != u'1')
            return std::nullopt;
        advance();
        return c == u'1';
    }

private:
    void skipSpace()
    {
        while (m_pos < m_text.size() && isSpace(m_text[m_pos]))
            ++m_pos;
    }
    void skipSeparator()
    {
        skipSpace();
        if (peek() == u',') {
            advance();
            skipSpace();
        }
    }

    QStringView m_text;
    qsizetype m_pos = 0;
};

// An elliptical arc from `from` to `to` (the SVG implementation notes' conversion from end points to a
// centre), as cubic Béziers of at most 90 degrees, their handles 4/3 tan(angle / 4) along the tangents.
void addArc(QPainterPath& path, QPointF from, qreal rx, qreal ry, qreal rotation, bool largeArc, bool sweep, QPointF to)
{
    if (from == to)
        return; // an arc to where it starts is left out
    rx = std::abs(rx);
    ry = std::abs(ry);
    if (rx == 0 || ry == 0) {
        path.lineTo(to);
        return;
    }
    const qreal phi = qDegreesToRadians(rotation);
    const qreal cosPhi = std::cos(phi);
    const qreal sinPhi = std::sin(phi);
    // The start in the ellipse's own axes, measured from the chord's midpoint.
    const qreal halfDx = (from.x() - to.x()) / 2;
    const qreal halfDy = (from.y() - to.y()) / 2;
    const qreal x1 = cosPhi * halfDx + sinPhi * halfDy;
    const qreal y1 = -sinPhi * halfDx + cosPhi * halfDy;
    // Radii too small to reach from one end to the other grow, keeping their proportion, until they do.
    const qreal reach = (x1 * x1) / (rx * rx) + (y1 * y1) / (ry * ry);
    if (reach > 1) {
        rx *= std::sqrt(reach);
        ry *= std::sqrt(reach);
    }
    // The centre's distance from the chord, towards the side the flags choose; none when the radii just
    // reach (computed, it would be the noise of a difference of two equal numbers).
    qreal k = 0;
    if (reach < 1) {
        const qreal rx2 = rx * rx;
        const qreal ry2 = ry * ry;
        const qreal across = rx2 * y1 * y1 + ry2 * x1 * x1;
        k = std::sqrt(std::max<qreal>(0, (rx2 * ry2 - across) / across));
        if (largeArc == sweep)
            k = -k;
    }
    const qreal centreX1 = k * rx * y1 / ry;
    const qreal centreY1 = -k * ry * x1 / rx;
    const qreal cx = cosPhi * centreX1 - sinPhi * centreY1 + (from.x() + to.x()) / 2;
    const qreal cy = sinPhi * centreX1 + cosPhi * centreY1 + (from.y() + to.y()) / 2;

    const qreal startAngle = std::atan2((y1 - centreY1) / ry, (x1 - centreX1) / rx);
    const qreal endAngle = std::atan2((-y1 - centreY1) / ry, (-x1 - centreX1) / rx);
    qreal sweepAngle = endAngle - startAngle;
    if (sweep && sweepAngle < 0)
        sweepAngle += 2 * M_PI;
    else if (!sweep && sweepAngle > 0)
        sweepAngle -= 2 * M_PI;

    // A quarter turn computed as a hair over stays one segment, a half turn two.
    const int segments = std::max(1, int(std::ceil(std::abs(sweepAngle) / (M_PI / 2) - 1e-3)));
    const qreal step = sweepAngle / segments;
    const qreal handle = 4.0 / 3.0 * std::tan(step / 4);
    // A point given on the unit circle, on the ellipse.
    const auto onEllipse = [&](qreal ux, qreal uy) {
        return QPointF(cx + rx * cosPhi * ux - ry * sinPhi * uy, cy + rx * sinPhi * ux + ry * cosPhi * uy);
    };
    for (int i = 0; i < segments; ++i) {
        const qreal a0 = startAngle + i * step;
        const qreal a1 = a0 + step;
        const qreal cos0 = std::cos(a0), sin0 = std::sin(a0);
        const qreal cos1 = std::cos(a1), sin1 = std::sin(a1);
        const QPointF end = i == segments - 1 ? to : onEllipse(cos1, sin1);
        path.cubicTo(onEllipse(cos0 - handle * sin0, sin0 + handle * cos0),
                     onEllipse(cos1 + handle * sin1, sin1 - handle * cos1), end);
    }
}

} // namespace

SvgPathData readSvgPathData(QStringView d)
{
    SvgPathData out;
    QPainterPath& path = out.path;
    Cursor text(d);
    QPointF current;
    QPointF subpathStart;
    // The last segment's second control point, for S and T to reflect; which kind it was, else 0.
    QPointF lastControl;
    char lastCurve = 0;
    QChar command;
    bool moved = false;

    const auto fail = [&](const QString& what) {
        out.error = QStringLiteral("%1 at %2 of \"%3\"").arg(what).arg(text.position()).arg(d.toString());
        return out;
    };
    // Reads n numbers into v; false when one is missing.
    qreal v[6];
    const auto numbers = [&](int n) {
        for (int i = 0; i < n; ++i) {
            const auto value = text.number();
            if (!value)
                return false;
            v[i] = *value;
        }
        return true;
    };

    while (!text.atEnd()) {
        const QChar c = text.peek();
        if (c.isLetter()) {
            command = c;
            text.advance();
            if (!moved && command.toLower() != u'm')
                return fail(QStringLiteral("the path does not begin with a move"));
        } else if (command.isNull() || command.toLower() == u'z' || !text.numberFollows()) {
            return fail(QStringLiteral("a command was expected"));
        }
        const bool relative = command.isLower();
        const QPointF origin = relative ? current : QPointF();
        char curve = 0;
        QPointF control;
        switch (command.toLower().toLatin1()) {
        case 'z':
            path.closeSubpath();
            current = subpathStart;
            break;
        case 'm':
            if (!numbers(2))
                return fail(QStringLiteral("a move needs x and y"));
            current = origin + QPointF(v[0], v[1]);
            path.moveTo(current);
            subpathStart = current;
            moved = true;
            // Pairs after a move's first are lines.
            command = relative ? u'l' : u'L';
            break;
        case 'l':
            if (!numbers(2))
                return fail(QStringLiteral("a line needs x and y"));
            current = origin + QPointF(v[0], v[1]);
            path.lineTo(current);
            break;
        case 'h':
            if (!numbers(1))
                return fail(QStringLiteral("a horizontal line needs x"));
            current.setX((relative ? current.x() : 0) + v[0]);
            path.lineTo(current);
            break;
        case 'v':
            if (!numbers(1))
                return fail(QStringLiteral("a vertical line needs y"));
            current.setY((relative ? current.y() : 0) + v[0]);
            path.lineTo(current);
            break;
        case 'c':
            if (!numbers(6))
                return fail(QStringLiteral("a curve needs six numbers"));
            control = origin + QPointF(v[2], v[3]);
            path.cubicTo(origin + QPointF(v[0], v[1]), control, origin + QPointF(v[4], v[5]));
            current = origin + QPointF(v[4], v[5]);
            curve = 'c';
            break;
        case 's': {
            if (!numbers(4))
                return fail(QStringLiteral("a smooth curve needs four numbers"));
            const QPointF first = lastCurve == 'c' ? 2 * current - lastControl : current;
            control = origin + QPointF(v[0], v[1]);
            path.cubicTo(first, control, origin + QPointF(v[2], v[3]));
            current = origin + QPointF(v[2], v[3]);
            curve = 'c';
            break;
        }
        case 'q':
            if (!numbers(4))
                return fail(QStringLiteral("a quadratic curve needs four numbers"));
            control = origin + QPointF(v[0], v[1]);
            path.quadTo(control, origin + QPointF(v[2], v[3]));
            current = origin + QPointF(v[2], v[3]);
            curve = 'q';
            break;
        case 't':
            if (!numbers(2))
                return fail(QStringLiteral("a smooth quadratic curve needs x and y"));
            control = lastCurve == 'q' ? 2 * current - lastControl : current;
            path.quadTo(control, origin + QPointF(v[0], v[1]));
            current = origin + QPointF(v[0], v[1]);
            curve = 'q';
            break;
        case 'a': {
            if (!numbers(3))
                return fail(QStringLiteral("an arc needs its radii and rotation"));
            const qreal rx = v[0], ry = v[1], rotation = v[2];
            const auto largeArc = text.flag();
            const auto sweep = largeArc ? text.flag() : std::nullopt;
            if (!sweep)
                return fail(QStringLiteral("an arc's flags are 0 or 1"));
            if (!numbers(2))
                return fail(QStringLiteral("an arc needs x and y"));
            const QPointF to = origin + QPointF(v[0], v[1]);
            addArc(path, current, rx, ry, rotation, *largeArc, *sweep, to);
            current = to;
            break;
        }
        default:
            return fail(QStringLiteral("unknown command '%1'").arg(command));
        }
        lastCurve = curve;
        lastControl = control;
    }
    return out;
}

} // namespace kelvora

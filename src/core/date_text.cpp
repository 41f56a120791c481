#include "core/date_text.h"

namespace kelvora {

QString isoUtcText(const QDateTime& moment)
{
    if (!moment.isValid())
        return {};
    return moment.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}

} // namespace kelvora

/*
 * Builds the whole stamped line in local time as one UTF-8 buffer, hands it to stderr in a single
 * write and flushes.
 */
#include "core/log.h"

#include <QDateTime>

#include <cstdio>

namespace kelvora::server {

void logLine(const QString& line)
{
    const QByteArray text = (QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss.zzz")) + QLatin1Char(' ')
                             + line + QLatin1Char('\n'))
                                .toUtf8();
    std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
    std::fflush(stderr);
}

}  // namespace kelvora::server

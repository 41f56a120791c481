#include "services/api_path.h"

#include <QUrl>

namespace kelvora {

namespace {

QString encodeComponent(const QString& text)
{
    // Only the unreserved characters stay.
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

} // namespace

ApiPath& ApiPath::operator/=(const QString& segment)
{
    // URL handling drops "." and ".." segments however they are encoded, and an empty one names the
    // collection instead of an item.
    if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String(".."))
        m_valid = false;
    if (!m_encoded.endsWith(QLatin1Char('/')))
        m_encoded += QLatin1Char('/');
    m_encoded += encodeComponent(segment);
    return *this;
}

bool ApiPath::isAuthPath() const
{
    return m_encoded.contains(QLatin1String("/api/auth/"));
}

QUrlQuery ApiQuery::toUrlQuery() const
{
    QUrlQuery query;
    for (const auto& [key, value] : m_items)
        query.addQueryItem(encodeComponent(key), encodeComponent(value));
    return query;
}

} // namespace kelvora

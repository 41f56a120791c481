/*
 * Turns an image address into bytes or a decoded picture. image() awaits fetch(), passes the bytes
 * to the background decoder and answers none if either step fails. fetch() checks the address,
 * decides whether the token may go along and sends through a client that clientFor() keeps for
 * that pairing of origin and token.
 */
#include "features/prescriptions/services/prescription_images.h"

#include "core/background_jobs.h"
#include "core/guarded.h"
#include "providers/api_config_provider.h"
#include "services/own_client.h"

namespace kelvora {

const Provider<PrescriptionImages> prescriptionImagesProvider{
    QStringLiteral("prescriptionImages"),
    [](Ref& ref) { return std::make_unique<PrescriptionImages>(ref.container()); }, Lifetime::signedIn};

PrescriptionImages::PrescriptionImages(ProviderContainer& container) : m_container(container) {}

PrescriptionImages::~PrescriptionImages() { endGuards(this); }

ApiClient& PrescriptionImages::clientFor(const QUrl& origin, const QString& token)
{
    const QString key = origin.toString() + QLatin1Char(' ') + token;
    // The first use of a key inserts a null pointer, filled just below. Map entries do not move,
    // so the returned reference survives later insertions.
    auto& client = m_clients[key];
    if (!client)
        client = makeOwnClient(origin, token, [](int status) { return status > 0 && status < 400; });
    return *client;
}

QCoro::Task<std::optional<QByteArray>> PrescriptionImages::fetch(QString address)
{
    // Strict parsing rejects a malformed address instead of repairing it; a relative one parses
    // but has no host and is refused below.
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        co_return std::nullopt;

    // Taken before the first suspension, because this object may be destroyed while the reply is
    // awaited.
    const Guarded<PrescriptionImages> self(this);
    // The token goes only where the base URL points.
    const ApiConfig config = m_container.read(apiConfigProvider).state();
    const bool ours = sameOrigin(url, QUrl(config.baseUrl));
    ApiClient& client = clientFor(originOf(url), ours ? config.token.value_or(QString()) : QString());
    ApiRequest request;
    request.path = pathOfUrl(url);
    request.query = queryOfUrl(url);
    request.acceptStatus = [](int status) { return status > 0 && status < 400; };
    request.receiveTimeout = std::chrono::milliseconds(kReceiveTimeoutMs);

    std::optional<QByteArray> bytes;
    try {
        const ApiResponse r = co_await client.send(std::move(request));
        // A 204 or 304 passes acceptStatus but still yields no bytes here.
        if (r.statusCode == 200 && !r.body.isEmpty())
            bytes = r.body;
    } catch (...) {
        // Any failure is the broken-image look.
    }
    if (!self)
        co_return std::nullopt;
    co_return bytes;
}

QCoro::Task<QImage> decodeImageInBackground(QByteArray bytes, int maxSide)
{
    auto decode = [bytes, maxSide] {
        QImage decoded = QImage::fromData(bytes);
        // Only shrinks: with maxSide 100, an 800x400 image becomes 100x50, while an 80x60 one
        // stays as it is.
        if (!decoded.isNull() && maxSide > 0 && std::max(decoded.width(), decoded.height()) > maxSide)
            decoded = decoded.scaled(maxSide, maxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        return decoded;
    };
    QCoro::Task<QImage> decoding = inBackground(std::move(decode));
    QImage decoded = co_await std::move(decoding);
    co_return decoded;
}

QCoro::Task<std::optional<QImage>> PrescriptionImages::image(QString address, int maxSide)
{
    const std::optional<QByteArray> bytes = co_await fetch(address);
    if (!bytes)
        co_return std::nullopt;
    // No member is used from here on, so this needs no guard of its own.
    QImage decoded = co_await decodeImageInBackground(*bytes, maxSide);
    if (decoded.isNull())
        co_return std::nullopt;
    co_return decoded;
}

} // namespace kelvora


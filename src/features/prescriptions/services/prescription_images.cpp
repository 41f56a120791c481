#include "features/prescriptions/services/prescription_images.h"

#include "core/background_jobs.h"
#include "core/guarded.h"
#include "providers/api_config_provider.h"
#include "services/own_client.h"

#include <QCoro/QCoroSignal>

namespace kelvora {

const Provider<PrescriptionImages> prescriptionImagesProvider{
    QStringLiteral("prescriptionImages"),
    [](Ref& ref) { return std::make_unique<PrescriptionImages>(ref.container()); }, Lifetime::signedIn};

// One waiting fetch: told once, queued, that it may go (or that the images are gone).
class PrescriptionImages::Turn : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void go();
};

PrescriptionImages::PrescriptionImages(ProviderContainer& container) : m_container(container) {}

PrescriptionImages::~PrescriptionImages()
{
    endGuards(this);
    // The waiting fetches end, as failed, once this is gone.
    for (Turn* turn : std::exchange(m_waiting, {}))
        QMetaObject::invokeMethod(turn, [turn] { Q_EMIT turn->go(); }, Qt::QueuedConnection);
}

void PrescriptionImages::passTurn()
{
    --m_running;
    if (m_waiting.empty())
        return;
    Turn* next = m_waiting.front();
    m_waiting.pop_front();
    ++m_running; // held for the waiting fetch until it runs
    QMetaObject::invokeMethod(next, [next] { Q_EMIT next->go(); }, Qt::QueuedConnection);
}

ApiClient& PrescriptionImages::clientFor(const QUrl& origin, const QString& token)
{
    const QString key = origin.toString() + QLatin1Char(' ') + token;
    auto& client = m_clients[key];
    if (!client)
        client = makeOwnClient(origin, token, [](int status) { return status > 0 && status < 400; });
    return *client;
}

QCoro::Task<std::optional<QByteArray>> PrescriptionImages::fetch(QString address)
{
    if (const QByteArray* kept = m_bytes.object(address))
        co_return *kept;
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        co_return std::nullopt;

    const Guarded<PrescriptionImages> self(this);
    if (m_running >= kMaxFetches) {
        Turn turn;
        m_waiting.push_back(&turn);
        co_await qCoro(&turn, &Turn::go);
        if (!self)
            co_return std::nullopt;
    } else {
        ++m_running;
    }
    if (const QByteArray* kept = m_bytes.object(address)) {
        const QByteArray bytes = *kept;
        passTurn();
        co_return bytes;
    }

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
        if (r.statusCode == 200 && !r.body.isEmpty())
            bytes = r.body;
    } catch (...) {
        // Any failure is the broken-image look.
    }
    if (!self)
        co_return std::nullopt;
    passTurn();
    if (bytes)
        m_bytes.insert(address, new QByteArray(*bytes), std::max<qsizetype>(1, bytes->size() / 1024));
    co_return bytes;
}

QCoro::Task<QImage> decodeImageInBackground(QByteArray bytes, int maxSide)
{
    auto decode = [bytes, maxSide] {
        QImage decoded = QImage::fromData(bytes);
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
    QImage decoded = co_await decodeImageInBackground(*bytes, maxSide);
    if (decoded.isNull())
        co_return std::nullopt;
    co_return decoded;
}

} // namespace kelvora

#include "prescription_images.moc"

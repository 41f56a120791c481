#pragma once

// The images of prescriptions, fetched by their address and decoded off the UI thread. The server keeps
// them behind the signed-in user's token, so a fetch from the base URL's origin carries it; an address
// on any other host, or the same host over another scheme or port, is fetched without it. Each fetch
// takes 15 s at most for the reply, counts only a 200 with a body, and never renews the token. Nothing
// is kept: every card and the detail fetch for themselves, each when it asks.

#include "core/container/provider_container.h"

#include <QCoro/QCoroTask>
#include <QImage>
#include <QObject>
#include <QString>

#include <map>
#include <memory>
#include <optional>

namespace kelvora {

class ApiClient;

class PrescriptionImages : public QObject {
    Q_OBJECT
public:
    static constexpr int kReceiveTimeoutMs = 15'000;

    explicit PrescriptionImages(ProviderContainer& container);
    ~PrescriptionImages() override;

    // The image, scaled down to fit a square of `maxSide` (0: as it is); none when it could not be
    // fetched or decoded.
    QCoro::Task<std::optional<QImage>> image(QString address, int maxSide);
    // The bytes alone.
    QCoro::Task<std::optional<QByteArray>> fetch(QString address);

private:
    ApiClient& clientFor(const QUrl& origin, const QString& token);

    ProviderContainer& m_container;
    std::map<QString, std::unique_ptr<ApiClient>> m_clients; // by origin and token
};

// Image bytes decoded on the background pool and scaled down to fit a square of `maxSide` (0: as they
// are); a null image when they are no image.
QCoro::Task<QImage> decodeImageInBackground(QByteArray bytes, int maxSide);

// Discarded at sign-in and sign-out, with the token its clients carry.
extern const Provider<PrescriptionImages> prescriptionImagesProvider;

} // namespace kelvora

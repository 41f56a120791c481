#pragma once

// Opening a link outside the client (a messaging app's click-to-chat address) the platform's way, after
// asking whether anything can open it. Behind a small interface so that tests keep the links instead.

#include "core/container/provider_container.h"

#include <QUrl>

#include <memory>

namespace kelvora {

class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    virtual bool canOpen(const QUrl& url) = 0;
    virtual bool open(const QUrl& url) = 0;
};

// http and https always; other schemes only when a handler is registered (never known on this
// platform, so they are tried).
class SystemUrlOpener : public UrlOpener {
public:
    bool canOpen(const QUrl& url) override;
    bool open(const QUrl& url) override;
};

inline const Provider<UrlOpener> urlOpenerProvider{
    QStringLiteral("urlOpener"), [](Ref&) -> std::unique_ptr<UrlOpener> { return std::make_unique<SystemUrlOpener>(); }};

} // namespace kelvora

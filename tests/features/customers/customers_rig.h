#pragma once

// The party screens' tests over the stand-in server: a container whose HTTP client is signed in as the
// demo pharmacy's admin, the signed-in window over it, customers made on the server directly, the
// entries of a card's menu, and the toasts on show.

#include "app/root_screens.h"
#include "core/container/provider_container.h"
#include "services/api_client.h"
#include "support/mnemonic_marks.h"
#include "support/shown.h"
#include "support/signed_in_api.h"
#include "support/test_server.h"
#include "support/toasts.h"
#include "widgets/party_cards.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>

#include <memory>

namespace kelvora::testing {

// The names on a party list's cards, in order.
inline QStringList cardNames(const PartyCardModel& model)
{
    QStringList names;
    for (int i = 0; i < model.partyCount(); ++i)
        names << model.data(model.index(i)).toString();
    return names;
}

// The entry that reads `text` (as shown, with no shortcut mark) in the menu `menuName` that a click on
// card `row`'s menu button opens; null when the menu or the entry is not there.
inline QAction* cardMenuEntry(PartyListView& list, int row, const QString& menuName, const QString& text)
{
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.cardGeometry(row).menu.center());
    auto* menu = shownTopLevel<QMenu>(menuName);
    if (!menu)
        return nullptr;
    for (QAction* action : menu->actions())
        if (shownText(action->text()) == text && !hasMnemonicMark(action->text()))
            return action;
    return nullptr;
}

struct CustomersRig {
    TestServer server;
    QString token;
    std::unique_ptr<ProviderContainer> container;

    bool start()
    {
        if (!server.start())
            return false;
        token = server.accessToken(TestServer::kAdminEmail);
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            httpClientOn(server, token)});
        return !token.isEmpty();
    }

    // The signed-in window at 1280 x 800, active, its first field focused; null when it never got so far.
    QWidget* openShell()
    {
        QWidget* window = createAuthenticatedShell(*container, nullptr);
        window->resize(1280, 800);
        window->show();
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window) || !QTest::qWaitFor([] { return QApplication::focusWidget() != nullptr; }))
            return nullptr;
        return window;
    }

    // A customer stored on the server; its id.
    QString addCustomer(const nlohmann::ordered_json& body)
    {
        const auto reply = server.sendJson("POST", QStringLiteral("/api/customer"), body, token);
        return reply.status == 201 ? QString::fromStdString(reply.json()["id"].get<std::string>()) : QString();
    }

    nlohmann::ordered_json customer(const QString& id)
    {
        return server.send("GET", QStringLiteral("/api/customer/") + id, {}, token).json();
    }
};

} // namespace kelvora::testing

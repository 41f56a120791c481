#pragma once

// The application's whole window over a client of the stand-in server, for tests of what a counter sees
// across sign-ins: the root view the program starts with, shown at 1280 x 800. A test class takes it as
// a second base and uses `f`, `window`, `view`, `shell()` and `signIn` as its own.

#include "app/web_update_wrapper.h"
#include "core/widgets/app_window.h"
#include "services/client_fixture.h"

#include <QString>

#include <memory>

class QTemporaryDir;

namespace kelvora {
class MainShellScreen;
}

namespace kelvora::testing {

struct WholeWindow {
    std::unique_ptr<ClientFixture> f;
    std::unique_ptr<AppWindow> window;
    WebUpdateWrapper* view = nullptr;

    // Once per test program: the tenants' local databases in `dataHome`, the application's fonts and look
    // (they decide what fits).
    static void prepareApplication(const QTemporaryDir& dataHome);

    // A new client on a new stand-in server, and the window showing its root view; false when the server
    // did not start (its log in f->server.log()) or the window was not shown.
    bool openWindow();
    // The window, its view and the client, in that order.
    void closeWindow();

    // The signed-in shell the view shows, or null.
    MainShellScreen* shell() const;
    bool signIn(const QString& email);
};

} // namespace kelvora::testing

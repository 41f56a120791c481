#include "app/startup.h"

#include "app/app_wiring.h"

#include "core/app_info.h"
#include "app/installed_version.h"
#include "core/background_jobs.h"
#include "app/root_view.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_logo.h"
#include "core/widgets/app_notification.h"
#include "core/widgets/app_window.h"
#include "core/widgets/plain_text_labels.h"
#include "providers/api_config_provider.h"
#include "providers/shared_preferences_provider.h"
#include "screens/shell/main_screens.h"
#include "services/session_service.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>

#include <cstdio>

namespace kelvora {

const QStringList& installerHookFlags()
{
    static const QStringList flags{
        QStringLiteral("--veloapp-install"),   QStringLiteral("--veloapp-updated"),
        QStringLiteral("--veloapp-obsolete"),  QStringLiteral("--veloapp-uninstall"),
        QStringLiteral("--velopack-install"),  QStringLiteral("--velopack-updated"),
        QStringLiteral("--velopack-obsolete"), QStringLiteral("--velopack-uninstall"),
        QStringLiteral("--squirrel-install"),  QStringLiteral("--squirrel-updated"),
        QStringLiteral("--squirrel-obsolete"), QStringLiteral("--squirrel-uninstall"),
        QStringLiteral("--squirrel-firstrun"),
    };
    return flags;
}

bool handleVelopackHook(const QStringList& args)
{
    for (const auto& arg : args) {
        const QString lower = arg.toLower();
        for (const auto& flag : installerHookFlags()) {
            if (lower == flag || (lower.startsWith(flag) && lower.at(flag.size()) == u'='))
                return true;
        }
    }
    return false;
}

ApiConfig startupApiConfig(const QStringList& args, const SessionService& session)
{
    ApiConfig config = ApiConfig::fromArgs(args);
    if (!config.hasToken() && session.hasSession()) {
        config.baseUrl = session.baseUrl();
        config.token = session.accessToken();
    }
    return config;
}

bool sayRefusedServer(QWidget* window, const QStringList& args, const QString& used)
{
    const std::optional<QString> refused = ApiConfig::refusedServer(args);
    if (!refused)
        return false;
    const QString text =
        QStringLiteral("%1 was refused: use https (plain http only to this computer). Connected to %2.").arg(*refused, used);
    std::fprintf(stderr, "The server address %s\n", text.toLocal8Bit().constData());
    AppNotification::show(window, text, AppNotificationType::Error,
                          {.title = QStringLiteral("Server address refused"), .duration = std::chrono::seconds(15)});
    return true;
}

int runClient(QApplication& app, const QStringList& args)
{
    QApplication::setApplicationName(QStringLiteral("kelvora"));
    QApplication::setApplicationDisplayName(QStringLiteral("Kelvora"));
    QApplication::setApplicationVersion(appVersion());

    limitPaintThreads();
    AppTheme::apply(app);
    // Server and user text in labels is never read as markup.
    makeLabelsPlainByDefault();
    useDestinations(mainDestinations());

    // Opened once here; the container's handle shares its in-memory copy.
    const std::unique_ptr<Preferences> preferences = Preferences::open();
    SessionService session(*preferences);
    const ApiConfig config = startupApiConfig(args, session);

    std::vector<Override> overrides = appWiring();
    overrides.push_back(overrideSharedPreferences(*preferences));
    overrides.push_back(overrideProvider(
        apiConfigProvider, [config, &session](Ref&) { return std::make_unique<ApiConfigNotifier>(config, &session); }));
    ProviderContainer container(std::move(overrides));

    AppWindow window;
    window.exitAfterFirstPaintIfAsked();
    // Nothing above draws or measures text: fontconfig's set-up, started in main, ran beside it. The
    // documents' faces are not needed by the first screen: they are registered once it has painted.
    AppTheme::registerScreenFonts();
    // What the first screen does not show waits until it has painted: the documents' faces and the
    // window icon (a decoded image the frameless window never draws itself).
    QObject::connect(
        &window, &AppWindow::firstPainted, &window,
        [&window] {
            AppTheme::registerDocumentFonts();
            // Decoded as the logo is: an icon of the file would load every image plugin to read it.
            window.setWindowIcon(QIcon(QPixmap::fromImage(appLogoImage())));
            QApplication::setWindowIcon(window.windowIcon());
        },
        Qt::QueuedConnection);
    auto* root = new RootView(container, &window);
    window.setRootView(root);
    // "--route=/c/<store>" opens that store's public catalogue over the start screen, without signing in.
    for (const QString& arg : args)
        if (arg.startsWith(QLatin1String("--route=")))
            root->openRoute(arg.mid(8));
    window.showAndFocus();
    setTitleWithVersion(&window, session);
    sayRefusedServer(&window, args, config.baseUrl);

    const int code = app.exec();
    preferences->secrets()->flush();
    return code;
}

} // namespace kelvora

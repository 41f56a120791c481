/*
 * Drives the top-level widgets and checks what they show: the sign-in screen or the shell, the
 * update overlay, a catalogue page opened from a route, and the window's size and title. Before
 * each test, init makes new preferences in a temporary folder and a session on them. Tests that
 * need providers then call startWith, which has to come before apiConfig() or any other use of the
 * container. They change provider state and look at the widgets, with QTRY checks where the effect
 * may come only once events have run.
 */
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "providers/app_providers.h"
#include "app/installed_version.h"
#include "app/root_view.h"
#include "app/web_update_wrapper.h"
#include "core/widgets/app_window.h"
#include "providers/api_config_provider.h"
#include "services/session_service.h"

using namespace kelvora;

// The version column of titleWithVersion_data holds this type, and QTest can store and fetch it
// only as a known metatype.
Q_DECLARE_METATYPE(std::optional<QString>)

class RootViewTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<Preferences> prefs_;
    std::unique_ptr<SessionService> session_;
    std::unique_ptr<ProviderContainer> container_;

    // Puts a notifier that starts from `config` and uses this test's session in place of the usual
    // one. The config is captured by copy, so the function does not depend on the caller's object
    // when it is run later.
    void startWith(const ApiConfig& config)
    {
        container_ = std::make_unique<ProviderContainer>(std::vector<Override>{
            overrideProvider(apiConfigProvider,
                             [config, this](Ref&) { return std::make_unique<ApiConfigNotifier>(config, session_.get()); }),
        });
    }
    ApiConfigNotifier& apiConfig() { return container_->read(apiConfigProvider); }

private Q_SLOTS:
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        prefs_ = std::make_unique<Preferences>(dir_->filePath(QStringLiteral("p.ini")), std::make_shared<MemorySecretStore>());
        session_ = std::make_unique<SessionService>(*prefs_);
    }
    // Takes things down in the reverse order of init: the notifier in the container points at the
    // session, which was built on the preferences.
    void cleanup()
    {
        container_.reset();
        session_.reset();
        prefs_.reset();
    }

    void shellFollowsSignInButSurvivesATokenRefresh()
    {
        // A server address without a token is not a sign-in, so the wrapper starts on the sign-in
        // screen and has no shell key.
        startWith(ApiConfig{QStringLiteral("https://s")});
        WebUpdateWrapper wrapper(*container_);
        QCOMPARE(wrapper.currentChild()->objectName(), QStringLiteral("authScreen"));
        QVERIFY(wrapper.shellKey().isEmpty());

        // Stored by hand so that there is a sign-in for the sign-out further down to forget.
        session_->saveSession(StoredSession{QStringLiteral("abc"), QStringLiteral("https://s")});
        apiConfig().setAuthenticated(QStringLiteral("https://s"), QStringLiteral("abc"));
        // A QPointer becomes null when its widget is destroyed, which lets the test tell a shell
        // that was kept from one that was replaced and deleted.
        QPointer<QWidget> shell = wrapper.currentChild();
        QVERIFY(shell->findChild<QWidget*>(QStringLiteral("mainShell")));
        // The first number grows with each new sign-in and the second follows the restart counter:
        // 1_0 here, 1_1 after a restart, 2_1 after signing out and in again. A new token alone
        // changes neither.
        QCOMPARE(wrapper.shellKey(), QStringLiteral("1_0"));

        // A silent token refresh keeps the shell and everything open in it.
        apiConfig().setAuthenticated(QStringLiteral("https://s"), QStringLiteral("def"));
        QCOMPARE(wrapper.currentChild(), shell.data());
        QCOMPARE(wrapper.shellKey(), QStringLiteral("1_0"));

        // A restart from the title bar builds it anew.
        container_->read(appRestartProvider).update([](int& n) { ++n; });
        QVERIFY(wrapper.currentChild() != shell.data());
        QVERIFY(wrapper.currentChild()->findChild<QWidget*>(QStringLiteral("mainShell")));
        QCOMPARE(wrapper.shellKey(), QStringLiteral("1_1"));
        // The replaced shell need not be gone at once; the check runs events until it is.
        QTRY_VERIFY(shell.isNull());
        shell = wrapper.currentChild();

        // Sign-out returns to the sign-in screen and forgets the stored sign-in.
        apiConfig().clearAuth();
        QCOMPARE(wrapper.currentChild()->objectName(), QStringLiteral("authScreen"));
        QVERIFY(!session_->hasSession());

        // The next sign-in is a new shell.
        apiConfig().setAuthenticated(QStringLiteral("https://s"), QStringLiteral("ghi"));
        QCOMPARE(wrapper.shellKey(), QStringLiteral("2_1"));
        QVERIFY(wrapper.currentChild() != shell.data());
    }

    void storedSignInStartsInTheShell()
    {
        // A config that already has its token needs no setAuthenticated call and counts as the
        // first sign-in.
        startWith(ApiConfig{QStringLiteral("https://s"), QStringLiteral("abc")});
        WebUpdateWrapper wrapper(*container_);
        QVERIFY(wrapper.currentChild()->findChild<QWidget*>(QStringLiteral("mainShell")));
        QCOMPARE(wrapper.shellKey(), QStringLiteral("1_0"));

        // The restart counter, once discarded, starts again at 0, and the wrapper follows the new one.
        container_->read(appRestartProvider).setState(3);
        QCOMPARE(wrapper.shellKey(), QStringLiteral("1_3"));
        container_->invalidate(appRestartProvider);
        QTRY_COMPARE(wrapper.shellKey(), QStringLiteral("1_0"));
        // Only a wrapper that listens to the new counter sees this change; one still tied to the
        // discarded counter would stay at 1_0.
        container_->read(appRestartProvider).setState(1);
        QCOMPARE(wrapper.shellKey(), QStringLiteral("1_1"));
    }

    void updateOverlayCoversEitherScreen()
    {
        startWith(ApiConfig{});
        WebUpdateWrapper wrapper(*container_);
        wrapper.resize(1280, 800);
        // isVisible() is true only when the ancestors are shown as well, so the overlay check
        // below needs the wrapper on screen.
        wrapper.show();
        QVERIFY(!wrapper.findChild<QWidget*>(QStringLiteral("updateOverlay")));

        container_->read(webUpdateStateProvider).setState(true);
        auto* overlay = wrapper.findChild<QWidget*>(QStringLiteral("updateOverlay"));
        QVERIFY(overlay && overlay->isVisible());
        QCOMPARE(overlay->geometry(), wrapper.rect());
        QCOMPARE(overlay->findChild<QLabel*>(QStringLiteral("updateTitle"))->text(), QStringLiteral("Update Required"));
        QCOMPARE(overlay->findChild<QLabel*>(QStringLiteral("updateText"))->text(),
                 QStringLiteral("A new version of the application has been deployed.\n"
                                "Please refresh to load the latest features and bug fixes."));
        QCOMPARE(overlay->findChild<QPushButton*>(QStringLiteral("updateNowButton"))->text(), QStringLiteral("Update Now"));

        // Signing in under the overlay keeps the overlay on top.
        apiConfig().setAuthenticated(QStringLiteral("https://s"), QStringLiteral("abc"));
        QVERIFY(wrapper.currentChild()->findChild<QWidget*>(QStringLiteral("mainShell")));
        QVERIFY(overlay->isVisible());
        // childAt gives the topmost visible child at a point, so this fails if the new shell was
        // placed above the overlay, even though the overlay would still count as visible.
        QCOMPARE(wrapper.childAt(wrapper.rect().topLeft() + QPoint(2, 2)), overlay);

        container_->read(webUpdateStateProvider).setState(false);
        QVERIFY(!overlay->isVisible());
    }

    // An empty store means that the route must open nothing. The first segment has to be exactly
    // "c", so "/catalog/x" is refused; the second is percent-decoded, and later segments and the
    // query are dropped.
    void linkRoutes_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("store");
        QTest::newRow("catalogue link") << "/c/greenlife" << "greenlife";
        QTest::newRow("extra segments") << "/c/greenlife/items" << "greenlife";
        QTest::newRow("encoded name") << "/c/green%20life" << "green life";
        QTest::newRow("query ignored") << "/c/greenlife?ref=wa" << "greenlife";
        QTest::newRow("no store") << "/c" << "";
        QTest::newRow("empty store") << "/c/" << "";
        QTest::newRow("other route") << "/catalog/x" << "";
        QTest::newRow("home") << "/" << "";
    }

    void linkRoutes()
    {
        QFETCH(QString, route);
        QFETCH(QString, store);
        startWith(ApiConfig{});
        RootView app(*container_);
        QCOMPARE(app.openRoute(route), !store.isEmpty());
        auto* page = app.findChild<QWidget*>(QStringLiteral("publicCatalogScreen"));
        // A refused route must leave no page behind, besides returning false.
        QCOMPARE(page != nullptr, !store.isEmpty());
        if (page) {
            QCOMPARE(page->property("storeLink").toString(), store);
            // The test does not show `app`, so it asks whether the page would be visible if `app`
            // were, which isVisible() cannot tell.
            QVERIFY(page->isVisibleTo(&app));
            app.closeRoute();
            QVERIFY(app.home()->isVisibleTo(&app));
        }
    }

    void windowOptions()
    {
        AppWindow window;
        QVERIFY(window.windowFlags().testFlag(Qt::FramelessWindowHint));
        QCOMPARE(window.size(), QSize(1280, 800));
        QCOMPARE(window.minimumSize(), QSize(960, 600));
        QCOMPARE(window.windowTitle(), QStringLiteral("Kelvora"));
        QCOMPARE(window.palette().color(QPalette::Window), QColor(245, 247, 250));
        QVERIFY(window.autoFillBackground());
        window.showAndFocus();
        QVERIFY(!window.isMinimized() && !window.isMaximized() && !window.isFullScreen());

        // On a screen whose free area is smaller than the window, the window takes that area, and its
        // least size shrinks with it only below 960 x 600.
        const struct {
            QSize area, size, minimum;
        } screens[] = {{{1920, 1080}, {1280, 800}, {960, 600}},
                       {{960, 600}, {960, 600}, {960, 600}},
                       {{1024, 560}, {1024, 560}, {960, 560}}};
        // Each area gets a window of its own, so one fit cannot affect the next. In the last case
        // the width 1024 is above 960 and leaves the least width alone, while the height 560 is
        // below 600 and brings the least height down to 560.
        for (const auto& screen : screens) {
            AppWindow sized;
            sized.fitToArea(screen.area);
            QCOMPARE(sized.size(), screen.size);
            QCOMPARE(sized.minimumSize(), screen.minimum);
        }

        setTitleWithVersion(&window, *session_);
        // The title may arrive later, so it is awaited. It is the one that titleWithVersion
        // expects when no tool is found.
        QTRY_COMPARE(window.windowTitle(), QStringLiteral("Kelvora  v1.5.9 (Dev)"));
        QVERIFY(!QIcon(QStringLiteral(":/assets/applogo.png")).isNull());
    }

    // A version that was found is shown as it is. Without one the title falls back to 1.5.9, and
    // "(Dev)" is added only when the tool itself is missing.
    void titleWithVersion_data()
    {
        QTest::addColumn<bool>("toolFound");
        QTest::addColumn<std::optional<QString>>("version");
        QTest::addColumn<QString>("title");
        QTest::newRow("installed") << true << std::optional<QString>(QStringLiteral("1.6.0")) << "Kelvora  v1.6.0";
        QTest::newRow("tool without version") << true << std::optional<QString>() << "Kelvora  v1.5.9";
        QTest::newRow("no tool") << false << std::optional<QString>() << "Kelvora  v1.5.9 (Dev)";
    }

    void titleWithVersion()
    {
        QFETCH(bool, toolFound);
        QFETCH(std::optional<QString>, version);
        QFETCH(QString, title);
        QCOMPARE(windowTitleFor(InstalledVersion{toolFound, version}), title);
    }
};

// QTEST_MAIN supplies the application object that widgets need. init and cleanup run around each
// data row too, so every route in linkRoutes starts with its own session and container.
QTEST_MAIN(RootViewTest)
#include "tst_root_view.moc"

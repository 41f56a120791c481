/*
 * Puts the sign-in window together and paints what lies behind it. AuthScreen stacks a title bar
 * over a fixed-size card, whose right half is an AuthPager with four forms; the forms' signals are
 * wired to animateToPage(), which is how one form leads to another. The pager keeps a fractional
 * offset that its animation drives, and place() turns that offset into positions and visibility.
 * The card's white, its shadow, the glow and the dots are painted by the screen itself, under the
 * child widgets, with the shadow image prepared on a background thread.
 */
#include "screens/auth/auth_screen.h"

#include "core/background_jobs.h"
#include "core/theme/app_colors.h"
#include "core/widgets/app_logo.h"
#include "features/updates/providers/velopack_update_provider.h"
#include "features/updates/widgets/update_window_hooks.h"
#include "core/theme/app_typography.h"
#include "providers/auth_provider.h"
#include "widgets/icons/auth_icons.h"
#include "widgets/icons/line_icon.h"
#include "screens/auth/brand_panel.h"
#include "screens/auth/card_shadow.h"
#include "screens/auth/forgot_password_form.h"
#include "screens/auth/login_form.h"
#include "screens/auth/signup_form.h"
#include "screens/shell/title_bar.h"
#include "core/theme/css_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRegion>
#include <QRadialGradient>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QtConcurrent/QtConcurrentRun>

#include <functional>
#include <utility>

namespace kelvora {

namespace {

// Used both for the bar's fixed height and for the top of the painted background, which have to
// agree.
constexpr int kTitleBarHeight = 32;
constexpr QSize kCardSize{900, 600};
constexpr int kCardRadius = 24;

// The sign-in screen's own title bar: logo and name in the drag area, the three window buttons.
QWidget* makeTitleBar(QWidget* parent, std::function<void()> onClose)
{
    auto* bar = new QWidget(parent);
    bar->setObjectName(QStringLiteral("authTitleBar"));
    bar->setFixedHeight(kTitleBarHeight);
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("#authTitleBar { background: " CSS_WHITE "; border-bottom: 1px solid " CSS_BORDER "; }"));
    auto* row = new QHBoxLayout(bar);
    // The one-pixel bottom margin keeps the buttons and the drag area off the border line that the
    // style sheet draws there.
    row->setContentsMargins(0, 0, 0, 1);
    row->setSpacing(0);

    auto* drag = new WindowDragArea(bar);
    auto* dragRow = new QHBoxLayout(drag);
    dragRow->setContentsMargins(12, 0, 12, 0);
    dragRow->setSpacing(8);
    auto* logo = new QLabel(drag);
    logo->setObjectName(QStringLiteral("authTitleLogo"));
    logo->setPixmap(appLogo(18));
    // Presses on the logo and the name pass through to the drag area beneath, so the window can be
    // dragged by them as well.
    logo->setAttribute(Qt::WA_TransparentForMouseEvents);
    dragRow->addWidget(logo);
    auto* name = new QLabel(QStringLiteral("Kelvora"), drag);
    name->setObjectName(QStringLiteral("authTitleName"));
    name->setAttribute(Qt::WA_TransparentForMouseEvents);
    AppTypography::bold().withSize(12).withColor(AppColors::primary).applyTo(name);
    dragRow->addWidget(name);
    dragRow->addStretch(1);
    row->addWidget(drag, 1);

    auto* minimise = new WindowButton(QStringLiteral("minimise"), false, bar);
    minimise->setObjectName(QStringLiteral("authMinimiseButton"));
    QObject::connect(minimise, &QToolButton::clicked, bar, [bar] { bar->window()->showMinimized(); });
    auto* maximise = new WindowButton(QStringLiteral("maximise"), false, bar);
    maximise->setObjectName(QStringLiteral("authMaximiseButton"));
    QObject::connect(maximise, &QToolButton::clicked, bar, [bar, maximise] {
        QWidget* top = bar->window();
        if (top->isMaximized())
            top->showNormal();
        else
            top->showMaximized();
        // The icon follows what the window reports after the switch, not what was asked for.
        maximise->setIconName(top->isMaximized() ? QStringLiteral("restore") : QStringLiteral("maximise"));
    });
    auto* close = new WindowButton(QStringLiteral("close"), true, bar);
    close->setObjectName(QStringLiteral("authCloseButton"));
    QObject::connect(close, &QToolButton::clicked, bar, std::move(onClose));
    row->addWidget(minimise);
    row->addWidget(maximise);
    row->addWidget(close);
    return bar;
}

} // namespace

AuthPager::AuthPager(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("authPager"));
    m_slide = new QVariantAnimation(this);
    m_slide->setDuration(300);
    m_slide->setEasingCurve(QEasingCurve::InOutCubic);
    // m_offset is a page number with a fraction: 0.25 means a quarter of the way from page 0 to
    // page 1.
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_offset = value.toDouble();
        place();
    });
    // Reached when a slide runs to its end; one that stop() cuts short does not emit finished. So
    // the focus goes to the page last asked for and not to those passed on the way.
    connect(m_slide, &QVariantAnimation::finished, this, [this] {
        m_offset = m_current;
        place();
        if (QWidget* current = page(m_current))
            current->setFocus(Qt::OtherFocusReason);
    });
}

void AuthPager::addPage(QWidget* page)
{
    // Setting a parent hides a widget, so a page that already sits in the pager is left alone.
    if (page->parentWidget() != this)
        page->setParent(this);
    m_pages.push_back({page, {}});
    place();
}

void AuthPager::addPage(std::function<QWidget*()> build)
{
    // Just the function is kept, but the page already has its index: pages are numbered in the
    // order they are added, built or not.
    m_pages.push_back({nullptr, std::move(build)});
}

QWidget* AuthPager::page(int index)
{
    if (index < 0 || index >= int(m_pages.size()))
        return nullptr;
    // The reference stays in use across the build call, so a build function must not add pages:
    // growing the vector could move the entries and leave the reference dangling.
    Entry& entry = m_pages[std::size_t(index)];
    if (!entry.page && entry.build) {
        // The function is taken out of the entry before it runs. If building leads back to page()
        // for the same index, that call finds no function and returns null instead of building a
        // second page.
        entry.page = std::exchange(entry.build, {})();
        // The new page becomes a hidden child owned by the pager; place() then gives it its
        // geometry and shows it if the offset has it in view.
        entry.page->setParent(this);
        place();
    }
    return entry.page;
}

void AuthPager::animateToPage(int index)
{
    // m_current is the target from the moment a slide starts, so asking again for the same page
    // during the slide does not restart it.
    if (index < 0 || index >= int(m_pages.size()) || index == m_current)
        return;
    // Built before the slide starts, so that place() has a widget to move in and the time spent
    // building does not eat into the animation.
    page(index);
    m_current = index;
    setProperty("currentPage", index);
    m_slide->stop();
    // Starting from the present offset lets a new move take over a running one without a jump: if
    // a slide from 0 to 3 is at 1.2 when page 1 is asked for, it turns back from 1.2 to 1. Start
    // and end must both be double, since QVariantAnimation interpolates between values of one
    // type.
    m_slide->setStartValue(m_offset);
    m_slide->setEndValue(double(index));
    m_slide->start();
    // Sent as the slide begins, about 300 ms before the page is in place and has the focus.
    Q_EMIT pageChanged(index);
}

void AuthPager::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void AuthPager::place()
{
    const int w = width();
    for (int i = 0; i < int(m_pages.size()); ++i) {
        QWidget* page = m_pages[std::size_t(i)].page;
        if (!page)
            continue;
        // In a pager 400 wide with the offset at 0.25, page 0 lies at -100, page 1 at 300 and page
        // 2 at 700. The first two overlap the view and are shown; page 2 is hidden, as is a page
        // exactly one width away.
        const double x = (i - m_offset) * w;
        page->setGeometry(int(std::lround(x)), 0, w, height());
        page->setVisible(std::abs(x) < w);
    }
}

AuthScreen::AuthScreen(ProviderContainer& container, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("authScreen"));
    AuthNotifier& auth = container.read(authProvider);
    // The update state exists while the sign-in screen shows, so a newer release is found and fetched
    // before anybody signs in; closing the window installs one that is ready.
    auto* updates = new UpdateStateFollower(container, [](const VelopackUpdateState&) {}, this);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(makeTitleBar(this, [this, updates] { closeWindowInstallingUpdate(updates->holder(), window()); }));
    outer->addStretch(1);

    m_card = new QWidget(this);
    m_card->setObjectName(QStringLiteral("authCard"));
    m_card->setFixedSize(kCardSize);
    auto* cardRow = new QHBoxLayout(m_card);
    cardRow->setContentsMargins(0, 0, 0, 0);
    cardRow->setSpacing(0);
    auto* brand = new BrandPanel(m_card);
    cardRow->addWidget(brand, 5);

    auto* right = new QWidget(m_card);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(48, 32, 48, 32);
    m_pager = new AuthPager(right);
    rightLayout->addWidget(m_pager);
    cardRow->addWidget(right, 6);

    // The sign-in form is on show at once; the others are built when they are first needed.
    // Made inside the pager: a form made without a parent and moved in would have its style worked out
    // again for every one of its widgets.
    auto* login = new LoginForm(auth, m_pager);
    // The order of the addPage() calls must match the Page enum, whose values are used as pager
    // indexes.
    m_pager->addPage(login);
    auto* pager = m_pager;
    AuthNotifier* notifier = &auth;
    // Pointers and moveTo are captured by value because the build functions run after this
    // constructor has returned; references to its locals would dangle by then.
    const auto moveTo = [pager](Page target) { return [pager, target] { pager->animateToPage(target); }; };
    m_pager->addPage([notifier, moveTo]() -> QWidget* {
        auto* signup = new SignupForm(*notifier);
        // The form is its own connection context, so the connection ends with the form.
        connect(signup, &SignupForm::switchToLogin, signup, moveTo(LoginPage));
        connect(signup, &SignupForm::signupSucceeded, signup, moveTo(OtpPage));
        signup->showCurrentState();
        return signup;
    });
    m_pager->addPage([notifier, moveTo]() -> QWidget* {
        auto* otp = new OtpVerificationForm(*notifier);
        connect(otp, &OtpVerificationForm::cancelled, otp, moveTo(SignupPage));
        otp->showCurrentState();
        return otp;
    });
    m_pager->addPage([notifier, moveTo]() -> QWidget* {
        auto* forgot = new ForgotPasswordForm(*notifier);
        connect(forgot, &ForgotPasswordForm::backToLogin, forgot, moveTo(LoginPage));
        connect(forgot, &ForgotPasswordForm::resetDone, forgot, moveTo(LoginPage));
        forgot->showCurrentState();
        return forgot;
    });

    // The moves between the pages; the successes need no move, since the root view replaces the screen.
    connect(login, &LoginForm::switchToSignup, this, moveTo(SignupPage));
    connect(login, &LoginForm::forgotPassword, this, moveTo(ForgotPasswordPage));

    auto* cardRowOuter = new QHBoxLayout;
    cardRowOuter->addStretch(1);
    cardRowOuter->addWidget(m_card);
    cardRowOuter->addStretch(1);
    outer->addLayout(cardRowOuter);
    outer->addStretch(1);

    // The card's shadow is drawn beside the rest of the screen's making instead of in its first paint.
    if (const qreal ratio = screenPixelRatio(); ratio == int(ratio))
        m_shadowMade = QtConcurrent::run(&backgroundPool(), [ratio] { return cardShadowPieces(kCardRadius, ratio); });
}

void AuthScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Covers the first showing, when no slide has run that would hand over the focus.
    if (QWidget* page = m_pager->page(m_pager->currentPage()))
        page->setFocus(Qt::OtherFocusReason);
}

void AuthScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The circles, the glow and the card's place depend on the window's size, so the whole
    // background is painted anew.
    update();
}

void AuthScreen::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF area(0, kTitleBarHeight, width(), height() - kTitleBarHeight);
    p.fillRect(area, AppColors::signInBackground);
    p.setClipRect(area);

    // Faint coloured circles that stick out past the window's edges.
    p.setPen(Qt::NoPen);
    p.setBrush(AppColors::withAlpha(AppColors::primary, 18));
    p.drawEllipse(QPointF(area.left() + 60, area.top() + 40), 175, 175);
    p.setBrush(AppColors::withAlpha(AppColors::teal500, 16));
    p.drawEllipse(QPointF(area.right() - 40, area.bottom() - 60), 150, 150);
    p.setBrush(AppColors::withAlpha(AppColors::sky500, 14));
    p.drawEllipse(QPointF(area.right() - 90, area.top() + 30), 125, 125);

    // Dots on a 40-pixel grid from (20, 20): one cell of the grid drawn once, then laid as tiles.
    const qreal ratio = devicePixelRatioF();
    // The ratio changes when the window moves to a screen with another scale; the tile is then
    // redrawn to stay sharp.
    if (m_dotTile.isNull() || m_dotTile.devicePixelRatio() != ratio) {
        // At a ratio of 1.5 the pixmap has 60 by 60 pixels but still covers 40 by 40 units. The
        // dot sits in the middle, clear of the edges, so no seam cuts it.
        m_dotTile = QPixmap(QSize(40, 40) * ratio);
        m_dotTile.setDevicePixelRatio(ratio);
        m_dotTile.fill(Qt::transparent);
        QPainter tile(&m_dotTile);
        tile.setRenderHint(QPainter::Antialiasing);
        tile.setPen(Qt::NoPen);
        tile.setBrush(AppColors::withAlpha(AppColors::slate500, 20));
        tile.drawEllipse(QPointF(20, 20), 0.8, 0.8);
    }
    p.drawTiledPixmap(area, m_dotTile, QPointF(0, 0));

    // The card is a direct child, so its geometry is already in this widget's coordinates. The
    // inset of 24 in the clip below matches kCardRadius: the 852 by 552 middle of a 900 by 600
    // card is left out, while the corners, where the background shows past the curve, are still
    // painted.
    const QRectF card = QRectF(m_card->geometry());
    // The glow and the shadow are covered by the opaque card inside its rounded corners: they are
    // drawn only around it.
    p.setClipRegion(QRegion(area.toAlignedRect()) - QRegion(card.adjusted(24, 24, -24, -24).toRect()));
    // A pale glow behind the card and a soft shadow under it.
    QRadialGradient glow(card.center(), card.width() * 0.75);
    glow.setColorAt(0, AppColors::withAlpha(AppColors::primary, 22));
    glow.setColorAt(1, AppColors::withAlpha(AppColors::primary, 0));
    p.setBrush(glow);
    // For a 900 by 600 card the radii are 675 and 540; the gradient is fully transparent at 675.
    p.drawEllipse(card.center(), card.width() * 0.75, card.height() * 0.9);
    // result() waits if the background job is still running. At a fractional ratio such as 1.25 no
    // job was started, the future is invalid, and drawCardShadow() gets a null image.
    if (m_shadow.isNull() && m_shadowMade.isValid())
        m_shadow = m_shadowMade.result();
    m_shadowMade = {};
    drawCardShadow(p, card.toRect(), kCardRadius, ratio, m_shadow);
    // The middle was clipped away for the glow and the shadow; it has to be let in again or the
    // card would stay unfilled there.
    p.setClipRect(area);
    QPainterPath shape;
    shape.addRoundedRect(card, kCardRadius, kCardRadius);
    p.fillPath(shape, Qt::white);
}

} // namespace kelvora

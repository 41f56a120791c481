/*
 * Shows a scrolling page of tiles grouped under section headings, each of which opens one of the
 * hospital's master data screens in its own page window. Everything is driven by the table in
 * tiles(): the constructor walks it in section ranges, buildTile turns one row into a button, and
 * a click hands the row's index to open(), which picks the screen by the row's screen name. The
 * same index names the button and gives its place in m_tiles, so the tiles have to be built in
 * table order. eventFilter relies on that order to move the focus between tiles with the arrow
 * keys.
 */
#include "features/hms/screens/hms_admin_settings_screen.h"

#include "core/container/provider_container.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "features/hms/providers/hms_provider.h"
#include "features/hms/screens/hms_pages.h"
#include "features/hms/screens/department_management_screen.h"
#include "features/hms/screens/insurance_master_screen.h"
#include "features/hms/screens/lab_test_master_screen.h"
#include "features/hms/screens/service_charge_master_screen.h"
#include "features/hms/screens/staff_management_screen.h"
#include "features/hms/widgets/hms_screen_parts.h"
#include "widgets/icons/shell_icons.h"
#include "widgets/page_window.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kelvora {

namespace {

const QColor kIndigo = AppColors::indigo600;
const QColor kPurple = AppColors::violet600;

// Makes a label that lets the mouse through. The tiles are buttons with labels laid over them, so
// without this a label could take the hover or click meant for the button beneath.
QLabel* text(const QString& t, const TextStyle& style, QWidget* parent)
{
    auto* l = new QLabel(t, parent);
    style.applyTo(l);
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    return l;
}

// Writes a colour with transparency for a style sheet, which QColor::name() can't do because it
// leaves alpha out by default. Alpha runs from 0 to 255: red 10, green 20, blue 30 with alpha 60
// gives "rgba(10,20,30,60)", a little under a quarter opaque.
QString tint(const QColor& c, int alpha)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(alpha);
}

} // namespace

// The table is built on the first call and shared after that. Row order matters, because the
// constructor's sections refer to rows by position: a row inserted in the middle shifts all later
// ones and needs new section ranges. The last value of each row is compared in open() and also
// becomes the object name of the opened screen, so it has to be spelled the same in both places.
const std::vector<HmsAdminSettingsScreen::Tile>& HmsAdminSettingsScreen::tiles()
{
    static const std::vector<Tile> table{
        {QStringLiteral("Department Management"), QStringLiteral("HOD Linked"),
         QStringLiteral("Configure clinical units, codes, and appoint Head of Department (HOD) doctors"),
         QStringLiteral("business"), AppColors::primary, QStringLiteral("departmentManagementScreen")},
        {QStringLiteral("Doctor & Staff Management"), QStringLiteral("Medical Roster"),
         QStringLiteral("Manage practicing physicians, specialties, medical licenses, and consultation tariffs"),
         QStringLiteral("medical"), AppColors::secondary, QStringLiteral("staffManagementScreen")},
        {QStringLiteral("Ward & Bed Configuration"), QStringLiteral("Inpatient Units"),
         QStringLiteral("Manage inpatient wards, room types, bed categories, and live occupancy maps"),
         QStringLiteral("bed"), AppColors::warning, QStringLiteral("bedMapScreen")},
        {QStringLiteral("Service Tariff Master"), QStringLiteral("Pricing Schedule"),
         QStringLiteral("Configure standard charges for consultations, procedures, surgery, and hotel fees"),
         QStringLiteral("payments"), AppColors::success, QStringLiteral("serviceChargeMasterScreen")},
        {QStringLiteral("Insurance & TPA Empanelment"), QStringLiteral("Cashless & TPA"),
         QStringLiteral("Manage empaneled insurance companies, TPAs, pre-authorizations, and claims submission"),
         QStringLiteral("healthSafety"), kIndigo, QStringLiteral("insuranceMasterScreen")},
        {QStringLiteral("Lab Test Master"), QStringLiteral("Diagnostic Master"),
         QStringLiteral("Configure pathology & biochemistry tests, diagnostic panels, and biological reference ranges"),
         QStringLiteral("biotech"), kPurple, QStringLiteral("labTestMasterScreen")},
    };
    return table;
}

HmsAdminSettingsScreen::HmsAdminSettingsScreen(ProviderContainer& scope, QWidget* parent) : QWidget(parent), m_scope(scope)
{
    setObjectName(QStringLiteral("hmsAdminSettingsScreen"));
    setBackgroundColour(this, AppColors::pageBackground);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(hmsTitleBar(QStringLiteral("Hospital Administration Portal"), this));
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll, 1);
    auto* page = new QWidget(scroll);
    setBackgroundColour(page, AppColors::pageBackground);
    auto* centring = new QHBoxLayout(page);
    centring->setContentsMargins(20, 20, 20, 20);
    auto* body = new QWidget(page);
    body->setObjectName(QStringLiteral("adminPortalColumn"));
    // The column stops growing at 1000 pixels, and the layout around it centres it in what is
    // left. On a page 1400 wide, the margins of 20 leave 1360, so 180 stay free on each side of
    // the column.
    body->setMaximumWidth(1000);
    centring->addWidget(body);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    QFrame* banner = hmsCard(body, QStringLiteral("adminPortalBanner"));
    // The rule names the banner by its object name, so the border and background apply to the
    // frame and not to the labels inside it.
    banner->setStyleSheet(QStringLiteral("#adminPortalBanner { background: %1; border: 1px solid %2; border-radius: 12px; }")
                              .arg(AppColors::primaryTint.name(), tint(AppColors::primary, 60)));
    auto* bannerRow = new QHBoxLayout(banner);
    bannerRow->setContentsMargins(18, 16, 18, 16);
    bannerRow->setSpacing(14);
    auto* bannerIcon = new QLabel(banner);
    bannerIcon->setPixmap(shellIconPixmap(QStringLiteral("adminPanel"), AppColors::primary, 34));
    bannerRow->addWidget(bannerIcon, 0, Qt::AlignTop);
    auto* bannerText = new QVBoxLayout;
    bannerText->addWidget(text(QStringLiteral("Hospital Configuration & Master Data"), AppTypography::h2().withSize(18), banner));
    auto* line = text(QStringLiteral("Configure hospital departments, physician rosters, admission wards, tariff masters, "
                                     "diagnostics, and insurance empaneled partners."),
                      AppTypography::caption(), banner);
    line->setWordWrap(true);
    bannerText->addWidget(line);
    bannerRow->addLayout(bannerText, 1);
    column->addWidget(banner);

    // A section covers count rows of tiles(), starting at row first.
    struct Section {
        const char* title;
        const char* subtitle;
        int first;
        int count;
    };
    // The ranges 0 to 2, 3 to 4 and 5 together cover the six rows once each, in ascending order. A
    // gap would leave a tile out, and ranges out of order would make a position in m_tiles differ
    // from the tile's index.
    for (const Section& s : {Section{"Clinical Leadership & Infrastructure", "Departments, medical roster, and inpatient ward infrastructure", 0, 3},
                             Section{"Financial & Tariff Masters", "Standard pricing, charges schedule, and insurance empanelment", 3, 2},
                             Section{"Diagnostic Services", "Laboratory test catalogue, panels, and reference intervals", 5, 1}}) {
        column->addSpacing(8);
        column->addWidget(text(QString::fromLatin1(s.title), AppTypography::h2().withSize(17), body));
        column->addWidget(text(QString::fromLatin1(s.subtitle), AppTypography::caption(), body));
        for (int i = s.first; i < s.first + s.count; ++i)
            column->addWidget(buildTile(i, body));
    }
    // Takes the spare height on a tall window, so the tiles stay together at the top.
    column->addStretch(1);
    // Hands the page to the scroll area after its layout is filled, which Qt asks for if the
    // content is to be sized and shown properly.
    scroll->setWidget(page);
}

// Builds one tile as a push button with a layout of labels on top, which gives it focus, keyboard
// activation and a clicked signal without further code. The index must be a valid row of tiles(),
// as it isn't checked here; the section ranges in the constructor provide it.
QWidget* HmsAdminSettingsScreen::buildTile(int index, QWidget* parent)
{
    const Tile& t = tiles()[size_t(index)];
    auto* tile = new QPushButton(parent);
    // The style sheet below selects the button by this name, so the name has to be set before the
    // sheet is put together.
    tile->setObjectName(QStringLiteral("adminTile%1").arg(index));
    // The button has no text of its own, as the title is in a child label, so a screen reader
    // needs the name set here.
    tile->setAccessibleName(t.title);
    tile->setAutoDefault(true); // Enter opens it, as Space does
    tile->setCursor(Qt::PointingHandCursor);
    // No padding of its own (the filled buttons' padding would take the height from the tile's row), and
    // its height in the sheet, where the filled buttons' smaller one would otherwise win.
    tile->setStyleSheet(QStringLiteral("QPushButton#%1 { background: white; border: 1px solid %2; border-radius: 12px;"
                                       " padding: 0; min-height: 72px; }"
                                       "QPushButton#%1:hover, QPushButton#%1:focus { border-color: %3; }"
                                       "QPushButton#%1:pressed { background: %4; }")
                            .arg(tile->objectName(), AppColors::border.name(), t.accent.name(), tint(t.accent, 24)));
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(14);
    auto* icon = new QLabel(tile);
    icon->setFixedSize(44, 44);
    icon->setAlignment(Qt::AlignCenter);
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    icon->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px;").arg(tint(t.accent, 30)));
    icon->setPixmap(shellIconPixmap(t.icon, t.accent, 24));
    row->addWidget(icon);
    auto* middle = new QVBoxLayout;
    middle->setSpacing(2);
    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(text(t.title, AppTypography::h2().withSize(16), tile));
    auto* badge = text(t.badge, AppTypography::bold().withSize(10).withColor(t.accent), tile);
    badge->setStyleSheet(QStringLiteral("background: %1; border-radius: 6px; padding: 2px 6px;").arg(tint(t.accent, 28)));
    titleRow->addWidget(badge);
    titleRow->addStretch(1);
    middle->addLayout(titleRow);
    auto* subtitle = text(t.subtitle, AppTypography::caption(), tile);
    // The subtitle wraps, so the height a tile needs depends on the width of the page.
    subtitle->setWordWrap(true);
    middle->addWidget(subtitle);
    row->addLayout(middle, 1);
    auto* arrow = new QLabel(tile);
    arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
    arrow->setPixmap(shellIconPixmap(QStringLiteral("chevron"), AppColors::hint, 20));
    row->addWidget(arrow);
    // Lets eventFilter see key presses before the button does.
    tile->installEventFilter(this);
    // A push button works out its size from its own text and icon, both unset here, and takes no
    // account of the labels in its layout. This comes after the layout is complete, since the
    // height depends on what it holds.
    heightFollowsLayout(tile);
    connect(tile, &QPushButton::clicked, this, [this, index] { open(index); });
    // Appended in the order of building, which is the order in which the arrow keys move.
    m_tiles.push_back(tile);
    return tile;
}

// Moves the focus from tile to tile with the arrow keys. Up and Left go back one, Down and Right
// go forward one, and section headings make no difference: Down on tile 2 goes to tile 3, the
// first of the next section.
bool HmsAdminSettingsScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const auto at = std::find(m_tiles.begin(), m_tiles.end(), watched);
        if (at != m_tiles.end() && (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right)) {
            const int step = key == Qt::Key_Up || key == Qt::Key_Left ? -1 : 1;
            const int next = int(at - m_tiles.begin()) + step;
            // There is no wrapping at the ends: Up on tile 0 gives -1 and Down on tile 5 gives 6,
            // and in both cases the focus stays where it is.
            if (next >= 0 && next < int(m_tiles.size()))
                m_tiles[size_t(next)]->setFocus(Qt::TabFocusReason);
            // The key counts as handled even when the focus didn't move, so the button's own arrow
            // key handling doesn't run as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Opens the page for a tile and returns its window. Access through at() means an index outside the
// table throws instead of reading past its end.
PageWindow* HmsAdminSettingsScreen::open(int index)
{
    const Tile& t = tiles().at(size_t(index));
    // The bed map takes a different route: openBedMap gets two values read from the container and
    // provides the window itself, so the steps below are skipped.
    if (t.screen == QLatin1String("bedMapScreen"))
        return openBedMap(m_scope.read(hmsProvider), m_scope.read(hmsServiceProvider), this);
    QWidget* screen = nullptr;
    // A new screen object is made on each call. The last branch takes any name not matched before
    // it, which with the present table is just the lab test master, so a new row in tiles() needs
    // a branch of its own above it.
    if (t.screen == QLatin1String("departmentManagementScreen"))
        screen = new DepartmentManagementScreen(m_scope);
    else if (t.screen == QLatin1String("staffManagementScreen"))
        screen = new StaffManagementScreen(m_scope);
    else if (t.screen == QLatin1String("insuranceMasterScreen"))
        screen = new InsuranceMasterScreen(m_scope);
    else if (t.screen == QLatin1String("serviceChargeMasterScreen"))
        screen = new ServiceChargeMasterScreen(m_scope);
    else
        screen = new LabTestMasterScreen(m_scope);
    // Gives the opened screen the name from the table, whichever branch created it.
    screen->setObjectName(t.screen);
    return PageWindow::open(screen, t.title, this);
}

} // namespace kelvora

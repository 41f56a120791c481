/*
 * Shows the loaded prescriptions as cards under a header, with uploading, viewing and deleting.
 * The list notifier in the container owns the items; its changed signal leads to render, which
 * copies the state into the model and the page stack. User actions go the other way, to the
 * notifiers, and the screen redraws when the state changes rather than editing its own rows.
 * Waiting coroutines hold a guard on the screen and test it before touching any member, because
 * the screen can close while a dialog or request is pending.
 */
#include "features/prescriptions/screens/prescription_screen.h"

#include "core/guarded.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_notification.h"
#include "features/prescriptions/providers/prescription_provider.h"
#include "features/prescriptions/services/prescription_images.h"
#include "features/prescriptions/widgets/prescription_cards.h"
#include "features/prescriptions/widgets/prescription_detail_dialog.h"
#include "features/prescriptions/widgets/upload_prescription_dialog.h"
#include "providers/api_config_provider.h"
#include "widgets/confirm_dialog.h"
#include "widgets/floating_button.h"
#include "widgets/icons/shell_icons.h"
#include "widgets/load_state_stack.h"
#include "widgets/plain_parts.h"
#include "core/theme/css_colors.h"
#include "core/theme/app_theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <QCoro/QCoroTask>

namespace kelvora {

namespace {

const QString kPrimaryButton = QStringLiteral(
    "QPushButton { background: white; color: " CSS_PRIMARY "; border-radius: 8px; padding: 8px 16px; font-weight: 600; }");
const QString kHeaderButton = QStringLiteral(
    "QPushButton { background: rgba(255,255,255,0.15); color: white; border: 1px solid rgba(255,255,255,0.5);"
    " border-radius: 8px; padding: 8px 14px; font-weight: 600; }");

} // namespace

PrescriptionScreen::PrescriptionScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container)
{
    setObjectName(QStringLiteral("prescriptionScreen"));
    // Lets the screen itself take the keyboard by click or Tab, so that keyPressEvent gets F5 even
    // when no child has the focus.
    setFocusPolicy(Qt::StrongFocus);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QFrame(this);
    header->setObjectName(QStringLiteral("prescriptionHeader"));
    header->setStyleSheet(QStringLiteral("QFrame#prescriptionHeader { background: " CSS_PRIMARY "; } QLabel { color: white; }"));
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(24, 16, 24, 16);
    auto* icon = new QLabel(header);
    icon->setPixmap(shellIconPixmap(QStringLiteral("medical"), AppColors::white, 28));
    headerRow->addWidget(icon);
    auto* titles = new QVBoxLayout();
    titles->setSpacing(2);
    auto* title = plainLabel(QStringLiteral("Prescriptions"), QStringLiteral("prescriptionTitle"), header);
    title->setFont(interFont(20, QFont::Bold));
    titles->addWidget(title);
    m_subtitle = plainLabel(QString(), QStringLiteral("prescriptionCount"), header);
    m_subtitle->setStyleSheet(QStringLiteral("color: rgba(255,255,255,0.85);"));
    titles->addWidget(m_subtitle);
    headerRow->addLayout(titles, 1);
    m_refresh = new QPushButton(header);
    m_refresh->setObjectName(QStringLiteral("prescriptionRefresh"));
    m_refresh->setToolTip(QStringLiteral("Refresh (F5)"));
    m_refresh->setIcon(shellIcon(QStringLiteral("refresh"), AppColors::white, 18));
    m_refresh->setStyleSheet(kHeaderButton);
    connect(m_refresh, &QPushButton::clicked, this, [this] { holder().loadFirstPage(); });
    headerRow->addWidget(m_refresh);
    m_upload = new QPushButton(QStringLiteral("Upload"), header);
    m_upload->setObjectName(QStringLiteral("prescriptionUpload"));
    m_upload->setIcon(shellIcon(QStringLiteral("upload"), AppColors::primary, 18));
    m_upload->setStyleSheet(kPrimaryButton);
    connect(m_upload, &QPushButton::clicked, this, &PrescriptionScreen::openUpload);
    headerRow->addWidget(m_upload);
    column->addWidget(header);

    m_body = new LoadStateStack(QStringLiteral("prescriptions"), this);
    m_body->setRetry([this] { holder().loadFirstPage(); });
    // The order of the pages matters: render picks them by index, 0 for the empty notice and 1 for
    // the list.
    m_content = new QStackedWidget(m_body);

    auto* empty = new QWidget(m_content);
    empty->setObjectName(QStringLiteral("prescriptionsEmpty"));
    auto* emptyColumn = new QVBoxLayout(empty);
    emptyColumn->addStretch(1);
    auto* emptyIcon = new QLabel(empty);
    emptyIcon->setPixmap(shellIconPixmap(QStringLiteral("medical"), AppColors::hint, 64));
    emptyColumn->addWidget(emptyIcon, 0, Qt::AlignHCenter);
    auto* emptyTitle = plainLabel(QStringLiteral("No prescriptions found"), QStringLiteral("prescriptionsEmptyTitle"), empty);
    emptyTitle->setFont(interFont(17, QFont::DemiBold));
    emptyColumn->addWidget(emptyTitle, 0, Qt::AlignHCenter);
    auto* emptyHint = plainLabel(QStringLiteral("Upload a prescription image to get started"), {}, empty);
    emptyHint->setStyleSheet(QStringLiteral("color: " CSS_TEXT_GREY ";"));
    emptyColumn->addWidget(emptyHint, 0, Qt::AlignHCenter);
    auto* emptyUpload = new QPushButton(QStringLiteral("Upload Prescription"), empty);
    emptyUpload->setObjectName(QStringLiteral("prescriptionsEmptyUpload"));
    emptyUpload->setStyleSheet(QStringLiteral("QPushButton { background: " CSS_PRIMARY "; color: white; border-radius: 8px; padding: 8px 18px; font-weight: 600; }")
                               + AppTheme::disabledButtonRules());
    connect(emptyUpload, &QPushButton::clicked, this, &PrescriptionScreen::openUpload);
    emptyColumn->addWidget(emptyUpload, 0, Qt::AlignHCenter);
    emptyColumn->addStretch(1);
    m_content->addWidget(empty);

    m_model = new PrescriptionListModel(m_container.read(apiConfigProvider).state().baseUrl, this);
    m_list = new PrescriptionListView(m_model, m_content);
    m_list->setStyleSheet(QStringLiteral("QListView { background: " CSS_PAGE_BACKGROUND "; border: none; padding-top: 16px; }"));
    m_content->addWidget(m_list);
    m_body->setContent(m_content);
    column->addWidget(m_body, 1);

    connect(m_list, &CardListView::scrolled, this, &PrescriptionScreen::nearEnd);
    connect(m_list, &PrescriptionListView::partClicked, this, [this](int row, PrescriptionCardPart part) {
        if (part == PrescriptionCardPart::Menu)
            openMenu(row);
        else if (part == PrescriptionCardPart::Card)
            openDetail(row);
    });

    // The floating button is a child of the screen but in no layout, so it lies over the list. It
    // stays hidden until applyLayout finds the screen narrow.
    m_fab = new FloatingButton(QStringLiteral("upload"), QStringLiteral("Upload"), this);
    m_fab->setObjectName(QStringLiteral("prescriptionUploadFloating"));
    m_fab->setMargins(24, 24);
    connect(m_fab, &QPushButton::clicked, this, &PrescriptionScreen::openUpload);
    m_fab->hide();

    // The holder lives on beyond the screen; reading it loads its first page the first time.
    connect(&holder(), &StateNotifierBase::changed, this, &PrescriptionScreen::render);
    // The layout is settled first because render words the subtitle by m_compact.
    applyLayout();
    render();
}

// Ends the guards of thumbnail loads and deletions still waiting, so that they stop at their next
// test instead of using a destroyed screen.
PrescriptionScreen::~PrescriptionScreen()
{
    endGuards(this);
}

// Looks the notifier up on each use instead of storing it, since the container discards it at
// sign-in and sign-out.
PrescriptionListNotifier& PrescriptionScreen::holder()
{
    return m_container.read(prescriptionListProvider);
}

// Brings the whole view in line with the list state; it runs on each change of that state and when
// the layout switches. The wide subtitle adds the plural ending for any count but one: "0
// prescriptions loaded", "1 prescription loaded".
void PrescriptionScreen::render()
{
    const PrescriptionListState& s = holder().state();
    m_count = int(s.items.size());
    m_subtitle->setText(m_compact ? QStringLiteral("%1 loaded").arg(m_count)
                                  : QStringLiteral("%1 prescription%2 loaded").arg(m_count).arg(m_count == 1 ? "" : "s"));
    // The loading and error pages appear only while there are no items. With 50 cards on show, a
    // reload or a failed next page leaves them in place.
    if (s.isLoading && s.items.empty()) {
        m_body->showLoading();
    } else if (s.errorMessage && s.items.empty()) {
        m_body->showError(*s.errorMessage);
    } else {
        m_body->showContent();
        m_content->setCurrentIndex(s.items.empty() ? 0 : 1);
    }
    // The second argument is true only for a load running on top of items already shown; a first
    // load has the loading page instead.
    m_model->show(s.items, s.isLoading && !s.items.empty());
    // Comes after the model has the new items, since the addresses to fetch are taken from the
    // model.
    fetchThumbnails();
}

// Starts one load per address and waits for none of them, so the cards appear at once and pictures
// fill in as they arrive, in whatever order.
void PrescriptionScreen::fetchThumbnails()
{
    for (const QString& address : m_model->takeUnasked()) {
        // Screen, container and address are passed as parameters, not captured: the lambda object
        // is a temporary that is gone after this statement, while parameters are kept in the
        // coroutine's frame. A capture would dangle after the first wait.
        [](PrescriptionScreen* screen, ProviderContainer* container, QString at) -> QCoro::Task<void> {
            const Guarded<PrescriptionScreen> self(screen);
            std::optional<QImage> image =
                co_await container->read(prescriptionImagesProvider).image(at, PrescriptionCardDelegate::thumbSide * 2);
            // The model belongs to the screen, so the guard is tested before it is reached. An
            // empty image is handed on too.
            if (self)
                screen->m_model->setThumbnail(at, image);
        }(this, &m_container, address);
    }
}

// Asks for the next page once the view is within kNextPageWithin pixels of the end. Scrolling
// reports many positions in a row; the isLoading test keeps them from asking again while a page is
// on its way, and hasMore stops the requests at the end of the list.
void PrescriptionScreen::nearEnd(int pixelsToEnd)
{
    const PrescriptionListState& s = holder().state();
    if (pixelsToEnd <= kNextPageWithin && !s.isLoading && s.hasMore)
        holder().loadNextPage();
}

// Goes by the width of this screen, not of the window. Exactly one of the two upload buttons is
// visible: the header's when wide, the floating one when compact. The list then gets a bottom
// margin of the floating button's clearance, so that the last card can scroll clear of it.
void PrescriptionScreen::applyLayout()
{
    m_compact = width() < kCompactBelow;
    m_refresh->setText(m_compact ? QString() : QStringLiteral("Refresh"));
    m_upload->setVisible(!m_compact);
    m_fab->setVisible(m_compact);
    m_list->setViewportBottomMargin(m_compact ? m_fab->clearance() : 0);
}

void PrescriptionScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool was = m_compact;
    applyLayout();
    // Only crossing the limit needs a new render, for the subtitle's wording; applyLayout has done
    // the rest.
    if (was != m_compact)
        render();
}

void PrescriptionScreen::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F5) {
        holder().loadFirstPage();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The callback captures the container, not the screen, and looks up the list when the upload is
// done. The new prescription goes to the front of the list state, whose change signal redraws the
// cards, so no reload is needed.
void PrescriptionScreen::openUpload()
{
    ProviderContainer* container = &m_container;
    auto* dialog = new UploadPrescriptionDialog(
        m_container, [container](const PrescriptionResponse& created) { container->read(prescriptionListProvider).addLocally(created); },
        m_pickFiles, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

// The dialog is opened without blocking and deletes itself on closing. A row outside the model is
// ignored.
void PrescriptionScreen::openDetail(int row)
{
    if (row < 0 || row >= m_model->count())
        return;
    auto* dialog = new PrescriptionDetailDialog(m_container, m_model->item(row), m_model->address(row), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void PrescriptionScreen::openMenu(int row)
{
    if (row < 0 || row >= m_model->count())
        return;
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("prescriptionMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The actions remember the id, not the row, because the list can change while the menu is
    // open: an upload added in front moves row 3 to row 4. Each action searches for the id when
    // chosen and does nothing if the prescription is gone.
    const QString id = m_model->item(row).id;
    menu->addAction(shellIcon(QStringLiteral("eye"), AppColors::textGrey, 16), QStringLiteral("View"), this, [this, id] {
        for (int r = 0; r < m_model->count(); ++r)
            if (m_model->item(r).id == id)
                return openDetail(r);
    });
    QAction* remove = menu->addAction(shellIcon(QStringLiteral("delete"), AppColors::error, 16), QStringLiteral("Delete"));
    connect(remove, &QAction::triggered, this, [this, id] {
        for (int r = 0; r < m_model->count(); ++r)
            if (m_model->item(r).id == id) {
                // The deletion runs on by itself, not awaited here. Returning right after it also
                // ends the walk over a model that the deletion may change.
                confirmDelete(r);
                return;
            }
    });
    // The card's menu area is in viewport coordinates, while popup wants a screen position; the
    // menu opens at the area's lower left corner.
    const QRect at = m_list->menuRect(row);
    menu->popup(m_list->viewport()->mapToGlobal(at.bottomLeft()));
}

// Asks first, then deletes on the server, and only after success takes the card out of the list. A
// refusal or a failure leaves the list as it was.
QCoro::Task<void> PrescriptionScreen::confirmDelete(int row)
{
    if (row < 0 || row >= m_model->count())
        co_return;
    // A copy, since the row may hold another prescription, or none, by the time the answer or the
    // server's reply comes.
    const PrescriptionResponse rx = m_model->item(row);
    const Guarded<PrescriptionScreen> self(this);
    ConfirmText text;
    text.title = QStringLiteral("Delete Prescription");
    text.message = QStringLiteral("Delete prescription for \"%1\"?\n\nThis action cannot be undone.")
                       .arg(rx.customerName.isEmpty() ? QStringLiteral("Unknown") : rx.customerName);
    text.confirmLabel = QStringLiteral("Delete");
    text.confirmStyle = QStringLiteral("QPushButton { background: " CSS_ERROR "; color: white; border-radius: 6px; padding: 6px 16px; }");
    text.objectName = QStringLiteral("deletePrescription");
    const bool yes = co_await ConfirmDialog::ask(text, this);
    if (!self || !yes)
        co_return;
    auto& upload = m_container.read(prescriptionUploadProvider);
    // The notifier needs a guard of its own: it can be discarded at sign-out while the screen
    // still stands, and its state is read after the wait.
    const Guarded<PrescriptionUploadNotifier> uploadAlive(&upload);
    const bool deleted = co_await upload.remove(rx.id);
    if (!self)
        co_return;
    if (deleted) {
        // Changing the list state is enough to remove the card, as the change signal runs render.
        holder().removeLocally(rx.id);
        AppNotification::snackBar(this, QStringLiteral("Prescription deleted"), {.background = SnackColors::green});
    } else {
        // The server's message is used when the notifier is still there and has one; otherwise the
        // general text below is shown.
        const std::optional<QString> error = uploadAlive ? upload.state().errorMessage : std::nullopt;
        AppNotification::snackBar(this, error.value_or(QStringLiteral("Failed to delete prescription")),
                                  {.background = SnackColors::red});
    }
}

} // namespace kelvora

/*
 * Builds the profile page and the password dialog it opens. The page is rebuilt from the session
 * service at construction and again on each show event, so it keeps no copy of the account values.
 * A press on its button opens the dialog, which checks the three fields locally, sends the change
 * through the settings service and waits for the answer in a coroutine. Success travels back as
 * the passwordChanged signal and closes the dialog; a failure stays inside it as a message above
 * the fields.
 */
#include "features/settings/screens/profile_tab.h"
#include "core/guarded.h"

#include "core/container/provider_container.h"
#include "features/settings/services/settings_service_provider.h"
#include "widgets/settings_ui.h"
#include "core/widgets/app_notification.h"
#include "providers/session_service_provider.h"
#include "core/theme/app_colors.h"
#include "core/theme/css_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kelvora {

QString profileInitials(const QString& fullName)
{
    return nameInitials(fullName, QStringLiteral("U"));
}

namespace {

// One row of the page: an icon square on the left, a small caption over the value on the right.
// The card is a child of parent, and the caller still has to place it in a layout.
QWidget* infoCard(const QString& icon, const QString& label, const QString& value, QWidget* parent)
{
    auto* card = makeCard(parent);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(12);
    auto* square = new QLabel(card);
    square->setFixedSize(36, 36);
    square->setAlignment(Qt::AlignCenter);
    square->setPixmap(settingsIconPixmap(icon, AppColors::primary, 18));
    square->setStyleSheet(QStringLiteral("background: " CSS_PRIMARY_TINT "; border-radius: 8px; border: none;"));
    row->addWidget(square);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* caption = new QLabel(label, card);
    caption->setStyleSheet(QStringLiteral("font-size: 11px; color: " CSS_TEXT_GREY "; border: none;"));
    auto* text = new QLabel(value, card);
    // The caption doubles as the lookup key: the card labelled "Email" has its value in a label
    // named "info_Email". Renaming a caption therefore renames the object too.
    text->setObjectName(QStringLiteral("info_") + label);
    text->setStyleSheet(QStringLiteral("font-size: 14px; color: " CSS_TEXT "; font-weight: 500; border: none;"));
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    texts->addWidget(caption);
    texts->addWidget(text);
    // Stretch 1 gives the texts all the spare width, so the fixed 36 px square stays at the left
    // edge.
    row->addLayout(texts, 1);
    return card;
}

} // namespace

// Builds the dialog from top to bottom: title row, error box, three password fields, buttons.
// Nothing is sent from here; the submit button only starts submit().
ChangePasswordDialog::ChangePasswordDialog(ProviderContainer& scope, QWidget* parent)
    : QDialog(parent), m_scope(scope)
{
    setObjectName(QStringLiteral("changePasswordDialog"));
    setWindowTitle(QStringLiteral("Change Password"));
    setModal(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 16);
    auto* title = new QHBoxLayout;
    title->addWidget(iconLabel(QStringLiteral("lock"), AppColors::primary, 20, this));
    auto* heading = new QLabel(QStringLiteral("Change Password"), this);
    heading->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 700; color: " CSS_TEXT ";"));
    title->addWidget(heading);
    title->addStretch(1);
    column->addLayout(title);

    auto* content = new QWidget(this);
    content->setFixedWidth(380);
    auto* fields = new QVBoxLayout(content);
    fields->setContentsMargins(0, 8, 0, 8);
    m_errorBox = makeCard(content, QStringLiteral(CSS_RED_50), QStringLiteral(CSS_RED_200));
    auto* errorRow = new QHBoxLayout(m_errorBox);
    errorRow->addWidget(iconLabel(QStringLiteral("error"), AppColors::red600, 18, m_errorBox));
    m_error = new QLabel(m_errorBox);
    m_error->setObjectName(QStringLiteral("changePasswordError"));
    m_error->setWordWrap(true);
    m_error->setStyleSheet(QStringLiteral("color: " CSS_RED_800 "; border: none;"));
    errorRow->addWidget(m_error, 1);
    fields->addWidget(m_errorBox);
    // Hidden until setErrorText() gets a text. The hidden flag is also what errorText() reads to
    // tell whether there is an error.
    m_errorBox->hide();
    // Captures by reference, which holds because it is called only inside this constructor. It
    // adds each field to the column as it creates it, so the order of the calls below is the order
    // on screen.
    auto passwordField = [&](const QString& label, const QString& icon, const QString& name) {
        auto* f = new FormField(label, 1, content);
        f->setPassword(true);
        f->lineEdit()->setObjectName(name);
        f->lineEdit()->addAction(settingsIcon(icon, AppColors::textGrey, 16), QLineEdit::LeadingPosition);
        fields->addWidget(f);
        return f;
    };
    m_current = passwordField(QStringLiteral("Current Password"), QStringLiteral("lock"), QStringLiteral("currentPassword"));
    m_new = passwordField(QStringLiteral("New Password"), QStringLiteral("lock_open"), QStringLiteral("newPassword"));
    m_confirm = passwordField(QStringLiteral("Confirm New Password"), QStringLiteral("lock_open"),
                              QStringLiteral("confirmPassword"));
    column->addWidget(content);

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    m_cancel = makeButton(QStringLiteral("Cancel"), ButtonKind::Text, AppColors::textGrey, this);
    m_cancel->setObjectName(QStringLiteral("changePasswordCancel"));
    m_submit = makeButton(QStringLiteral("Change Password"), ButtonKind::Filled, AppColors::primary, this);
    m_submit->setObjectName(QStringLiteral("changePasswordSubmit"));
    // As the dialog's default button it also reacts to Enter, so a password can be submitted from
    // the keyboard.
    m_submit->setDefault(true);
    actions->addWidget(m_cancel);
    actions->addWidget(m_submit);
    column->addLayout(actions);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle, so the handler returns while the request is still under way.
    connect(m_submit, &QPushButton::clicked, this, [this] { submit(); });
}

// Asks isHidden() rather than isVisible(): the latter is also false while the dialog itself is not
// shown, and would then lose an error that has been set.
QString ChangePasswordDialog::errorText() const
{
    return m_errorBox->isHidden() ? QString() : m_error->text();
}

// Checks all three fields before returning, so the user sees every problem at once instead of one
// per attempt. Nothing is trimmed: a password made of spaces counts as filled in.
bool ChangePasswordDialog::validate()
{
    const QString current = m_current->text();
    const QString fresh = m_new->text();
    const QString confirm = m_confirm->text();
    const QString required = QStringLiteral("Required");
    std::optional<QString> currentError = current.isEmpty() ? std::optional(required) : std::nullopt;
    // The length is looked at only when the field is not empty, so an empty field says "Required"
    // and not that it is too short. "abcde" has size 5 and is refused, "abcdef" has size 6 and
    // passes. size() counts UTF-16 units.
    std::optional<QString> newError = fresh.isEmpty()     ? std::optional(required)
                                      : fresh.size() < 6  ? std::optional(QStringLiteral("Must be at least 6 characters"))
                                                          : std::nullopt;
    // Compared with the new password even when that one is itself refused: "abc" typed twice marks
    // only the new field, while "abcdef" and "abcdeg" mark only the confirmation.
    std::optional<QString> confirmError = confirm.isEmpty()  ? std::optional(required)
                                          : confirm != fresh ? std::optional(QStringLiteral("Passwords do not match"))
                                                             : std::nullopt;
    // Each field is given its result even when it is nullopt, so a field corrected since the last
    // attempt is updated as well.
    m_current->setError(currentError);
    m_new->setError(newError);
    m_confirm->setError(confirmError);
    return !currentError && !newError && !confirmError;
}

// m_busy is the flag that submit() tests to refuse a second request; the two button changes show
// the same state to the user.
void ChangePasswordDialog::setBusy(bool busy)
{
    m_busy = busy;
    m_cancel->setEnabled(!busy);
    setButtonBusy(m_submit, busy, QStringLiteral("Change Password"), QString());
}

// Sets text and visibility together, so the box is shown exactly when there is an error; nullopt
// empties and hides it.
void ChangePasswordDialog::setErrorText(const std::optional<QString>& text)
{
    m_error->setText(text.value_or(QString()));
    m_errorBox->setVisible(text.has_value());
}

// The busy test comes first, so a call during a running request changes nothing, not even the
// field marks. A failed validation also returns before the error box is cleared, so the message of
// an earlier attempt stays until a request is really sent.
QCoro::Task<void> ChangePasswordDialog::submit()
{
    if (m_busy || !validate())
        co_return;
    // Taken before the wait: the dialog can be closed and deleted while the coroutine is
    // suspended, and no member may be touched after that until this guard has been tested.
    Guarded<ChangePasswordDialog> self(this);
    setBusy(true);
    setErrorText(std::nullopt);
    // Sent exactly as typed.
    auto call = m_scope.read(settingsServiceProvider).changePassword(m_current->text(), m_new->text());
    const auto result = co_await std::move(call);
    if (!self)
        co_return;  // dismissed while the request ran: the answer has nowhere to go
    if (result.isSuccess()) {
        // Emitted before accept(), while the dialog is still open. The busy state is left on
        // because the dialog is about to close.
        Q_EMIT passwordChanged();
        accept();
        co_return;
    }
    // Makes the dialog usable again for another attempt; the typed passwords are left in the
    // fields.
    setBusy(false);
    setErrorText(result.failure().message);
}

// The layout has to exist before rebuild(), which adds the page through layout().
ProfileTab::ProfileTab(ProviderContainer& scope, QWidget* parent) : QWidget(parent), m_scope(scope)
{
    setObjectName(QStringLiteral("profileTab"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

void ProfileTab::showEvent(QShowEvent* event)
{
    rebuild();  // the stored sign-in as it is now
    QWidget::showEvent(event);
}

// Replaces the whole page instead of updating single labels. m_content points at the scroll area
// currently in use and is null only before the first build.
void ProfileTab::rebuild()
{
    if (m_content)
        m_content->deleteLater();
    const SessionService& session = m_scope.read(sessionServiceProvider);
    const QString name = session.userFullName();
    const QString role = session.role();

    const auto [scroll, page, body, column] = centredScrollPage(this, 520, 24);

    auto* avatar = new QLabel(profileInitials(name), body);
    avatar->setObjectName(QStringLiteral("profileAvatar"));
    avatar->setFixedSize(80, 80);
    avatar->setAlignment(Qt::AlignCenter);
    // A radius of 40 px is half of the fixed 80 px side, which turns the square label into a
    // circle.
    avatar->setStyleSheet(QStringLiteral("background: " CSS_PRIMARY "; color: white; border-radius: 40px; font-size: 26px;"
                                         " font-weight: 700;"));
    column->addWidget(avatar, 0, Qt::AlignHCenter);
    auto* nameLabel = new QLabel(name, body);
    nameLabel->setObjectName(QStringLiteral("profileName"));
    nameLabel->setMinimumHeight(22);
    nameLabel->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 700; color: " CSS_TEXT ";"));
    column->addWidget(nameLabel, 0, Qt::AlignHCenter);
    auto* chip = new QLabel(role, body);
    chip->setObjectName(QStringLiteral("profileRole"));
    chip->setStyleSheet(QStringLiteral("background: " CSS_HIGHLIGHT "; color: " CSS_PRIMARY "; border-radius: 10px; padding: 3px 10px;"
                                       " font-size: 12px; font-weight: 600;"));
    column->addWidget(chip, 0, Qt::AlignHCenter);
    column->addSpacing(8);

    const QString phone = session.phone();
    column->addWidget(infoCard(QStringLiteral("email"), QStringLiteral("Email"), session.email(), body));
    column->addWidget(infoCard(QStringLiteral("phone"), QStringLiteral("Phone"),
                               phone.isEmpty() ? QStringLiteral("Not set") : phone, body));
    column->addWidget(infoCard(QStringLiteral("building"), QStringLiteral("Pharmacy"), session.pharmacyName(), body));
    column->addWidget(infoCard(QStringLiteral("domain"), QStringLiteral("Subdomain"), session.subdomain(), body));
    column->addWidget(infoCard(QStringLiteral("badge"), QStringLiteral("Role"), role, body));
    column->addSpacing(8);
    auto* change = makeButton(QStringLiteral("Change Password"), ButtonKind::Outlined, AppColors::primary, body,
                              QStringLiteral("lock"));
    change->setObjectName(QStringLiteral("openChangePassword"));
    column->addWidget(change);
    column->addStretch(1);
    connect(change, &QPushButton::clicked, this, [this] { showChangePasswordDialog(); });

    // The scroll area takes ownership of the page, so deleting m_content later removes the cards
    // and the button with it.
    scroll->setWidget(page);
    layout()->addWidget(scroll);
    m_content = scroll;
}

// open() returns at once, so the outcome arrives through the signal and not as a return value. The
// dialog deletes itself on closing, so the returned pointer must not be kept beyond that.
ChangePasswordDialog* ProfileTab::showChangePasswordDialog()
{
    auto* dialog = new ChangePasswordDialog(m_scope, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    Guarded<ProfileTab> tab(this);
    connect(dialog, &ChangePasswordDialog::passwordChanged, this, [tab] {
        // The notice appears only while this tab is on screen; after a switch to another tab the
        // change still stands but is not announced here.
        if (tab && tab->isVisible())
            AppNotification::snackBar(tab, QStringLiteral("Password changed successfully!"), {.background = SnackColors::green});
    });
    dialog->open();
    return dialog;
}

} // namespace kelvora

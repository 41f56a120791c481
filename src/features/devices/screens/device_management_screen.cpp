/*
 * Builds the settings tab for this machine: a scrolling column with an editor for the terminal
 * prefix and the update-channel card below it. TerminalPrefixCard switches between a display page
 * and an edit page, and its refresh method brings label, input and page in line with the stored
 * prefix and the m_editing flag. Starting, saving and cancelling an edit therefore set the flag
 * first and call refresh afterwards. The prefix is read from and written to the session service
 * through the provider container, which is held by reference and must outlive the card.
 */
#include "features/devices/screens/device_management_screen.h"

#include "core/container/provider_container.h"
#include "widgets/settings_ui.h"
#include "features/updates/widgets/update_channel_card.h"
#include "providers/session_service_provider.h"
#include "core/theme/app_colors.h"
#include "core/theme/css_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvora {

TerminalPrefixCard::TerminalPrefixCard(ProviderContainer& scope, QWidget* parent) : QFrame(parent), m_scope(scope)
{
    setObjectName(QStringLiteral("terminalPrefixCard"));
    // The selector names this one object, so the border and background do not spread to the
    // labels, which are QFrames as well.
    setStyleSheet(QStringLiteral("QFrame#terminalPrefixCard { background: white; border: 1px solid " CSS_BORDER ";"
                                 " border-radius: 12px; }"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(18, 16, 18, 16);
    row->setSpacing(14);
    auto* icon = new QLabel(this);
    icon->setFixedSize(44, 44);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(settingsIconPixmap(QStringLiteral("pos"), AppColors::primary, 24));
    icon->setStyleSheet(QStringLiteral("background: " CSS_PRIMARY_TINT "; border-radius: 10px; border: none;"));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    auto* title = new QLabel(QStringLiteral("Local Terminal Prefix"), this);
    title->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 700; color: " CSS_TEXT "; border: none;"));
    auto* note = new QLabel(QStringLiteral("Unique prefix for this device to prevent duplicate invoice numbers when "
                                           "offline (e.g., T1)."),
                            this);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("font-size: 12px; color: " CSS_TEXT_GREY "; border: none;"));
    texts->addWidget(title);
    texts->addWidget(note);
    row->addLayout(texts, 1);

    // The order in which the pages are added matters: refresh picks the display page as index 0
    // and the edit page as index 1.
    m_right = new QStackedWidget(this);
    auto* showing = new QWidget(m_right);
    auto* showRow = new QHBoxLayout(showing);
    showRow->setContentsMargins(0, 0, 0, 0);
    m_prefix = new QLabel(showing);
    m_prefix->setObjectName(QStringLiteral("terminalPrefix"));
    m_prefix->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: 800; color: " CSS_TEXT "; border: none;"));
    showRow->addWidget(m_prefix);
    auto* edit = makeButton(QStringLiteral("Edit"), ButtonKind::Text, AppColors::primary, showing,
                            QStringLiteral("pencil"));
    edit->setObjectName(QStringLiteral("terminalPrefixEdit"));
    showRow->addWidget(edit);
    m_right->addWidget(showing);

    auto* editing = new QWidget(m_right);
    auto* editRow = new QHBoxLayout(editing);
    editRow->setContentsMargins(0, 0, 0, 0);
    m_input = new QLineEdit(editing);
    m_input->setObjectName(QStringLiteral("terminalPrefixInput"));
    m_input->setFixedWidth(120);
    // The limit applies to the text as typed, so spaces that save later trims count towards the
    // five characters.
    m_input->setMaxLength(5);
    m_input->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid " CSS_GREY_300 "; border-radius: 6px; padding: 6px 8px;"
                                          " font-size: 14px; } QLineEdit:focus { border-color: " CSS_PRIMARY "; }"));
    editRow->addWidget(m_input);
    auto* ok = new QToolButton(editing);
    ok->setObjectName(QStringLiteral("terminalPrefixSave"));
    ok->setIcon(settingsIcon(QStringLiteral("check"), AppColors::green600, 20));
    ok->setAutoRaise(true);
    auto* no = new QToolButton(editing);
    no->setObjectName(QStringLiteral("terminalPrefixCancel"));
    no->setIcon(settingsIcon(QStringLiteral("cross"), AppColors::error, 20));
    no->setAutoRaise(true);
    editRow->addWidget(ok);
    editRow->addWidget(no);
    m_right->addWidget(editing);
    row->addWidget(m_right, 0, Qt::AlignVCenter);

    connect(edit, &QPushButton::clicked, this, &TerminalPrefixCard::startEditing);
    connect(ok, &QToolButton::clicked, this, &TerminalPrefixCard::save);
    connect(no, &QToolButton::clicked, this, &TerminalPrefixCard::cancel);
    // Enter in the input takes the same path as the check button.
    connect(m_input, &QLineEdit::returnPressed, this, &TerminalPrefixCard::save);
    // Has to come last, as it uses the label, the input and the stack, whose pointers have no
    // value until they are created above.
    refresh();
}

QString TerminalPrefixCard::storedPrefix() const
{
    const QString prefix = m_scope.read(sessionServiceProvider).terminalPrefix();
    // The fallback is only for display and as the start of an edit; it is not written to the
    // session service here. Saving the untouched input does store "T1".
    return prefix.isEmpty() ? QStringLiteral("T1") : prefix;
}

QString TerminalPrefixCard::shownPrefix() const
{
    // Returns the label's text, so it gives the prefix as of the last refresh, and "T1" when none
    // was stored.
    return m_prefix->text();
}

void TerminalPrefixCard::startEditing()
{
    // Set before refresh, which then shows the edit page and leaves the input alone. The input
    // already holds the stored prefix from the last refresh outside an edit. Selecting all of it
    // lets the first key typed replace it.
    m_editing = true;
    refresh();
    m_input->setFocus();
    m_input->selectAll();
}

void TerminalPrefixCard::save()
{
    const QString text = m_input->text().trimmed();
    // Blank input keeps the stored prefix but still ends the edit. Otherwise " t2 " is stored as
    // "T2".
    if (!text.isEmpty()) {
        m_scope.read(sessionServiceProvider).setTerminalPrefix(text.toUpper());
        // Every reader sees the new prefix at once.
        m_scope.invalidate(sessionServiceProvider);
    }
    // With the flag cleared, refresh reads the prefix again after the invalidation, puts it in the
    // label and the input, and returns to the display page.
    m_editing = false;
    refresh();
}

void TerminalPrefixCard::cancel()
{
    // Nothing is written; refresh replaces the typed text with the stored prefix.
    m_editing = false;
    refresh();
}

void TerminalPrefixCard::refresh()
{
    const QString stored = storedPrefix();
    // Skipped during an edit, so that a refresh cannot overwrite what the user is typing.
    if (!m_editing && m_input->text() != stored)
        m_input->setText(stored);  // an edit always starts from the stored prefix
    m_prefix->setText(stored);
    m_right->setCurrentIndex(m_editing ? 1 : 0);
}

DeviceManagementScreen::DeviceManagementScreen(ProviderContainer& scope, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("devicesTab"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    // Lets the page follow the width of the view, so the cards stretch with the window and the
    // page scrolls when it is too tall.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* page = new QWidget(scroll);
    page->setObjectName(QStringLiteral("devicesPage"));
    page->setStyleSheet(QStringLiteral("QWidget#devicesPage { background: " CSS_PAGE_BACKGROUND "; }"));
    m_column = new QVBoxLayout(page);
    m_column->setContentsMargins(24, 24, 24, 24);
    m_column->setSpacing(16);
    m_column->addWidget(new TerminalPrefixCard(scope, page));
    m_column->addWidget(new UpdateChannelCard(scope, page));
    // Takes up the spare height so that the cards stay at the top. A widget appended through
    // cardColumn() would land below this stretch; one that belongs with the cards has to be
    // inserted before it.
    m_column->addStretch(1);
    scroll->setWidget(page);
    outer->addWidget(scroll);
}

} // namespace kelvora

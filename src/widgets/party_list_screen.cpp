/*
 * Holds the parts of a party list screen that do not depend on the notifier or delegate type, so
 * the PartyListScreen template need not repeat them for each party. The derived constructor passes
 * the texts, makes its list and then calls buildFrame; until then the frame is null and
 * searchField() and countLabel() must not be called. The party word in the texts yields the object
 * names of the screen, its menu and its dialogs.
 */
#include "widgets/party_list_screen.h"

#include "core/theme/app_colors.h"
#include "core/widgets/app_notification.h"
#include "core/widgets/plain_text_labels.h"
#include "widgets/confirm_dialog.h"
#include "widgets/icons/party_icons.h"
#include "widgets/party_list_parts.h"
#include "widgets/plain_parts.h"
#include "core/theme/css_colors.h"

#include <QMenu>
#include <QVBoxLayout>

namespace kelvora {

PartyListScreenBase::PartyListScreenBase(PartyScreenTexts texts, QWidget* parent)
    : QWidget(parent), m_texts(std::move(texts))
{
    // Read from the member, since the parameter `texts` has already been moved from.
    const QString name = m_texts.frame.party + QStringLiteral("Screen");
    setObjectName(name);
    setAttribute(Qt::WA_StyledBackground);
    // The rule names this one object, so the background does not spread to child widgets.
    // "customer" gives QWidget#customerScreen.
    setStyleSheet(QStringLiteral("QWidget#%1 { background: " CSS_PAGE_BACKGROUND "; }").arg(name));
}

void PartyListScreenBase::buildFrame(CardListView* list)
{
    m_frame = new PartyListFrame(m_texts.frame, list, this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_frame);
}

// "customer" becomes "Customer"; an empty word stays empty.
QString PartyListScreenBase::capitalisedParty() const
{
    const QString& party = m_texts.frame.party;
    return party.left(1).toUpper() + party.mid(1);
}

QMenu* PartyListScreenBase::partyMenu(std::function<void()> openLedger)
{
    auto* menu = new QMenu(this);
    menu->setObjectName(m_texts.frame.party + QStringLiteral("Menu"));
    // The menu deletes itself on closing, so a new one is made for each opening and the pointer is
    // not to be kept.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(QIcon(partyIcon(QStringLiteral("ledger"), AppColors::textSecondary, 16)),
                    literalText(QStringLiteral("Ledger & Analytics")), this, std::move(openLedger));
    return menu;
}

// The text reaches the action unchanged, and Qt reads a & in it as a mnemonic mark.
void PartyListScreenBase::addMenuEntry(QMenu* menu, const QString& icon, const QColor& colour, const QString& text,
                                       std::function<void()> act)
{
    menu->addAction(QIcon(partyIcon(icon, colour, 16)), text, this, std::move(act));
}

void PartyListScreenBase::popUp(QMenu* menu, PartyListView* list, int row)
{
    popupUnder(menu, list->viewport(), list->cardGeometry(row).menu);
}

// `name` is taken by value because a coroutine may outlive its caller's string. Nothing of the
// screen is touched after the await; the caller checks whether the screen is still there.
QCoro::Task<bool> PartyListScreenBase::askDelete(QString name)
{
    ConfirmText text;
    text.title = m_texts.deleteTitle;
    text.message = m_texts.deleteMessage.arg(name);
    text.confirmLabel = QStringLiteral("Delete");
    text.confirmStyle = kPartyDeleteButtonStyle;
    text.objectName = QStringLiteral("delete%1Dialog").arg(capitalisedParty());
    co_return co_await ConfirmDialog::ask(text, this);
}

QCoro::Task<bool> PartyListScreenBase::askBulkDelete(int count)
{
    ConfirmText text;
    text.title = m_texts.bulkDeleteTitle;
    text.message = m_texts.bulkDeleteMessage.arg(count);
    text.confirmLabel = QStringLiteral("Delete %1").arg(count);
    text.confirmStyle = kPartyDeleteButtonStyle;
    text.objectName = QStringLiteral("delete%1sDialog").arg(capitalisedParty());
    co_return co_await ConfirmDialog::ask(text, this);
}

void PartyListScreenBase::showBulkDeleted(int deleted, int asked)
{
    // The first arg fills %1, the second %2. 3 deleted of 5 asked shows a warning, 5 of 5 a
    // success.
    AppNotification::show(this, m_texts.bulkDeleted.arg(deleted).arg(asked),
                          deleted == asked ? AppNotificationType::Success : AppNotificationType::Warning);
}

} // namespace kelvora

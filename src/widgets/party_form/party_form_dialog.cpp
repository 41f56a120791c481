/*
 * Builds the modal window around a PartyForm and converts form dates to request moments and back.
 * A click on the save button goes straight to the subclass's save(). Neither checkForm() nor
 * showBusy() is called on that path here, so save() has to call them itself.
 */
#include "widgets/party_form/party_form_dialog.h"
#include "core/theme/css_colors.h"
#include "core/theme/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kelvora {

PartyFormDialog::PartyFormDialog(const QString& party, const QString& title, bool editing,
                                 const PartyFormOptions& options, ApiClient& api, QWidget* parent)
    : QDialog(parent), m_editing(editing)
{
    setObjectName(party + QStringLiteral("FormDialog"));
    setWindowTitle(title);
    setModal(true);
    // The selector uses the object name, so the name must be set before this line.
    setStyleSheet(QStringLiteral("QDialog#%1 { background: " CSS_GREY_50 "; }").arg(objectName()));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    auto* heading = new QLabel(title, this);
    heading->setObjectName(party + QStringLiteral("FormTitle"));
    heading->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 700; color: " CSS_TEXT ";"));
    layout->addWidget(heading);

    // Created without a parent because setWidget() below hands the form to the scroll area, which
    // then owns and deletes it.
    m_form = new PartyForm(options, api);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidget(m_form);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    layout->addWidget(m_scroll, 1);

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(party + QStringLiteral("FormCancel"));
    // Push buttons in a QDialog are auto-default, so Enter in a field could press one; both
    // buttons switch that off.
    cancel->setAutoDefault(false);
    m_save = new QPushButton(this);
    m_save->setObjectName(party + QStringLiteral("FormSave"));
    m_save->setAutoDefault(false);
    m_save->setMinimumWidth(110);
    m_save->setStyleSheet(QStringLiteral(
        "QPushButton { background: " CSS_PRIMARY "; color: white; border: none; border-radius: 8px; padding: 8px 18px;"
        " font-weight: 600; }")
        + AppTheme::disabledButtonRules());
    actions->addWidget(cancel);
    actions->addWidget(m_save);
    layout->addLayout(actions);
    // Gives the save button its first label, so it must come after the button exists.
    showBusy(false);

    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The returned task is dropped: the click handler does not wait for the save or see its
    // result.
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    if (auto* name = m_form->findChild<QLineEdit*>(QStringLiteral("name")))
        name->setFocus();
    resize(760, 680);
}

void PartyFormDialog::showBusy(bool busy)
{
    m_save->setEnabled(!busy);
    m_save->setText(busy ? QStringLiteral("…") : (m_editing ? QStringLiteral("Update") : QStringLiteral("Add")));
}

bool PartyFormDialog::checkForm()
{
    if (m_form->validate())
        return true;
    if (QWidget* failed = m_form->firstFailedField()) {
        // The 60 pixel vertical margin leaves room around the field, where its message is shown.
        m_scroll->ensureWidgetVisible(failed, 20, 60);
        failed->setFocus();
    }
    return false;
}

std::optional<QDateTime> partyFormMoment(std::optional<QDate> date)
{
    if (!date)
        return std::nullopt;
    return QDateTime(*date, QTime(0, 0));
}

std::optional<QDate> partyFormDay(const std::optional<QDateTime>& moment)
{
    // An invalid moment counts as none; otherwise its invalid date would be passed on as a set
    // one.
    if (!moment || !moment->isValid())
        return std::nullopt;
    return moment->date();
}

} // namespace kelvora

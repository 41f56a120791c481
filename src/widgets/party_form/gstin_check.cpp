/*
 * Sends a GSTIN to the server and copies the details of a valid one into the form through the
 * target callbacks. The work is one coroutine, and the form may close or vanish while it waits, so
 * after the wait it tests both itself and the form before touching either. Transport failures and
 * unreadable answers end in a toast on the form.
 */
#include "widgets/party_form/gstin_check.h"

#include "core/guarded.h"
#include "core/widgets/app_notification.h"
#include "services/api_client.h"

#include <QWidget>

#include <stdexcept>

namespace kelvora {

GstinCheck::GstinCheck(ApiClient& api, Targets targets, QWidget* form)
    : QObject(form), m_api(api), m_targets(std::move(targets)), m_form(form)
{
}

bool GstinCheck::formIsOpen() const
{
    // The QPointer turns null when the form is destroyed, and a closed form is no longer visible,
    // so one test covers both.
    return m_form && m_form->isVisible();
}

void GstinCheck::setVerifying(bool verifying)
{
    m_verifying = verifying;
    Q_EMIT verifyingChanged(verifying);
}

// The text is taken by value, since a reference could dangle once the coroutine suspends.
QCoro::Task<void> GstinCheck::verify(QString gstin)
{
    gstin = gstin.trimmed();
    if (m_verifying)
        co_return;
    if (gstin.size() != 15) {
        AppNotification::show(m_form, QStringLiteral("GSTIN must be 15 characters"), AppNotificationType::Warning);
        co_return;
    }
    // Taken before the first suspension. This object is a child of the form and can be destroyed
    // during the wait, so self is tested ahead of any member.
    const Guarded<GstinCheck> self(this);
    setVerifying(true);
    try {
        const ApiResponse reply = co_await m_api.get(ApiPath("/api/v1/gst/verify") / gstin);
        if (!self || !formIsOpen())
            co_return;
        if (!reply.data.is_object())
            throw std::runtime_error("The server's answer could not be read");
        // Only a JSON true counts as valid: a missing key, the text "true" or the number 1 leads
        // to the invalid message.
        const json* valid = jsonField(reply.data, "isValid");
        if (valid && valid->is_boolean() && valid->get<bool>()) {
            const std::pair<const char*, const std::function<void(const QString&)>*> fields[] = {
                {"legalName", &m_targets.businessName}, {"address", &m_targets.address}, {"state", &m_targets.state},
                {"stateCode", &m_targets.stateCode},    {"city", &m_targets.city}};
            for (const auto& [key, target] : fields) {
                // Missing and null values leave the form's own text as it is. A value of another
                // type ends the loop through the exception, with the fields before it already
                // copied.
                const json* value = jsonField(reply.data, key);
                if (!value || value->is_null())
                    continue;
                if (!value->is_string())
                    throw std::runtime_error(std::string(key) + " is not a text");
                if (*target)
                    (*target)(qs(value->get<std::string>()));
            }
            // The toast shows the registered name, or the number itself when the answer has none.
            const QString legalName = readString(reply.data, "legalName");
            AppNotification::show(m_form, legalName.isEmpty() ? gstin : legalName, AppNotificationType::Success,
                                  {.title = QStringLiteral("GST Verified")});
        } else {
            AppNotification::show(m_form, QStringLiteral("Invalid GSTIN"), AppNotificationType::Error);
        }
    } catch (const ApiError& e) {
        if (self && formIsOpen())
            AppNotification::show(m_form, e.message(), AppNotificationType::Error,
                                  {.title = QStringLiteral("GST Verification Failed")});
    } catch (const std::exception& e) {
        if (self && formIsOpen())
            AppNotification::show(m_form, QString::fromUtf8(e.what()), AppNotificationType::Error,
                                  {.title = QStringLiteral("GST Verification Failed")});
    }
    if (self && formIsOpen())
        setVerifying(false);
}

} // namespace kelvora

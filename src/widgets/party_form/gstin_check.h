#pragma once

// The "Verify" button of a party form (customer or supplier): asks the server whether a GSTIN is
// registered and, when it is, copies the party's legal name, address, state, state code and city into
// the form. One check runs at a time; a reply that comes after the form was closed changes nothing and
// shows nothing.

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QWidget;

namespace kelvora {

class ApiClient;

class GstinCheck : public QObject {
    Q_OBJECT
public:
    // Where a registered GSTIN's details go, in this order: legalName, address, state, stateCode, city.
    struct Targets {
        std::function<void(const QString&)> businessName, address, state, stateCode, city;
    };

    // `form`: the open form the toasts belong to; the check ends with it (closed or destroyed).
    GstinCheck(ApiClient& api, Targets targets, QWidget* form);

    bool isVerifying() const { return m_verifying; }

    // Checks the GSTIN (blanks at both ends removed). Not 15 characters: a warning and no request.
    QCoro::Task<void> verify(QString gstin);

Q_SIGNALS:
    void verifyingChanged(bool verifying);

private:
    void setVerifying(bool verifying);
    bool formIsOpen() const;

    ApiClient& m_api;
    Targets m_targets;
    QPointer<QWidget> m_form;
    bool m_verifying = false;
};

} // namespace kelvora

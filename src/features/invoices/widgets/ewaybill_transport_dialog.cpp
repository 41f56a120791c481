/*
 * Builds the form that asks how the goods travel and turns its answers into the JSON body for an
 * e-way bill. The constructor gives each text input an object name, and that name is how field()
 * finds the input again. fields() copies the widgets into a plain TransportFields, and the static
 * transportDetails() makes JSON from such a struct without needing a dialog. Generate only accepts
 * the dialog and Cancel rejects it, so the caller has to read fields() and send the request.
 */
#include "features/invoices/widgets/ewaybill_transport_dialog.h"
#include "core/theme/css_colors.h"
#include "core/theme/app_theme.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kelvora {

EwaybillTransportDialog::EwaybillTransportDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ewaybillTransport"));
    setWindowTitle(QStringLiteral("E-Way Bill Details"));
    setMinimumWidth(380);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 16);
    auto* title = new QLabel(windowTitle(), this);
    title->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 600; color: " CSS_TEXT ";"));
    column->addWidget(title);

    // Only the form scrolls. The title and the buttons sit outside the scroll area and stay
    // visible in a low window, while the stretch of 1 below gives the form the spare height.
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    auto* form = new QFormLayout(body);
    form->setVerticalSpacing(8);
    form->setRowWrapPolicy(QFormLayout::WrapAllRows);
    m_mode = new QComboBox(body);
    m_mode->setObjectName(QStringLiteral("ewbMode"));
    // The code is stored as item data and is what fields() reads, so a label can be reworded
    // without changing the request. The first item added becomes the current one, which makes "1"
    // the starting mode.
    for (const auto& [label, code] : {std::pair{"Road", "1"}, {"Rail", "2"}, {"Air", "3"}, {"Ship", "4"}})
        m_mode->addItem(QString::fromLatin1(label), QString::fromLatin1(code));
    form->addRow(QStringLiteral("Transport Mode"), m_mode);
    // The name passed here must match the one used in fields(), which uses the widget it finds
    // without a null check.
    const auto text = [body, form](const char* name, const QString& label, const QString& hint = {}) {
        auto* line = new QLineEdit(body);
        line->setObjectName(QString::fromLatin1(name));
        line->setPlaceholderText(hint);
        form->addRow(label, line);
        return line;
    };
    // The hint steers input methods such as on-screen keyboards. It is no validator, and typed
    // text is not converted to capitals here.
    text("ewbVehicleNumber", QStringLiteral("Vehicle Number"), QStringLiteral("KA12AB1234"))
        ->setInputMethodHints(Qt::ImhUppercaseOnly);
    m_vehicleType = new QComboBox(body);
    m_vehicleType->setObjectName(QStringLiteral("ewbVehicleType"));
    m_vehicleType->addItem(QStringLiteral("Regular"), QStringLiteral("R"));
    m_vehicleType->addItem(QStringLiteral("ODC (Over Dimensional Cargo)"), QStringLiteral("O"));
    form->addRow(QStringLiteral("Vehicle Type"), m_vehicleType);
    QLineEdit* distance = text("ewbDistance", QStringLiteral("Distance (km)"), QStringLiteral("0 = auto calculate"));
    distance->setText(QStringLiteral("0"));
    distance->setInputMethodHints(Qt::ImhDigitsOnly);
    text("ewbTransporterId", QStringLiteral("Transporter GSTIN (optional)"));
    text("ewbTransporterName", QStringLiteral("Transporter Name (optional)"));
    text("ewbTransportDocNo", QStringLiteral("Transport Doc No (optional)"));
    scroll->setWidget(body);
    column->addWidget(scroll, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("ewbCancel"));
    m_generate = new QPushButton(QStringLiteral("Generate"), this);
    m_generate->setObjectName(QStringLiteral("ewbGenerate"));
    m_generate->setStyleSheet(QStringLiteral("QPushButton { background: " CSS_PRIMARY "; color: white; border: none;"
                                             " border-radius: 8px; padding: 8px 16px; font-weight: 600; }")
                              + AppTheme::disabledButtonRules());
    // Enter pressed in one of the text inputs triggers Generate.
    m_generate->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(m_generate);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_generate, &QPushButton::clicked, this, &QDialog::accept);
}

QLineEdit* EwaybillTransportDialog::field(const char* name) const
{
    // The search is recursive, so it reaches the inputs nested inside the scroll area. It gives
    // null for an unknown name and also for the combo boxes' names, as those are not QLineEdits.
    return findChild<QLineEdit*>(QString::fromLatin1(name));
}

TransportFields EwaybillTransportDialog::fields() const
{
    TransportFields f;
    f.distance = field("ewbDistance")->text();
    f.mode = m_mode->currentData().toString();
    f.vehicleType = m_vehicleType->currentData().toString();
    f.vehicleNumber = field("ewbVehicleNumber")->text();
    f.transporterId = field("ewbTransporterId")->text();
    f.transporterName = field("ewbTransporterName")->text();
    f.transportDocNo = field("ewbTransportDocNo")->text();
    return f;
}

json EwaybillTransportDialog::transportDetails(const TransportFields& f)
{
    // The conversion fails for empty text, "12.5", "abc" or a number too large for 64 bits, and
    // the distance is then sent as 0, while "120" is sent as the number 120.
    bool whole = false;
    const qint64 km = f.distance.toLongLong(&whole);
    json body{{"distance", whole ? km : 0}, {"transMode", f.mode.toStdString()}, {"vehType", f.vehicleType.toStdString()}};
    // A blank field leaves its key out instead of sending an empty string, so the body has between
    // three and seven keys.
    const auto optional = [&body](const char* key, const QString& value) {
        if (!value.isEmpty())
            body[key] = value.toStdString();
    };
    optional("vehNo", f.vehicleNumber);
    optional("transId", f.transporterId);
    optional("transName", f.transporterName);
    optional("transDocNo", f.transportDocNo);
    return body;
}

} // namespace kelvora

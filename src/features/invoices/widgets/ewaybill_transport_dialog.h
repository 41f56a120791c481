#pragma once

// "E-Way Bill Details": how the goods travel, asked before an e-way bill is made from an IRN. Nothing is
// checked: a form left as it opened gives {distance 0, transMode "1", vehType "R"}.

#include "core/json_readers.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace kelvora {

struct TransportFields {
    QString distance;  // whole kilometres; anything else is 0 (0 lets the portal work it out)
    QString mode = QStringLiteral("1"); // 1 road, 2 rail, 3 air, 4 ship
    QString vehicleType = QStringLiteral("R"); // R regular, O over-dimensional cargo
    QString vehicleNumber;
    QString transporterId;
    QString transporterName;
    QString transportDocNo;
};

class EwaybillTransportDialog : public QDialog {
    Q_OBJECT
public:
    explicit EwaybillTransportDialog(QWidget* parent);

    TransportFields fields() const;
    // The request body: the first three keys always; the optional texts only when typed, as typed.
    static json transportDetails(const TransportFields& fields);

    QLineEdit* field(const char* name) const;
    QComboBox* modeChoice() const { return m_mode; }
    QComboBox* vehicleTypeChoice() const { return m_vehicleType; }
    QPushButton* generateButton() const { return m_generate; }

private:
    QComboBox* m_mode = nullptr;
    QComboBox* m_vehicleType = nullptr;
    QPushButton* m_generate = nullptr;
};

} // namespace kelvora

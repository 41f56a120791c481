#pragma once

// The quantity of a returned line typed in: one field for a decimal number, taken by "Save" only when it
// lies between 0 and the maximum (a snack bar says so otherwise and the dialog stays); Enter does not
// save.

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace kelvora {

class QuantityDialog : public QDialog {
    Q_OBJECT
public:
    QuantityDialog(const QString& title, double current, double maximum, QWidget* parent);

    // The number taken by Save.
    double value() const { return m_value; }
    QLineEdit* field() const { return m_field; }

private:
    void save();

    double m_maximum;
    double m_value = 0;
    QLineEdit* m_field;
};

} // namespace kelvora

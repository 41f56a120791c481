#pragma once

// The cash register's shift card: "Open Shift" with the opening float, then "Shift is Open" with the
// cash counted and "Close Shift". The shift lives on this page alone and is not recorded yet, which the
// page says; coming back to it starts with the shift closed.

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace kelvora {

class CashRegisterScreen : public QWidget {
    Q_OBJECT
public:
    explicit CashRegisterScreen(QWidget* parent = nullptr);

    bool shiftOpen() const;
    QLabel* heading() const { return m_heading; }
    QPushButton* shiftButton() const { return m_button; }

private:
    void setShiftOpen(bool open);

    QLabel* m_heading = nullptr;
    QStackedWidget* m_fields = nullptr;
    QPushButton* m_button = nullptr;
};

} // namespace kelvora

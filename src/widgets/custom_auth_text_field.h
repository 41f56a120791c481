#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QToolButton;

namespace kelvora {

// The labelled text field of the sign-in pages: label above, icon at the start, an eye button for
// passwords, and the validator's message under the field, kept until the next validation.
class CustomAuthTextField : public QWidget {
    Q_OBJECT
public:
    enum class KeyboardType { Text, Email, Phone, Number };
    using Validator = std::function<std::optional<QString>(const QString&)>;

    struct Settings {
        QString label;
        QString hint;
        QString icon;
        bool isPassword = false;
        KeyboardType keyboardType = KeyboardType::Text;
        Validator validator;
    };

    // `name` is the stem of the objectNames: "<name>Field" (this), "<name>Input", "<name>Error",
    // "<name>Eye".
    CustomAuthTextField(const QString& name, Settings settings, QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    QLineEdit* lineEdit() const { return m_edit; }

    // Runs the validator and shows its message (or clears it); true when the text is acceptable.
    bool validate();
    std::optional<QString> errorMessage() const { return m_error; }

    bool obscure() const { return m_obscure; }

Q_SIGNALS:
    // Enter was pressed in the field.
    void submitted();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshStyle();
    void toggleObscure();

    Settings m_settings;
    QLabel* m_label = nullptr;
    QLineEdit* m_edit = nullptr;
    QLabel* m_errorLabel = nullptr;
    QToolButton* m_eye = nullptr;
    std::optional<QString> m_error;
    bool m_obscure = true;
};

} // namespace kelvora

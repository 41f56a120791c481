#pragma once

// The last two cards of the store tab: the store's logo and the signature that printed documents carry.
// Both hold base64 text and reach the server with the store's settings when "Save Settings" is pressed.

#include "features/settings/services/signature_renderer.h"

#include <QFrame>
#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace kelvora {

class SignaturePad;

// Chooses an image file; none when the user cancels. The desktop has no camera source.
enum class ImageSource { Gallery, Camera };
using ImagePicker = std::function<std::optional<QString>(QWidget* parent, ImageSource source)>;
ImagePicker desktopImagePicker();

// The 100 x 100 box of the logo: the picture fitted with rounded corners, an add-picture icon when
// there is none, a shop icon when the text does not decode as a picture.
class LogoBox : public QWidget {
    Q_OBJECT
public:
    explicit LogoBox(QWidget* parent);
    void setLogo(const std::optional<QString>& base64);
    // "empty", "image" or "invalid".
    QString logoState() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::optional<QString> m_base64;
    QImage m_image;
};

class LogoCard : public QFrame {
    Q_OBJECT
public:
    LogoCard(ImagePicker picker, QWidget* parent);

    const std::optional<QString>& logo() const { return m_logo; }
    void setLogo(const std::optional<QString>& base64);
    void pickLogo();

    LogoBox* box() const { return m_box; }

private:
    ImagePicker m_picker;
    std::optional<QString> m_logo;
    LogoBox* m_box;
    QPushButton* m_remove;
};

class SignatureCard : public QFrame {
    Q_OBJECT
public:
    SignatureCard(ImagePicker picker, QWidget* parent);

    // Filled from the stored settings (the drawn points always start empty).
    void populate(const std::optional<QString>& signature, const QString& mode, const QString& typedText);

    const std::optional<QString>& signature() const { return m_signature; }
    const QString& mode() const { return m_mode; }
    QString typedText() const;
    bool signatureChanged() const { return m_changed; }
    const SignaturePoints& drawnPoints() const { return m_points; }

    void setMode(const QString& mode);
    void pickSignatureImage(ImageSource source);
    void clearDrawing();

    // Before a save: renders the drawing or the typed name when they are what the signature now is.
    void bringUpToDate();

private:
    void refresh();
    QWidget* buildUploadPanel();
    QWidget* buildTypedPanel();
    QWidget* buildDrawnPanel();

    ImagePicker m_picker;
    std::optional<QString> m_signature;
    QString m_mode = QStringLiteral("upload");
    bool m_changed = false;
    SignaturePoints m_points;

    QPushButton* m_segments[3] = {};
    QStackedWidget* m_panels = nullptr;
    QWidget* m_current = nullptr;
    QLabel* m_currentImage = nullptr;
    QPushButton* m_removeSignature = nullptr;
    QLineEdit* m_typed = nullptr;
    QLabel* m_typedPreview = nullptr;
    SignaturePad* m_pad = nullptr;
};

} // namespace kelvora

/*
 * Lets the user choose a shop logo and a signature, and holds both as base64 text. A picked file
 * is read whole; the logo is stored unchanged, while a signature image is resized first. The
 * signature card has three modes, and every change goes into its members before refresh() redraws
 * the controls from them. Typed and drawn signatures become pictures only in bringUpToDate(),
 * which therefore has to run before the signature is read. The m_changed flag decides whether that
 * rendering happens, so loading stored values must not raise it.
 */
#include "features/settings/widgets/logo_signature_cards.h"

#include "widgets/settings_ui.h"
#include "features/settings/widgets/signature_pad.h"
#include "core/theme/app_colors.h"
#include "core/theme/css_colors.h"

#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kelvora {

namespace {

// The order is shared: the segment buttons, the pages of m_panels and the literal indexes in
// refresh() and bringUpToDate() all rely on 0 for upload, 1 for typed and 2 for drawn. A
// reordering has to be made in all of them.
const QString kModes[3] = {QStringLiteral("upload"), QStringLiteral("typed"), QStringLiteral("drawn")};

// A file that cannot be opened gives nullopt; an empty file gives an empty array, which callers
// see as a successful read.
std::optional<QByteArray> readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

QLabel* hint(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("font-size: 11px; color: " CSS_HINT "; border: none;"));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

// Returns the picker as a function, so the cards depend on a callable and not on a file dialog. A
// cancelled dialog and a camera request both give nullopt, which the cards treat as nothing
// chosen.
ImagePicker desktopImagePicker()
{
    return [](QWidget* parent, ImageSource source) -> std::optional<QString> {
        if (source == ImageSource::Camera)
            return std::nullopt;  // no camera on the desktop
        const QString path = QFileDialog::getOpenFileName(parent, QStringLiteral("Choose an image"), QString(),
                                                          QStringLiteral("Images (*.png *.jpg *.jpeg *.bmp *.gif *.webp)"));
        if (path.isEmpty())
            return std::nullopt;
        return path;
    };
}

LogoBox::LogoBox(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("logoBox"));
    setFixedSize(100, 100);
}

// Decoding happens once here and not on every repaint. The text is kept beside the image, because
// a null image alone could not tell a missing logo from one that fails to decode.
void LogoBox::setLogo(const std::optional<QString>& base64)
{
    m_base64 = base64;
    m_image = base64 ? decodeBase64Image(*base64) : QImage();
    update();
}

QString LogoBox::logoState() const
{
    if (!m_base64)
        return QStringLiteral("empty");
    return m_image.isNull() ? QStringLiteral("invalid") : QStringLiteral("image");
}

void LogoBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The half-pixel inset puts the 1-pixel outline on pixel centres and inside the widget: the
    // 100 by 100 rectangle becomes 99 by 99, still centred on (50, 50).
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(AppColors::border, 1));
    p.setBrush(AppColors::grey50);
    p.drawRoundedRect(box, 10, 10);
    if (!m_image.isNull()) {
        // The image is scaled to fit whole, without distortion. A 200 by 100 logo becomes 99 by
        // 49.5 and is centred, leaving about 25 free above and below. The clip then keeps its
        // corners inside the rounded box.
        QSizeF fitted = QSizeF(m_image.size()).scaled(box.size(), Qt::KeepAspectRatio);
        QRectF target(QPointF(0, 0), fitted);
        target.moveCenter(box.center());
        QPainterPath clip;
        clip.addRoundedRect(box, 10, 10);
        p.setClipPath(clip);
        p.drawImage(target, m_image);
        return;
    }
    // Without a drawable image an icon stands in: the shop for a logo that does not decode, the
    // add sign for none at all. At 40 pixels in a box of 100 it starts at 30.
    const QString icon = m_base64 ? QStringLiteral("shop") : QStringLiteral("image_add");
    const QPixmap pix = settingsIconPixmap(icon, AppColors::hint, 40);
    p.drawPixmap(QPointF((width() - 40) / 2.0, (height() - 40) / 2.0), pix);
}

LogoCard::LogoCard(ImagePicker picker, QWidget* parent) : QFrame(parent), m_picker(std::move(picker))
{
    setObjectName(QStringLiteral("logoCard"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setAlignment(Qt::AlignHCenter);
    m_box = new LogoBox(this);
    column->addWidget(m_box, 0, Qt::AlignHCenter);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* upload = makeButton(QStringLiteral("Upload Logo"), ButtonKind::Outlined, AppColors::primary, this,
                              QStringLiteral("upload"));
    upload->setObjectName(QStringLiteral("uploadLogo"));
    row->addWidget(upload);
    m_remove = makeButton(QStringLiteral("Remove"), ButtonKind::Text, AppColors::error, this, QStringLiteral("delete"));
    m_remove->setObjectName(QStringLiteral("removeLogo"));
    row->addWidget(m_remove);
    row->addStretch(1);
    column->addLayout(row);
    column->addWidget(hint(QStringLiteral("Recommended: 200×200px, PNG or JPG"), this));
    connect(upload, &QPushButton::clicked, this, &LogoCard::pickLogo);
    connect(m_remove, &QPushButton::clicked, this, [this] { setLogo(std::nullopt); });
    // Starts in the empty state through the normal setter, which hides the remove button. It has
    // to come last, since setLogo() uses both m_box and m_remove.
    setLogo(std::nullopt);
}

// Loading, picking and removing all go through here, so the stored text, the picture and the
// remove button cannot drift apart.
void LogoCard::setLogo(const std::optional<QString>& base64)
{
    m_logo = base64;
    m_box->setLogo(base64);
    m_remove->setVisible(base64.has_value());
}

// An unset picker, a cancelled choice and an unreadable file all return early and leave the
// current logo alone. Base64 uses 4 characters for every 3 bytes, so a file of 30000 bytes is held
// as 40000 characters.
void LogoCard::pickLogo()
{
    const auto path = m_picker ? m_picker(this, ImageSource::Gallery) : std::nullopt;
    if (!path)
        return;
    const auto bytes = readFile(*path);
    if (!bytes)
        return;
    // Kept as chosen: no resizing or re-encoding.
    setLogo(QString::fromLatin1(bytes->toBase64()));
}

SignatureCard::SignatureCard(ImagePicker picker, QWidget* parent) : QFrame(parent), m_picker(std::move(picker))
{
    setObjectName(QStringLiteral("signatureCard"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto* segments = new QHBoxLayout;
    segments->setSpacing(0);
    const QString labels[3] = {QStringLiteral("Upload"), QStringLiteral("Type"), QStringLiteral("Draw")};
    const QString icons[3] = {QStringLiteral("upload"), QStringLiteral("text"), QStringLiteral("pen")};
    const QString names[3] = {QStringLiteral("signatureModeUpload"), QStringLiteral("signatureModeTyped"),
                              QStringLiteral("signatureModeDrawn")};
    for (int i = 0; i < 3; ++i) {
        auto* segment = new QPushButton(labels[i], this);
        segment->setObjectName(names[i]);
        segment->setProperty("iconName", icons[i]);
        segment->setCheckable(true);
        segment->setCursor(Qt::PointingHandCursor);
        segments->addWidget(segment);
        m_segments[i] = segment;
        const QString mode = kModes[i];
        // The mode string is captured by value, since the loop variable is gone by the time of a
        // click.
        connect(segment, &QPushButton::clicked, this, [this, mode] { setMode(mode); });
    }
    column->addLayout(segments);

    m_panels = new QStackedWidget(this);
    // Pages are added in the order of kModes because refresh() uses the mode's index as the page
    // index. The blank page must stay last, at index 3.
    m_panels->addWidget(buildUploadPanel());
    m_panels->addWidget(buildTypedPanel());
    m_panels->addWidget(buildDrawnPanel());
    m_panels->addWidget(new QWidget(this));  // a mode this card does not know shows no panel
    column->addWidget(m_panels);

    m_current = new QWidget(this);
    auto* current = new QVBoxLayout(m_current);
    current->setContentsMargins(0, 0, 0, 0);
    auto* caption = new QLabel(QStringLiteral("Current Signature:"), m_current);
    caption->setStyleSheet(QStringLiteral("font-size: 12px; color: " CSS_TEXT_GREY ";"));
    current->addWidget(caption);
    m_currentImage = new QLabel(m_current);
    m_currentImage->setObjectName(QStringLiteral("currentSignature"));
    m_currentImage->setFixedHeight(60);
    m_currentImage->setAlignment(Qt::AlignCenter);
    current->addWidget(m_currentImage);
    column->addWidget(m_current);
    // The first refresh needs the segments, the panels, the remove button and the
    // current-signature area, so it runs after all of them are built.
    refresh();
}

QWidget* SignatureCard::buildUploadPanel()
{
    auto* panel = new QWidget(this);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* gallery = makeButton(QStringLiteral("From Gallery"), ButtonKind::Outlined, AppColors::primary, panel,
                               QStringLiteral("gallery"));
    gallery->setObjectName(QStringLiteral("signatureFromGallery"));
    auto* camera = makeButton(QStringLiteral("Take Photo"), ButtonKind::Outlined, AppColors::primary, panel,
                              QStringLiteral("camera"));
    camera->setObjectName(QStringLiteral("signatureTakePhoto"));
    row->addWidget(gallery);
    row->addWidget(camera);
    row->addStretch(1);
    column->addLayout(row);
    m_removeSignature = makeButton(QStringLiteral("Remove Signature"), ButtonKind::Text, AppColors::error, panel,
                                   QStringLiteral("delete"));
    m_removeSignature->setObjectName(QStringLiteral("removeSignature"));
    column->addWidget(m_removeSignature, 0, Qt::AlignHCenter);
    column->addWidget(hint(QStringLiteral("Auto-resized to fit invoice (max 300×150px)"), panel));
    connect(gallery, &QPushButton::clicked, this, [this] { pickSignatureImage(ImageSource::Gallery); });
    connect(camera, &QPushButton::clicked, this, [this] { pickSignatureImage(ImageSource::Camera); });
    // Removing counts as a change like picking does, and refresh() then hides this button and the
    // current picture.
    connect(m_removeSignature, &QPushButton::clicked, this, [this] {
        m_signature.reset();
        m_changed = true;
        refresh();
    });
    return panel;
}

QWidget* SignatureCard::buildTypedPanel()
{
    auto* panel = new QWidget(this);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    auto* caption = new QLabel(QStringLiteral("Type your name as signature"), panel);
    caption->setStyleSheet(QStringLiteral("font-size: 12px; color: " CSS_TEXT_GREY ";"));
    column->addWidget(caption);
    m_typed = new QLineEdit(panel);
    m_typed->setObjectName(QStringLiteral("typedSignature"));
    m_typed->setFont(signatureFont(22));
    m_typed->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid " CSS_GREY_300 "; border-radius: 6px; padding: 4px 8px; }"));
    column->addWidget(m_typed);
    m_typedPreview = new QLabel(panel);
    m_typedPreview->setObjectName(QStringLiteral("typedSignaturePreview"));
    m_typedPreview->setFont(signatureFont(28));
    m_typedPreview->setAlignment(Qt::AlignCenter);
    m_typedPreview->setMinimumHeight(60);
    m_typedPreview->setStyleSheet(QStringLiteral("QLabel { color: " CSS_GREY_800 "; background: white; border: 1px solid " CSS_BORDER ";"
                                                 " border-radius: 8px; }"));
    column->addWidget(m_typedPreview);
    column->addWidget(hint(QStringLiteral("Will render in a cursive font on the invoice"), panel));
    // Runs on each keystroke but updates only the preview label; the picture for the invoice is
    // left to bringUpToDate().
    connect(m_typed, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_changed = true;
        m_typedPreview->setText(text);
        m_typedPreview->setVisible(!text.isEmpty());
    });
    m_typedPreview->hide();
    return panel;
}

QWidget* SignatureCard::buildDrawnPanel()
{
    auto* panel = new QWidget(this);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    // The pad is given m_points, the same strokes that clearDrawing() empties and bringUpToDate()
    // renders.
    m_pad = new SignaturePad(m_points, panel);
    column->addWidget(m_pad, 0, Qt::AlignHCenter);
    auto* clear = makeButton(QStringLiteral("Clear"), ButtonKind::Text, AppColors::error, panel,
                             QStringLiteral("restart"));
    clear->setObjectName(QStringLiteral("clearSignature"));
    column->addWidget(clear, 0, Qt::AlignHCenter);
    column->addWidget(hint(QStringLiteral("Draw your signature above"), panel));
    // The flag is raised when a stroke begins, so a drawing counts as a change without waiting for
    // the stroke to end.
    connect(m_pad, &SignaturePad::drawingStarted, this, [this] { m_changed = true; });
    connect(clear, &QPushButton::clicked, this, &SignatureCard::clearDrawing);
    return panel;
}

// Fills the card from stored values. The null signature means none is stored, and a mode outside
// kModes selects the blank page.
void SignatureCard::populate(const std::optional<QString>& signature, const QString& mode, const QString& typedText)
{
    m_signature = signature;
    m_mode = mode;
    {
        const QSignalBlocker block(m_typed);  // filling the field is no change of the signature
        m_typed->setText(typedText);
    }
    // The blocked signal would have updated the preview, so it is set by hand here with the same
    // rule: hidden while the text is empty.
    m_typedPreview->setText(typedText);
    m_typedPreview->setVisible(!typedText.isEmpty());
    refresh();
}

QString SignatureCard::typedText() const
{
    return m_typed->text();
}

// Changing the mode alone counts as a change. Going from upload to typed with a name already in
// the field makes bringUpToDate() replace the uploaded picture with the rendered name.
void SignatureCard::setMode(const QString& mode)
{
    m_mode = mode;
    m_changed = true;
    refresh();
}

// Nothing is assigned until the file has been picked, read and resized, so a failure at any step
// leaves both the signature and the changed flag untouched.
void SignatureCard::pickSignatureImage(ImageSource source)
{
    const auto path = m_picker ? m_picker(this, source) : std::nullopt;
    if (!path)
        return;
    const auto bytes = readFile(*path);
    const auto png = bytes ? resizeSignatureImage(*bytes) : std::nullopt;
    if (!png)
        return;  // not an image: the signature stays as it was
    m_signature = QString::fromLatin1(png->toBase64());
    m_changed = true;
    refresh();
}

// The strokes live outside the pad's own painting, so the pad has to be told to repaint once they
// are gone.
void SignatureCard::clearDrawing()
{
    m_points.clear();
    m_changed = true;
    m_pad->update();
}

// Renders the drawn or typed signature into m_signature. Without a change the stored picture
// stands and is not rendered again. With no strokes, or a name of spaces only, m_signature also
// keeps what it held. Upload mode needs no step here because pickSignatureImage() has already
// stored its picture. The name is trimmed for rendering, while typedText() returns it as typed.
void SignatureCard::bringUpToDate()
{
    if (m_mode == kModes[2] && !m_points.empty() && m_changed)
        m_signature = pngBase64(renderDrawnSignature(m_points));
    else if (m_mode == kModes[1] && !m_typed->text().trimmed().isEmpty() && m_changed)
        m_signature = pngBase64(renderTypedSignature(m_typed->text().trimmed()));
}

// Derives the whole look of the card from m_mode and m_signature, so it can be called after any
// change to either.
void SignatureCard::refresh()
{
    // Index 3 is the blank page and stays selected when the mode matches none of the three.
    int index = 3;
    for (int i = 0; i < 3; ++i) {
        const bool selected = m_mode == kModes[i];
        if (selected)
            index = i;
        auto* segment = m_segments[i];
        // A click toggles a checkable button by itself, so clicking the active segment would
        // switch it off; this sets it back. setChecked() does not emit clicked, so setMode() is
        // not entered again.
        segment->setChecked(selected);
        // Only the outer corners are rounded, left on the first segment and right on the last, so
        // the three read as one bar.
        const QString radius = i == 0 ? QStringLiteral("border-top-left-radius: 8px; border-bottom-left-radius: 8px;")
                               : i == 2 ? QStringLiteral("border-top-right-radius: 8px; border-bottom-right-radius: 8px;")
                                        : QString();
        segment->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid " CSS_PRIMARY ";"
                                              " padding: 7px 14px; font-weight: 600; %3 }")
                                   .arg(selected ? CSS_PRIMARY : "white", selected ? "white" : CSS_PRIMARY, radius));
        segment->setIcon(settingsIcon(segment->property("iconName").toString(),
                                      selected ? QColor(Qt::white) : AppColors::primary, 16));
    }
    m_panels->setCurrentIndex(index);
    // The stack is as tall as the panel on show, not as the tallest one.
    for (int i = 0; i < m_panels->count(); ++i)
        m_panels->widget(i)->setSizePolicy(QSizePolicy::Preferred,
                                           i == index ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    m_panels->adjustSize();
    m_removeSignature->setVisible(m_signature.has_value());

    // The stored picture shows in upload mode only; the other two modes have the typed preview and
    // the pad in its place.
    const bool showCurrent = m_mode == kModes[0] && m_signature.has_value();
    m_current->setVisible(showCurrent);
    if (showCurrent) {
        const QImage image = decodeBase64Image(*m_signature);
        if (image.isNull()) {
            m_currentImage->setPixmap({});
            m_currentImage->setText(QStringLiteral("Invalid"));
            m_currentImage->setStyleSheet(QStringLiteral("color: " CSS_HINT ";"));
        } else {
            // A QLabel holds either text or a pixmap, and setting one drops the other. The text is
            // therefore cleared first; clearing it afterwards would remove the picture.
            m_currentImage->setText({});
            // The width follows the height: a picture of 300 by 150 is shown at 120 by 60.
            m_currentImage->setPixmap(QPixmap::fromImage(image.scaledToHeight(60, Qt::SmoothTransformation)));
        }
    }
}

} // namespace kelvora

#include "features/hms/screens/service_charge_dialog.h"

#include "core/container/provider_container.h"
#include "core/settled_result.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_notification.h"
#include "features/hms/logic/master_rules.h"
#include "features/hms/services/hms_service.h"
#include "features/hms/widgets/hms_async.h"
#include "widgets/icons/shell_icons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvora {

namespace {

QLabel* fieldError(QWidget* parent, const QString& name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    AppTypography::caption().withColor(AppColors::error).applyTo(l);
    l->hide();
    return l;
}

void showError(QLabel* label, const QString& text)
{
    label->setText(text);
    label->setVisible(!text.isEmpty());
}

} // namespace

ServiceChargeDialog::ServiceChargeDialog(ProviderContainer& scope, std::optional<ServiceChargeMasterDto> tariff, QWidget* parent)
    : QDialog(parent), m_scope(scope), m_tariff(std::move(tariff))
{
    const bool editing = m_tariff.has_value();
    setObjectName(QStringLiteral("serviceChargeDialog"));
    setModal(true);
    setWindowTitle(editing ? QStringLiteral("Edit Service Tariff") : QStringLiteral("New Service Tariff"));
    setMinimumWidth(560);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 18);
    column->setSpacing(10);

    auto* header = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(shellIconPixmap(QStringLiteral("payments"), AppColors::primary, 26));
    header->addWidget(icon);
    auto* titles = new QVBoxLayout;
    auto* title = new QLabel(windowTitle(), this);
    AppTypography::h2().withSize(18).applyTo(title);
    auto* subtitle = new QLabel(editing ? QStringLiteral("Modify pricing, category assignment, or availability")
                                        : QStringLiteral("Define hospital billing charge, code, and category"),
                                this);
    AppTypography::caption().applyTo(subtitle);
    titles->addWidget(title);
    titles->addWidget(subtitle);
    header->addLayout(titles, 1);
    m_close = new QPushButton(shellIcon(QStringLiteral("close"), AppColors::textGrey, 18), QString(), this);
    m_close->setObjectName(QStringLiteral("tariffDialogClose"));
    m_close->setFlat(true);
    header->addWidget(m_close, 0, Qt::AlignTop);
    column->addLayout(header);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(4);
    const auto caption = [this](const QString& t) {
        auto* l = new QLabel(t, this);
        AppTypography::semiBold().withSize(13).applyTo(l);
        return l;
    };
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("tariffName"));
    m_name->setPlaceholderText(QStringLiteral("e.g. Senior Specialist Consultation"));
    m_code = new QLineEdit(this);
    m_code->setObjectName(QStringLiteral("tariffCode"));
    m_code->setPlaceholderText(QStringLiteral("e.g. CONS-01"));
    m_nameError = fieldError(this, QStringLiteral("tariffNameError"));
    grid->addWidget(caption(QStringLiteral("Service Name *")), 0, 0);
    grid->addWidget(caption(QStringLiteral("Tariff Code")), 0, 1);
    grid->addWidget(m_name, 1, 0);
    grid->addWidget(m_code, 1, 1);
    grid->addWidget(m_nameError, 2, 0);
    m_category = new QComboBox(this);
    m_category->setObjectName(QStringLiteral("tariffCategory"));
    for (const QString& c : hms::tariffCategories().mid(1))
        m_category->addItem(c);
    m_price = new QLineEdit(this);
    m_price->setObjectName(QStringLiteral("tariffPrice"));
    m_price->setPlaceholderText(QStringLiteral("0.00"));
    m_price->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    auto* rupee = new QLabel(QStringLiteral("₹ "), this);
    auto* priceRow = new QHBoxLayout;
    priceRow->addWidget(rupee);
    priceRow->addWidget(m_price, 1);
    m_priceError = fieldError(this, QStringLiteral("tariffPriceError"));
    grid->addWidget(caption(QStringLiteral("Category *")), 3, 0);
    grid->addWidget(caption(QStringLiteral("Base Price (₹) *")), 3, 1);
    grid->addWidget(m_category, 4, 0);
    grid->addLayout(priceRow, 4, 1);
    grid->addWidget(m_priceError, 5, 1);
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 2);
    column->addLayout(grid);

    auto* availability = new QFrame(this);
    availability->setObjectName(QStringLiteral("tariffAvailability"));
    availability->setStyleSheet(QStringLiteral("#tariffAvailability { background: %1; border: 1px solid %2; border-radius: 10px; }")
                                    .arg(AppColors::greyBar.name(), AppColors::border.name()));
    auto* availabilityRow = new QHBoxLayout(availability);
    auto* availabilityText = new QVBoxLayout;
    availabilityText->addWidget(caption(QStringLiteral("Billing Availability")));
    m_activeLine = new QLabel(availability);
    AppTypography::caption().applyTo(m_activeLine);
    availabilityText->addWidget(m_activeLine);
    availabilityRow->addLayout(availabilityText, 1);
    m_active = new QCheckBox(availability);
    m_active->setObjectName(QStringLiteral("tariffActive"));
    availabilityRow->addWidget(m_active);
    column->addWidget(availability);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("tariffCancel"));
    m_save = new QPushButton(shellIcon(QStringLiteral("checkCircle"), AppColors::white, 16),
                             editing ? QStringLiteral("Save Changes") : QStringLiteral("Create Tariff"), this);
    m_save->setObjectName(QStringLiteral("tariffSave"));
    m_save->setDefault(true);
    m_save->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 6px; padding: 7px 14px; font-weight: 600; }"
                                         "QPushButton:disabled { background: %2; }")
                              .arg(AppColors::primary.name(), AppColors::hint.name()));
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_save);
    column->addLayout(buttons);

    // What the form starts with: an edited tariff's own values, its price exactly as stored and a
    // category outside the list kept as an entry of its own.
    m_name->setText(editing ? m_tariff->serviceName : QString());
    m_code->setText(editing ? m_tariff->serviceCode : QString());
    m_price->setText(editing ? hms::exactAmountText(m_tariff->basePrice) : QStringLiteral("500"));
    QString category = editing && !m_tariff->category.isEmpty() ? m_tariff->category : QStringLiteral("Consultation");
    if (m_category->findText(category, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
        m_category->addItem(category);
    m_category->setCurrentIndex(m_category->findText(category, Qt::MatchExactly | Qt::MatchCaseSensitive));
    m_active->setChecked(editing ? m_tariff->isActive : true);
    const auto showActive = [this] {
        m_activeLine->setText(m_active->isChecked() ? QStringLiteral("Available for selection in invoicing & billing")
                                                    : QStringLiteral("Deactivated from hospital tariff master"));
    };
    showActive();
    connect(m_active, &QCheckBox::toggled, this, showActive);
    connect(m_code, &QLineEdit::textEdited, this, [this](const QString& t) {
        const int at = m_code->cursorPosition();
        m_code->setText(t.toUpper());
        m_code->setCursorPosition(at);
    });
    if (!editing)
        connect(m_name, &QLineEdit::textChanged, this, [this](const QString& name) {
            if (!m_code->text().isEmpty())
                return;
            if (std::optional<QString> code = hms::suggestedCode(name, QStringLiteral("-100")))
                m_code->setText(*code);
        });
    connect(m_cancel, &QPushButton::clicked, this, &ServiceChargeDialog::reject);
    connect(m_close, &QPushButton::clicked, this, &ServiceChargeDialog::reject);
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
}

ServiceChargeDialog::~ServiceChargeDialog() { endGuards(this); }

void ServiceChargeDialog::reject()
{
    if (!m_saving)
        QDialog::reject();
}

bool ServiceChargeDialog::validate()
{
    const bool nameOk = !m_name->text().trimmed().isEmpty();
    showError(m_nameError, nameOk ? QString() : QStringLiteral("Service name is required"));
    const hms::AmountCheck price = hms::checkAmount(m_price->text(), QStringLiteral("Price required"), QStringLiteral("Invalid price"));
    showError(m_priceError, price.message);
    return nameOk && price.value;
}

json ServiceChargeDialog::body() const
{
    json b = json::object();
    b["serviceName"] = ss(m_name->text().trimmed());
    const QString code = m_code->text().trimmed().toUpper();
    b["serviceCode"] = code.isEmpty() ? json(nullptr) : json(ss(code));
    b["category"] = ss(m_category->currentText());
    b["basePrice"] = hms::checkAmount(m_price->text(), {}, {}).value.value_or(0.0);
    b["isActive"] = m_active->isChecked();
    return b;
}

void ServiceChargeDialog::setSaving(bool saving)
{
    m_saving = saving;
    for (QWidget* w : std::initializer_list<QWidget*>{m_save, m_cancel, m_close, m_name, m_code, m_price, m_category, m_active})
        w->setEnabled(!saving);
    m_save->setText(saving ? QStringLiteral("Saving...") : m_tariff ? QStringLiteral("Save Changes") : QStringLiteral("Create Tariff"));
}

QCoro::Task<void> ServiceChargeDialog::save()
{
    if (m_saving || !validate())
        co_return;
    setSaving(true);
    const hms::StillShown<ServiceChargeDialog> self(this);
    const QString name = m_name->text().trimmed();
    const bool created = !m_tariff;
    HmsService& service = m_scope.read(hmsServiceProvider);
    // The call as a named local: GCC 12 mishandles temporaries made inside a co_await expression.
    QCoro::Task<Result<ServiceChargeMasterDto>> call = created ? service.createServiceCharge(body())
                                                               : service.updateServiceCharge(m_tariff->id, body());
    Result<ServiceChargeMasterDto> reply = co_await settled(std::move(call));
    if (!self)
        co_return;
    if (reply.isFailure()) {
        setSaving(false);
        AppNotification::show(this, hms::toastError(reply.failure().message), AppNotificationType::Error,
                              {QStringLiteral("Failed to Save Tariff")});
        co_return;
    }
    m_saving = false;
    accept();
    Q_EMIT saved(name, created);
}

} // namespace kelvora

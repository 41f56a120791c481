/*
 * Shows the fixed assets in a table, adds new ones through a dialog, and posts depreciation for
 * one asset at a time. load() puts the service's reply in m_assets and fill() builds one table row
 * per asset in that order, so a row number is also an index into m_assets, which depreciate()
 * relies on. m_depreciating holds the ids whose request is running and decides whether a row
 * offers its button. Both classes talk to the service from coroutines, which check after every
 * wait that the widget still exists before touching its members.
 */
#include "features/accounting/screens/fixed_asset_screen.h"
#include "core/clock.h"

#include "core/date_text.h"
#include "core/guarded.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_notification.h"
#include "features/accounting/services/accounting_service_provider.h"
#include "features/accounting/widgets/books_card.h"
#include "widgets/floating_button.h"
#include "widgets/load_state_stack.h"
#include "widgets/text_table.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvora {
namespace {

const QColor kActiveText = AppColors::green800;
const QColor kOtherText = AppColors::orange700;
const QString kDepreciate = QStringLiteral("Depreciate");

void fail(QWidget* context, const QString& message)
{
    AppNotification::snackBar(context, message, {.background = SnackColors::red});
}

} // namespace

FixedAssetDialog::FixedAssetDialog(ProviderContainer& container, QWidget* parent)
    : QDialog(parent), m_container(container)
{
    setObjectName(QStringLiteral("fixedAssetDialog"));
    setWindowTitle(QStringLiteral("Add Fixed Asset"));
    setMinimumWidth(420);
    auto* column = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    struct Field {
        const char* label;
        const char* name;
        const char* text;
        bool numeric;
    };
    // The position here is the index into m_fields, and save() hands the texts to newAssetBody by
    // that index. Moving a line here means changing save() too, or a cost would be sent as a
    // salvage value.
    static const Field fields[6] = {
        {"Asset Code", "assetCode", "", false},
        {"Asset Name", "assetName", "", false},
        {"Category (Furniture, Equipment, etc.)", "assetCategory", "Equipment", false},
        {"Purchase Cost (₹)", "assetCost", "", true},
        {"Salvage Value (₹)", "assetSalvage", "0", true},
        {"Useful Life (Years)", "assetLife", "5", true},
    };
    for (int i = 0; i < 6; ++i) {
        m_fields[i] = new QLineEdit(QString::fromUtf8(fields[i].text), this);
        m_fields[i]->setObjectName(QLatin1String(fields[i].name));
        // The hint only suggests a keyboard to an input method; letters can still be typed, so the
        // numbers are checked when newAssetBody reads the texts.
        if (fields[i].numeric)
            m_fields[i]->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        form->addRow(QString::fromUtf8(fields[i].label), m_fields[i]);
    }
    column->addLayout(form);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_save = new QPushButton(QStringLiteral("Save"), this);
    m_save->setObjectName(QStringLiteral("assetSave"));
    // As the default button, Save also answers Enter pressed in one of the fields.
    m_save->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(m_save);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &FixedAssetDialog::save);
}

void FixedAssetDialog::save()
{
    // The disabled button stops clicks, but save() is public and can be called directly, so the
    // flag is tested as well.
    if (m_saving)
        return;
    const NewAssetBody built = newAssetBody({m_fields[0]->text(), m_fields[1]->text(), m_fields[2]->text(),
                                             m_fields[3]->text(), m_fields[4]->text(), m_fields[5]->text()},
                                            Clock::now());
    // Without a body, built.error says what did not read; nothing is sent and the fields keep
    // their text.
    if (!built.body) {
        fail(this, QStringLiteral("Error: ") + built.error);
        return;
    }
    send(*built.body);
}

// The body is taken by value because the coroutine goes on after save() has returned and its local
// `built` is gone.
QCoro::Task<void> FixedAssetDialog::send(json body)
{
    const Guarded<FixedAssetDialog> self(this);
    m_saving = true;
    m_save->setEnabled(false);
    const Result<json> reply = co_await m_container.read(accountingServiceProvider).createFixedAsset(std::move(body));
    // The dialog can be closed and deleted while the request runs, so no member may be read before
    // this test.
    if (!self)
        co_return;
    // Released before the outcome is looked at, so that a refused asset can be corrected and sent
    // again.
    m_saving = false;
    m_save->setEnabled(true);
    if (reply.isFailure()) {
        fail(this, QStringLiteral("Error: ") + reply.failure().message);
        co_return;
    }
    // Accepting emits the signal on which showAddDialog() reloads the register; Cancel rejects and
    // causes no reload.
    accept();
}

FixedAssetScreen::FixedAssetScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container)
{
    setObjectName(QStringLiteral("fixedAssetScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 16, 24, 16);
    column->setSpacing(12);
    column->addWidget(styledLabel(QStringLiteral("Fixed Assets"), AppTypography::h2(), this));
    m_body = new LoadStateStack(QStringLiteral("fixedAssets"), this);
    auto* card = booksCard(QStringLiteral("fixedAssetCard"), m_body);
    auto* cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(1, 1, 1, 1);
    m_rows = new TextTableModel({"Asset Code", "Name", "Category", "Purchase Date", "Cost", "Depreciation",
                                 "Book Value", "Status", "Actions"},
                                this);
    m_view = new TextTableView(card);
    m_view->setObjectName(QStringLiteral("fixedAssetTable"));
    m_view->setModel(m_rows);
    // The name takes what the others leave; below their widths the table scrolls sideways.
    const int widths[] = {90, 200, 130, 120, 110, 120, 120, 100, 120};
    // Nine columns are counted in several places that must agree: the headings, these widths, the
    // cells of a row in fill(), and actionsColumn, which is 8, the last one.
    for (int c = 0; c < 9; ++c)
        m_view->horizontalHeader()->resizeSection(c, widths[c]);
    m_view->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_view->horizontalHeader()->setMinimumSectionSize(80);
    cardColumn->addWidget(m_view);
    m_body->setContent(card);
    column->addWidget(m_body, 1);
    m_add = new FloatingButton(QStringLiteral("add"), QStringLiteral("Add Asset"), this);
    m_add->setObjectName(QStringLiteral("addAsset"));
    m_view->setEndSpace(m_add->clearance());
    connect(m_add, &QPushButton::clicked, this, [this] { showAddDialog(); });
    // The second argument, which action was chosen, is ignored because a row offers one button at
    // most.
    connect(m_view, &TextTableView::actionChosen, this, [this](const QModelIndex& index, int) {
        if (index.column() == actionsColumn)
            depreciate(index.row());
    });
    m_body->showLoading();
    load();
}

QCoro::Task<void> FixedAssetScreen::load()
{
    const Guarded<FixedAssetScreen> self(this);
    // Each load takes the next number, and only the newest may fill the table. If the first load
    // (1) is still running when an added asset starts another (2), a late reply to 1 finds
    // m_generation at 2 and is dropped.
    const int generation = ++m_generation;
    const Result<std::vector<FixedAsset>> reply = co_await m_container.read(accountingServiceProvider).getFixedAssets();
    if (!self || generation != m_generation)
        co_return;
    if (reply.isFailure()) {
        // The register stays as it was (its headings alone at first), and the message says why.
        m_body->showContent();
        fail(this, QStringLiteral("Error loading assets: ") + reply.failure().message);
        co_return;
    }
    m_assets = reply.data();
    fill();
    m_body->showContent();
}

void FixedAssetScreen::fill()
{
    std::vector<TableRow> rows;
    rows.reserve(m_assets.size());
    for (const FixedAsset& a : m_assets) {
        TableCell action;
        // An asset that is not active keeps an empty action cell. An active one shows the button,
        // or a plain text in its place while its id is in m_depreciating, so there is nothing to
        // click.
        if (a.isActive())
            action = m_depreciating.contains(a.id) ? TableCell::coloured(QStringLiteral("Depreciating…"), AppColors::hint)
                                                   : TableCell::recordingButtons({kDepreciate});
        // The cells follow the order of the headings. An asset without a purchase date gets an
        // empty text there.
        rows.push_back({TableCell::plain(a.assetCode), TableCell::strong(a.name), TableCell::plain(a.category),
                        TableCell::plain(a.purchaseDate ? displayDate(localDay(*a.purchaseDate)) : QString()),
                        TableCell::plain(assetMoney(a.purchaseCost)),
                        TableCell::coloured(assetMoney(a.accumulatedDepreciation), AppColors::error),
                        [&] {
                            TableCell c = TableCell::coloured(assetMoney(a.currentBookValue), kActiveText);
                            c.bold = true;
                            return c;
                        }(),
                        TableCell::tag(a.status, a.isActive() ? kActiveText : kOtherText), action});
    }
    m_rows->setRows(std::move(rows));
}

void FixedAssetScreen::depreciate(int row)
{
    // The sign is tested first: -1 turned into size_t would be a huge number.
    if (row < 0 || size_t(row) >= m_assets.size())
        return;
    const FixedAsset& asset = m_assets[size_t(row)];
    if (!asset.isActive() || m_depreciating.contains(asset.id))
        return;
    // The id is copied into the coroutine. `asset` refers into m_assets, which the reload at the
    // end of a run replaces.
    runDepreciation(asset.id);
}

QCoro::Task<void> FixedAssetScreen::runDepreciation(QString id)
{
    const Guarded<FixedAssetScreen> self(this);
    // This runs before the first wait, thus before depreciate() returns, so a second click on the
    // same row already finds the id in the set. Other assets can still be depreciated meanwhile.
    m_depreciating.insert(id);
    fill();
    const Result<json> reply = co_await m_container.read(accountingServiceProvider).depreciateAsset(id);
    if (!self)
        co_return;
    if (reply.isFailure()) {
        // A refusal changes no figures here, so the button is given back at once without asking
        // for the register again.
        m_depreciating.remove(id);
        fill();
        fail(this, QStringLiteral("Error: ") + reply.failure().message);
        co_return;
    }
    AppNotification::snackBar(this, QStringLiteral("Depreciation posted successfully"),
                              {.background = SnackColors::green});
    // The button comes back with the new figures, so that a second click cannot post on the old ones.
    co_await load();
    if (!self)
        co_return;
    // load() built the rows while the id was still in the set, so they are built once more to
    // bring the button back.
    m_depreciating.remove(id);
    fill();
}

// The dialog is opened without waiting for its result, so this returns while it is still on
// screen. The pointer is good only until the dialog closes, as closing deletes it.
FixedAssetDialog* FixedAssetScreen::showAddDialog()
{
    auto* dialog = new FixedAssetDialog(m_container, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const Guarded<FixedAssetScreen> self(this);
    connect(dialog, &QDialog::accepted, this, [self] {
        if (self)
            self->load();
    });
    dialog->open();
    return dialog;
}

} // namespace kelvora

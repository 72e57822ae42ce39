/*
 * The settings page: a scroll area holding a centred column, at most 860 pixels wide, of cards.
 * The requisites, printer and data cards are built here. The others are separate classes sharing
 * the same AdministrationViewModel. Whether the user is an administrator is read once at
 * construction, and it decides which cards and buttons exist. showData refreshes the data card's
 * lines and buttons whenever the view model signals changed. The printer list is filled after the
 * first frame, and again on each refresh click.
 */
#include "ui/features/settings/settings_view.h"

#include "build_config.h"
#include "core/errors.h"
#include "core/formatters.h"
#include "ui/core/app_theme.h"
#include "ui/core/dialogs.h"
#include "ui/core/icons.h"
#include "ui/core/page_header.h"
#include "ui/core/snack_bar.h"
#include "ui/features/admin/audit_log_dialog.h"
#include "ui/features/admin/backups_dialog.h"
#include "ui/features/admin/costing_method_dialog.h"
#include "ui/features/admin/stores_dialog.h"
#include "ui/features/settings/backup_card.h"
#include "ui/features/settings/label_settings_card.h"
#include "ui/features/settings/report_schedule_card.h"
#include "ui/features/settings/scale_barcode_card.h"
#include "ui/features/settings/settings_parts.h"
#include "ui/features/settings/update_card.h"
#include "ui/view_models/administration_view_model.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <tuple>

namespace vildo {

using settings::button;
using settings::card;
using settings::labelled;
using settings::muted;

// m_administrator is captured once, so the administrator-only parts built below do not change
// while the page lives.
SettingsView::SettingsView(AdministrationViewModel& admin, Services services, QWidget* parent)
    : QWidget(parent), m_admin(admin), m_services(std::move(services)),
      m_administrator(admin.actorIsAdministrator())
{
    setObjectName(QStringLiteral("settingsView"));
    auto* column = new QWidget;
    column->setMaximumWidth(860);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(16);
    columnLayout->addWidget(requisitesCard());
    columnLayout->addWidget(printerCard());
    m_labels = new LabelSettingsCard(m_admin);
    columnLayout->addWidget(m_labels);
    columnLayout->addWidget(new ScaleBarcodeCard(m_admin));
    if (m_administrator)
        columnLayout->addWidget(new UpdateCard(m_admin, m_services.openUrl));
    columnLayout->addWidget(new ReportScheduleCard(m_admin));
    columnLayout->addWidget(new BackupCard(m_admin));
    columnLayout->addWidget(dataCard());
    // Everyone may see which version runs; the update card is the administrators' own.
    QLabel* about = muted(QStringLiteral("О программе: Вилдо %1").arg(QString::fromLatin1(build::version)));
    about->setObjectName(QStringLiteral("aboutLine"));
    columnLayout->addWidget(about);
    columnLayout->addStretch(1);

    auto* centred = new QWidget;
    auto* centredLayout = new QHBoxLayout(centred);
    centredLayout->setContentsMargins(0, 0, 0, 16);
    centredLayout->addStretch(1);
    // The 1:100:1 stretches give the column nearly all the width until its 860-pixel cap. After
    // that the side stretches share the extra width and keep it centred.
    centredLayout->addWidget(column, 100);
    centredLayout->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("settingsScroll"));
    // The content widget follows the viewport's size, so the column can fill the width and only
    // the height scrolls.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(centred);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 0);
    layout->setSpacing(16);
    layout->addWidget(new PageHeader(QStringLiteral("Настройки"),
                                     QStringLiteral("Реквизиты, принтер, отчёты и сохранность данных")));
    layout->addWidget(scroll, 1);

    // showData writes to widgets that dataCard made above. It is called once now and again on each
    // change in the view model.
    connect(&m_admin, &AdministrationViewModel::changed, this, &SettingsView::showData);
    showData();
    // After the first frame: listing printers may take the system a moment.
    QTimer::singleShot(0, this, &SettingsView::loadPrinters);
}

QWidget* SettingsView::requisitesCard()
{
    QVBoxLayout* body = nullptr;
    QFrame* frame = card(QStringLiteral("requisitesCard"), QStringLiteral("Реквизиты магазина"),
                         QStringLiteral("store"), body);
    // Each entry pairs a pointer to a ShopRequisites member with the edit's object name and
    // caption, so building and saving go through the same table.
    const QList<std::tuple<QString ShopRequisites::*, QString, QString>> fields = {
        {&ShopRequisites::shopName, QStringLiteral("shopName"), QStringLiteral("Название магазина")},
        {&ShopRequisites::legalName, QStringLiteral("legalName"), QStringLiteral("Юридическое наименование")},
        {&ShopRequisites::inn, QStringLiteral("inn"), QStringLiteral("ИНН")},
        {&ShopRequisites::phone, QStringLiteral("phone"), QStringLiteral("Телефон")},
        {&ShopRequisites::address, QStringLiteral("address"), QStringLiteral("Адрес")},
        {&ShopRequisites::receiptFooter, QStringLiteral("receiptFooter"),
         QStringLiteral("Текст внизу товарного чека")},
    };
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);
    int index = 0;
    // Trace: indexes 0 to 3 land at (0,0), (0,1), (1,0) and (1,1). Index 4, the address, goes to
    // row 2 and index 5, the footer, to row 3, each spanning both columns.
    for (const auto& [field, name, caption] : fields) {
        auto* edit = new QLineEdit(m_admin.shopRequisites().*field);
        edit->setObjectName(name);
        // The member pointer is kept with its edit, so saveRequisites can write each edit back to
        // the same field.
        m_requisites.append({field, edit});
        // The four short ones side by side in pairs; address and footer across.
        if (index < 4)
            grid->addWidget(labelled(caption, edit), index / 2, index % 2);
        else
            grid->addWidget(labelled(caption, edit), index - 2, 0, 1, 2);
        ++index;
    }
    body->addLayout(grid);
    body->addWidget(muted(QStringLiteral(
        "Товарный чек — не является кассовым чеком. Программа не фискализирует продажи. Если покупателю "
        "нужен "
        "кассовый чек, пробейте его своей кассой — «Вилдо» ведёт товар, остатки, деньги и отчёты.")));
    auto* save = button(QStringLiteral("Сохранить"), QStringLiteral("saveRequisites"));
    connect(save, &QPushButton::clicked, this, &SettingsView::saveRequisites);
    body->addWidget(save, 0, Qt::AlignRight);
    return frame;
}

QWidget* SettingsView::printerCard()
{
    // The refresh button is made before the card so it can be the card's trailing heading widget.
    m_refresh = new QToolButton;
    m_refresh->setObjectName(QStringLiteral("refreshPrinters"));
    m_refresh->setIcon(materialIcon(QStringLiteral("refresh"), AppTheme::onSurface()));
    m_refresh->setToolTip(QStringLiteral("Обновить список принтеров"));
    m_refresh->setAutoRaise(true);
    connect(m_refresh, &QToolButton::clicked, this, &SettingsView::loadPrinters);
    QVBoxLayout* body = nullptr;
    QFrame* frame = card(QStringLiteral("printerCard"), QStringLiteral("Принтер товарных чеков и этикеток"),
                         QStringLiteral("print"), body, m_refresh);

    m_printer = new QComboBox;
    m_printer->setObjectName(QStringLiteral("printerChoice"));
    // The 'g' format with 10 digits shows 80 as "80" and 57.5 as "57.5", without trailing zeros.
    m_width = new QLineEdit(QString::number(m_admin.printerSettings().receiptWidthMm, 'g', 10));
    m_width->setObjectName(QStringLiteral("receiptWidth"));
    m_direct = new QCheckBox(QStringLiteral("Печатать товарный чек сразу"));
    m_direct->setObjectName(QStringLiteral("directPrint"));
    m_direct->setChecked(m_admin.printerSettings().directPrint);

    body->addWidget(labelled(QStringLiteral("Подключённый принтер"), m_printer));
    body->addWidget(labelled(QStringLiteral("Ширина ленты товарного чека, мм"), m_width));
    body->addWidget(
        muted(QStringLiteral("Обычно 58 или 80. Формат уточняется у драйвера выбранного принтера.")));
    body->addWidget(m_direct);
    body->addWidget(muted(QStringLiteral("Без окна предпросмотра, если выбранный принтер доступен")));
    auto* save = button(QStringLiteral("Сохранить принтер"), QStringLiteral("savePrinter"));
    connect(save, &QPushButton::clicked, this, &SettingsView::savePrinter);
    body->addWidget(save, 0, Qt::AlignRight);
    return frame;
}

void SettingsView::loadPrinters()
{
    // Refresh is disabled while the list is read and enabled again once the combo is rebuilt.
    m_refresh->setEnabled(false);
    const QString chosen = m_admin.printerSettings().printerUrl;
    try {
        // Without a listPrinters service the list is empty. If the service throws, the error is
        // shown and m_printers keeps its previous contents.
        m_printers = m_services.listPrinters ? m_services.listPrinters() : QList<PrinterInfo>();
    } catch (const std::exception& error) {
        showError(this, error);
    }
    m_printer->clear();
    // The first entry has an empty URL and means "choose in the system print dialog".
    m_printer->addItem(QStringLiteral("Выбирать в системном окне печати"), QString());
    for (const PrinterInfo& printer : m_printers)
        m_printer->addItem(
            printer.isDefault ? printer.name + QStringLiteral(" · по умолчанию") : printer.name, printer.url);
    // The stored URL is selected if it is listed. Otherwise, or when it is empty and so matches
    // the first entry, the first entry is selected.
    m_printer->setCurrentIndex(qMax(0, m_printer->findData(chosen)));
    m_refresh->setEnabled(true);
}

double SettingsView::readWidth(const QString& text)
{
    // Spaces are removed and a decimal comma becomes a point, so "57,5" reads as 57.5 and "8 0" as
    // 80. Text that still does not parse gives 0.
    QString cleaned = text;
    cleaned.remove(QRegularExpression(QStringLiteral("\\s")));
    cleaned.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = cleaned.toDouble(&ok);
    return ok ? value : 0;
}

void SettingsView::saveRequisites()
{
    ShopRequisites requisites;
    for (const auto& [field, edit] : m_requisites)
        requisites.*field = edit->text().trimmed();
    try {
        m_admin.saveShopRequisites(requisites);
    } catch (const std::exception& error) {
        showError(this, error);
        return;
    }
    showSuccess(this, QStringLiteral("Настройки сохранены"));
}

void SettingsView::savePrinter()
{
    const double width = readWidth(m_width->text());
    // A width of 0 from unreadable text also fails this check.
    if (width < 40 || width > 120) {
        showError(this, QStringLiteral("Ширина чека должна быть от 40 до 120 мм"));
        return;
    }
    // A stored address no listed printer has shows as the first entry and is kept as it is.
    QString url = m_printer->currentData().toString();
    // Trace: if the stored URL is not in the list, the combo shows the first entry and the stored
    // URL is saved unchanged. If it is listed and the user picks the first entry, the URL stays
    // empty.
    if (m_printer->currentIndex() <= 0) {
        const QString stored = m_admin.printerSettings().printerUrl;
        if (m_printer->findData(stored) < 0)
            url = stored;
    }
    // The name comes from the listed printer with the same URL. If several match, the last one
    // wins. An unlisted URL saves an empty name.
    QString name;
    for (const PrinterInfo& printer : m_printers)
        if (printer.url == url)
            name = printer.name;
    try {
        m_admin.savePrinterSettings({.printerUrl = url,
                                     .printerName = name,
                                     .directPrint = m_direct->isChecked(),
                                     .receiptWidthMm = width});
    } catch (const std::exception& error) {
        showError(this, error);
        return;
    }
    showSuccess(this, QStringLiteral("Настройки принтера сохранены"));
}

// The labels card saves itself. This only forwards the call.
void SettingsView::saveLabels()
{
    m_labels->save();
}

QWidget* SettingsView::dataCard()
{
    QVBoxLayout* body = nullptr;
    QFrame* frame = card(QStringLiteral("dataCard"), QStringLiteral("Данные и резервные копии"),
                         QStringLiteral("storage"), body);

    auto* path = new QLabel(m_admin.databasePath());
    path->setObjectName(QStringLiteral("databasePath"));
    // The path can be selected with the mouse as well as copied by the button next to it.
    path->setTextInteractionFlags(Qt::TextSelectableByMouse);
    path->setWordWrap(true);
    auto* copy = new QToolButton;
    copy->setObjectName(QStringLiteral("copyPath"));
    copy->setIcon(materialIcon(QStringLiteral("content_copy"), AppTheme::onSurface()));
    copy->setToolTip(QStringLiteral("Скопировать путь"));
    copy->setAutoRaise(true);
    connect(copy, &QToolButton::clicked, this, [this] {
        QGuiApplication::clipboard()->setText(m_admin.databasePath());
        showSuccess(this, QStringLiteral("Путь скопирован"));
    });
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(path, 1);
    pathRow->addWidget(copy);
    body->addLayout(pathRow);

    m_customers = new QCheckBox(QStringLiteral("Работа с покупателями"));
    m_customers->setObjectName(QStringLiteral("customersSwitch"));
    // clicked fires only on user action, not on setChecked from showData. If the view model
    // refuses, showData puts the checkbox back to the stored value.
    connect(m_customers, &QCheckBox::clicked, this, [this](bool on) {
        try {
            m_admin.setCustomersEnabled(on);
        } catch (const std::exception& error) {
            showError(this, error);
            showData();
        }
    });
    body->addWidget(m_customers);
    body->addWidget(
        muted(QStringLiteral("Продажа в долг, постоянные скидки, учёт дебиторской задолженности")));

    m_lastBackup = new QLabel;
    m_lastBackup->setObjectName(QStringLiteral("lastBackup"));
    m_liveCopy = muted(QString());
    m_liveCopy->setObjectName(QStringLiteral("liveCopyLine"));
    body->addWidget(m_lastBackup);
    body->addWidget(m_liveCopy);

    auto* buttons = new QWidget;
    auto* flow = new QHBoxLayout(buttons);
    flow->setContentsMargins(0, 0, 0, 0);
    m_createBackup = button(QStringLiteral("Создать резервную копию"), QStringLiteral("createBackup"));
    connect(m_createBackup, &QPushButton::clicked, this, &SettingsView::createBackup);
    flow->addWidget(m_createBackup);
    // Restore is offered only to an administrator.
    if (m_administrator) {
        auto* restore = button(QStringLiteral("Восстановить"), QStringLiteral("openRestore"), true);
        connect(restore, &QPushButton::clicked, this, &SettingsView::openRestore);
        flow->addWidget(restore);
    }
    auto* audit = button(QStringLiteral("Журнал действий"), QStringLiteral("openAudit"), true);
    connect(audit, &QPushButton::clicked, this, &SettingsView::openAuditLog);
    flow->addWidget(audit);
    if (m_administrator) {
        // These buttons start with empty text. showData fills in the current store and costing
        // method.
        m_stores = button(QString(), QStringLiteral("openStores"), true);
        connect(m_stores, &QPushButton::clicked, this, &SettingsView::openStores);
        m_costing = button(QString(), QStringLiteral("openCosting"), true);
        connect(m_costing, &QPushButton::clicked, this, &SettingsView::openCosting);
        flow->addWidget(m_stores);
        flow->addWidget(m_costing);
    }
    flow->addStretch(1);
    body->addWidget(buttons);
    return frame;
}

void SettingsView::showData()
{
    // setChecked here does not emit clicked, so the refresh does not call setCustomersEnabled
    // back.
    m_customers->setChecked(m_admin.customersEnabled());
    const auto last = m_admin.lastBackupAt();
    // lastBackupAt is optional. Without a value the line says there are no backups yet.
    m_lastBackup->setText(last ? QStringLiteral("Последняя копия: ") + dateTimeText(*last)
                               : QStringLiteral("Резервных копий ещё нет"));
    m_liveCopy->setText(m_admin.liveCopyLine());
    // The live copy line hides when the view model gives no text.
    m_liveCopy->setVisible(!m_liveCopy->text().isEmpty());
    // While a copy is being made, the button is disabled and its text changes. It returns when a
    // later changed signal reports that backing up has stopped.
    const bool copying = m_admin.backingUp();
    if (m_createBackup) {
        m_createBackup->setEnabled(!copying);
        m_createBackup->setText(copying ? QStringLiteral("Копия создаётся…")
                                        : QStringLiteral("Создать резервную копию"));
    }
    // m_stores and m_costing exist only for an administrator, hence the checks.
    if (m_stores)
        m_stores->setText(QStringLiteral("Точка: ") + m_admin.currentStoreName());
    if (m_costing)
        m_costing->setText(QStringLiteral("Себестоимость: ") + (m_admin.costingMethod() == CostingMethod::fifo
                                                                    ? QStringLiteral("ФИФО")
                                                                    : QStringLiteral("средняя")));
}

void SettingsView::createBackup()
{
    // A large shop's copy takes seconds: it is made on a thread of its own while the window goes on, and
    // the page may be gone by the time it is done.
    QPointer<SettingsView> page(this);
    // The QPointer becomes null if the page is destroyed, so either callback then skips showing
    // its message.
    m_admin.createBackupInBackground(
        [page](const QString& path) {
            if (page)
                showSuccess(page, QStringLiteral("Резервная копия создана: ") + path);
        },
        [page](const QString& message) {
            if (page)
                showError(page, message);
        });
}

void SettingsView::openRestore()
{
    // afterRestore is passed on for the dialog to use once a restore is done.
    BackupsDialog dialog(m_admin, m_services.afterRestore, this);
    Dialogs::exec(dialog);
}

void SettingsView::openAuditLog()
{
    AuditLogDialog dialog(m_admin, this);
    Dialogs::exec(dialog);
}

void SettingsView::openStores()
{
    StoresDialog dialog(m_admin, this);
    Dialogs::exec(dialog);
    // After the modal dialog closes, the button text is refreshed to show the store now chosen.
    showData();
}

void SettingsView::openCosting()
{
    CostingMethodDialog dialog(m_admin, this);
    Dialogs::exec(dialog);
    // After the modal dialog closes, the button text is refreshed to show the costing method now
    // stored.
    showData();
}

} // namespace vildo

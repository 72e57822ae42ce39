#include "ui/features/settings/settings_view.h"

#include "build_config.h"
#include "core/errors.h"
#include "core/formatters.h"
#include "ui/core/app_theme.h"
#include "ui/core/icons.h"
#include "ui/core/widgets.h"
#include "ui/features/admin/audit_log_dialog.h"
#include "ui/features/admin/backups_dialog.h"
#include "ui/features/admin/costing_method_dialog.h"
#include "ui/features/admin/dialogs.h"
#include "ui/features/admin/stores_dialog.h"
#include "ui/features/settings/report_schedule_card.h"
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
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <tuple>

namespace vildo {

namespace {

QFrame* card(const QString& name, const QString& title, const QString& icon, QVBoxLayout*& body,
             QWidget* trailing = nullptr)
{
    auto* frame = new QFrame;
    frame->setObjectName(name);
    frame->setProperty("card", true);
    body = new QVBoxLayout(frame);
    body->setContentsMargins(20, 16, 20, 16);
    body->setSpacing(8);
    auto* head = new QHBoxLayout;
    if (!icon.isEmpty()) {
        auto* glyph = new QLabel;
        glyph->setPixmap(materialIcon(icon, AppTheme::primary()).pixmap(22, 22));
        head->addWidget(glyph);
    }
    auto* label = new QLabel(title);
    AppTheme::setTextStyle(label, AppTheme::TextStyle::Heading);
    head->addWidget(label, 1);
    if (trailing)
        head->addWidget(trailing);
    body->addLayout(head);
    return frame;
}

QLabel* muted(const QString& text)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    AppTheme::setTone(label, AppTheme::mutedTone);
    return label;
}

QWidget* labelled(const QString& caption, QWidget* field)
{
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto* label = new QLabel(caption);
    AppTheme::setTextStyle(label, AppTheme::TextStyle::Label);
    layout->addWidget(label);
    layout->addWidget(field);
    return box;
}

QPushButton* button(const QString& text, const QString& name, bool flat = false)
{
    auto* b = new QPushButton(text);
    b->setObjectName(name);
    b->setFlat(flat);
    return b;
}

} // namespace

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
    columnLayout->addWidget(labelsCard());
    if (m_administrator)
        columnLayout->addWidget(updatesCard());
    columnLayout->addWidget(new ReportScheduleCard(m_admin));
    columnLayout->addWidget(dataCard());
    columnLayout->addStretch(1);

    auto* centred = new QWidget;
    auto* centredLayout = new QHBoxLayout(centred);
    centredLayout->setContentsMargins(0, 0, 0, 16);
    centredLayout->addStretch(1);
    centredLayout->addWidget(column, 100);
    centredLayout->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("settingsScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(centred);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 0);
    layout->setSpacing(16);
    layout->addWidget(new PageHeader(QStringLiteral("Настройки"),
                                     QStringLiteral("Реквизиты, принтер, отчёты и сохранность данных")));
    layout->addWidget(scroll, 1);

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
    const QList<std::tuple<QString, QString, QString>> fields = {
        {QStringLiteral("shop_name"), QStringLiteral("shopName"), QStringLiteral("Название магазина")},
        {QStringLiteral("legal_name"), QStringLiteral("legalName"),
         QStringLiteral("Юридическое наименование")},
        {QStringLiteral("inn"), QStringLiteral("inn"), QStringLiteral("ИНН")},
        {QStringLiteral("phone"), QStringLiteral("phone"), QStringLiteral("Телефон")},
        {QStringLiteral("address"), QStringLiteral("address"), QStringLiteral("Адрес")},
        {QStringLiteral("receipt_footer"), QStringLiteral("receiptFooter"),
         QStringLiteral("Текст внизу товарного чека")},
    };
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);
    int index = 0;
    for (const auto& [key, name, caption] : fields) {
        auto* edit = new QLineEdit(m_admin.setting(key));
        edit->setObjectName(name);
        m_requisites.insert(key, edit);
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
    m_width = new QLineEdit(m_admin.setting(QStringLiteral("receipt_width_mm"), QStringLiteral("80")));
    m_width->setObjectName(QStringLiteral("receiptWidth"));
    m_direct = new QCheckBox(QStringLiteral("Печатать товарный чек сразу"));
    m_direct->setObjectName(QStringLiteral("directPrint"));
    m_direct->setChecked(m_admin.setting(QStringLiteral("receipt_direct_print")) == QLatin1String("1"));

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
    m_refresh->setEnabled(false);
    const QString chosen = m_admin.setting(QStringLiteral("printer_url"));
    try {
        m_printers = m_services.listPrinters ? m_services.listPrinters() : QList<PrinterInfo>();
    } catch (const std::exception& error) {
        showError(this, error);
    }
    m_printer->clear();
    m_printer->addItem(QStringLiteral("Выбирать в системном окне печати"), QString());
    for (const PrinterInfo& printer : m_printers)
        m_printer->addItem(
            printer.isDefault ? printer.name + QStringLiteral(" · по умолчанию") : printer.name, printer.url);
    m_printer->setCurrentIndex(qMax(0, m_printer->findData(chosen)));
    m_refresh->setEnabled(true);
}

double SettingsView::readWidth(const QString& text)
{
    QString cleaned = text;
    cleaned.remove(QRegularExpression(QStringLiteral("\\s")));
    cleaned.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = cleaned.toDouble(&ok);
    return ok ? value : 0;
}

QString SettingsView::widthText(double width)
{
    const QString text = QString::number(width, 'g', 10);
    return text.contains(QLatin1Char('.')) ? text : text + QStringLiteral(".0");
}

void SettingsView::saveRequisites()
{
    SettingValues values;
    for (const QString& key :
         {QStringLiteral("shop_name"), QStringLiteral("legal_name"), QStringLiteral("inn"),
          QStringLiteral("address"), QStringLiteral("phone"), QStringLiteral("receipt_footer")})
        values.append({key, m_requisites.value(key)->text().trimmed()});
    try {
        m_admin.saveSettings(values);
    } catch (const std::exception& error) {
        showError(this, error);
        return;
    }
    showSuccess(this, QStringLiteral("Настройки сохранены"));
}

void SettingsView::savePrinter()
{
    const double width = readWidth(m_width->text());
    if (width < 40 || width > 120) {
        showError(this, QStringLiteral("Ширина чека должна быть от 40 до 120 мм"));
        return;
    }
    // A stored address no listed printer has shows as the first entry and is kept as it is.
    QString url = m_printer->currentData().toString();
    if (m_printer->currentIndex() <= 0) {
        const QString stored = m_admin.setting(QStringLiteral("printer_url"));
        if (m_printer->findData(stored) < 0)
            url = stored;
    }
    QString name;
    for (const PrinterInfo& printer : m_printers)
        if (printer.url == url)
            name = printer.name;
    try {
        m_admin.saveSettings({{QStringLiteral("printer_url"), url},
                              {QStringLiteral("printer_name"), name},
                              {QStringLiteral("receipt_direct_print"),
                               m_direct->isChecked() ? QStringLiteral("1") : QStringLiteral("0")},
                              {QStringLiteral("receipt_width_mm"), widthText(width)}});
    } catch (const std::exception& error) {
        showError(this, error);
        return;
    }
    showSuccess(this, QStringLiteral("Настройки принтера сохранены"));
}

namespace {

const QList<std::tuple<QString, QString>> labelLengths = {
    {QStringLiteral("width"), QStringLiteral("Ширина, мм")},
    {QStringLiteral("height"), QStringLiteral("Высота, мм")},
    {QStringLiteral("columns"), QStringLiteral("Столбцов")},
    {QStringLiteral("rows"), QStringLiteral("Строк")},
    {QStringLiteral("gapX"), QStringLiteral("Промежуток X, мм")},
    {QStringLiteral("gapY"), QStringLiteral("Промежуток Y, мм")},
    {QStringLiteral("margin"), QStringLiteral("Поля, мм")},
};

const QList<std::tuple<QString, QString>> labelShows = {
    {QStringLiteral("Name"), QStringLiteral("Название")},
    {QStringLiteral("Price"), QStringLiteral("Цена")},
    {QStringLiteral("Sku"), QStringLiteral("Артикул")},
    {QStringLiteral("Code"), QStringLiteral("Код текстом")},
};

QString lengthText(double value)
{
    return QString::number(value, 'g', 6);
}

QString capitalised(const QString& name)
{
    return name.left(1).toUpper() + name.mid(1);
}

} // namespace

QWidget* SettingsView::labelsCard()
{
    QVBoxLayout* body = nullptr;
    QFrame* frame = card(QStringLiteral("labelsCard"), QStringLiteral("QR-этикетки товаров"),
                         QStringLiteral("qr_code_2"), body);
    body->addWidget(muted(QStringLiteral("Размер и содержимое этикеток, которые печатаются из списка "
                                         "товаров. Для стикера 45×60 оставьте значения 45 и 60.")));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);
    int index = 0;
    for (const auto& [key, caption] : labelLengths) {
        auto* edit = new QLineEdit;
        edit->setObjectName(QStringLiteral("labels") + capitalised(key));
        connect(edit, &QLineEdit::textChanged, this, &SettingsView::showLabelSummary);
        m_labelFields.insert(key, edit);
        grid->addWidget(labelled(caption, edit), index / 4, index % 4);
        ++index;
    }
    body->addLayout(grid);
    auto* shows = new QHBoxLayout;
    shows->setSpacing(16);
    for (const auto& [key, caption] : labelShows) {
        auto* box = new QCheckBox(caption);
        box->setObjectName(QStringLiteral("labelsShow") + key);
        m_labelFlags.insert(key, box);
        shows->addWidget(box);
    }
    shows->addStretch(1);
    body->addLayout(shows);
    m_labelSummary = muted(QString());
    m_labelSummary->setObjectName(QStringLiteral("labelsSummary"));
    body->addWidget(m_labelSummary);
    auto* save = button(QStringLiteral("Сохранить этикетки"), QStringLiteral("saveLabels"));
    connect(save, &QPushButton::clicked, this, &SettingsView::saveLabels);
    body->addWidget(save, 0, Qt::AlignRight);
    showLabels();
    return frame;
}

void SettingsView::showLabels()
{
    const LabelTemplate t = m_admin.labelTemplate();
    const QHash<QString, QString> texts = {
        {QStringLiteral("width"), lengthText(t.width)},
        {QStringLiteral("height"), lengthText(t.height)},
        {QStringLiteral("columns"), QString::number(t.labelColumns)},
        {QStringLiteral("rows"), QString::number(t.labelRows)},
        {QStringLiteral("gapX"), lengthText(t.gapX)},
        {QStringLiteral("gapY"), lengthText(t.gapY)},
        {QStringLiteral("margin"), lengthText(t.margin)},
    };
    for (auto it = texts.cbegin(); it != texts.cend(); ++it)
        m_labelFields.value(it.key())->setText(it.value());
    m_labelFlags.value(QStringLiteral("Name"))->setChecked(t.showName);
    m_labelFlags.value(QStringLiteral("Price"))->setChecked(t.showPrice);
    m_labelFlags.value(QStringLiteral("Sku"))->setChecked(t.showSku);
    m_labelFlags.value(QStringLiteral("Code"))->setChecked(t.showCode);
    showLabelSummary();
}

LabelTemplate SettingsView::labelTemplate() const
{
    const auto text = [this](const char* key) {
        return m_labelFields.value(QString::fromLatin1(key))->text();
    };
    const auto on = [this](const char* key) {
        return m_labelFlags.value(QString::fromLatin1(key))->isChecked();
    };
    // Start position and copies are the label dialog's own and are not stored.
    return LabelTemplate::fromFields(text("width"), text("height"), text("columns"), text("rows"),
                                     text("gapX"), text("gapY"), text("margin"), QStringLiteral("1"),
                                     QStringLiteral("1"), on("Name"), on("Price"), on("Sku"), on("Code"));
}

void SettingsView::showLabelSummary()
{
    if (m_labelFields.size() < labelLengths.size() || m_labelFlags.size() < labelShows.size())
        return; // still being built
    const LabelTemplate t = labelTemplate();
    const double sheetWidth = 2 * t.margin + t.labelColumns * t.width + (t.labelColumns - 1) * t.gapX;
    const double sheetHeight = 2 * t.margin + t.labelRows * t.height + (t.labelRows - 1) * t.gapY;
    const auto shown = [](double mm) { return lengthText(mm).replace(QLatin1Char('.'), QLatin1Char(',')); };
    m_labelSummary->setText(QStringLiteral("Лист %1×%2 мм · этикеток на листе: %3")
                                .arg(shown(sheetWidth), shown(sheetHeight))
                                .arg(qMax(0, t.slotsPerPage())));
}

void SettingsView::saveLabels()
{
    try {
        m_admin.saveLabelTemplate(labelTemplate());
    } catch (const std::exception& error) {
        showError(this, error);
        return;
    }
    // As stored: 52.27 shows as 52.3.
    showLabels();
    showSuccess(this, QStringLiteral("Настройки этикеток сохранены"));
}

QWidget* SettingsView::updatesCard()
{
    auto* chip = new QLabel(QStringLiteral("Версия ") + QString::fromLatin1(build::version));
    chip->setObjectName(QStringLiteral("versionChip"));
    AppTheme::setTone(chip, AppTheme::mutedTone);
    QVBoxLayout* body = nullptr;
    QFrame* frame = card(QStringLiteral("updatesCard"), QStringLiteral("Обновления программы"),
                         QStringLiteral("system_update"), body, chip);
    m_updateStatus = new QLabel;
    m_updateStatus->setObjectName(QStringLiteral("updateStatus"));
    m_updateStatus->setWordWrap(true);
    m_updateNotes = muted(QString());
    m_updateNotes->setObjectName(QStringLiteral("updateNotes"));

    m_updateProgress = new QProgressBar;
    m_updateProgress->setObjectName(QStringLiteral("updateProgress"));
    m_updateProgress->setTextVisible(false);
    m_updateProgress->hide();

    m_checking = new QProgressBar;
    m_checking->setObjectName(QStringLiteral("updateChecking"));
    m_checking->setRange(0, 0);
    m_checking->setTextVisible(false);
    m_checking->setFixedSize(48, 6);
    m_checking->hide();
    m_checkUpdates = button(QStringLiteral("Проверить обновления"), QStringLiteral("checkUpdates"), true);
    // The check and the download wait on the network inside a local event loop: the window keeps
    // painting, and the page may be gone by the time they return.
    connect(m_checkUpdates, &QPushButton::clicked, this, [this] {
        const UpdateHooks& hooks = m_admin.hooks().updates;
        const QPointer<SettingsView> alive(this);
        try {
            if (!hooks.check)
                throw UserError(QStringLiteral("Проверка обновлений недоступна в этой сборке"));
            hooks.check();
        } catch (const std::exception& error) {
            if (alive) {
                showUpdates();
                showError(this, error);
            }
            return;
        }
        if (!alive)
            return;
        showUpdates();
        const QString latest = hooks.latestVersion ? hooks.latestVersion() : QString();
        showSuccess(this, latest.isEmpty() ? QStringLiteral("Установлена актуальная версия")
                                           : m_updateStatus->text());
    });
    m_install = button(QString(), QStringLiteral("installUpdate"));
    connect(m_install, &QPushButton::clicked, this, [this] {
        const QPointer<SettingsView> alive(this);
        try {
            m_admin.installUpdate();
        } catch (const std::exception& error) {
            if (alive) {
                showUpdates();
                showError(this, error);
            }
        }
    });
    auto* site = button(QStringLiteral("Сайт Brenvik"), QStringLiteral("makerSite"), true);
    site->setIcon(materialIcon(QStringLiteral("open_in_new"), AppTheme::primary()));
    connect(site, &QPushButton::clicked, this, [this] {
        const UpdateHooks& hooks = m_admin.hooks().updates;
        const QUrl url = hooks.webPage ? hooks.webPage() : QUrl();
        const bool opened = url.isValid() && url.scheme() == QLatin1String("https") && m_services.openUrl &&
                            m_services.openUrl(url);
        if (!opened)
            showError(this, QStringLiteral("Не удалось открыть сайт Brenvik"));
    });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(site);
    buttons->addStretch(1);
    buttons->addWidget(m_checking);
    buttons->addWidget(m_checkUpdates);
    buttons->addWidget(m_install);

    body->addWidget(m_updateStatus);
    body->addWidget(m_updateNotes);
    body->addWidget(m_updateProgress);
    body->addLayout(buttons);
    if (m_admin.hooks().updates.watch)
        m_admin.hooks().updates.watch(this, [this] { showUpdates(); });
    showUpdates();
    return frame;
}

void SettingsView::showUpdates()
{
    const UpdateHooks& hooks = m_admin.hooks().updates;
    m_updateStatus->setText(hooks.statusText
                                ? hooks.statusText()
                                : QStringLiteral("Проверка обновлений недоступна в этой сборке"));
    const QString latest = hooks.latestVersion ? hooks.latestVersion() : QString();
    const QString notes = hooks.releaseNotes ? hooks.releaseNotes() : QString();
    m_updateNotes->setText(notes);
    m_updateNotes->setVisible(!latest.isEmpty() && !notes.isEmpty());
    m_install->setText(QStringLiteral("Обновить до ") + latest);
    m_install->setVisible(hooks.canInstall && hooks.canInstall());

    const bool checking = hooks.isChecking && hooks.isChecking();
    const bool installing = hooks.isInstalling && hooks.isInstalling();
    const double progress = installing && hooks.progress ? hooks.progress() : 0;
    m_checking->setVisible(checking);
    m_checkUpdates->setEnabled(!checking && !installing);
    m_install->setEnabled(!installing);
    m_updateProgress->setVisible(installing);
    // Indeterminate until the first bytes arrive.
    if (progress > 0) {
        m_updateProgress->setRange(0, 1000);
        m_updateProgress->setValue(qRound(qBound(0.0, progress, 1.0) * 1000));
    } else {
        m_updateProgress->setRange(0, 0);
    }
}

QWidget* SettingsView::dataCard()
{
    QVBoxLayout* body = nullptr;
    QFrame* frame = card(QStringLiteral("dataCard"), QStringLiteral("Данные и резервные копии"),
                         QStringLiteral("storage"), body);

    auto* path = new QLabel(m_admin.databasePath());
    path->setObjectName(QStringLiteral("databasePath"));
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
    auto* create = button(QStringLiteral("Создать резервную копию"), QStringLiteral("createBackup"));
    connect(create, &QPushButton::clicked, this, &SettingsView::createBackup);
    flow->addWidget(create);
    if (m_administrator) {
        auto* restore = button(QStringLiteral("Восстановить"), QStringLiteral("openRestore"), true);
        connect(restore, &QPushButton::clicked, this, &SettingsView::openRestore);
        flow->addWidget(restore);
    }
    auto* audit = button(QStringLiteral("Журнал действий"), QStringLiteral("openAudit"), true);
    connect(audit, &QPushButton::clicked, this, &SettingsView::openAuditLog);
    flow->addWidget(audit);
    if (m_administrator) {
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
    m_customers->setChecked(m_admin.customersEnabled());
    const auto last = m_admin.lastBackupAt();
    m_lastBackup->setText(last ? QStringLiteral("Последняя копия: ") + dateTimeText(*last)
                               : QStringLiteral("Резервных копий ещё нет"));
    m_liveCopy->setText(m_admin.liveCopyLine());
    m_liveCopy->setVisible(!m_liveCopy->text().isEmpty());
    if (m_stores)
        m_stores->setText(QStringLiteral("Точка: ") + m_admin.currentStoreName());
    if (m_costing)
        m_costing->setText(QStringLiteral("Себестоимость: ") + (m_admin.costingMethod() == CostingMethod::fifo
                                                                    ? QStringLiteral("ФИФО")
                                                                    : QStringLiteral("средняя")));
}

void SettingsView::createBackup()
{
    try {
        const QString path = m_admin.createBackup();
        showSuccess(this, QStringLiteral("Резервная копия создана: ") + path);
    } catch (const std::exception& error) {
        showError(this, error);
    }
}

void SettingsView::openRestore()
{
    BackupsDialog dialog(m_admin, m_services.afterRestore, this);
    Dialogs::exec(&dialog);
}

void SettingsView::openAuditLog()
{
    AuditLogDialog dialog(m_admin, this);
    Dialogs::exec(&dialog);
}

void SettingsView::openStores()
{
    StoresDialog dialog(m_admin, this);
    Dialogs::exec(&dialog);
    showData();
}

void SettingsView::openCosting()
{
    CostingMethodDialog dialog(m_admin, this);
    Dialogs::exec(&dialog);
    showData();
}

} // namespace vildo

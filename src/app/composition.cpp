/*
 * Builds every service, state holder and page of the program in one fixed order, and takes them
 * down again. Both public build functions pass an opening function and a location text to the
 * private build, so file and server starts share one path. Any std::exception thrown while
 * building is printed to standard error and everything built so far is released. A StartupFailure
 * carrying the message and the details then becomes the only window. release is shared by the
 * destructor and the failed build, and resetting an empty pointer does nothing, so it can run
 * twice.
 */
#include "app/composition.h"

#include "app/app.h"
#include "app/startup_failure.h"
#include "core/errors.h"
#include "data/repositories/vildo_repository.h"
#include "data/services/database_service_background.h"
#include "data/services/database_service_location.h"
#include "data/services/form_print_service.h"
#include "data/services/kudir_print_service.h"
#include "data/services/label_print_service.h"
#include "data/services/printing_service.h"
#include "data/services/receipt_service.h"
#include "data/services/report_delivery_service.h"
#include "data/services/report_document_service.h"
#include "data/services/report_mail_content.h"
#include "data/services/update_service.h"
#include "ui/core/app_theme.h"
#include "ui/features/customers/customer_pages.h"
#include "ui/features/dashboard/dashboard_pages.h"
#include "ui/features/documents/documents_pages.h"
#include "ui/features/employees/employee_pages.h"
#include "ui/features/finance/finance_pages.h"
#include "ui/features/pos/pos_pages.h"
#include "ui/features/products/products_pages.h"
#include "ui/features/reports/report_pages.h"
#include "ui/features/settings/administration_pages.h"
#include "ui/features/stock/stock_pages.h"
#include "ui/features/suppliers/supplier_pages.h"
#include "ui/features/taxes/taxes_pages.h"
#include "ui/view_models/administration_view_model.h"
#include "ui/view_models/customers_view_model.h"
#include "ui/view_models/finance_view_model.h"
#include "ui/view_models/inventory_view_model.h"
#include "ui/view_models/pos_view_model.h"
#include "ui/view_models/reports_view_model.h"
#include "ui/view_models/session_view_model.h"
#include "ui/view_models/stock_view_model.h"
#include "ui/view_models/suppliers_view_model.h"
#include "ui/view_models/taxes_view_model.h"
#include "ui/view_models/update_view_model.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

namespace vildo {

namespace {

// abi::__cxa_demangle allocates the readable name and sets status 0 on success. Otherwise the raw
// typeid name is used, and std::free accepts the null it then returns.
QString typeName(const std::exception& error)
{
    int status = 0;
    char* demangled = abi::__cxa_demangle(typeid(error).name(), nullptr, nullptr, &status);
    const QString name = QString::fromLatin1(status == 0 && demangled ? demangled : typeid(error).name());
    std::free(demangled);
    return name;
}

} // namespace

Composition::~Composition()
{
    release();
}

void Composition::release()
{
    // No copy may tell a page about itself once the pages go.
    if (m_database && m_database->makesAutomaticBackups())
        m_database->background().setFinished({});
    // Screens first: they hold references to the state holders, which hold the repository.
    m_app.reset();
    // After the screens, owners are reset before what they reference. For example,
    // m_reportDelivery goes before m_reportDocuments and m_repository, whose raw pointers its mail
    // lambda holds.
    m_failure.reset();
    m_updateState.reset();
    m_updates.reset();
    m_pos.reset();
    m_customers.reset();
    m_suppliers.reset();
    m_reports.reset();
    m_administration.reset();
    m_taxes.reset();
    m_finance.reset();
    m_session.reset();
    m_stock.reset();
    m_inventory.reset();
    m_reportDelivery.reset();
    m_reportDocuments.reset();
    m_receipts.reset();
    m_labels.reset();
    m_forms.reset();
    m_kudirBooks.reset();
    m_printing.reset();
    m_repository.reset();
    m_database.reset();
}

std::unique_ptr<Composition> Composition::build(const QString& dataFolder, DatabaseOptions options)
{
    // The data folder is captured by value so the opening function stays valid wherever build
    // calls it.
    return build(
        [dataFolder](DatabaseOptions given) { return DatabaseService::open(dataFolder, std::move(given)); },
        QStringLiteral("Папка данных: ") + QDir::toNativeSeparators(dataFolder), std::move(options));
}

std::unique_ptr<Composition> Composition::buildOnServer(const db::ServerAddress& server,
                                                        DatabaseOptions options)
{
    // The failure text names user, host, port and database, never server.password.
    return build(
        [server](DatabaseOptions given) { return DatabaseService::openServer(server, std::move(given)); },
        QStringLiteral("Сервер: %1@%2:%3/%4")
                .arg(server.user, server.host)
                .arg(server.port)
                .arg(server.database) +
            QStringLiteral(
                "\nБаза этого компьютера по-прежнему доступна: запустите программу с параметром --file."),
        std::move(options));
}

std::unique_ptr<Composition> Composition::build(const OpenDatabase& open, const QString& where,
                                                DatabaseOptions options)
{
    std::unique_ptr<Composition> built(new Composition);
    try {
        // Copied before options is moved into open, which may leave the moved-from options without
        // it.
        const QString initialAdminPin = options.initialAdminPin;
        built->m_database = open(std::move(options));
        built->m_repository = std::make_unique<VildoRepository>(*built->m_database);
        if (built->m_database->isServer()) {
            // Each computer is a till of its own on the shop's server, its register made at its first start.
            const BooksLocationStore locations;
            // The books path keys the remembered register. useCashRegister is given the register
            // remembered for it, and its result is saved back for the next start.
            const QString books = built->m_database->databasePath();
            locations.saveCashRegister(books,
                                       built->m_repository->useCashRegister(locations.cashRegister(books)));
        }
        built->m_printing = std::make_unique<PrintingService>();
        built->m_receipts = std::make_unique<ReceiptService>(*built->m_printing);
        built->m_labels = std::make_unique<LabelPrintService>(*built->m_printing);
        built->m_forms = std::make_unique<FormPrintService>(*built->m_printing);
        built->m_kudirBooks = std::make_unique<KudirPrintService>(*built->m_printing);
        built->m_reportDocuments = std::make_unique<ReportDocumentService>(*built->m_printing);
        // Raw pointers for the lambdas below stay valid as long as this Composition holds the
        // objects they point to.
        VildoRepository* repository = built->m_repository.get();
        ReportDocumentService* reportDocuments = built->m_reportDocuments.get();
        built->m_reportDelivery = std::make_unique<ReportDeliveryService>(
            *repository,
            [repository, reportDocuments](const ReportMailRequest& request) {
                return reportMailContent(*repository, *reportDocuments, request);
            },
            defaultReportDeliveryConfig());
        // Started only after its content function and configuration are in place.
        built->m_reportDelivery->start();
        ReportDeliveryService* delivery = built->m_reportDelivery.get();
        // The state holders, in this order.
        built->m_inventory = std::make_unique<InventoryViewModel>(*built->m_repository);
        // Loaded before PosViewModel and ReportsViewModel are given a reference to it.
        built->m_inventory->load();
        // Loaded each time the stock report is shown: its statement reads every product's journal.
        built->m_stock = std::make_unique<StockViewModel>(*built->m_repository);
        built->m_suppliers = std::make_unique<SuppliersViewModel>(*built->m_repository);
        built->m_suppliers->load();
        built->m_customers = std::make_unique<CustomersViewModel>(*built->m_repository);
        built->m_customers->load();
        built->m_session = std::make_unique<SessionViewModel>(*built->m_repository);
        built->m_pos = std::make_unique<PosViewModel>(*built->m_repository, *built->m_inventory);
        // Read off the window's thread whenever its pages are shown.
        built->m_reports = std::make_unique<ReportsViewModel>(*built->m_repository, *built->m_inventory,
                                                              AsyncRunner::Mode::background);
        // Updates are downloaded to this computer, wherever the books are.
        UpdateConfig updateConfig =
            defaultUpdateConfig(built->m_database->isServer() ? DatabaseService::defaultDataFolder()
                                                              : built->m_database->dataFolder());
        // Built from the repository, which exists by now.
        updateConfig.requireAdministrator = administratorCheck(*built->m_repository);
        built->m_updates = std::make_unique<UpdateService>(updateConfig);
        built->m_updateState = std::make_unique<UpdateViewModel>(*built->m_updates);
        built->m_session->initialize();
        AdministrationHooks administrationHooks =
            defaultAdministrationHooks(initialAdminPin, built->m_updateState.get());
        administrationHooks.reportMail.sendNow = [delivery](const QDate& from, const QDate& to,
                                                            const QList<ReportSection>& sections) {
            delivery->sendNow(from, to, sections);
        };
        administrationHooks.reportMail.sendTest = [delivery] { delivery->sendTest(); };
        built->m_administration =
            std::make_unique<AdministrationViewModel>(*built->m_repository, std::move(administrationHooks));

        DesktopShell::Hooks hooks;
        // Read through the repository on each call, so the shell sees the current setting.
        hooks.customersEnabled = [repository] { return repository->customersEnabled(); };
        // The settings page saves through the administration state, which reloads and tells afterwards.
        AdministrationViewModel* administration = built->m_administration.get();
        hooks.watchSettings = [administration](QObject* receiver, std::function<void()> onChange) {
            QObject::connect(administration, &AdministrationViewModel::changed, receiver,
                             std::move(onChange));
        };
        // Each register call adds its pages to the same hooks. All of them run before VildoApp is
        // built from those hooks.
        registerPosPages(hooks, *built->m_session, *built->m_pos, built->m_receipts.get());
        registerProductsPages(hooks, *built->m_session, *built->m_inventory, built->m_labels.get());
        registerStockPages(hooks, *built->m_stock, administration);
        registerDocumentsPages(hooks, *built->m_session, *built->m_inventory, built->m_forms.get());
        ReportsView::Hooks reportsHooks;
        reportsHooks.receipts = built->m_receipts.get();
        reportsHooks.documents = reportDocuments;
        // The sales history returns through the till's own return dialog and its state.
        reportsHooks.returns = &built->m_pos->returns();
        reportsHooks.sendReport = [delivery](const QDate& from, const QDate& to,
                                             const QList<ReportSection>& sections) {
            delivery->sendNow(from, to, sections);
        };
        registerDashboardPages(hooks, *built->m_reports);
        registerReportPages(hooks, *built->m_reports, reportsHooks);
        // Before the first widget: fonts taken from a widget's font are fixed when it is built. A database
        // that cannot be opened fails before this, so its failure screen keeps the toolkit's own look.
        if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
            AppTheme::apply(*app);
        registerSupplierPages(hooks, *built->m_suppliers, built->m_forms.get());
        registerCustomerPages(hooks, *built->m_customers);
        // The lambda looks up m_app when it runs, so it returns null until the window is built,
        // and again after release.
        Composition* self = built.get();
        registerAdministrationPages(hooks, *built->m_session, *built->m_administration, *built->m_printing,
                                    [self]() -> QWidget* { return self->m_app.get(); });
        registerEmployeePages(hooks, *built->m_administration);
        built->m_finance = std::make_unique<FinanceViewModel>(*built->m_repository);
        built->m_taxes =
            std::make_unique<TaxesViewModel>(*built->m_repository, AsyncRunner::Mode::background);
        registerFinancePages(hooks, *built->m_finance);
        registerTaxesPages(hooks, *built->m_taxes, built->m_kudirBooks.get());
        built->m_app = std::make_unique<VildoApp>(*built->m_session, hooks);
        // Once the window is up, so a slow network never delays it.
        UpdateViewModel* updates = built->m_updateState.get();
        // With a delay of 0 this runs on the event loop's first turn. Because updates is the
        // context object, the call is dropped if the state holder is destroyed first.
        QTimer::singleShot(0, updates, [updates] {
            updates->check();
            updates->startPeriodicCheck();
        });
        // The day's first copy, on its own thread; the pages hear of each copy once it is made.
        QPointer<AdministrationViewModel> watcher(administration);
        if (built->m_database->makesAutomaticBackups()) {
            built->m_database->background().setFinished([watcher] {
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(),
                    [watcher] {
                        if (watcher)
                            emit watcher->changed();
                    },
                    Qt::QueuedConnection);
            });
        }
        // Last, so a backup finishing early already finds its callback set.
        repository->startDailyBackup();
    } catch (const std::exception& error) {
        const QString text = QString::fromUtf8(error.what());
        // Support staff read this line when the window cannot tell them enough.
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        std::fflush(stderr);
        // Released first, so the half-built screens and the database go in the same order as on a
        // normal end. m_failure is set only afterwards, so release cannot remove it.
        built->release();
        // The text reads "<demangled type>: <message>", then the database's technical text for
        // DatabaseRefused, then the folder or server line.
        QString details = QStringLiteral("%1: %2").arg(typeName(error), text);
        if (const auto* refused = dynamic_cast<const DatabaseRefused*>(&error))
            details += QStringLiteral("\nОшибка базы данных: ") + refused->technical();
        details += QLatin1Char('\n') + where;
        built->m_failure = std::make_unique<StartupFailure>(text, details);
        built->m_failure->setWindowTitle(QStringLiteral("Вилдо"));
        built->m_failure->resize(720, 420);
    }
    return built;
}

QWidget* Composition::window() const
{
    if (m_app)
        return m_app.get();
    return m_failure.get();
}

} // namespace vildo

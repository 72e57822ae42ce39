#pragma once

#include "data/services/database_service.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

namespace vildo {

class CustomersViewModel;
class FormPrintService;
class KudirPrintService;
class InventoryViewModel;
class LabelPrintService;
class PosViewModel;
class PrintingService;
class ReceiptService;
class AdministrationViewModel;
class ReportDeliveryService;
class ReportDocumentService;
class ReportsViewModel;
class SessionViewModel;
class StockViewModel;
class SuppliersViewModel;
class UpdateService;
class UpdateViewModel;
class StartupFailure;
class VildoApp;
class VildoRepository;
class FinanceViewModel;
class TaxesViewModel;

// Everything built at start-up, in order, living until the program ends. When building fails,
// only the failure screen exists and the error has been written to standard error.
class Composition
{
public:
    static std::unique_ptr<Composition> build(const QString& dataFolder, DatabaseOptions options = {});
    // The same program on the shop's server: no data folder, no file copies (the server's administrator
    // keeps those). A server that cannot be reached ends on the failure screen like a file that cannot open.
    static std::unique_ptr<Composition> buildOnServer(const db::ServerAddress& server,
                                                      DatabaseOptions options = {});
    ~Composition();

    // The window to show: the application, or the failure screen.
    QWidget* window() const;
    VildoApp* app() const { return m_app.get(); }
    StartupFailure* failure() const { return m_failure.get(); }
    SessionViewModel* session() const { return m_session.get(); }
    AdministrationViewModel* administration() const { return m_administration.get(); }
    VildoRepository* repository() const { return m_repository.get(); }
    InventoryViewModel* inventory() const { return m_inventory.get(); }
    StockViewModel* stock() const { return m_stock.get(); }
    PosViewModel* pos() const { return m_pos.get(); }
    ReportsViewModel* reports() const { return m_reports.get(); }
    ReceiptService* receipts() const { return m_receipts.get(); }
    ReportDocumentService* reportDocuments() const { return m_reportDocuments.get(); }
    UpdateViewModel* updates() const { return m_updateState.get(); }
    SuppliersViewModel* suppliers() const { return m_suppliers.get(); }
    CustomersViewModel* customers() const { return m_customers.get(); }

private:
    Composition() = default;
    using OpenDatabase = std::function<std::unique_ptr<DatabaseService>(DatabaseOptions)>;
    // where names the books on the failure screen: the data folder or the server, never its password.
    static std::unique_ptr<Composition> build(const OpenDatabase& open, const QString& where,
                                              DatabaseOptions options);
    // Takes down what was built, screens first: the destructor and a failed build both end here.
    void release();

    std::unique_ptr<DatabaseService> m_database;
    std::unique_ptr<VildoRepository> m_repository;
    std::unique_ptr<PrintingService> m_printing;
    std::unique_ptr<ReceiptService> m_receipts;
    std::unique_ptr<ReportDocumentService> m_reportDocuments;
    std::unique_ptr<ReportDeliveryService> m_reportDelivery;
    std::unique_ptr<LabelPrintService> m_labels;
    std::unique_ptr<FormPrintService> m_forms;
    std::unique_ptr<KudirPrintService> m_kudirBooks;
    std::unique_ptr<SuppliersViewModel> m_suppliers;
    std::unique_ptr<CustomersViewModel> m_customers;
    std::unique_ptr<InventoryViewModel> m_inventory;
    std::unique_ptr<StockViewModel> m_stock;
    std::unique_ptr<SessionViewModel> m_session;
    std::unique_ptr<PosViewModel> m_pos;
    std::unique_ptr<ReportsViewModel> m_reports;
    std::unique_ptr<UpdateService> m_updates;
    std::unique_ptr<UpdateViewModel> m_updateState;
    std::unique_ptr<AdministrationViewModel> m_administration;
    std::unique_ptr<FinanceViewModel> m_finance;
    std::unique_ptr<TaxesViewModel> m_taxes;
    std::unique_ptr<VildoApp> m_app;
    std::unique_ptr<StartupFailure> m_failure;
};

} // namespace vildo

#pragma once

#include "core/app_clock.h"
#include "core/job_progress.h"
#include "core/period.h"
#include "data/repositories/audit_log.h"
#include "data/repositories/batch_books.h"
#include "data/repositories/settings_store.h"
#include "data/services/database_service.h"
#include "data/services/database_service_background.h"
#include "domain/audit/audit.h"
#include "domain/audit/audit_query.h"
#include "domain/documents/document_records.h"
#include "domain/documents/document_type.h"
#include "domain/documents/upd_document.h"
#include "domain/documents/upd_match.h"
#include "domain/finance/cash.h"
#include "domain/finance/profit_report.h"
#include "domain/partners/customer_account.h"
#include "domain/partners/customer_sale.h"
#include "domain/partners/supplier_account.h"
#include "domain/models/employee_permissions.h"
#include "domain/models/models.h"
#include "domain/models/shift_report.h"
#include "domain/org/login_lockout.h"
#include "domain/org/store.h"
#include "domain/sales/sale_rules.h"
#include "domain/sales/sale_return_records.h"
#include "domain/reports/dashboard_records.h"
#include "domain/reports/report_records.h"
#include "domain/sales/barcodes.h"
#include "domain/stock/catalogue_csv.h"
#include "domain/stock/catalogue_records.h"
#include "domain/stock/costing.h"
#include "domain/stock/stock_control.h"
#include "domain/stock/stock_movement.h"
#include "domain/tax/kudir_book.h"
#include "domain/tax/tax.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace vildo {

class PeriodSales;

// One page of a product search: the first products by name and how many match in all.
struct ProductPage
{
    QList<Product> products;
    int total = 0;
};

// The key to the installation's secrets: only the report delivery can make one.
class SecretReader
{
    friend class ReportDeliveryService;
    SecretReader() = default;
};

// The one class through which the state holders and the services read and change data.
// Every business operation runs in one transaction and leaves its audit rows.
// Rights are checked here, against the logged-in employee as the database has him now.
class VildoRepository
{
public:
    explicit VildoRepository(DatabaseService& databaseService,
                             std::shared_ptr<const AppClock> clock = std::make_shared<AppClock>());
    VildoRepository(const VildoRepository&) = delete;
    VildoRepository& operator=(const VildoRepository&) = delete;

    const AppClock& clock() const { return *m_clock; }
    std::shared_ptr<const AppClock> sharedClock() const { return m_clock; }

    // --- Actor
    void clearActor();
    // The employee the audit rows are written for: who logged in last, as he was then; absent after
    // clearActor. No right; reads nothing.
    std::optional<qint64> auditActorId() const { return m_auditService.actorId(); }
    QString auditActorName() const { return m_auditService.actorName(); }
    // A repository on a second connection acts for whoever is logged in at the window's, so its rights
    // checks are the window's own. Reads nothing.
    void actForSameEmployeeAs(const VildoRepository& window);

    // --- Settings (settings_stores.cpp; the stored keys in settings_store.cpp)
    // Readers need no right; a missing or unreadable value reads as the record's default. Each save is one
    // transaction that writes only the values that changed, with one "settings.changed" row per stored key
    // ("shop_name: old" → "shop_name: new"); its right is checked only when something changes:
    // "Недостаточно прав для этого действия", with nothing written. The login lock-out's state is the
    // login's alone and no save reaches it.
    ShopRequisites shopRequisites();
    // Needs "manage_settings".
    void saveShopRequisites(const ShopRequisites& requisites);
    PrinterSettings printerSettings();
    // Needs "manage_settings".
    void savePrinterSettings(const PrinterSettings& printer);
    // Printable whatever is stored.
    LabelTemplate labelTemplate();
    // Needs "print_labels" or "manage_settings". Start position and copies are not kept.
    void saveLabelTemplate(const LabelTemplate& labels);
    // Tells whether a password and a token are kept, never what they are.
    ReportMailSettings reportMailSettings();
    // Needs "manage_settings". A new mailbox password or service token, when given and not blank, is kept in
    // the same transaction; their audit rows name the key and hide both values ("•••").
    void saveReportMailSettings(const ReportMailSettings& mail, const QString& newPassword = {},
                                const QString& newToken = {});
    ScaleBarcodeSettings scaleBarcodeSettings();
    // Needs "manage_settings". Fails with scale_templates::check's sentences, writing nothing.
    void saveScaleBarcodeSettings(const ScaleBarcodeSettings& scales);
    // The costing method changes what every later sale costs: administrators only.
    CostingMethod costingMethod();
    void setCostingMethod(CostingMethod method);
    // The report delivery's own bookkeeping (when it last tried and sent, its last error); needs no
    // person's right and leaves no audit row.
    ReportMailBookkeeping reportMailBookkeeping();
    void recordReportMailAttempt(const QDateTime& at);
    void recordReportMailError(const QString& error);
    // One transaction, so a report is never marked half sent; clears the last error. The scheduled
    // period's key only when one is given.
    void recordReportMailSent(const QDateTime& at, const std::optional<QString>& period = std::nullopt);
    // The back-off of a failing scheduled period (ReportMailBookkeeping::retry…); an empty period clears it.
    void recordReportMailRetry(const QString& period, int failures, const QDateTime& at);
    // The installation's report-mail token and mailbox password, which no other read returns; empty when
    // it has none.
    QString reportMailToken(SecretReader);
    QString reportMailPassword(SecretReader);
    // Needs "manage_settings"; the audit row names the token and hides both values ("•••").
    void saveReportMailToken(const QString& token);

    // --- Stores and warehouses
    qint64 currentStoreId();
    void setCurrentStoreId(qint64 id);
    Store currentStore();
    qint64 currentWarehouseId();
    // This till's cash register: its shifts, receipts and drawer. Register 1 unless useCashRegister chose
    // another, so a single till is as it always was.
    qint64 currentCashRegisterId() const { return m_cashRegisterId; }
    // A till on a shop's server: takes the register this computer remembers while the shop still has it,
    // else makes a new one in the current store ("Касса N"); returns the register now in use.
    qint64 useCashRegister(std::optional<qint64> remembered);
    QList<Store> listStores();
    std::optional<Store> storeById(qint64 id);
    Store saveStore(std::optional<qint64> id, const QString& name, const QString& address);
    QList<Warehouse> listWarehouses(std::optional<qint64> storeId = std::nullopt);
    Warehouse saveWarehouse(const QString& name, qint64 storeId);

    // --- Employees and login (employees.cpp)
    // Wrong PINs are limited over time by LoginLockout, whose failures are kept in the settings and read
    // afresh, counted and written back in one transaction on every try.
    // The active employee whose PIN this is; sets him as the actor of the audit log. Fails with
    // "Неверный PIN" (counted), "Слишком много неверных PIN — повторите через …" (no PIN is checked
    // meanwhile) or "Этот PIN совпадает у нескольких сотрудников — обратитесь к администратору".
    Employee login(const QString& pin);
    // When the lock-out after repeated wrong PINs ends; invalid when there is none.
    QDateTime loginLockedUntil();
    QList<Employee> listEmployees();
    // Needs "manage_employees"; one transaction; "employee.changed", and "employee.permissions" when the
    // rights changed. An absent or empty PIN keeps the current one when editing. A PIN typed by anyone but
    // an administrator costs a try of the login lock-out whatever the answer, unless proposePin gave it:
    // otherwise the answer would tell other employees' PINs faster than the login does. The try is kept
    // before the save's transaction starts, so it stays counted whatever follows. Fails with
    // "Введите имя", "PIN должен содержать 4–6 цифр", "Сотрудник не найден", "Нельзя удалить или понизить
    // последнего администратора", "Право «…» может выдать только тот, у кого оно есть" (a right the saver
    // lacks, given or kept on an edit; administrators hold every one), the lock-out's sentence, or "Этот PIN выбрать нельзя — введите другой
    // или нажмите «Предложить»" when an active employee has it.
    Employee saveEmployee(std::optional<qint64> id, const QString& name, const PermissionSet& permissions,
                          const QString& pin, EmployeeRole role);
    // A random six-digit PIN that no active employee has now; saving it costs no try. Needs
    // "manage_employees". Writes nothing.
    QString proposePin();
    void archiveEmployee(qint64 id);
    QSet<qint64> employeeStores(qint64 employeeId);
    bool employeeCanWorkAt(qint64 employeeId, qint64 storeId);

    // --- Shifts (cash.cpp)
    std::optional<Shift> openShiftFor(qint64 employeeId);
    // The employee's open shift, or a new one opened with what the drawer holds. One transaction;
    // "shift.opened". Only the employee himself or an administrator: "Недостаточно прав для этого действия".
    Shift openShift(qint64 employeeId);
    // "Смена не найдена".
    ShiftReport shiftReport(qint64 shiftId, std::optional<Money> countedCash = std::nullopt);
    // Books a difference as a shortage or surplus. One transaction; "shift.closed". Fails with
    // "Нет открытой смены" or "Расхождение … — опишите причину".
    ShiftReport closeShift(qint64 employeeId, const QString& comment, Money countedCash);

    // --- Cash drawer (cash.cpp)
    Money cashOnHand();
    // Whether the logged-in employee may know what the drawer holds now. While any shift is open its count
    // is blind: only "view_reports" (administrators hold every right) shows it then. Reads only.
    bool drawerTotalShown();
    // Today's figures; the drawer's total only where drawerTotalShown. Reads only.
    CashSummary cashSummary();
    // Cash put in (deposit) or taken out (collection) by the logged-in employee, in his open shift if he
    // has one. Needs "cash"; one transaction; "cash.moved". Fails with "Неверный тип операции",
    // "Введите сумму" or "В кассе только …" (to whom cashSummary would not show the total,
    // "В кассе недостаточно наличных").
    void moveCash(Money amount, const QString& note, CashMovementType type);

    // --- Expenses (cash.cpp)
    // Recorded for the logged-in employee; paid in cash, it leaves the drawer in his open shift.
    // Needs "manage_expenses"; one transaction; "expense.recorded". Fails with "Введите сумму расхода",
    // "Статья расхода не найдена" or "В кассе недостаточно наличных".
    qint64 addExpense(Money amount, qint64 categoryId, const QString& counterparty, const QString& documentNumber,
                      const QString& note, PaymentMethod paymentMethod, const QDateTime& spentAt);
    void deleteExpense(qint64 id, const QString& reason);
    QList<Expense> listExpenses(const QDateTime& first, const QDateTime& last);
    QList<ExpenseCategory> expenseCategories();

    // --- Customers and receivables (customers.cpp)
    // Whether the screens offer customers at all; off until switched on.
    bool customersEnabled();
    // A setting: needs "manage_settings" and leaves a "settings.changed" row when it changes.
    void setCustomersEnabled(bool enabled);
    // Active customers by name; a search (trimmed) matches inside the name or the phone, any case.
    QList<Customer> listCustomers(const QString& search = {});
    // The till's customer field: the active customer whose own card code, derived card code
    // (customer_cards, for customers without an own one) or phone (by phoneKey) this is; otherwise listCustomers' matches. No right; reads only.
    QList<Customer> findCustomersAtTill(const QString& text);
    std::optional<Customer> customerById(qint64 id);
    // Needs "manage_customers"; no audit row. An absent card code keeps the stored one (none for a new
    // customer); an empty one leaves him the code derived from his number. Fails with "Введите имя", "Скидка
    // должна быть от 0 до 100 %", "Лимит долга не может быть отрицательным", "ИНН содержит 10 или 12 цифр",
    // "Код карты «…» уже у покупателя «…»" or "Код карты «…» совпадает с кодом карты другого покупателя".
    Customer saveCustomer(std::optional<qint64> id, const QString& name, const QString& phone, const QString& inn,
                          const QString& address, double discountPercent, Money creditLimit, const QString& note,
                          const std::optional<QString>& cardCode = std::nullopt);
    // Needs "manage_customers"; the customer's history stays. Fails with "Покупатель не найден".
    void archiveCustomer(qint64 id);
    // "Покупатель не найден".
    CustomerAccount customerAccount(qint64 customerId);
    QList<CustomerStatementLine> customerStatement(qint64 customerId);
    // Money received from (repayment, advance) or paid back to (refund) a customer by the logged-in
    // employee, in his open shift; in cash it moves the drawer. Needs "manage_customers"; one transaction;
    // "customer.payment". Fails with "Введите сумму", "Покупатель не найден" or "В кассе недостаточно наличных".
    qint64 payFromCustomer(Money amount, qint64 customerId, CustomerPaymentKind kind, PaymentMethod method,
                           const QString& note);
    // Accounts of active customers whose balance is not zero, largest first (advances last). Three queries,
    // however many customers there are.
    QList<CustomerAccount> customerDebts();
    // What customers owe, advances left out.
    Money customerDebtTotal();

    // --- Catalogue (catalogue.cpp)
    // Readers need no right. Changes need "edit_products", each is one transaction, and a refused right is
    // "Недостаточно прав для этого действия" with nothing written.
    // Names, barcodes and SKUs containing the trimmed text, in any letter case (Cyrillic too), by name.
    QList<Product> listProducts(const QString& search = {}, bool archived = false);
    // The active product with exactly this (trimmed) barcode.
    std::optional<Product> productByBarcode(const QString& code);
    // Every product with this barcode, active ones first, then by id.
    QList<Product> productsByBarcode(const QString& code);
    // The active product a shop scale knows by this code (digits without leading zeros).
    std::optional<Product> productByScaleCode(const QString& scaleCode);
    // How the shop's scales lay out their barcodes (scaleBarcodeSettings' templates).
    QList<ScaleTemplate> scaleTemplates();
    // Creates (no id) or edits a product and returns it as stored. A new product with an opening quantity
    // gets one batch and one "in" movement "Начальный остаток"; an edit never changes the stock. A changed
    // retail price adds a price history row. Audit: "product.created", or "product.price", "product.cost",
    // "product.changed" for what changed. Fails with "Введите название товара", "Цена и количество не могут
    // быть отрицательными", "Минимальная цена не может быть выше розничной", "Максимальный остаток не может
    // быть меньше минимального", "Такой штрихкод уже используется", "Код для весов — от 1 до 9 цифр, не одни
    // нули", "Такой код для весов уже используется", "Товар не найден".
    Product saveProduct(const ProductFields& fields);
    // A code no product holds as barcode, for goods without one: an EAN-13 under an in-store prefix that no
    // scale template uses; writes nothing. Fails with "Не удалось создать уникальный код" and
    // shop_codes::prefix's sentence.
    QString generateUniqueProductCode();
    // Audit "product.archived" / "product.restored". Restoring fails with "Такой штрихкод уже используется"
    // when an active product has taken the barcode meanwhile.
    void archiveProduct(qint64 id);
    void restoreProduct(qint64 id);
    ProductUsage productUsage(qint64 id);
    // Deletes for good; sale and document lines, movements and batches keep the name.
    // One "product.deleted" row per product.
    void deleteProducts(const QList<qint64>& ids);
    // (catalogue_import.cpp) Every row as a new product: each is checked by the product card's rules against
    // the active catalogue, read once, and the rows before it; returns each refused line with the card's
    // sentence. When no line is refused and not only checking, all rows are saved in one transaction, as
    // saveProduct would save them. `progress` hears how many lines are checked, then saved; its false
    // stops the import with nothing written (JobCancelled). Fails with "В файле нет ни одного товара".
    QList<ImportLineError> importProducts(const QList<CatalogueImportRow>& rows, bool checkOnly,
                                          const JobProgress& progress = {});

    // --- Till reads (pos_reads.cpp)
    // Readers for the till, which must not reread the catalogue on every key or sale. No right; nothing written.
    // The active products with these ids as they are stored now, by name; unknown or archived ids left out.
    // One query, however many ids.
    QList<Product> productsByIds(const QList<qint64>& ids);
    // Active products matching the (trimmed) text as listProducts matches it, at most `limit` of them by name,
    // and how many match in all. Two queries.
    ProductPage findProducts(const QString& search, int limit);

    // --- Stock documents (documents.cpp; posting and cancelling in document_posting.cpp)
    // Changes need "stock_documents"; each is one transaction, and any failure leaves no trace (a failed
    // creation uses up no number).
    // Validates, stores and posts at once; returns the new document's id. Audit "document.created" and
    // "document.posted". Fails with "Неверный тип документа", "Добавьте хотя бы один товар", "Товар «…» не
    // найден", "Укажите корректное количество", "Закупка не может быть отрицательной", "Неверная ставка НДС",
    // "НДС не может быть отрицательным" and whatever posting refuses.
    qint64 createDocument(const DocumentDraft& draft);
    qint64 createDocument(const QList<DocumentLine>& items, const QString& note,
                          std::optional<qint64> supplierId, std::optional<qint64> targetWarehouseId,
                          DocumentType type);
    // Drafts: a document kept with its lines, supplier's invoice, batches and zones, moving no stock and no
    // money and taking no number until it is posted. Saving checks what creation checks; audit
    // "document.created" (a new draft) or "document.changed"; returns the draft's id.
    qint64 saveDocumentDraft(const DocumentDraft& draft);
    // Replaces the draft's header and lines. Fails as saving does and with "Документ не найден", "Документ
    // уже проведён — изменить его нельзя", "Отменённый документ изменить нельзя".
    void updateDocumentDraft(qint64 id, const DocumentDraft& draft);
    // The draft as saved, its lines with their products as they are now (a deleted product keeps only its
    // name and id 0, and posting refuses it). Reading needs no right. Fails with "Документ не найден".
    DocumentDraft documentDraft(qint64 id);
    // Deletes a draft for good, with its lines; audit "document.deleted". Fails with "Документ не найден",
    // "Удалить можно только черновик".
    void deleteDocumentDraft(qint64 id);
    // Applies the document's type to stock, batches and the journal; a draft takes its number and its date
    // (the supplier's date when given, else now) and the due date counts from that date. A stock count adds
    // up a product's lines from every zone. Audit "document.posted". Fails with "Документ не найден",
    // "Документ уже проведён", "Отменённый документ провести нельзя", "Добавьте хотя бы один товар", "Товар
    // «…» удалён — документ провести нельзя", "Нельзя вернуть …", "Нельзя списать …", "Нельзя переместить …",
    // "Выберите склад, на который перемещается товар", "На складе-источнике только …".
    void postDocument(qint64 id);
    // Reverses every movement into its own warehouse, puts issued goods back into their batches and takes
    // received batches out again. Audit "document.cancelled". Fails with "Укажите причину отмены",
    // "Документ не найден", "Документ уже отменён", "Товар удалён — отменить документ нельзя",
    // "Товар из документа уже продан или списан — отменить документ нельзя".
    void cancelDocument(qint64 id, const QString& reason);
    // The newest 500, with supplier names.
    QList<StockDocument> listDocuments();
    // Fails with "Документ не найден".
    StockDocument documentById(qint64 id);
    QList<DocumentItem> documentItems(qint64 id);
    // The document's supplier, archived or not; none when it has none.
    std::optional<Supplier> documentSupplier(qint64 id);

    // --- УПД import (upd_import.cpp; the file is read by upd::read)
    // Both need "stock_documents". What the file's seller and lines are in the shop: the active supplier with
    // the seller's ИНН (and КПП when both have one); each line's product by its barcode (a GTIN's EAN),
    // else by the code (or, without one, the name) this supplier's earlier imports matched, else the closest
    // names as candidates. Reads only.
    UpdImportPlan planUpdImport(const UpdDocument& document);
    // Saves the file as a draft receipt (saveDocumentDraft) with the supplier's number and date, each unit's
    // cost with VAT (the shop does not reclaim it), VAT rates and amounts, in one transaction: the supplier
    // created from the seller when none matches (needs "manage_suppliers"), a product created from each line
    // chosen so (needs "edit_products"), and every line's product remembered for the supplier. Returns the
    // draft's id. Fails with "Выберите товар для каждой строки УПД", "УПД № … от «…» уже загружен —
    // документ: …", "Товар для строки N «…» не найден" and the sentences of the saves it makes; then
    // nothing is written.
    qint64 importUpdDraft(const UpdDocument& document, const QList<UpdLineChoice>& choices);

    // --- Suppliers and payables (suppliers.cpp)
    // Readers need no right. Changes and payments need "manage_suppliers": "Недостаточно прав для этого
    // действия" with nothing written.
    // Active suppliers by name, in any letter case.
    QList<Supplier> listSuppliers();
    // Archived ones too; none without an id.
    std::optional<Supplier> supplierById(std::optional<qint64> id);
    // Creates (no id) or rewrites a supplier with trimmed texts and returns it as stored; no audit row.
    // Fails, before anything is written, with "Введите поставщика", "ИНН содержит 10 цифр у организации или
    // 12 у предпринимателя", "Лимит задолженности не может быть отрицательным", "Срок оплаты не может быть
    // отрицательным", or "Поставщик не найден" for an id no row has.
    Supplier saveSupplier(std::optional<qint64> id, const QString& name, const QString& note, const QString& phone,
                          const SupplierRequisites& requisites = SupplierRequisites());
    // Hidden from the lists; keeps its documents and payments and stays reachable by id. No audit row.
    void archiveSupplier(qint64 id);
    // Balance and overdue part as of the clock's now. Fails with "Поставщик не найден".
    SupplierAccount supplierAccount(qint64 supplierId);
    // Every posted receipt and payment, with the running balance. Fails with "Поставщик не найден".
    SupplierStatement supplierStatement(qint64 supplierId);
    // Money paid to (payment, advance), received from (refund) or set straight with (adjustment, signed,
    // with a reason) a supplier, by the logged-in employee; in cash it moves the drawer in his open shift.
    // One transaction; "supplier.payment". Fails with "Введите сумму больше нуля", "Введите сумму",
    // "Корректировка требует обоснования", "Поставщик не найден", "В кассе недостаточно наличных для оплаты".
    qint64 paySupplier(Money amount, SupplierPaymentKind kind, PaymentMethod method, const QString& note,
                       const QDateTime& paidAt, qint64 supplierId);
    // Accounts of active suppliers whose balance is not zero, largest first (advances last). Three queries,
    // however many suppliers there are.
    QList<SupplierAccount> supplierDebts();

    // --- Stock control and integrity (stock_control.cpp)
    // Readers need no right. Reconciling and resolving write to the books: they need "stock_documents"
    // (administrators hold it).
    // Products, archived ones too, whose balance and journal differ by more than a millionth, by name.
    QList<StockDiscrepancy> checkStockIntegrity();
    // The same check on a read-only connection of its own to the file, so it may run on another thread.
    static QList<StockDiscrepancy> checkStockIntegrityInFile(const QString& databasePath);
    // Brings the product's journal to its balance with one "adjust" movement in the current warehouse; the
    // balance and batches stay. One transaction; "stock.reconciled". Fails with "Укажите причину исправления"
    // or "Расхождения по товару нет".
    void reconcileStock(qint64 productId, const QString& reason);
    // The problems the migrations recorded and nobody has resolved yet, newest first.
    QList<IntegrityIssue> integrityIssues();
    // Marks an open issue resolved; "stock.reconciled" on the issue. An unknown or already resolved issue is
    // left as it is, with no audit row.
    void resolveIntegrityIssue(qint64 id);
    // The lines of a stock count whose counted quantity differed from the books; none once it is cancelled.
    QList<StockDiscrepancyLine> inventoryDifferences(qint64 documentId);
    // The product's journal per active warehouse, default warehouse first; empty warehouses left out.
    QList<WarehouseStock> stockByWarehouse(qint64 productId);
    // Active products' opening, incoming and outgoing quantities for whole local days from `from` to `to`
    // (to: today when absent); all history, from zero, without `from`.
    QList<TurnoverRow> turnoverReport(const std::optional<QDateTime>& from = std::nullopt,
                                      const std::optional<QDateTime>& to = std::nullopt);

    // --- Batches and costing (batch_reads.cpp; the books themselves in batch_books.cpp)
    // Readers for the stock page, which whoever opens it sees: no right; reads only. The costing method
    // is read under "Settings".
    // Every batch of the product, exhausted ones too, oldest first.
    QList<Batch> batchesOf(qint64 productId);
    // Open batches of products whose last day of sale is within `days` days from today or already past,
    // soonest first, with the products' names.
    QList<Batch> expiringBatches(int days = costing::expiryWindowDays);
    // The product's oldest open batch (the one a sale takes first) when its last day of sale has passed:
    // the till warns and still sells.
    std::optional<Batch> expiredBatchOf(qint64 productId);
    // The goods of active products at their batches' costs, as they stood just before `moment` (now when
    // absent).
    Money stockValue(const std::optional<QDateTime>& moment = std::nullopt);
    // The average of the product's open batches; without any, the last cached average, else its cost.
    Money averageCost(qint64 productId);

    // --- Sales (sales.cpp)
    // Sells the cart for the logged-in employee in his open shift, at the prices and stock the database
    // holds now; the cash part goes into the drawer. Needs "sell", and "give_discount" as well for any line
    // or receipt discount above zero. One transaction; "sale.discount" when anything was taken off.
    // Fails with "Корзина пуста", "Скидка не может быть отрицательной", "Сумма оплаты не может быть
    // отрицательной", "Смена закрыта. Откройте смену, чтобы продавать", "Сотруднику не разрешено работать в
    // точке «…»", "Количество должно быть больше нуля", "Товар «…» больше недоступен", "Недостаточно «…»:
    // доступно …" (a product on several lines counts once, in total), "Скидка по «…» больше стоимости
    // позиции", "Цена «…» со скидкой ниже минимальной …", "Скидка больше суммы чека", "Итог чека не может
    // быть отрицательным", "Безналичная часть больше суммы чека", "Недостаточно оплаты: требуется …".
    // A sale to a customer takes his standing discount on top of the receipt discount, which needs no
    // right; its credit part is owed on his account, paid neither in cash nor cashless, and fails with
    // "Покупатель не найден", "Сумма в долг не может быть отрицательной", "В долг нельзя больше суммы чека"
    // or creditRefusal's sentences.
    Sale createSale(Money cashHanded, Money cashless, Money receiptDiscount, const QString& discountReason,
                    const QList<CartItem>& cart, const std::optional<CustomerSale>& customer = std::nullopt);
    QList<SaleLine> saleLines(qint64 saleId);
    // What a receipt is printed from. Fails with "Продажа не найдена".
    SaleDetails saleDetails(qint64 saleId);
    // Sales made on the local days from first to last, newest first.
    // Newest first; only the newest `limit` when one is given.
    QList<Sale> listSales(const QDateTime& first, const QDateTime& last, std::optional<int> limit = std::nullopt);

    // --- Returns (sale_returns.cpp)
    // Both need "returns" and work for the logged-in employee, in his open shift if he has one.
    // Takes back everything still returnable ("Возврат чека"). Fails with "Продажа не найдена",
    // "Этот чек уже возвращён" and whatever returnSaleItems refuses.
    void returnSale(qint64 saleId);
    // Puts the goods back into stock as new batches and refunds their share of what was paid: a sale to a
    // customer on credit first takes it off what he still owes for it (splitRefund), then the cash the sale
    // took goes back from the drawer, the rest cashless. Returns the new return's id. One transaction;
    // "sale.returned". Fails with "Выберите, что возвращается", "Укажите причину возврата", "Продажа не
    // найдена", "Количество возврата должно быть больше нуля", "Позиция не найдена в этом чеке", "По позиции
    // «…» можно вернуть не больше … — продано …, уже возвращено …" (a line asked for twice counts once, in
    // total), "В кассе недостаточно наличных для возврата".
    qint64 returnSaleItems(const QList<ReturnRequestLine>& request, qint64 saleId, const QString& reason);
    // Reads for the return screen at the till; each needs "returns" only and writes nothing. A sale sold in
    // another store is refused by all of them and by both returns above with "Чек №… продан в точке «…»:
    // вернуть его можно только там".
    // The sale a typed number or a scanned receipt code names, with its lines. Fails with "Введите номер чека
    // или отсканируйте код с чека", "Чек №… не найден", "Этот чек уже возвращён".
    ReturnableSale saleForReturn(const QString& numberOrCode);
    // The sales of the logged-in employee's open shift, newest first, returned ones too; none without one.
    QList<Sale> shiftSalesForReturn();
    // What returnSaleItems would pay back now for this request, off the debt, in cash and cashless, line by
    // line, and why it could not be made now. Fails with its sentences about the sale and the request.
    ReturnPlan planReturn(const QList<ReturnRequestLine>& request, qint64 saleId);
    // What a return's receipt prints. Fails with "Возврат не найден".
    SaleReturnDetails saleReturnDetails(qint64 returnId);

    // --- Taxes (taxes.cpp; the reads in tax_books.cpp and tax_goods.cpp)
    // Every operation needs "view_taxes", as the taxes page that shows the figures; nobody else reads them.
    // Reads write nothing and need no transaction; each change is one transaction with no audit row but the
    // exports' and the parameters'. Periods are whole local days from first to last.
    TaxProfile taxProfile();
    // The value of a dated tax parameter ("usn_income_rate", "psn_income_limit"…) in force on the moment's
    // local day. Fails with "Для «…» нет значения, действующего на выбранную дату. Обновите налоговые
    // настройки.".
    TaxConfigValue taxConfigOn(const QString& code, const QDateTime& moment);
    // Days with sales or returns, oldest first (cash method).
    QList<IncomeRegisterRow> taxIncomeRegister(const QDateTime& first, const QDateTime& last);
    Money taxIncomeTotal(const QDateTime& first, const QDateTime& last);
    // The book of income's lines, and the text the export writes.
    QList<KudirRow> kudirRows(const QDateTime& first, const QDateTime& last);
    QString kudirCsv(const QDateTime& first, const QDateTime& last);
    // Contributions paid in the period.
    Money taxContributionsPaid(const QDateTime& first, const QDateTime& last);
    // Both at the parameters in force on the last day; a rate that changes inside the period taxes each run
    // of days at its own rate. "Income minus expenses" recognises goods quarter by quarter, as the book does.
    // Fail with taxConfigOn's sentence.
    UsnIncomeEstimate usnIncomeEstimate(const QDateTime& first, const QDateTime& last);
    UsnExpenseEstimate usnExpenseEstimate(const QDateTime& first, const QDateTime& last);
    // Patents not archived, by first day, with the income of their days against today's limit.
    QList<PatentStatus> taxPatentStatuses();
    // The deadlines of the current local year, with last year's still ahead.
    QList<TaxDeadline> taxDeadlines();
    void saveTaxProfile(BusinessForm businessForm, bool hasEmployees, TaxRegime taxRegime);
    // Fails with "Введите сумму взноса". Returns the new row's id.
    qint64 recordTaxContribution(Money amount, const QString& note, const QDateTime& paidAt);
    // Fails with "Назовите патент" or "Период патента задан неверно". Returns the new id.
    qint64 saveTaxPatent(Money cost, const QString& name, const QString& number, const QDateTime& first,
                         const QDateTime& last);
    // The book of income for the days, written as "exports/kudir-<year>-<month of first>.csv" beside the
    // database (replacing one of that name); returns its full path. Audit "data.exported" on "kudir". Fails
    // with "Не удалось записать файл «…»: …" and then leaves no audit row.
    QString exportKudirCsv(const QDateTime& first, const QDateTime& last);
    // The same file from a text kudirCsv made elsewhere (on a reader's connection); needs "view_taxes".
    QString writeKudirCsv(const QDateTime& first, const QString& text);
    // The book of income and expenses for the days (a year when printed) for the regime of the profile, with
    // the taxpayer from the shop's requisites; its figures are the estimates' own.
    KudirBook kudirBook(const QDateTime& first, const QDateTime& last);
    // The printed book's PDF written as "exports/kudir-<year>.pdf" beside the database; returns its full
    // path. Audit "data.exported" on "kudir"; fails as exportKudirCsv.
    QString saveKudirPdf(int year, const QByteArray& pdf);
    // Every dated rate and limit the owner may change, by parameter and first day.
    QList<TaxParameterEntry> taxParameters();
    // Adds a dated rate or limit of the owner's region, in force from its day until a later one starts; one
    // transaction with the audit row "settings.changed" on "tax_config". Fails with checkedTaxParameter's
    // sentences (range, zero limit, no day, before the default, a day already taken).
    qint64 addTaxParameter(const TaxParameterChange& change);

    // --- Reports and exports (reports.cpp)
    // Read-only, whole local days from `from` to `to` (the day of `from` alone when `to` lies before it).
    // Sales of the period with returns made in it taken off; top products leave returned sales out.
    ReportSummary reportSummary(const QDateTime& from, const QDateTime& to);
    ProfitReport profitReport(const QDateTime& from, const QDateTime& to);
    // Documents, employees, cash and stock movements of the period, newest first, every row.
    ControlReport controlReport(const QDateTime& from, const QDateTime& to);
    // Every sale of the period, returned ones too, by revenue; empty when the revenue is not above zero.
    QList<AbcRow> abcAnalysis(const QDateTime& from, const QDateTime& to);
    // Products on hand with no sale in the last 60 days, by name; no period applies.
    QList<SlowMover> slowMovers();
    // Needs "view_costs" (cost and profit columns). Writes "exports/sales-<today>.csv" beside the database,
    // replacing one of that name, and returns its full path; audit "data.exported" on "sales" with the
    // number of sales. Fails with "Не удалось записать файл «…»: …" and then leaves no audit row.
    QString exportSalesCsv(const QDateTime& from, const QDateTime& to);

    // --- Dashboard reads (dashboard_reads.cpp)
    // The sales of each local day from first to last that had any, by day. Read-only; no right.
    QList<DailySales> dailySales(const QDateTime& first, const QDateTime& last);

    // --- Backups (settings_stores.cpp)
    // Needs "manage_settings", as the settings page that offers it; audit "backup.created".
    QString createBackup();
    RestoreReport restoreBackup(const QString& path);
    QList<BackupFile> listBackups() const;
    std::optional<QDateTime> lastBackupAt() const;
    // (backups.cpp) The second folder for the automatic copies. Saving needs "manage_settings", writes
    // "settings.changed", and the copies go there from the next one.
    BackupSettings backupSettings();
    void saveBackupSettings(const BackupSettings& backups);
    // The newest copy and the second folder as they are now. No right; reads the folders only.
    BackupStatus backupStatus();
    // The day's automatic copy at the first start of the day, on its own thread; false when the day has one.
    bool startDailyBackup();
    // Walks the audit log's hash chain and names the first row changed, inserted or removed outside the
    // program. Needs "manage_settings". Reads only.
    db::AuditChainOutcome checkAuditChain();

    // --- Administration screens (administration.cpp)
    // The logged-in employee as the database has him now; absent when nobody is logged in or he has
    // been archived since. Reads only.
    std::optional<Employee> loggedInEmployee();
    // Whether the logged-in employee's stored PIN is this one (the known first PIN); false without one.
    bool loggedInWithPin(const QString& pin);
    // One page of the audit log, newest first, filtered by action, employee and local days. Needs
    // "manage_settings": "Недостаточно прав для этого действия". Reads only.
    QList<AuditEntry> auditPage(const AuditQuery& query);
    // Everyone who may appear in the log, archived employees too, by name. Reads only.
    QList<Employee> allEmployees();
    // Opens the copy read-only and runs the full integrity check; returns its schema version. Needs
    // "manage_settings". Fails with the restore's own sentences ("Файл резервной копии не найден",
    // "Резервная копия повреждена: …", "Это не файл резервной копии: …"). Writes nothing.
    int verifyBackup(const QString& path);
    // The last restore into this database, when there was one. Reads only.
    std::optional<RestoreRecord> lastRestore();
    QString databasePath() const { return m_databaseService.databasePath(); }
    // The books this repository works on, for a second connection to them (WorkerRepository).
    const DatabaseService& databaseService() const { return m_databaseService; }

private:
    db::Connection& _db() { return m_databaseService.connection(); }

    // Fails with "Недостаточно прав для этого действия" unless the logged-in employee, read afresh,
    // is active and holds the right; administrators hold every right.
    Employee _requirePermission(Permission permission);
    Employee _requireAdministrator();
    Employee _requireLoggedIn();
    // Opening and closing a shift: one's own, or anyone's for an administrator.
    void _requireSelfOrAdministrator(qint64 employeeId);

    std::optional<Employee> _employeeOrNull(qint64 id);
    void _ensureAnotherAdmin(qint64 id);
    // Active employees whose stored PIN matches, lowest id first.
    QList<qint64> _employeesWithPin(const QString& pin, std::optional<qint64> except = std::nullopt);
    LoginLockout _readLockout(const QDateTime& now);
    void _writeLockout(const LoginLockout& lockout);
    // Counts a typed PIN as a try of the lock-out before it is checked; fails with the lock-out's sentence.
    void _chargePinTry();

    void _recordCash(Money amount, std::optional<qint64> employeeId, const QString& note,
                     std::optional<qint64> shiftId, CashMovementType type, const QString& refType = {},
                     std::optional<qint64> refId = std::nullopt);
    std::optional<qint64> _openShiftId(qint64 employeeId);
    // False while some shift is open and the employee (none: nobody logged in) lacks "view_reports".
    bool _drawerTotalShownTo(const std::optional<Employee>& employee);

    // Catalogue
    std::optional<Product> _productOrNull(qint64 id);
    void _recordInitialPrice(qint64 productId, Money price);
    void _auditProductSave(const std::optional<Product>& before, const Product& after);

    // Stock documents and the movement journal
    // "ПН-2025-000001": the next counter of the code's prefix in the current local year.
    QString _nextDocumentNumber(const QString& typeCode);
    QString _nextDocumentNumber(DocumentType type) { return _nextDocumentNumber(documentTypeCode(type)); }
    // One journal line in the given warehouse, or the current one; the product's current name is kept on it.
    void _recordMovement(qint64 productId, MovementType type, const QString& reason, const QString& refType,
                         std::optional<qint64> refId, double quantity,
                         std::optional<qint64> warehouseId = std::nullopt);
    std::optional<qint64> _documentSupplierId(qint64 id);
    // The document's warehouse, or the current one when it has none.
    qint64 _documentWarehouseId(qint64 id);
    // The due date of a receipt: the document date plus the supplier's payment days.
    QDateTime _paymentDueDate(qint64 supplierId, const QDateTime& documentDate);
    // Checks the draft's lines against the products as stored now; returns those products and the total.
    QPair<QList<Product>, Money> _checkedDraftLines(const DocumentDraft& draft);
    // Writes the header (insert when id is absent, with the number when it already has one) and replaces
    // the lines; returns the id.
    qint64 _writeDraft(std::optional<qint64> id, const DocumentDraft& draft, const QString& number = {});
    // The journal's sum for the product in one warehouse; 0 for an archived warehouse.
    double _warehouseQuantity(qint64 productId, qint64 warehouseId);
    // What the books hold in one warehouse: the balance less what the journal puts in the others.
    double _bookedQuantity(qint64 productId, qint64 warehouseId, double stock);
    void _postLine(const StockDocument& document, DocumentType type, const DocumentItem& item);

    // Sales: a line, after its own discount, may not go below the product's minimum price.
    // Fails with "Цена «…» со скидкой ниже минимальной …".
    void _checkMinimumPrice(const Product& product, Money amount, double quantity);
    // Returns: what earlier returns refunded per line of the sale, and how much of it went out in cash.
    QHash<qint64, Money> _refundedPerLine(qint64 saleId, const QHash<qint64, SaleLine>& lines);
    Money _cashRefundedBefore(qint64 saleId);
    // How this refund of the sale is paid back now, by splitRefund over what earlier returns took.
    RefundSplit _refundSplit(const Sale& sale, Money refund);

    // Reports
    ReportSummary _reportSummary(const Period& period, const PeriodSales& sales);
    QList<EmployeePerformance> _employeePerformance(const PeriodSales& sales);
    // The first `limit` active products in the catalogue's order (by folded name, then id).
    QList<Product> _firstActiveProductsByName(int limit);
    // Into the "exports" folder beside the database; returns the full path.
    QString _writeExport(const QString& fileName, const QString& text);

    // Runs a settings save in one transaction and writes its audit rows.
    void _saveSettings(const std::function<QList<SettingsStore::Change>()>& save);
    QDateTime _dateTime(const QVariant& value) const;
    QString _todayStamp() const;
    // The moment an operation writes, as stored UTC text: every row is stamped by the one clock.
    QString _nowStamp() const;

    DatabaseService& m_databaseService;
    std::shared_ptr<const AppClock> m_clock;
    AuditLog m_auditService;
    BatchBooks m_costingService;
    SettingsStore m_settings{[this]() -> db::Connection& { return m_databaseService.connection(); }};
    // PINs proposePin gave out and nobody has saved yet.
    QStringList m_proposedPins;
    qint64 m_cashRegisterId = 1;
};

} // namespace vildo

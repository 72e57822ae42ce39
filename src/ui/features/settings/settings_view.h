#pragma once
// Screens layer: the settings page.

#include "data/services/printing_service.h"
#include "domain/settings/settings_records.h"

#include <QList>
#include <QPair>
#include <QUrl>
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace vildo {

class AdministrationViewModel;
class LabelSettingsCard;

// The shop's requisites, the printer, the price labels, updates, the e-mailed report and the data: the
// sections for administrators only (updates, restore, stores, costing) are not built for anyone else.
class SettingsView : public QWidget
{
    Q_OBJECT

public:
    struct Services
    {
        // The printers the system knows; a failure is thrown as a sentence.
        std::function<QList<PrinterInfo>()> listPrinters;
        // Runs once a backup is live, with the message to show; the program starts the session again.
        std::function<void(const QString& message)> afterRestore;
        // Opens an https address in the browser; false when it could not.
        std::function<bool(const QUrl&)> openUrl;
    };

    SettingsView(AdministrationViewModel& admin, Services services, QWidget* parent = nullptr);

    void loadPrinters();
    void saveRequisites();
    void savePrinter();
    void saveLabels();
    void openRestore();
    void openAuditLog();
    void openStores();
    void openCosting();
    void createBackup();

    // "80" → 80, "57,5" → 57.5, "1 20" → 120; unreadable text is 0.
    static double readWidth(const QString& text);

private:
    QWidget* requisitesCard();
    QWidget* printerCard();
    QWidget* dataCard();
    void showData();

    AdministrationViewModel& m_admin;
    Services m_services;
    bool m_administrator = false;
    QList<PrinterInfo> m_printers;

    QList<QPair<QString ShopRequisites::*, QLineEdit*>> m_requisites;
    QComboBox* m_printer = nullptr;
    QToolButton* m_refresh = nullptr;
    QLineEdit* m_width = nullptr;
    QCheckBox* m_direct = nullptr;
    LabelSettingsCard* m_labels = nullptr;
    QCheckBox* m_customers = nullptr;
    QLabel* m_lastBackup = nullptr;
    QLabel* m_liveCopy = nullptr;
    QPushButton* m_createBackup = nullptr;
    QPushButton* m_stores = nullptr;
    QPushButton* m_costing = nullptr;
};

} // namespace vildo

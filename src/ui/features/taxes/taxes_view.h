#pragma once
// Screens layer: the taxes page («Налоги»).

#include "ui/features/shell/shown_page.h"

#include <QWidget>

class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace vildo {

class KudirPrintService;
class PageHeader;
class TaxesViewModel;

// The preliminary tax figures of a period for the shop's regime, the deadlines, the patents and the income
// by days, and the export of the book of income. Every figure is read anew each time the page is drawn:
// whenever it is shown and whenever the taxes state changes.
class TaxesView : public QWidget, public ShownPage
{
    Q_OBJECT

public:
    // Without `books` the book of income and expenses can be neither saved as PDF nor printed.
    explicit TaxesView(TaxesViewModel& taxes, KudirPrintService* books = nullptr, QWidget* parent = nullptr);

    void render();
    void choosePeriod();
    void openProfile();
    void openContribution();
    void openPatent();
    void exportKudir();
    void saveKudirPdf();
    void printKudir();
    void openTaxRate();

    // The 31 newest days the income card lists.
    static constexpr int kIncomeDaysShown = 31;

    // Sales made on other pages meanwhile count: every visit draws the figures afresh, up to now.
    void pageShown() override;

private:
    QWidget* prompt();
    QWidget* notice();
    QWidget* usnIncomeCard();
    QWidget* usnExpenseCard();
    QWidget* calendarCard();
    QWidget* patentsCard();
    QWidget* incomeCard();

    TaxesViewModel& m_taxes;
    KudirPrintService* m_books;
    PageHeader* m_header;
    QPushButton* m_period;
    QScrollArea* m_scroll;
};

} // namespace vildo

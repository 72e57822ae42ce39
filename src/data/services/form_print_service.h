#pragma once
// Output services layer: printable primary documents drawn as multi-page A4 PDFs and sent to the printer.

#include "data/services/printing_service.h"
#include "domain/documents/printable_form.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <optional>

namespace vildo {

// Renders a PrintableForm: requisites, title, counterparty, a table whose heads repeat on every page,
// totals, the count line, the total in words, the note and the signature lines, with a continuation
// header and "лист N из M" on every page.
class FormPrintService
{
public:
    explicit FormPrintService(PrintingService& printing);

    // Through the print dialog, on A4 with 20 mm margins, as "<title> №<number>"; false when cancelled.
    bool printForm(const PrintableForm& form, const PrinterSettings& chosen);
    // The PDF on the page size given, or the same pages drawn onto the printer; the flow keeps 28-point
    // margins of its own.
    QByteArray build(const PrintableForm& form, const PageFormat& pageFormat,
                     QPrinter* printer = nullptr) const;

    static QString jobName(const PrintableForm& form);
    static QString moneyInWords(const Money& amount);

    // Steps of the layout, kept apart so their texts can be checked alone.
    // "№ 12 от 05.03.2025", "от 05.03.2025" without a number, "12, по состоянию на …" for a stock card.
    static QString _subtitle(const PrintableForm& form);
    // "Всего наименований: 3, количество: 7", or the kind's own wording; empty without rows.
    static QString _countLine(const PrintableForm& form);
    // "Сумма прописью: …" or "Сальдо прописью: …"; none without rows or totals, or for kinds that spell
    // nothing.
    static std::optional<QString> _spelledTotal(const PrintableForm& form);
    static QString _numberInWords(quint64 number);

private:
    PrintingService& m_printing;
};

} // namespace vildo

#pragma once
// Output services layer: sheets of price labels with a QR code and the bars of each product's code.

#include "domain/settings/label_template.h"
#include "data/services/printing_service.h"
#include "domain/models/models.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QVector>

namespace vildo {

// The dark modules of a QR code, row by row, without the quiet zone.
struct QrMatrix
{
    int size = 0;
    QVector<bool> dark;
    bool at(int x, int y) const { return dark[y * size + x]; }
    static QrMatrix encode(const QString& text);
};

class LabelPrintService
{
public:
    explicit LabelPrintService(PrintingService& printing);

    // Checks the products and the template, then prints; a sentence for the first thing that is wrong:
    // "Выберите товары для печати", "Сначала создайте код для товара «…»", a field outside what a label
    // sheet can have (LabelTemplate::dialogError, copies 1…100), "Начальная позиция должна быть от 1 до …",
    // that a code holds what no 1D barcode carries, or that the label is too small for what it shows.
    bool printLabels(const QList<Product>& products, const PrinterSettings& chosen,
                     const LabelTemplate& labelTemplate);
    // The whole sheet: start position, copies, pages of columns × rows, empty slots to fill the last page.
    // Refuses a template outside the limits as printLabels does, so no caller gets a page metres wide.
    QByteArray buildLabels(const QList<Product>& products, const LabelTemplate& labelTemplate,
                           QPrinter* printer = nullptr) const;

    // The page one sheet is printed on, in points, without margins of its own.
    static PageFormat pageFormat(const LabelTemplate& labelTemplate);
    // Empty when every label fits its box; otherwise the sentence naming the smallest size that does. The
    // bars are sized for the widest of these goods' codes, or for an EAN-13 when none are given.
    QString fitError(const LabelTemplate& labelTemplate, const QList<Product>& products = {}) const;

    // Below this side a phone camera no longer reads the code reliably.
    static constexpr double minimumQrMm = 10;

private:
    static void checkTemplate(const LabelTemplate& labelTemplate);

    PrintingService& m_printing;
};

} // namespace vildo

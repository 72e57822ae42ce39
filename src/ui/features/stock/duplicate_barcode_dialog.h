#pragma once
// Screens layer: the products that share one barcode.

#include <QDialog>
#include <QStringList>

namespace vildo {

class StockViewModel;

// Lists every product holding the code named in an issue's details, active ones first.
class DuplicateBarcodeDialog : public QDialog
{
    Q_OBJECT

public:
    DuplicateBarcodeDialog(StockViewModel& stock, const QString& details, QWidget* parent = nullptr);

    // The first run of non-space characters after "Штрихкод "; empty when the details name none.
    static QString codeFrom(const QString& details);
    const QString& code() const { return m_code; }
    // "name — остаток … · цена …" per product, as shown.
    const QStringList& lines() const { return m_lines; }

private:
    QString m_code;
    QStringList m_lines;
};

} // namespace vildo

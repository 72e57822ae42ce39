#pragma once
// Screens layer: what a supplier states of a received line besides its quantity and price.

#include "domain/documents/document_records.h"

#include <QWidget>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QSpinBox;

namespace vildo {

// The batch number, the sell-by date (typed, or a production date plus the shelf life in days), and the
// VAT rate and amount, in one row under the receipt's entry fields. Empty fields state nothing.
class ReceiptLineFields : public QWidget
{
    Q_OBJECT

public:
    explicit ReceiptLineFields(QWidget* parent = nullptr);

    // The fields as the line has them.
    void load(const DocumentLine& line);
    // Writes the fields into the line; a typed sell-by date wins over a production date and a shelf life.
    void applyTo(DocumentLine& line) const;
    void clear();
    // The sell-by date the fields give now, typed or worked out.
    std::optional<QDate> expiry() const;

    // The rates a Russian invoice states; none is «без НДС».
    static const QList<std::optional<int>>& vatRates();

private:
    void showWorkedOutExpiry();

    QLineEdit* m_batch = nullptr;
    QDateEdit* m_expires = nullptr;
    QDateEdit* m_produced = nullptr;
    QSpinBox* m_shelfLife = nullptr;
    QComboBox* m_vatRate = nullptr;
    QLineEdit* m_vat = nullptr;
};

// "№ П-118 · годен до 09.05.2024 · НДС 10 % 67,64 ₽": the stated details of a line, empty when
// none.
QString receiptLineDetails(const DocumentLine& line);

} // namespace vildo

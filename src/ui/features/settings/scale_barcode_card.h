#pragma once
// Screens layer: the settings card of the scale barcode templates.

#include "domain/sales/barcodes.h"

#include <QFrame>
#include <QList>

class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QVBoxLayout;

namespace vildo {

class AdministrationViewModel;

// Each template a row (prefix, digits of the product's code, weight or price), a row more or less, and a
// field to try a code against the templates as shown.
class ScaleBarcodeCard : public QFrame
{
    Q_OBJECT

public:
    explicit ScaleBarcodeCard(AdministrationViewModel& admin, QWidget* parent = nullptr);

    void save();
    QList<ScaleTemplate> shownTemplates() const;

private:
    struct Row
    {
        QWidget* widget = nullptr;
        QLineEdit* prefix = nullptr;
        QSpinBox* codeDigits = nullptr;
        QComboBox* content = nullptr;
    };

    void showStored();
    void addRow(const ScaleTemplate& entry);
    void removeRow(QWidget* widget);
    void tryCode();

    AdministrationViewModel& m_admin;
    QVBoxLayout* m_rowsLayout = nullptr;
    QList<Row> m_rows;
    QLineEdit* m_try = nullptr;
    QLabel* m_tryResult = nullptr;
};

} // namespace vildo

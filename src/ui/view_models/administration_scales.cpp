// The scale barcode templates on the settings page.
#include "ui/view_models/administration_view_model.h"

#include "core/errors.h"
#include "core/formatters.h"
#include "core/quantity.h"
#include "domain/sales/barcodes.h"

namespace vildo {

void AdministrationViewModel::saveScaleBarcodes(const ScaleBarcodeSettings& scales)
{
    m_repository.saveScaleBarcodeSettings(scales);
    load();
}

// The typed code is trimmed first, and blank input gives an empty string rather than a sentence.
QString AdministrationViewModel::tryScaleBarcode(const QString& typed, const QList<ScaleTemplate>& templates)
{
    const QString code = typed.trimmed();
    if (code.isEmpty())
        return {};
    try {
        // The templates are checked before reading, so an invalid set answers with check's
        // UserError sentence through the catch.
        scale_templates::check(templates);
        const std::optional<ScaleReading> reading = readScaleBarcode(code, templates);
        if (!reading) {
            // When no template matches, a code shaped like EAN-13 with a wrong check digit is
            // reported as misread. Any other code is said to go to the product barcode lookup.
            if (ean13::looksLike(code) && !ean13::isValid(code))
                return QStringLiteral("Штрихкод %1 считан с ошибкой: неверная контрольная цифра").arg(code);
            return QStringLiteral("Не весовой штрихкод: касса ищет его среди штрихкодов товаров");
        }
        const std::optional<Product> product = m_repository.productByScaleCode(reading->scaleCode);
        // An unknown scale code still gives a sentence, with a "no such product" phrase in place
        // of a name.
        const QString who = product ? QStringLiteral("«%1»").arg(product->name())
                                    : QStringLiteral("товара с таким кодом нет");
        if (reading->content == ScaleContent::weightGrams)
            return QStringLiteral("Код весов %1 — %2, вес %3")
                .arg(reading->scaleCode, who, quantities::text(reading->weightKg, QStringLiteral("кг")));
        QString sold;
        // Amount templates add the quantity sold only when the product is known, derived from the
        // amount and the product's price and shown in its unit.
        if (product)
            sold = QStringLiteral(", это %1")
                       .arg(quantities::text(
                           quantityForAmount(reading->amount, product->priceMoney(), product->name()),
                           product->unit()));
        return QStringLiteral("Код весов %1 — %2, сумма %3%4")
            .arg(reading->scaleCode, who, moneyText(reading->amount), sold);
    } catch (const UserError& error) {
        // Any UserError from checking, reading or converting becomes the returned sentence instead
        // of propagating.
        return error.message();
    }
}

} // namespace vildo

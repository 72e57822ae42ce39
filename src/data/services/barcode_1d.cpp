/*
 * Turns a product code into one row of bar modules for drawing, using the zint library. encode()
 * first tries an EAN with its check digit, then Code 128 for printable ASCII, and otherwise leaves
 * the kind None. encoded() unpacks zint's bit-packed first row into a string of '1' and '0'
 * characters. isGuard marks the EAN guard modules.
 */
#include "data/services/barcode_1d.h"

#include <zint.h>

#include <memory>

namespace vildo {

namespace {

using Symbol = std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)>;

// The modules of a one-row symbol; empty when the library refused the data.
QByteArray encoded(int symbology, const QByteArray& data)
{
    Symbol symbol(ZBarcode_Create(), &ZBarcode_Delete);
    if (!symbol)
        return {};
    symbol->symbology = symbology;
    symbol->input_mode = DATA_MODE;
    symbol->show_hrt = 0;
    const int result = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(data.constData()),
                                       int(data.size()));
    // Warnings below ZINT_ERROR still count as success; a symbol with more than one row is refused
    // as well.
    if (result >= ZINT_ERROR || symbol->rows != 1)
        return {};
    QByteArray modules(symbol->width, '0');
    for (int x = 0; x < symbol->width; ++x) {
        // Bit x sits in byte x>>3 at bit x&7, least significant first: x = 10 reads bit 2 of byte
        // 1.
        if ((symbol->encoded_data[0][x >> 3] >> (x & 7)) & 1)
            modules[x] = '1';
    }
    return modules;
}

bool digitsOnly(const QString& code)
{
    for (const QChar c : code) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

bool printableAscii(const QString& code)
{
    for (const QChar c : code) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    }
    // An empty code is refused here, so it ends as Kind::None.
    return !code.isEmpty();
}

} // namespace

bool LinearBarcode::isGuard(int module) const
{
    const int centre = width() / 2;
    switch (kind) {
    case Kind::Ean13:
    case Kind::Ean8:
        // For EAN-13 the width is 95 and the centre is 47, so guards are modules 0–2, 45–49 and
        // 92–94.
        return module < 3 || module >= width() - 3 || (module >= centre - 2 && module <= centre + 2);
    default:
        return false;
    }
}

LinearBarcode LinearBarcode::encode(const QString& code)
{
    LinearBarcode barcode;
    // Set before encoding, so even a None result keeps the code as given.
    barcode.text = code;
    // The library checks the check digit itself and refuses a wrong one; such a code goes as Code 128.
    if ((code.size() == 13 || code.size() == 8) && digitsOnly(code)) {
        barcode.modules = encoded(BARCODE_EANX_CHK, code.toLatin1());
        if (!barcode.modules.isEmpty()) {
            const bool ean13 = code.size() == 13;
            barcode.kind = ean13 ? Kind::Ean13 : Kind::Ean8;
            barcode.quietLeft = ean13 ? 11 : 7;
            barcode.quietRight = 7;
            return barcode;
        }
    }
    if (printableAscii(code)) {
        barcode.modules = encoded(BARCODE_CODE128, code.toLatin1());
        if (!barcode.modules.isEmpty()) {
            barcode.kind = Kind::Code128;
            barcode.quietLeft = barcode.quietRight = 10;
        }
    }
    return barcode;
}

} // namespace vildo

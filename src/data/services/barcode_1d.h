#pragma once
// Output services layer: the bars of a product's code as an ordinary till scanner reads them.

#include <QByteArray>
#include <QString>

namespace vildo {

// One row of modules of a 1D barcode, read left to right, without its quiet zones.
struct LinearBarcode
{
    enum class Kind
    {
        None, // the code holds a character no 1D barcode here can carry
        Ean13,
        Ean8,
        Code128,
    };

    Kind kind = Kind::None;
    QString text;       // what a scanner reads back: the code as given
    QByteArray modules; // '1' dark, '0' light
    int quietLeft = 0;  // blank modules a scanner needs on each side
    int quietRight = 0;

    bool isNull() const { return kind == Kind::None; }
    int width() const { return int(modules.size()); }
    int widthWithQuietZones() const { return quietLeft + width() + quietRight; }
    bool dark(int module) const { return modules.at(module) == '1'; }
    // The start, centre and end guards of an EAN, which run down between the digit groups.
    bool isGuard(int module) const;

    // EAN-13 or EAN-8 when the code is one with its check digit right; Code 128 (its shortest form,
    // digit pairs packed) for anything else of printable ASCII, such as the old "V…" codes or SKUs;
    // None otherwise.
    static LinearBarcode encode(const QString& code);
};

} // namespace vildo

#pragma once

// Domain layer: a supplier's УПД (the tax service's universal transfer document, XML, versions 5.01 and
// 5.03) as the shop takes it over into a receipt: the invoice's number and date, the seller, and the lines
// with their quantities, prices, VAT and totals.

#include "core/money.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace vildo {

enum class UpdVersion
{
    v501, // "5.01"
    v503, // "5.03": a line may carry the goods' 14-digit GTIN
};

// The seller as the file names it; the supplier is found or created from it.
struct UpdSeller
{
    QString name;
    QString inn;
    QString kpp; // organisations only
    QString address;
};

struct UpdLine
{
    int number = 0; // НомСтр, as the file numbers it
    QString name;
    QString code;    // the supplier's own code of the goods; may be empty
    QString barcode; // the GTIN or barcode as the file gives it; upd::barcodeCandidates reads it
    QString unit;    // "шт", "кг"…: the file's name of the unit, or the one its ОКЕИ code stands for
    double quantity = 0; // to the thousandth
    double price = 0;    // per unit without VAT, as written (the format allows fractions of a kopeck)
    Money amountWithoutVat;
    std::optional<int> vatPercent; // none: «без НДС»
    Money vat;
    Money amountWithVat;

    // What one unit costs the shop, VAT included (the shop does not reclaim VAT): the amount with VAT
    // divided by the quantity, to the kopeck.
    Money unitCostWithVat() const;
    // The price without VAT to the kopeck, for showing.
    Money unitPriceWithoutVat() const;
    // The code a shop scans for these goods: the first of upd::barcodeCandidates; empty without one.
    QString shopBarcode() const;
};

struct UpdDocument
{
    UpdVersion version = UpdVersion::v501;
    QString function; // "СЧФДОП" or "ДОП"
    QString number;   // the supplier's invoice number
    QDate date;
    UpdSeller seller;
    QList<UpdLine> lines;
    Money totalWithoutVat;
    Money totalVat;
    Money totalWithVat;
};

namespace upd {

// Reads a УПД from the file's bytes with an XML stream reader. The bytes must be in the encoding the XML
// declaration names (windows-1251 as the format prescribes, or UTF-8). Every line's totals and the
// document's are checked. Fails, with one sentence:
// "Кодировка файла не совпадает с объявленной (…): …", "Файл в кодировке «…», которую программа не знает",
// "Это не УПД: …" (no XML, another root, another document kind or function), "Файл УПД повреждён: …",
// "Версия формата УПД «…» не поддерживается: …", "В УПД нет ни одной строки товаров",
// "Строка N «…»: …" (a missing or unreadable value, an unknown VAT rate, a total that disagrees) and
// "Итог УПД …" for the document's totals.
UpdDocument read(const QByteArray& bytes);

// "22 %", "без НДС".
QString vatText(const std::optional<int>& percent);

// The shop barcodes a GTIN or code stands for, most likely first: a GTIN-14 with a leading 0 is the
// 13-digit EAN; with six leading zeros an EAN-8. Any other code as it is. Empty for an empty code.
QStringList barcodeCandidates(const QString& code);

} // namespace upd

} // namespace vildo

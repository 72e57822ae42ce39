#pragma once

// Domain layer: a catalogue brought in from a spreadsheet saved as CSV, read and checked line by line.

#include "domain/stock/catalogue_records.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace vildo {

// One record of a CSV file and the line of the file it starts on (a quoted field may span lines).
struct CsvRecord
{
    int line = 0;
    QStringList fields;
    QString error = {}; // why the quotes of the record cannot be trusted; empty when they can
};

// RFC 4180 as spreadsheets write it: fields separated by ';' or ',' (whichever the first record uses
// outside quotes, ';' when it has both), quoted fields with doubled quotes and line breaks inside,
// CRLF or LF line ends, UTF-8 with or without a byte-order mark. Blank lines are left out.
// A quote never closed gives a record with an error, and reading goes on from the line after it instead
// of taking the rest of the file as one field; text after a closing quote marks its record the same way.
QList<CsvRecord> parseCsv(const QByteArray& bytes);

// A product the file asks for, with the line it came from.
struct CatalogueImportRow
{
    int line = 0;
    ProductFields fields;
};

// What is wrong with one line of the file, as a sentence for the user.
struct ImportLineError
{
    int line = 0;
    QString message;
    QString text() const;
    friend bool operator==(const ImportLineError&, const ImportLineError&) = default;
};

struct CatalogueImportFile
{
    QList<CatalogueImportRow> rows; // the lines that could be read, in file order
    QList<ImportLineError> errors;  // the lines that could not, in file order
};

inline constexpr qsizetype maxImportedTextLength = 250;
inline constexpr qint64 maxImportedPrice = 1'000'000'000; // roubles
// Even at the largest price the stock's value fits the kopecks of Money.
inline constexpr double maxImportedQuantity = 10'000'000;

// The columns, in this order when the file has no heading: name, barcode, SKU, category, unit, price,
// purchase price, stock. A first line naming the columns (in Russian or English, any case) may put them
// in any order and leave some out; "Название" is the one column it must have. Money is read as typed
// ("1 234,50", "99.90 ₽"); an empty cell is zero, an unreadable one is an error of that line.
// Files are often not what they claim to be, so a line is refused, with its number, when its quotes do
// not pair up, when it holds a NUL character, when a text is longer than maxImportedTextLength (names
// are counted once cleaned), or when a number is not a plain decimal (no exponent) within
// maxImportedPrice roubles or maxImportedQuantity units.
CatalogueImportFile readCatalogueCsv(const QByteArray& bytes);

} // namespace vildo

/*
 * Turns the bytes of a CSV file into records and then into catalogue rows or per-line errors.
 * parseText picks one separator for the whole file from its first record, then runs parseFrom,
 * which may stop at an unclosed quote and hand back where the next pass starts. readCatalogueCsv
 * decodes strictly as UTF-8, maps the columns from a heading line or by position, and reads each
 * record's cells, keeping only the first problem of a line as that line's error. A line yields
 * either a CatalogueImportRow or an ImportLineError, never both.
 */
#include "domain/stock/catalogue_csv.h"

#include "core/text_cleaning.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace vildo {

namespace {

// The order of the enumerators is the column order of a file without a heading, and columnCount
// sizes the column arrays in readCatalogueCsv.
enum Column
{
    name,
    barcode,
    sku,
    category,
    unit,
    price,
    cost,
    stock,
    columnCount,
};

// Only the first record counts, and separators inside quotes are ignored. "Название,Цена" gives
// ','; "a;b,c" and a line with neither character give ';'.
QChar separatorOf(const QString& text)
{
    int semicolons = 0;
    int commas = 0;
    bool quoted = false;
    for (const QChar ch : text) {
        // A doubled quote flips the flag twice, so it leaves the state as it was.
        if (ch == u'"')
            quoted = !quoted;
        else if (!quoted && (ch == u'\n' || ch == u'\r'))
            break;
        else if (!quoted && ch == u';')
            ++semicolons;
        else if (!quoted && ch == u',')
            ++commas;
    }
    // Russian spreadsheets write ';' because the comma is their decimal point.
    return semicolons > 0 || commas == 0 ? QChar(u';') : QChar(u',');
}

// Both messages become CsvRecord::error and reach the user as that line's error.
const QString unclosedQuote = QStringLiteral("Кавычка в строке не закрыта");
const QString strayQuote = QStringLiteral("Кавычки в строке не парные");

// One pass over the text from `start`. A quote that is never closed would swallow every line after it
// into one field: the record is kept with its error, and `resumeAt` says where reading goes on (the line
// after the quote), with `resumeLine` its number.
struct Pass
{
    // -1 tells parseText that the text is read to its end.
    qsizetype resumeAt = -1;
    int resumeLine = 0;
};

// Appends the records found from `start` to `records`. Line numbers count '\n' inside quoted
// fields too, so a record after a multi-line field still gets its real line in the file.
Pass parseFrom(const QString& text, QChar separator, qsizetype start, int firstLine,
               QList<CsvRecord>& records)
{
    // The line a record starts on, not the one it ends on.
    CsvRecord record{firstLine, {}, {}};
    QString field;
    bool quoted = false;
    bool fieldWasQuoted = false;
    bool afterClosingQuote = false;
    qsizetype quoteAt = 0;
    int quoteLine = 0;
    int line = firstLine;
    // Each field starts unquoted and with no pending closing quote.
    const auto endField = [&] {
        record.fields << field;
        field.clear();
        fieldWasQuoted = false;
        afterClosingQuote = false;
    };
    // A line holding only whitespace is dropped unless it carries an error. `line` has already
    // moved past the break, so the next record starts on the right line.
    const auto endRecord = [&] {
        endField();
        const bool blank = record.fields.size() == 1 && record.fields.first().trimmed().isEmpty();
        if (!blank || !record.error.isEmpty())
            records << record;
        record = CsvRecord{line, {}, {}};
    };
    for (qsizetype i = start; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (quoted) {
            if (ch == u'"') {
                // Inside quotes, "" stands for one quote character; a single quote closes the
                // field.
                if (i + 1 < text.size() && text.at(i + 1) == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    quoted = false;
                    afterClosingQuote = true;
                }
            } else {
                // A CRLF inside quotes keeps its '\r' in the field and counts the line on the
                // '\n'.
                if (ch == u'\n')
                    ++line;
                field += ch;
            }
            continue;
        }
        // A quote opens a field only at its start, and any spaces before it are dropped. A quote
        // in the middle of unquoted text is kept as an ordinary character.
        if (ch == u'"' && (field.trimmed().isEmpty() && !fieldWasQuoted)) {
            field.clear();
            quoted = true;
            fieldWasQuoted = true;
            quoteAt = i;
            quoteLine = line;
        } else if (ch == separator) {
            endField();
        } else if (ch == u'\r' || ch == u'\n') {
            // CRLF is one line end, and a lone '\r' is one too.
            if (ch == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            ++line;
            endRecord();
        } else {
            // Text after a closing quote means the quotes do not pair up: the field ended somewhere else.
            if (afterClosingQuote && !ch.isSpace() && record.error.isEmpty())
                record.error = strayQuote;
            field += ch;
        }
    }
    // The open field holds everything to the end of the text, so the record is kept only to report
    // the error.
    if (quoted) {
        record.error = unclosedQuote;
        endRecord();
        // Every quote after an unclosed one is one of a doubled pair, so reading again from the next line
        // closes every quote it opens: at most two passes over the text.
        qsizetype next = quoteAt;
        while (next < text.size() && text.at(next) != u'\n' && text.at(next) != u'\r')
            ++next;
        if (next < text.size() && text.at(next) == u'\r')
            ++next;
        if (next < text.size() && text.at(next) == u'\n')
            ++next;
        // Nothing follows the quote's line: reading ends here.
        return next < text.size() ? Pass{next, quoteLine + 1} : Pass{};
    }
    // Flushes a last record that has no line break after it; fieldWasQuoted keeps a final "" from
    // being lost.
    if (!field.isEmpty() || !record.fields.isEmpty() || fieldWasQuoted)
        endRecord();
    return {};
}

QList<CsvRecord> parseText(const QString& text)
{
    const QChar separator = separatorOf(text);
    QList<CsvRecord> records;
    Pass pass{0, 1};
    while (pass.resumeAt >= 0)
        pass = parseFrom(text, separator, pass.resumeAt, pass.resumeLine, records);
    return records;
}

// Makes a heading cell comparable with the known names. "Цена, ₽*" becomes "цена, ₽", then
// "цена,", then "цена"; "Цена, руб." ends as "цена" the same way.
QString headingKey(QString cell)
{
    cell = cell.trimmed().toLower().replace(u'ё', u'е');
    for (const char* tail : {"*", "₽", "руб.", ","})
        if (cell.endsWith(QString::fromUtf8(tail)))
            cell = cell.chopped(QString::fromUtf8(tail).size()).trimmed();
    if (cell.endsWith(u','))
        cell.chop(1);
    return cell.trimmed();
}

std::optional<Column> columnOf(const QString& cell)
{
    // Built once, on the first call. A heading matching no entry is simply not a column.
    static const QHash<QString, Column> known = [] {
        QHash<QString, Column> map;
        const auto add = [&map](Column column, std::initializer_list<const char*> names) {
            for (const char* n : names)
                map.insert(QString::fromUtf8(n), column);
        };
        add(name, {"название", "наименование", "товар", "name"});
        add(barcode,
            {"штрихкод", "штрих-код", "код", "код товара", "код товара / содержимое qr", "barcode", "ean"});
        add(sku, {"артикул", "sku"});
        add(category, {"категория", "группа", "category"});
        add(unit, {"единица", "ед", "ед.", "ед. изм.", "unit"});
        add(price, {"цена", "цена продажи", "розничная цена", "price"});
        add(cost, {"закупка", "закупочная цена", "цена закупки", "purchase price", "cost"});
        add(stock, {"остаток", "количество", "начальный остаток", "stock", "quantity"});
        return map;
    }();
    const auto found = known.constFind(headingKey(cell));
    if (found == known.constEnd())
        return std::nullopt;
    return *found;
}

// A number as a spreadsheet writes it: grouping spaces, a decimal comma or point, nothing else. Exponents,
// "inf" and "nan" are left to the error, so "1e300" never becomes a stock.
std::optional<QString> plainDecimal(QString text, bool money)
{
    // Grouping may use a plain, no-break or narrow no-break space; all three are removed before
    // matching.
    text.remove(u' ').remove(QChar(0x00A0)).remove(QChar(0x202F));
    if (money) {
        text.remove(QStringLiteral("₽"));
        if (text.endsWith(QStringLiteral("руб.")))
            text.chop(4);
    }
    // An optional sign, then digits with an optional fraction, or a separator followed by digits.
    // "12," and ",5" pass; "1e5", "." and "1.2.3" fail.
    static const QRegularExpression pattern(QStringLiteral("^[+-]?(?:[0-9]+(?:[.,][0-9]*)?|[.,][0-9]+)$"));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    return text.replace(u',', u'.');
}

// A typed value inside a message, cut so that a runaway cell does not become a runaway message.
QString shown(const QString& typed)
{
    constexpr qsizetype longest = 30;
    return typed.size() > longest ? typed.left(longest) + QStringLiteral("…") : typed;
}

} // namespace

QString ImportLineError::text() const
{
    return line > 0 ? QStringLiteral("Строка %1: %2").arg(line).arg(message) : message;
}

QList<CsvRecord> parseCsv(const QByteArray& bytes)
{
    // Here bytes that are not valid UTF-8 do not stop parsing; only readCatalogueCsv refuses them.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    return parseText(decoder.decode(bytes));
}

CatalogueImportFile readCatalogueCsv(const QByteArray& bytes)
{
    CatalogueImportFile file;
    // Decoding strips the byte-order mark; a file in another encoding is refused whole rather than
    // imported with broken names.
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    // The check has to come after decode, since the decoder reports errors only once it has seen
    // the bytes.
    if (decoder.hasError()) {
        file.errors << ImportLineError{0, QStringLiteral("Сохраните файл в кодировке UTF-8")};
        return file;
    }
    QList<CsvRecord> records = parseText(text);
    if (records.isEmpty()) {
        file.errors << ImportLineError{0, QStringLiteral("В файле нет ни одного товара")};
        return file;
    }

    // Starts as the positional layout, with column c read from field c.
    std::array<int, columnCount> at;
    for (int c = 0; c < columnCount; ++c)
        at[c] = c;
    bool heading = false;
    std::array<int, columnCount> named;
    named.fill(-1);
    const CsvRecord& first = records.first();
    // A broken first record cannot be told apart from a heading, so nothing is imported.
    if (!first.error.isEmpty()) {
        // Without a trustworthy first line the columns are not known either.
        file.errors << ImportLineError{first.line, first.error};
        return file;
    }
    for (int i = 0; i < first.fields.size(); ++i) {
        // When two cells name the same column, the first one wins. A single recognised cell is
        // enough to treat the line as a heading.
        if (const auto column = columnOf(first.fields.at(i)); column && named[*column] < 0) {
            named[*column] = i;
            heading = true;
        }
    }
    if (heading) {
        // Example: a heading of "Цена;Остаток" is refused before any data line is read.
        if (named[name] < 0) {
            file.errors << ImportLineError{first.line, QStringLiteral("В заголовке нет столбца «Название»")};
            return file;
        }
        // Columns missing from the heading stay -1, so cell() returns empty text for them and they
        // are read as empty or zero.
        at = named;
        records.removeFirst();
    }

    for (const CsvRecord& record : records) {
        if (!record.error.isEmpty()) {
            file.errors << ImportLineError{record.line, record.error};
            continue;
        }
        // Checked before any value is read, so the NUL message replaces every other message on
        // that line.
        if (std::any_of(record.fields.cbegin(), record.fields.cend(),
                        [](const QString& field) { return field.contains(QChar(0)); })) {
            file.errors << ImportLineError{record.line, QStringLiteral("В строке есть нулевой символ")};
            continue;
        }
        // A line with fewer fields than the column index yields empty text rather than an error.
        const auto cell = [&](Column column) {
            const int index = at[column];
            return index >= 0 && index < record.fields.size() ? record.fields.at(index).trimmed() : QString();
        };
        ImportLineError error{record.line, {}};
        ProductFields fields;
        fields.name = cleanName(cell(name));
        fields.barcode = cell(barcode);
        fields.sku = cell(sku);
        fields.category = cell(category);
        fields.unit = cell(unit);
        const std::pair<const QString*, const char*> texts[] = {{&fields.name, "Название"},
                                                                {&fields.barcode, "Штрихкод"},
                                                                {&fields.sku, "Артикул"},
                                                                {&fields.category, "Категория"},
                                                                {&fields.unit, "Единица"}};
        // Checked in this order, so only the first over-long text is reported.
        for (const auto& [value, title] : texts) {
            if (value->size() > maxImportedTextLength && error.message.isEmpty())
                error.message = QStringLiteral("%1 длиннее %2 символов")
                                    .arg(QString::fromUtf8(title))
                                    .arg(maxImportedTextLength);
        }
        // Does nothing once the line already has an error, so a line reports one problem. An empty
        // cell is zero. The limit is compared in kopecks: 1 000 000 000 roubles is 100 000 000 000
        // minor units, and a negative amount is held to the same limit by its absolute value.
        const auto readMoney = [&](Column column, const QString& wrong, const QString& tooLarge) -> Money {
            const QString typed = cell(column);
            if (typed.isEmpty() || !error.message.isEmpty())
                return Money();
            const auto plain = plainDecimal(typed, true);
            const auto value = plain ? Money::tryParse(*plain) : std::nullopt;
            if (!value)
                error.message = wrong.arg(shown(typed));
            else if (value->abs() > Money::fromMinor(maxImportedPrice * 100))
                error.message = tooLarge.arg(shown(typed));
            return value.value_or(Money());
        };
        // The name is checked after the length checks, so an over-long name is reported before an
        // empty one would be.
        if (fields.name.isEmpty() && error.message.isEmpty())
            error.message = QStringLiteral("Введите название товара");
        fields.price = readMoney(price, QStringLiteral("Цена «%1» не похожа на сумму"),
                                 QStringLiteral("Цена «%1» слишком велика"));
        fields.cost = readMoney(cost, QStringLiteral("Закупочная цена «%1» не похожа на сумму"),
                                QStringLiteral("Закупочная цена «%1» слишком велика"));
        // Parsed without the money suffixes. "1 500,5" becomes "1500.5"; an absolute value above
        // 10 000 000 is refused.
        if (const QString typed = cell(stock); !typed.isEmpty() && error.message.isEmpty()) {
            const auto plain = plainDecimal(typed, false);
            const auto value = plain ? parseDecimal(*plain) : std::nullopt;
            if (!value)
                error.message = QStringLiteral("Остаток «%1» не похож на число").arg(shown(typed));
            else if (std::fabs(*value) > maxImportedQuantity)
                error.message = QStringLiteral("Остаток «%1» слишком велик").arg(shown(typed));
            else
                fields.stock = *value;
        }
        // Rows and errors both stay in file order, each tagged with the line its record started
        // on.
        if (error.message.isEmpty())
            file.rows << CatalogueImportRow{record.line, fields};
        else
            file.errors << error;
    }
    // Example: a file holding only a heading line has no rows and no errors, and gets this
    // message.
    if (file.rows.isEmpty() && file.errors.isEmpty())
        file.errors << ImportLineError{0, QStringLiteral("В файле нет ни одного товара")};
    return file;
}

} // namespace vildo

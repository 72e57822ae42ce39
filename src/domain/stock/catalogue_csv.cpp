#include "domain/stock/catalogue_csv.h"

#include <QHash>
#include <QStringDecoder>

#include <array>
#include <optional>

namespace vildo {

namespace {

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

QChar separatorOf(const QString& text)
{
    int semicolons = 0;
    int commas = 0;
    bool quoted = false;
    for (const QChar ch : text) {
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

QList<CsvRecord> parseText(const QString& text)
{
    const QChar separator = separatorOf(text);
    QList<CsvRecord> records;
    CsvRecord record{1, {}};
    QString field;
    bool quoted = false;
    bool fieldWasQuoted = false;
    int line = 1;
    const auto endField = [&] {
        record.fields << field;
        field.clear();
        fieldWasQuoted = false;
    };
    const auto endRecord = [&] {
        endField();
        const bool blank = record.fields.size() == 1 && record.fields.first().trimmed().isEmpty();
        if (!blank)
            records << record;
        record = CsvRecord{line, {}};
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (quoted) {
            if (ch == u'"') {
                if (i + 1 < text.size() && text.at(i + 1) == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                if (ch == u'\n')
                    ++line;
                field += ch;
            }
            continue;
        }
        if (ch == u'"' && (field.trimmed().isEmpty() && !fieldWasQuoted)) {
            field.clear();
            quoted = true;
            fieldWasQuoted = true;
        } else if (ch == separator) {
            endField();
        } else if (ch == u'\r' || ch == u'\n') {
            if (ch == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            ++line;
            endRecord();
        } else {
            field += ch;
        }
    }
    if (!field.isEmpty() || !record.fields.isEmpty() || fieldWasQuoted)
        endRecord();
    return records;
}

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

std::optional<double> quantityOf(QString text)
{
    text.remove(u' ').remove(QChar(0x00A0)).replace(u',', u'.');
    return parseDecimal(text);
}

} // namespace

QString ImportLineError::text() const
{
    return line > 0 ? QStringLiteral("Строка %1: %2").arg(line).arg(message) : message;
}

QList<CsvRecord> parseCsv(const QByteArray& bytes)
{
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
    if (decoder.hasError()) {
        file.errors << ImportLineError{0, QStringLiteral("Сохраните файл в кодировке UTF-8")};
        return file;
    }
    QList<CsvRecord> records = parseText(text);
    if (records.isEmpty()) {
        file.errors << ImportLineError{0, QStringLiteral("В файле нет ни одного товара")};
        return file;
    }

    std::array<int, columnCount> at;
    for (int c = 0; c < columnCount; ++c)
        at[c] = c;
    bool heading = false;
    std::array<int, columnCount> named;
    named.fill(-1);
    const CsvRecord& first = records.first();
    for (int i = 0; i < first.fields.size(); ++i) {
        if (const auto column = columnOf(first.fields.at(i)); column && named[*column] < 0) {
            named[*column] = i;
            heading = true;
        }
    }
    if (heading) {
        if (named[name] < 0) {
            file.errors << ImportLineError{first.line, QStringLiteral("В заголовке нет столбца «Название»")};
            return file;
        }
        at = named;
        records.removeFirst();
    }

    for (const CsvRecord& record : records) {
        const auto cell = [&](Column column) {
            const int index = at[column];
            return index >= 0 && index < record.fields.size() ? record.fields.at(index).trimmed() : QString();
        };
        ImportLineError error{record.line, {}};
        ProductFields fields;
        fields.name = cell(name);
        fields.barcode = cell(barcode);
        fields.sku = cell(sku);
        fields.category = cell(category);
        fields.unit = cell(unit);
        const auto readMoney = [&](Column column, const QString& wrong) -> Money {
            const QString typed = cell(column);
            if (typed.isEmpty())
                return Money();
            if (const auto value = Money::tryParse(typed))
                return *value;
            if (error.message.isEmpty())
                error.message = wrong.arg(typed);
            return Money();
        };
        if (fields.name.isEmpty())
            error.message = QStringLiteral("Введите название товара");
        fields.price = readMoney(price, QStringLiteral("Цена «%1» не похожа на сумму"));
        fields.cost = readMoney(cost, QStringLiteral("Закупочная цена «%1» не похожа на сумму"));
        if (const QString typed = cell(stock); !typed.isEmpty()) {
            if (const auto value = quantityOf(typed))
                fields.stock = *value;
            else if (error.message.isEmpty())
                error.message = QStringLiteral("Остаток «%1» не похож на число").arg(typed);
        }
        if (error.message.isEmpty())
            file.rows << CatalogueImportRow{record.line, fields};
        else
            file.errors << error;
    }
    if (file.rows.isEmpty() && file.errors.isEmpty())
        file.errors << ImportLineError{0, QStringLiteral("В файле нет ни одного товара")};
    return file;
}

} // namespace vildo

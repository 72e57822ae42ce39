// Reading a УПД's XML: the encoding check, the document's kind and version, and the values taken over.
#include "domain/documents/upd_document.h"

#include "core/errors.h"
#include "core/quantity.h"
#include "domain/documents/upd_values.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>

namespace vildo {

namespace {

// The value the Документ element's КНД attribute must carry; readDocument rejects any other.
const QString updDocumentKind = QStringLiteral("1115131");

// A missing attribute yields an empty string, which every caller treats as absent.
QString attribute(const QXmlStreamReader& xml, const QString& name)
{
    return xml.attributes().value(name).toString().trimmed();
}

// The encoding the declaration names must be the bytes' own: a windows-1251 file saved again as UTF-8 by
// an editor still declares windows-1251, and its Cyrillic would be read as other letters.
void checkEncoding(const QByteArray& bytes)
{
    // A PDF or a scan is no XML at all; say so rather than blame its encoding.
    QByteArray start = bytes.left(64).trimmed();
    if (start.startsWith("\xEF\xBB\xBF"))
        start = start.mid(3).trimmed();
    // Only the first 64 bytes are looked at, trimmed, so whitespace before the '<' still passes.
    if (!start.startsWith('<'))
        throw UserError(QStringLiteral("Это не УПД: в файле нет XML-документа"));
    // Tokens are read up to the declaration or the first element, so documentEncoding holds what
    // the declaration names, empty when there is none.
    QXmlStreamReader probe(bytes);
    while (!probe.atEnd() && probe.tokenType() != QXmlStreamReader::StartDocument &&
           probe.tokenType() != QXmlStreamReader::StartElement)
        probe.readNext();
    QString declared = probe.documentEncoding().toString().trimmed();
    if (probe.hasError() && declared.isEmpty()) {
        // The reader stops at a declaration naming an encoding it has no decoder for, without naming it;
        // the declaration's own text names it for the sentence.
        static const QRegularExpression encodingName(QStringLiteral("^<\\?xml[^>]*encoding\\s*=\\s*[\"']([^\"']+)"));
        // The first 200 bytes read as Latin-1 keep the ASCII of the declaration intact whatever
        // the file's encoding.
        const QRegularExpressionMatch match = encodingName.match(QString::fromLatin1(bytes.left(200)));
        if (match.hasMatch())
            throw UserError(
                QStringLiteral("Файл в кодировке «%1», которую программа не знает").arg(match.captured(1)));
    }
    // With no declared encoding the bytes are taken as UTF-8.
    const QString encoding = declared.isEmpty() ? QStringLiteral("UTF-8") : declared;
    // A name the decoder does not know leaves it invalid, which the next line turns into the same
    // sentence as above.
    QStringDecoder declaredDecoder(encoding.toLatin1().constData());
    if (!declaredDecoder.isValid())
        throw UserError(QStringLiteral("Файл в кодировке «%1», которую программа не знает").arg(encoding));
    QStringDecoder utf8(QStringDecoder::Utf8);
    // decode() converts only when its result is taken.
    const QString asUtf8 = utf8.decode(bytes);
    const bool validUtf8 = !utf8.hasError();
    const bool declaredUtf8 = encoding.compare(QStringLiteral("UTF-8"), Qt::CaseInsensitive) == 0 ||
                              encoding.compare(QStringLiteral("UTF8"), Qt::CaseInsensitive) == 0;
    // Bytes all below 0x80 read the same in any of these encodings, so such a file cannot disagree
    // with its declaration.
    bool ascii = true;
    for (const char byte : bytes) {
        if (static_cast<unsigned char>(byte) >= 0x80) {
            ascii = false;
            break;
        }
    }
    const QString asDeclared = declaredDecoder.decode(bytes);
    // Cyrillic in windows-1251 never reads as valid UTF-8, and UTF-8 Cyrillic always does.
    const bool mismatch = declaredUtf8 ? !validUtf8 : (!ascii && validUtf8) || declaredDecoder.hasError();
    if (mismatch)
        throw UserError(QStringLiteral("Кодировка файла не совпадает с объявленной (%1): файл сохранён в "
                                       "другой кодировке — выгрузите УПД заново")
                            .arg(encoding));
}

// Every line's error sentence starts with this label.
QString lineLabel(const UpdLine& line)
{
    return QStringLiteral("Строка %1 «%2»").arg(line.number).arg(line.name);
}

// The element names along the way to the current one.
class Path
{
public:
    void push(const QString& name) { m_names.append(name); }
    void pop() { m_names.removeLast(); }
    // Searches the whole path, not only the parent, so it holds anywhere below the named element.
    bool inside(const QString& name) const { return m_names.contains(name); }
    QString current() const { return m_names.isEmpty() ? QString() : m_names.last(); }
    // Empty at a depth under two.
    QString parent() const { return m_names.size() >= 2 ? m_names.at(m_names.size() - 2) : QString(); }

private:
    QStringList m_names;
};

// One pass over the XML stream: start elements go to readRoot, readDocument or readElement by name
// and path, the end of СведТов closes the open line, and text feeds only VAT amounts. Between
// startLine and finishLine m_line holds the line being read; its child elements and text fill it.
class Reader
{
public:
    explicit Reader(const QByteArray& bytes) : m_xml(bytes) {}

    UpdDocument read()
    {
        bool rootSeen = false;
        bool documentSeen = false;
        while (!m_xml.atEnd()) {
            m_xml.readNext();
            if (m_xml.isStartElement()) {
                const QString name = m_xml.name().toString();
                // The first start element is checked as the root before anything else, so a wrong
                // root or version is reported before any other fault.
                if (!rootSeen) {
                    rootSeen = true;
                    readRoot(name);
                }
                // Pushed before dispatch, so in readElement the path's current element is this one
                // and parent() is its enclosing element.
                m_path.push(name);
                // Документ counts only directly under the root Файл.
                if (name == QStringLiteral("Документ") && m_path.parent() == QStringLiteral("Файл")) {
                    documentSeen = true;
                    readDocument();
                } else {
                    readElement(name);
                }
            } else if (m_xml.isEndElement()) {
                // finishLine runs before the pop and does nothing when no line is open, as for a
                // СведТов outside ТаблСчФакт.
                if (m_xml.name() == QStringLiteral("СведТов"))
                    finishLine();
                m_path.pop();
            } else if (m_xml.isCharacters() && !m_xml.isWhitespace()) {
                readText(m_xml.text().toString().trimmed());
            }
        }
        // A reader error before any element means the bytes were not XML at all; a later one is
        // reported with the line the reader stopped at.
        if (m_xml.hasError()) {
            if (!rootSeen)
                throw UserError(QStringLiteral("Это не УПД: в файле нет XML-документа"));
            throw UserError(QStringLiteral("Файл УПД повреждён: XML не читается в строке %1")
                                .arg(m_xml.lineNumber()));
        }
        // The checks run in this order, so the first one failing gives the sentence.
        if (!rootSeen)
            throw UserError(QStringLiteral("Это не УПД: в файле нет XML-документа"));
        if (!documentSeen)
            throw UserError(QStringLiteral("Это не УПД: в файле нет элемента «Документ»"));
        if (m_document.lines.isEmpty())
            throw UserError(QStringLiteral("В УПД нет ни одной строки товаров"));
        if (!m_totalsSeen)
            throw UserError(QStringLiteral("Файл УПД повреждён: нет итогов документа (ВсегоОпл)"));
        // A date missing or in another format than dd.MM.yyyy leaves the date invalid and fails
        // here.
        if (m_document.number.isEmpty() || !m_document.date.isValid())
            throw UserError(QStringLiteral("Файл УПД повреждён: нет номера или даты счёта-фактуры"));
        return m_document;
    }

private:
    void readRoot(const QString& name)
    {
        if (name != QStringLiteral("Файл"))
            throw UserError(QStringLiteral("Это не УПД: корневой элемент «%1» вместо «Файл»").arg(name));
        // The version attribute is taken from the root; any value but the two known ones is
        // refused.
        const QString version = attribute(m_xml, QStringLiteral("ВерсФорм"));
        if (version == QStringLiteral("5.01"))
            m_document.version = UpdVersion::v501;
        else if (version == QStringLiteral("5.03"))
            m_document.version = UpdVersion::v503;
        else
            throw UserError(QStringLiteral("Версия формата УПД «%1» не поддерживается: программа читает "
                                           "версии 5.01 и 5.03")
                                .arg(version));
    }

    void readDocument()
    {
        const QString kind = attribute(m_xml, QStringLiteral("КНД"));
        // A document that is not this kind is refused by its КНД, with both codes in the sentence.
        if (kind != updDocumentKind)
            throw UserError(
                QStringLiteral("Это не УПД: документ по КНД %1, а УПД — %2").arg(kind, updDocumentKind));
        const QString function = attribute(m_xml, QStringLiteral("Функция"));
        // Only these two functions are taken over; the function is kept for the document.
        if (function != QStringLiteral("СЧФДОП") && function != QStringLiteral("ДОП"))
            throw UserError(QStringLiteral("Это не УПД на товары: функция документа «%1», а программа "
                                           "принимает «СЧФДОП» и «ДОП»")
                                .arg(function));
        m_document.function = function;
    }

    void readElement(const QString& name)
    {
        if (name == QStringLiteral("СвСчФакт")) {
            // 5.01 names them НомерСчФ and ДатаСчФ; 5.03 НомерДок and ДатаДок.
            m_document.number = firstOf({QStringLiteral("НомерДок"), QStringLiteral("НомерСчФ")});
            const QString date = firstOf({QStringLiteral("ДатаДок"), QStringLiteral("ДатаСчФ")});
            m_document.date = QDate::fromString(date, QStringLiteral("dd.MM.yyyy"));
            return;
        }
        // Every element inside СвПрод but outside its bank details goes to readSeller and nowhere
        // else, so seller data never reaches the line or total branches.
        if (m_path.inside(QStringLiteral("СвПрод")) && !m_path.inside(QStringLiteral("БанкРекв"))) {
            readSeller(name);
            return;
        }
        // Lines start only inside ТаблСчФакт.
        if (name == QStringLiteral("СведТов") && m_path.inside(QStringLiteral("ТаблСчФакт"))) {
            startLine();
            return;
        }
        // While a line is open its child elements serve only that line; totals are reached only
        // after the last line has closed.
        if (m_line) {
            if (name == QStringLiteral("ДопСведТов")) {
                // The unit named here replaces the one from СведТов when present; КодТов is taken
                // even when empty.
                const QString unit = attribute(m_xml, QStringLiteral("НаимЕдИзм"));
                if (!unit.isEmpty())
                    m_line->unit = unit;
                m_line->code = attribute(m_xml, QStringLiteral("КодТов"));
                const QString gtin = attribute(m_xml, QStringLiteral("ГТИН"));
                // A ГТИН here replaces a barcode read earlier from ИнфПолФХЖ2.
                if (!gtin.isEmpty())
                    m_line->barcode = gtin;
            } else if (name == QStringLiteral("ИнфПолФХЖ2") && m_line->barcode.isEmpty()) {
                // Before 5.03 senders pass the barcode as a text field of the line.
                const QString key = attribute(m_xml, QStringLiteral("Идентиф")).toCaseFolded();
                // Keys are case-folded; one containing "штрих" or equal to one of the other four
                // takes the field's Значен as the barcode.
                if (key.contains(QStringLiteral("штрих")) || key == QStringLiteral("gtin") ||
                    key == QStringLiteral("ean") || key == QStringLiteral("шк") ||
                    key == QStringLiteral("гтин"))
                    m_line->barcode = attribute(m_xml, QStringLiteral("Значен"));
            } else if (name == QStringLiteral("БезНДС") && m_path.parent() == QStringLiteral("СумНал")) {
                // An explicit БезНДС counts as a stated VAT amount, leaving the line's VAT unset.
                m_lineVatStated = true;
            }
            return;
        }
        // The document's VAT total is not read here but from СумНалВсего text in readText.
        if (name == QStringLiteral("ВсегоОпл") && m_path.inside(QStringLiteral("ТаблСчФакт"))) {
            m_totalsSeen = true;
            m_document.totalWithoutVat = requiredTotal(QStringLiteral("СтТовБезНДСВсего"));
            m_document.totalWithVat = requiredTotal(QStringLiteral("СтТовУчНалВсего"));
        }
    }

    void readSeller(const QString& name)
    {
        UpdSeller& seller = m_document.seller;
        // An organisation gives name, INN and KPP in one element; an individual entrepreneur gives
        // the INN in СвИП and the name from the ФИО inside it.
        if (name == QStringLiteral("СвЮЛУч")) {
            seller.name = attribute(m_xml, QStringLiteral("НаимОрг"));
            seller.inn = attribute(m_xml, QStringLiteral("ИННЮЛ"));
            seller.kpp = attribute(m_xml, QStringLiteral("КПП"));
        } else if (name == QStringLiteral("СвИП")) {
            seller.inn = attribute(m_xml, QStringLiteral("ИННФЛ"));
        } else if (name == QStringLiteral("ФИО") && m_path.inside(QStringLiteral("СвИП"))) {
            // simplified() closes the gap of a missing part: a surname and first name alone give
            // "ИП " with the two words.
            const QString person = QStringList{attribute(m_xml, QStringLiteral("Фамилия")),
                                               attribute(m_xml, QStringLiteral("Имя")),
                                               attribute(m_xml, QStringLiteral("Отчество"))}
                                       .join(u' ')
                                       .simplified();
            seller.name = QStringLiteral("ИП ") + person;
        } else if (name == QStringLiteral("СвИнНеУч")) {
            seller.name = attribute(m_xml, QStringLiteral("НаимОрг"));
        } else if (name == QStringLiteral("АдрИнф") || name == QStringLiteral("АдрГАР") ||
                   name == QStringLiteral("АдрРФ")) {
            // The last address element met inside СвПрод decides the seller's address.
            seller.address = upd_values::addressText(m_xml.attributes());
        }
    }

    void startLine()
    {
        UpdLine line;
        // An unreadable or missing НомСтр gives 0, and the line then takes its position in the
        // file, counting from 1.
        line.number = attribute(m_xml, QStringLiteral("НомСтр")).toInt();
        line.name = attribute(m_xml, QStringLiteral("НаимТов"));
        line.unit = attribute(m_xml, QStringLiteral("НаимЕдИзм"));
        // Without a unit name the ОКЕИ code is turned into one.
        if (line.unit.isEmpty())
            line.unit = upd_values::unitOfOkei(attribute(m_xml, QStringLiteral("ОКЕИ_Тов")));
        if (line.number <= 0)
            line.number = m_document.lines.size() + 1;
        const QString label = lineLabel(line);
        const auto quantity = upd_values::decimal(attribute(m_xml, QStringLiteral("КолТов")));
        // A missing, non-numeric, zero or negative quantity is refused.
        if (!quantity || *quantity <= 0)
            throw UserError(label + QStringLiteral(": не указано количество"));
        line.quantity = quantities::toThousandths(*quantity);
        // Rounded to thousandths, a quantity such as 0.0004 becomes zero and is refused too.
        if (quantities::isZero(line.quantity))
            throw UserError(label + QStringLiteral(": количество меньше тысячной"));
        const auto price = upd_values::decimal(attribute(m_xml, QStringLiteral("ЦенаТов")));
        if (!price || *price < 0)
            throw UserError(label + QStringLiteral(": не указана цена"));
        line.price = *price;
        // The raw price text is kept for checkLine, whose tolerance depends on how many decimals
        // the price was written with.
        m_linePriceText = attribute(m_xml, QStringLiteral("ЦенаТов"));
        line.amountWithoutVat = lineAmount(label, QStringLiteral("СтТовБезНДС"), QStringLiteral("стоимость без НДС"));
        line.amountWithVat = lineAmount(label, QStringLiteral("СтТовУчНал"), QStringLiteral("стоимость с НДС"));
        const QString rate = attribute(m_xml, QStringLiteral("НалСт"));
        // An unknown rate gives no value at all; «без НДС» gives a value holding no percent.
        const auto percent = upd_values::vatRate(rate);
        if (!percent)
            throw UserError(label + QStringLiteral(": ставка НДС «%1» не поддерживается").arg(rate));
        line.vatPercent = *percent;
        // The line stays open until its СведТов ends; the flag is cleared so each line must state
        // its own VAT.
        m_line = line;
        m_lineVatStated = false;
    }

    void readText(const QString& text)
    {
        if (m_xml.tokenType() != QXmlStreamReader::Characters)
            return;
        // The amount inside <СумНал><СумНал>…</СумНал></СумНал> and <СумНалВсего><СумНал>…</СумНал>.
        const bool vatAmount = m_path.current() == QStringLiteral("СумНал") &&
                               (m_path.parent() == QStringLiteral("СумНал") ||
                                m_path.parent() == QStringLiteral("СумНалВсего"));
        if (!vatAmount)
            return;
        const auto amount = upd_values::money(text);
        // A VAT amount under СумНал belongs to the open line, one under СумНалВсего to the
        // document; the outer СумНал element's parent decides which.
        if (m_line && m_path.parent() == QStringLiteral("СумНал")) {
            if (!amount)
                throw UserError(lineLabel(*m_line) + QStringLiteral(": сумма НДС «%1» не читается").arg(text));
            m_line->vat = *amount;
            m_lineVatStated = true;
        } else if (m_path.parent() == QStringLiteral("СумНалВсего")) {
            if (!amount)
                throw UserError(QStringLiteral("Итог УПД: сумма НДС «%1» не читается").arg(text));
            m_document.totalVat = *amount;
        }
    }

    void finishLine()
    {
        if (!m_line)
            return;
        // A line whose VAT amount or БезНДС never appeared is refused when it closes.
        if (!m_lineVatStated)
            throw UserError(lineLabel(*m_line) + QStringLiteral(": не указана сумма НДС"));
        // The line's arithmetic is checked before it joins the document.
        upd_values::checkLine(*m_line, m_linePriceText);
        m_document.lines.append(*m_line);
        m_line.reset();
    }

    // The first non-empty attribute among the names, in their order; empty when none has a value.
    QString firstOf(const QStringList& names) const
    {
        for (const QString& name : names) {
            const QString value = attribute(m_xml, name);
            if (!value.isEmpty())
                return value;
        }
        return {};
    }

    // Money that is missing or unreadable is refused with the line's label and the named value.
    Money lineAmount(const QString& label, const QString& name, const QString& what) const
    {
        const auto amount = upd_values::money(attribute(m_xml, name));
        if (!amount)
            throw UserError(label + QStringLiteral(": не указана %1").arg(what));
        return *amount;
    }

    Money requiredTotal(const QString& name) const
    {
        const auto amount = upd_values::money(attribute(m_xml, name));
        if (!amount)
            throw UserError(QStringLiteral("Файл УПД повреждён: итог «%1» не читается").arg(name));
        return *amount;
    }

    // The path is pushed at every start element and popped at every end element, so it always
    // mirrors the reader's depth.
    QXmlStreamReader m_xml;
    Path m_path;
    UpdDocument m_document;
    std::optional<UpdLine> m_line;
    // The ЦенаТов text of the open line as written.
    QString m_linePriceText;
    bool m_lineVatStated = false;
    // Set once ВсегоОпл inside ТаблСчФакт has been read; read fails without it.
    bool m_totalsSeen = false;
};

} // namespace

namespace upd {

UpdDocument read(const QByteArray& bytes)
{
    // The encoding is checked on the raw bytes first, the XML is read next, and the document's
    // totals are compared with its lines only after every line has passed its own checks.
    checkEncoding(bytes);
    UpdDocument document = Reader(bytes).read();
    upd_values::checkTotals(document);
    return document;
}

} // namespace upd

} // namespace vildo

#include "main/lenientjsonarray.h"

#include <QJsonDocument>
#include <QStringDecoder>

namespace {

// The text of the bytes, by their byte-order mark (UTF-8 without one); sets replaced when bytes
// invalid in that encoding were replaced.
QString decode(const QByteArray& bytes, bool& replaced)
{
    const auto encoding = QStringConverter::encodingForData(bytes);
    QStringDecoder decoder(encoding.value_or(QStringConverter::Utf8));
    QString text = decoder.decode(bytes);
    replaced = decoder.hasError();
    return text;
}

class ElementSplitter
{
public:
    explicit ElementSplitter(QStringView text)
        : m_text(text)
    { }

    // Splits the array that the text begins with (after blanks) into its top-level elements.
    LenientJsonArray split()
    {
        LenientJsonArray array;
        qsizetype at = skipBlanks(0);
        if (at == m_text.size() || m_text.at(at) != u'[')
            return array;
        array.whole = true;
        qsizetype start = at + 1;
        int depth = 0;
        bool inString = false;
        bool escaped = false;
        for (at = start; at < m_text.size(); ++at) {
            const QChar c = m_text.at(at);
            if (inString) {
                if (escaped)
                    escaped = false;
                else if (c == u'\\')
                    escaped = true;
                else if (c == u'"')
                    inString = false;
            } else if (c == u'"') {
                inString = true;
            } else if (c == u'[' || c == u'{') {
                ++depth;
            } else if ((c == u']' || c == u'}') && depth > 0) {
                --depth;
            } else if (c == u']') {
                take(array, start, at, true);
                array.whole = array.whole && skipBlanks(at + 1) == m_text.size();
                return array;
            } else if (c == u',' && depth == 0) {
                take(array, start, at, false);
                start = at + 1;
            }
        }
        // Cut off before its closing bracket.
        take(array, start, m_text.size(), true);
        array.whole = false;
        return array;
    }

private:
    qsizetype skipBlanks(qsizetype at) const
    {
        while (at < m_text.size() && m_text.at(at).isSpace())
            ++at;
        return at;
    }

    // Appends the element between start and end, when it can be read; the last one of an array
    // may be empty (an empty array).
    void take(LenientJsonArray& array, qsizetype start, qsizetype end, bool last) const
    {
        const QStringView element = m_text.mid(start, end - start).trimmed();
        if (element.isEmpty() && last && array.elements.isEmpty())
            return;
        QJsonParseError error;
        const QJsonDocument document
            = QJsonDocument::fromJson(QByteArray("[") + element.toUtf8() + QByteArray("]"), &error);
        if (error.error != QJsonParseError::NoError || document.array().size() != 1) {
            array.whole = false;
            return;
        }
        array.elements.append(document.array().at(0));
    }

    QStringView m_text;
};

} // namespace

LenientJsonArray LenientJsonArray::read(const QByteArray& bytes)
{
    bool replaced = false;
    const QString text = decode(bytes, replaced);
    const QByteArray utf8 = text.toUtf8();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(utf8, &error);
    if (error.error == QJsonParseError::NoError && document.isArray())
        return {document.array(), !replaced};
    LenientJsonArray array = ElementSplitter(text).split();
    array.whole = array.whole && !replaced;
    return array;
}

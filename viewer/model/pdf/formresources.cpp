#include "viewer/model/pdf/formresources.h"

#include <set>
#include <string>
#include <vector>

#include <QFile>
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

namespace zelmora::Model {

namespace {

using Object = QPDFObjectHandle;

// Bounds the walk up a widget's parents and down the field tree: a hostile file may nest fields
// without end or in a cycle.
constexpr int maximumFieldDepth = 64;

bool isPdfSpace(char character)
{
    return character == ' ' || character == '\t' || character == '\n' || character == '\r'
        || character == '\f' || character == '\0';
}

// The font of a default appearance is the name two tokens before "Tf", read as Poppler reads it:
// tokens between white space, the name kept with its slash and without decoding.
void addFontNames(const std::string& appearance, std::set<std::string>& names)
{
    std::vector<std::string> tokens;
    std::size_t begin = 0;
    while (begin < appearance.size()) {
        if (isPdfSpace(appearance[begin])) {
            ++begin;
            continue;
        }
        std::size_t end = begin + 1;
        while (end < appearance.size() && !isPdfSpace(appearance[end])) {
            ++end;
        }
        tokens.push_back(appearance.substr(begin, end - begin));
        begin = end;
    }
    for (std::size_t i = 2; i < tokens.size(); ++i) {
        const std::string& name = tokens[i - 2];
        if (tokens[i] == "Tf" && name.size() > 1 && name[0] == '/') {
            names.insert(name);
        }
    }
}

bool hasFontDictionary(Object resources)
{
    return resources.isDictionary() && resources.getKey("/Font").isDictionary();
}

// What Poppler would stumble on: the fonts that default appearances name and the field resources
// without a /Font dictionary, gathered from the form's fields and the widgets of every page.
class FormResourceScan
{
public:
    explicit FormResourceScan(Object acroForm)
        : m_acroForm(acroForm)
    { }

    void scanFields()
    {
        readAppearance(m_acroForm);
        Object fields = m_acroForm.getKey("/Fields");
        if (fields.isArray()) {
            for (Object field : fields.getArrayAsVector()) {
                visit(field, 0);
            }
        }
    }

    // Widgets outside the field tree become fields of their own in Poppler, with the default
    // appearance of their parents. The page tree is walked without recursion: a hostile one may
    // be deep.
    void scanWidgets(Object pageTree)
    {
        std::vector<Object> nodes {pageTree};
        std::set<QPDFObjGen> seen;
        while (!nodes.empty()) {
            Object node = nodes.back();
            nodes.pop_back();
            if (!node.isDictionary()
                || (node.isIndirect() && !seen.insert(node.getObjGen()).second)) {
                continue;
            }
            Object kids = node.getKey("/Kids");
            if (kids.isArray()) {
                for (Object kid : kids.getArrayAsVector()) {
                    nodes.push_back(kid);
                }
                continue;
            }
            Object annotations = node.getKey("/Annots");
            if (annotations.isArray()) {
                for (Object annotation : annotations.getArrayAsVector()) {
                    visitWithParents(annotation);
                }
            }
        }
    }

    bool needsRepair()
    {
        return !m_fontNames.empty()
            && (!hasFontDictionary(m_acroForm.getKey("/DR")) || !m_fieldResources.empty());
    }

    // The form's fonts go last: a field may share the form's /DR.
    void repair(QPDF& pdf)
    {
        for (Object resources : m_fieldResources) {
            resources.replaceKey("/Font", Object::newDictionary());
        }

        Object resources = m_acroForm.getKey("/DR");
        if (hasFontDictionary(resources)) {
            return;
        }
        if (!resources.isDictionary()) {
            resources = Object::newDictionary();
            m_acroForm.replaceKey("/DR", resources);
        }
        Object helvetica = pdf.makeIndirectObject(Object::parse(
            "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"));
        Object fonts = Object::newDictionary();
        for (const std::string& name : m_fontNames) {
            fonts.replaceKey(name, helvetica);
        }
        resources.replaceKey("/Font", fonts);
    }

private:
    void visitWithParents(Object node)
    {
        for (int depth = 0; depth < maximumFieldDepth && node.isDictionary(); ++depth) {
            if (!visitNode(node)) {
                return;
            }
            node = node.getKey("/Parent");
        }
    }

    void visit(Object field, int depth)
    {
        if (depth >= maximumFieldDepth || !field.isDictionary() || !visitNode(field)) {
            return;
        }
        Object kids = field.getKey("/Kids");
        if (kids.isArray()) {
            for (Object kid : kids.getArrayAsVector()) {
                visit(kid, depth + 1);
            }
        }
    }

    // False when the node was seen before.
    bool visitNode(Object node)
    {
        if (node.isIndirect() && !m_visited.insert(node.getObjGen()).second) {
            return false;
        }
        readAppearance(node);
        Object resources = node.getKey("/DR");
        if (resources.isDictionary() && !resources.getKey("/Font").isDictionary()
            && (!resources.isIndirect() || m_resourcesSeen.insert(resources.getObjGen()).second)) {
            m_fieldResources.push_back(resources);
        }
        return true;
    }

    void readAppearance(Object node)
    {
        Object appearance = node.getKey("/DA");
        if (appearance.isString()) {
            addFontNames(appearance.getStringValue(), m_fontNames);
        }
    }

    Object m_acroForm;
    std::set<std::string> m_fontNames;
    std::vector<Object> m_fieldResources;
    std::set<QPDFObjGen> m_visited;
    std::set<QPDFObjGen> m_resourcesSeen;
};

QByteArray written(QPDF& pdf)
{
    QPDFWriter writer(pdf);
    writer.setOutputMemory();
    // The streams stay as the file has them; only the form's dictionaries change.
    writer.setDecodeLevel(qpdf_dl_none);
    writer.write();
    const std::shared_ptr<Buffer> buffer = writer.getBufferSharedPointer();
    return QByteArray(reinterpret_cast<const char*>(buffer->getBuffer()),
                      qsizetype(buffer->getSize()));
}

} // namespace

// qpdf reports every failure by exception; they end here, at the edge of the library, and the
// file is then read as it is.
QByteArray formWithSoundResources(const QString& filePath, const QByteArray& password)
{
#ifdef Q_OS_WIN
    // qpdf opens UTF-8 names through the wide-character API.
    const QByteArray name = filePath.toUtf8();
#else
    const QByteArray name = QFile::encodeName(filePath);
#endif
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processFile(name.constData(), password.isEmpty() ? nullptr : password.constData());

        Object acroForm = pdf.getRoot().getKey("/AcroForm");
        if (!acroForm.isDictionary()) {
            return {};
        }
        FormResourceScan scan(acroForm);
        scan.scanFields();
        scan.scanWidgets(pdf.getRoot().getKey("/Pages"));
        if (!scan.needsRepair()) {
            return {};
        }
        scan.repair(pdf);
        return written(pdf);
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace zelmora::Model

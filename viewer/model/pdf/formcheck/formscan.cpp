#include "viewer/model/pdf/formcheck/formscan.h"

#include "viewer/model/pdf/formcheck/formappearance.h"

#include <qpdf/QPDF.hh>

namespace zelmora::Model {

namespace {

using Object = QPDFObjectHandle;

// Bounds the walk up a widget's parents and down the field tree: a hostile file may nest fields
// without end or in a cycle.
constexpr int maximumFieldDepth = 64;

// The object that holds `child` when it is reached from `container`, held by `owner`.
QPDFObjGen ownerOf(Object child, QPDFObjGen containerOwner)
{
    return child.isIndirect() ? child.getObjGen() : containerOwner;
}

bool hasFontDictionary(Object resources)
{
    return resources.isDictionary() && resources.getKey("/Font").isDictionary();
}

// Signature field flags of the form: signatures exist, or the file is to be appended to only.
constexpr long long signatureFlags = 3;

} // namespace

FormScan::FormScan(QPDF& pdf)
    : m_pdf(pdf)
{
    Object root = pdf.getRoot();
    Object acroForm = root.getKey("/AcroForm");
    if (!acroForm.isDictionary()) {
        return;
    }
    m_acroForm = {acroForm, ownerOf(acroForm, root.getObjGen())};
    m_hasForm = true;
    m_formHasFonts = hasFontDictionary(acroForm.getKey("/DR"));
    Object flags = acroForm.getKey("/SigFlags");
    m_signed = (flags.isInteger() && (flags.getIntValue() & signatureFlags) != 0)
        || root.hasKey("/Perms");
}

bool FormScan::scan(const std::atomic_bool& cancel)
{
    if (!hasForm()) {
        return true;
    }

    Object formAppearance = m_acroForm.object.getKey("/DA");
    if (formAppearance.isString()) {
        m_formAppearance = formAppearance.getStringValue();
        if (hasAbsurdFontSize(m_formAppearance)) {
            m_appearanceFixes.push_back({m_acroForm, withAutomaticFontSizes(m_formAppearance)});
        }
    }

    Object fields = m_acroForm.object.getKey("/Fields");
    if (fields.isArray()) {
        const QPDFObjGen owner = ownerOf(fields, m_acroForm.owner);
        for (Object field : fields.getArrayAsVector()) {
            if (cancel.load(std::memory_order_relaxed)) {
                return false;
            }
            visitField({field, ownerOf(field, owner)}, Inherited(), 0, cancel);
        }
    }

    // Widgets outside the field tree become fields of their own in Poppler, with what their
    // parents hand down. The page tree is walked without recursion: a hostile one may be deep.
    std::vector<Object> nodes {m_pdf.getRoot().getKey("/Pages")};
    std::set<QPDFObjGen> pagesSeen;
    while (!nodes.empty()) {
        if (cancel.load(std::memory_order_relaxed)) {
            return false;
        }
        Object node = nodes.back();
        nodes.pop_back();
        if (!node.isDictionary()
            || (node.isIndirect() && !pagesSeen.insert(node.getObjGen()).second)) {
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
            const QPDFObjGen owner = ownerOf(annotations, node.getObjGen());
            for (Object annotation : annotations.getArrayAsVector()) {
                visitOrphanWidget({annotation, ownerOf(annotation, owner)});
            }
        }
    }
    return !cancel.load(std::memory_order_relaxed);
}

void FormScan::visitField(const FormObject& field, Inherited inherited, int depth,
                          const std::atomic_bool& cancel)
{
    Object node = field.object;
    if (node.isIndirect() && m_ancestors.count(node.getObjGen()) != 0) {
        m_fieldsLoop = true;
    }
    if (depth >= maximumFieldDepth || !node.isDictionary() || !firstVisit(node)
        || cancel.load(std::memory_order_relaxed)) {
        return;
    }
    readNode(field, inherited);

    Object kids = node.getKey("/Kids");
    if (!kids.isArray() || kids.getArrayNItems() == 0) {
        checkParents(node);
        readTerminal(field, inherited);
        return;
    }
    if (node.isIndirect()) {
        m_ancestors.insert(node.getObjGen());
    }
    const QPDFObjGen owner = ownerOf(kids, field.owner);
    for (Object kid : kids.getArrayAsVector()) {
        visitField({kid, ownerOf(kid, owner)}, inherited, depth + 1, cancel);
    }
    if (node.isIndirect()) {
        m_ancestors.erase(node.getObjGen());
    }
}

// A widget annotation that the field tree does not reach: what it inherits is read up its chain
// of parents, from the top down.
void FormScan::visitOrphanWidget(const FormObject& widget)
{
    Object node = widget.object;
    if (!node.isDictionary() || !firstVisit(node)) {
        return;
    }
    checkParents(node);

    std::vector<FormObject> chain {widget};
    std::set<QPDFObjGen> seen;
    Object parent = node.getKey("/Parent");
    QPDFObjGen owner = widget.owner;
    while (parent.isDictionary() && int(chain.size()) < maximumFieldDepth
           && (!parent.isIndirect() || seen.insert(parent.getObjGen()).second)) {
        owner = ownerOf(parent, owner);
        chain.push_back({parent, owner});
        parent = parent.getKey("/Parent");
    }

    Inherited inherited;
    for (auto link = chain.rbegin(); link != chain.rend(); ++link) {
        readNode(*link, inherited);
    }
    if (node.getKey("/Subtype").isNameAndEquals("/Widget")) {
        readTerminal(widget, inherited);
    }
}

// What a node hands down; an absurd size of its appearance is fixed once, wherever it is met.
void FormScan::readNode(const FormObject& holder, Inherited& inherited)
{
    Object node = holder.object;

    Object type = node.getKey("/FT");
    if (type.isName()) {
        inherited.type = type.getName();
    }

    Object appearance = node.getKey("/DA");
    if (appearance.isString()) {
        inherited.appearance = appearance.getStringValue();
        inherited.hasAppearance = true;
        if (hasAbsurdFontSize(inherited.appearance)
            && (!node.isIndirect() || m_fixedAppearances.insert(node.getObjGen()).second)) {
            m_appearanceFixes.push_back({holder, withAutomaticFontSizes(inherited.appearance)});
        }
    }

    Object partialName = node.getKey("/T");
    if (partialName.isString()) {
        const std::string part = partialName.getUTF8Value();
        inherited.name = inherited.name.empty() ? part : inherited.name + '.' + part;
    }

    Object resources = node.getKey("/DR");
    if (resources.isDictionary() && !resources.getKey("/Font").isDictionary()) {
        inherited.resources.push_back({resources, ownerOf(resources, holder.owner)});
    }

    // A signature field with a value has signed the file.
    if (inherited.type == "/Sig" && node.hasKey("/V")) {
        m_signed = true;
    }
}

// A text field whose appearance names a font: Poppler must find the font in the field's own
// resources or in the form's when a character is written.
void FormScan::readTerminal(const FormObject& holder, const Inherited& inherited)
{
    if (inherited.type != "/Tx") {
        return;
    }
    const std::string& appearance
        = inherited.hasAppearance ? inherited.appearance : m_formAppearance;
    if (hasAbsurdFontSize(appearance)) {
        m_fieldsWithAbsurdSizes.insert(inherited.name);
    }

    const std::vector<std::string> fonts = appearanceFontNames(appearance);
    if (fonts.empty()) {
        return;
    }
    Object node = holder.object;
    Object ownResources = node.getKey("/DR");
    const bool withoutFonts = !inherited.resources.empty();
    if (!withoutFonts && ownResources.isDictionary()) {
        return;
    }
    if (!withoutFonts && m_formHasFonts) {
        return;
    }

    m_fieldsWithoutFonts.insert(inherited.name);
    for (const FormObject& resources : inherited.resources) {
        Object dictionary = resources.object;
        if (!dictionary.isIndirect() || m_fixedResources.insert(dictionary.getObjGen()).second) {
            m_resourcesWithoutFonts.push_back(resources);
        }
    }
    if (!m_formHasFonts) {
        m_fontsForForm.insert(fonts.begin(), fonts.end());
    }
}

// Each node's chain is walked once: what is known to end is not walked again, so that a form of
// many fields under long chains costs no more than its nodes.
void FormScan::checkParents(const QPDFObjectHandle& node)
{
    std::set<QPDFObjGen> chain;
    bool loops = false;
    for (Object link = node; link.isDictionary(); link = link.getKey("/Parent")) {
        if (!link.isIndirect()) {
            continue;
        }
        const QPDFObjGen at = link.getObjGen();
        if (m_endingChains.count(at) != 0) {
            break;
        }
        if (m_loopingChains.count(at) != 0 || !chain.insert(at).second) {
            loops = true;
            break;
        }
    }
    m_fieldsLoop = m_fieldsLoop || loops;
    (loops ? m_loopingChains : m_endingChains).merge(chain);
}

bool FormScan::firstVisit(const QPDFObjectHandle& node)
{
    return !node.isIndirect() || m_visited.insert(node.getObjGen()).second;
}

} // namespace zelmora::Model

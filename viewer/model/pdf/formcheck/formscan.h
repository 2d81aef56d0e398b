#pragma once

#include <atomic>
#include <set>
#include <string>
#include <vector>

#include <qpdf/QPDFObjGen.hh>
#include <qpdf/QPDFObjectHandle.hh>

class QPDF;

namespace zelmora::Model {

// An object of the form as qpdf reads it, with the indirect object that holds it: the object
// that a change of it rewrites.
struct FormObject
{
    QPDFObjectHandle object;
    QPDFObjGen owner;
};

// What Poppler 22.12 stumbles on in a form, read with qpdf from its fields and from the widgets
// of every page:
// - a default appearance (/DA) whose font size no layout can use (below 0, beyond 1000 points,
//   not a number): Poppler lays the text of a field out at that size when it makes an appearance;
// - a text field whose default appearance names a font while its own resources (/DR) are missing
//   and the form's /DR holds no /Font dictionary: the first character written makes Poppler read
//   through a null pointer;
// - a text field whose own /DR (or a parent's) holds no /Font dictionary: a character outside the
//   encoding of the appearance font makes Poppler add a font to the form and then abort adding it
//   to the field.
// Buttons and choice fields are written without fonts being added, so only their sizes count.
//
// Fields nested without end or in a cycle are followed to a bounded depth, each object once. A
// cycle is noted: a field whose chain of parents loops makes Poppler walk it for ever when the
// field's fully qualified name is asked.
// Runs on the thread of the check; the walk stops early when `cancel` is set.
class FormScan
{
public:
    // A default appearance with its absurd sizes made automatic (0).
    struct AppearanceFix
    {
        FormObject holder;
        std::string appearance;
    };

    // The /AcroForm dictionary of the document's catalogue; null when it has none.
    explicit FormScan(QPDF& pdf);

    // False when cancelled.
    bool scan(const std::atomic_bool& cancel);

    bool hasForm() const { return m_hasForm; }
    // A field holds a signature value, the form says that signatures exist (/SigFlags) or the
    // catalogue carries permissions that a signature guards (/Perms).
    bool isSigned() const { return m_signed; }

    const std::vector<AppearanceFix>& appearanceFixes() const { return m_appearanceFixes; }
    // Field resources without a /Font dictionary, as text fields see them.
    const std::vector<FormObject>& resourcesWithoutFonts() const { return m_resourcesWithoutFonts; }
    // The fonts that text fields name while the form's /DR has no /Font dictionary for them.
    const std::set<std::string>& fontsForForm() const { return m_fontsForForm; }
    const FormObject& acroForm() const { return m_acroForm; }

    // Fully qualified names (UTF-8) of the text fields that Poppler could not write as they stand,
    // and of those whose default appearance asks for an absurd size.
    const std::set<std::string>& fieldsWithoutFonts() const { return m_fieldsWithoutFonts; }
    const std::set<std::string>& fieldsWithAbsurdSizes() const { return m_fieldsWithAbsurdSizes; }

    // A field is its own ancestor through /Kids, or the chain of parents of a field or widget
    // comes back to itself.
    bool fieldsLoop() const { return m_fieldsLoop; }

    bool needsFontRepair() const
    {
        return !m_fontsForForm.empty() || !m_resourcesWithoutFonts.empty();
    }

private:
    // What a field passes on to its kids.
    struct Inherited
    {
        std::string type;
        std::string appearance;
        bool hasAppearance = false;
        std::string name;
        std::vector<FormObject> resources;
    };

    void visitField(const FormObject& field, Inherited inherited, int depth,
                    const std::atomic_bool& cancel);
    void visitOrphanWidget(const FormObject& widget);
    void readNode(const FormObject& node, Inherited& inherited);
    void readTerminal(const FormObject& node, const Inherited& inherited);
    bool firstVisit(const QPDFObjectHandle& node);
    void checkParents(const QPDFObjectHandle& node);

    QPDF& m_pdf;
    FormObject m_acroForm;
    bool m_hasForm = false;
    std::string m_formAppearance;
    bool m_formHasFonts = false;
    bool m_signed = false;
    std::vector<AppearanceFix> m_appearanceFixes;
    std::vector<FormObject> m_resourcesWithoutFonts;
    std::set<std::string> m_fontsForForm;
    std::set<std::string> m_fieldsWithoutFonts;
    std::set<std::string> m_fieldsWithAbsurdSizes;
    bool m_fieldsLoop = false;
    std::set<QPDFObjGen> m_visited;
    // The fields being visited, from the top of the tree down.
    std::set<QPDFObjGen> m_ancestors;
    // Nodes whose chain of parents is known to end, and those whose chain comes to a loop.
    std::set<QPDFObjGen> m_endingChains;
    std::set<QPDFObjGen> m_loopingChains;
    std::set<QPDFObjGen> m_fixedAppearances;
    std::set<QPDFObjGen> m_fixedResources;
};

} // namespace zelmora::Model

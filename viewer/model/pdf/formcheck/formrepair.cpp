/*
 * Applies the edits a FormScan called for to the objects qpdf holds in memory. Each function
 * returns the numbers of the indirect objects whose saved bytes change. repairAppearances puts
 * corrected /DA strings in place. repairFonts gives each scanned resource dictionary an empty
 * /Font, then fills the form's /DR with indirect standard Type1 fonts under the names the scan
 * lists.
 */
#include "viewer/model/pdf/formcheck/formrepair.h"

#include "viewer/model/pdf/formcheck/formscan.h"

#include <map>
#include <string>

#include <qpdf/QPDF.hh>

namespace zelmora::Model {

namespace {

using Object = QPDFObjectHandle;

// The standard fonts by the names that forms give them: their own, and the short names that form
// tools write into default appearances.
const std::map<std::string, std::string>& standardFontNames()
{
    static const std::map<std::string, std::string> names = [] {
        const char* const fonts[][2] = {
            {"/Helv", "Helvetica"},
            {"/HeBo", "Helvetica-Bold"},
            {"/HeOb", "Helvetica-Oblique"},
            {"/HeBO", "Helvetica-BoldOblique"},
            {"/Cour", "Courier"},
            {"/CoBo", "Courier-Bold"},
            {"/CoOb", "Courier-Oblique"},
            {"/CoBO", "Courier-BoldOblique"},
            {"/TiRo", "Times-Roman"},
            {"/TiBo", "Times-Bold"},
            {"/TiIt", "Times-Italic"},
            {"/TiBI", "Times-BoldItalic"},
            {"/Symb", "Symbol"},
            {"/ZaDb", "ZapfDingbats"},
        };
        std::map<std::string, std::string> byName;
        for (const auto& font : fonts) {
            byName.emplace(font[0], font[1]);
            // Each font is found both by its short form name and by its own name with a slash; for
            // example, "/HeBo" and "/Helvetica-Bold" both give "Helvetica-Bold".
            byName.emplace(std::string("/") + font[1], font[1]);
        }
        return byName;
    }();
    return names;
}

std::string standardFontFor(const std::string& name)
{
    const auto font = standardFontNames().find(name);
    // An unknown name falls back to Helvetica, so every listed name gets some font.
    return font != standardFontNames().end() ? font->second : std::string("Helvetica");
}

// Symbol and ZapfDingbats draw with their own encodings; the others with the one Poppler writes
// typed text in.
Object standardFont(const std::string& baseFont)
{
    std::string dictionary = "<< /Type /Font /Subtype /Type1 /BaseFont /" + baseFont;
    if (baseFont != "Symbol" && baseFont != "ZapfDingbats") {
        dictionary += " /Encoding /WinAnsiEncoding";
    }
    return Object::parse(dictionary + " >>");
}

} // namespace

std::set<QPDFObjGen> repairAppearances(const FormScan& scan)
{
    std::set<QPDFObjGen> changed;
    for (const FormScan::AppearanceFix& fix : scan.appearanceFixes()) {
        // The handle refers to the document's own dictionary, so replacing the key changes the
        // document held in memory.
        Object holder = fix.holder.object;
        holder.replaceKey("/DA", Object::newString(fix.appearance));
        // The owner is recorded, because the object whose bytes must be written again is the
        // indirect one holding this dictionary.
        changed.insert(fix.holder.owner);
    }
    return changed;
}

// The form's fonts go last: a field may share the form's /DR.
std::set<QPDFObjGen> repairFonts(QPDF& pdf, const FormScan& scan)
{
    std::set<QPDFObjGen> changed;
    for (const FormObject& resources : scan.resourcesWithoutFonts()) {
        Object dictionary = resources.object;
        dictionary.replaceKey("/Font", Object::newDictionary());
        changed.insert(resources.owner);
    }
    if (scan.fontsForForm().empty()) {
        return changed;
    }

    Object acroForm = scan.acroForm().object;
    Object resources = acroForm.getKey("/DR");
    QPDFObjGen owner = scan.acroForm().owner;
    // A /DR that is its own indirect object is saved by itself, while a direct one is saved with
    // the AcroForm. A missing or non-dictionary /DR is replaced by a new direct one.
    if (resources.isDictionary()) {
        if (resources.isIndirect()) {
            owner = resources.getObjGen();
        }
    } else {
        resources = Object::newDictionary();
        acroForm.replaceKey("/DR", resources);
    }
    changed.insert(owner);

    // made keeps one indirect font per base font, so "/Helv" and "/Helvetica" share a single
    // Helvetica object, which is added to changed once.
    std::map<std::string, Object> made;
    Object fonts = Object::newDictionary();
    for (const std::string& name : scan.fontsForForm()) {
        const std::string baseFont = standardFontFor(name);
        auto font = made.find(baseFont);
        if (font == made.end()) {
            font = made.emplace(baseFont, pdf.makeIndirectObject(standardFont(baseFont))).first;
            changed.insert(font->second.getObjGen());
        }
        fonts.replaceKey(name, font->second);
    }
    resources.replaceKey("/Font", fonts);
    return changed;
}

} // namespace zelmora::Model

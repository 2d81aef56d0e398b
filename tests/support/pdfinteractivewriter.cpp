/*
 * Turns PdfBuilder's annotations, form fields and radio groups into object bodies in a shared
 * PdfObjectTable and returns the widget references a page lists in /Annots. Each field or group
 * written also appends its top-level reference to m_fields, which acroForm turns into /Fields, so
 * acroForm must come after the last write. When an object has to name its children before their
 * numbers exist, it is reserved first and filled with set once the kids are added. All button
 * widgets share one pair of appearance streams, made on first use. Areas measured from the page
 * top are flipped with pageHeight.
 */
#include "tests/support/pdfinteractivewriter.h"

namespace zelmora::Test {

namespace {

using PdfSyntax::literalString;
using PdfSyntax::number;
using PdfSyntax::rectangle;
using PdfSyntax::ref;
using PdfSyntax::stream;
using PdfSyntax::textString;

// Field flags (/Ff) by bit.
constexpr int readOnlyFlag = 1 << 0;
constexpr int multilineFlag = 1 << 12;
constexpr int passwordFlag = 1 << 13;
constexpr int noToggleToOffFlag = 1 << 14;
constexpr int radioFlag = 1 << 15;
constexpr int pushButtonFlag = 1 << 16;
constexpr int comboFlag = 1 << 17;
constexpr int fileSelectFlag = 1 << 20;
constexpr int multiSelectFlag = 1 << 21;
constexpr int combFlag = 1 << 24;

// Annotation flags (/F): hidden, or printed like any visible widget.
constexpr int hiddenAnnotationFlag = 1 << 1;
constexpr int printAnnotationFlag = 1 << 2;

const char* const defaultAppearance = "(/Helv 10 Tf 0 g)";

QByteArray subtype(PdfBuilder::AnnotationKind kind)
{
    switch (kind) {
    case PdfBuilder::AnnotationKind::Note:
        return "/Text /Name /Comment";
    case PdfBuilder::AnnotationKind::Highlight:
        return "/Highlight /C [1 1 0]";
    case PdfBuilder::AnnotationKind::Square:
        return "/Square /C [1 0 0]";
    case PdfBuilder::AnnotationKind::FileAttachment:
        return "/FileAttachment /Name /PushPin";
    }
    return {};
}

// Upper-left, upper-right, lower-left, lower-right, in PDF space.
QByteArray quadPoints(const QRectF& area, qreal pageHeight)
{
    const QByteArray left = number(area.left());
    const QByteArray right = number(area.right());
    // Y is flipped to PDF's bottom-up space: with pageHeight 792 and area.top 100, the upper edge
    // is written as 692.
    const QByteArray top = number(pageHeight - area.top());
    const QByteArray bottom = number(pageHeight - area.bottom());
    return '[' + left + ' ' + top + ' ' + right + ' ' + top + ' ' + left + ' ' + bottom + ' '
        + right + ' ' + bottom + ']';
}

QByteArray fieldType(PdfBuilder::FieldKind kind)
{
    switch (kind) {
    case PdfBuilder::FieldKind::Text:
    case PdfBuilder::FieldKind::MultilineText:
    case PdfBuilder::FieldKind::PasswordText:
    case PdfBuilder::FieldKind::FileSelect:
    case PdfBuilder::FieldKind::CombText:
        return "/Tx";
    case PdfBuilder::FieldKind::CheckBox:
    case PdfBuilder::FieldKind::PushButton:
        return "/Btn";
    case PdfBuilder::FieldKind::ComboBox:
    case PdfBuilder::FieldKind::ListBox:
        return "/Ch";
    case PdfBuilder::FieldKind::Signature:
        return "/Sig";
    }
    return {};
}

// Kinds that return early never get the multi-select bit; the rest, combo box included, get it
// whenever field.multiSelect is set. Example: a read-only multi-select combo box gives 1 | 131072
// | 2097152 = 2228225. A result of 0 makes write() leave /Ff out.
int fieldFlags(const PdfBuilder::FormField& field)
{
    int flags = field.readOnly ? readOnlyFlag : 0;
    switch (field.kind) {
    case PdfBuilder::FieldKind::MultilineText:
        return flags | multilineFlag;
    case PdfBuilder::FieldKind::PasswordText:
        return flags | passwordFlag;
    case PdfBuilder::FieldKind::FileSelect:
        return flags | fileSelectFlag;
    case PdfBuilder::FieldKind::CombText:
        return flags | combFlag;
    case PdfBuilder::FieldKind::PushButton:
        return flags | pushButtonFlag;
    case PdfBuilder::FieldKind::ComboBox:
        flags |= comboFlag;
        break;
    default:
        break;
    }
    return field.multiSelect ? flags | multiSelectFlag : flags;
}

QByteArray appearanceFont(const PdfBuilder::FormField& field)
{
    return field.font.isEmpty() ? QByteArray("/Helv") : field.font;
}

// /Opt lists every choice; /V is one string for a single selection, an array for several and
// absent for none. An index outside choices yields an empty string through QList::value. Example:
// choices A, B with selected {1} give " /Opt [ (A) (B) ] /V (B)".
QByteArray choiceEntries(const PdfBuilder::FormField& field)
{
    QByteArray options;
    for (const QString& choice : field.choices) {
        options += ' ' + textString(choice);
    }
    QByteArray values;
    for (const int index : field.selected) {
        values += ' ' + textString(field.choices.value(index));
    }
    QByteArray entries = " /Opt [" + options + " ]";
    if (field.selected.size() == 1) {
        entries += " /V" + values;
    } else if (!field.selected.isEmpty()) {
        entries += " /V [" + values + " ]";
    }
    return entries;
}

} // namespace

PdfInteractiveWriter::PdfInteractiveWriter(PdfObjectTable& objects, int font)
    : m_objects(objects)
    , m_font(font)
{ }

// Annotations are not fields, so m_fields is untouched. A file attachment adds its embedded-file
// stream first, so the stream gets the lower number and /EF refers back to it.
QByteArray PdfInteractiveWriter::write(const PdfBuilder::Annotation& annotation, qreal pageHeight)
{
    QByteArray dictionary = "<< /Type /Annot /Subtype " + subtype(annotation.kind) + " /Rect "
        + rectangle(annotation.area, pageHeight) + " /Contents " + textString(annotation.contents);
    if (annotation.kind == PdfBuilder::AnnotationKind::Highlight) {
        dictionary += " /QuadPoints " + quadPoints(annotation.area, pageHeight);
    }
    if (annotation.kind == PdfBuilder::AnnotationKind::FileAttachment) {
        const int file = m_objects.add(stream(annotation.data, "/Type /EmbeddedFile"));
        const QByteArray name = textString(annotation.fileName);
        dictionary += " /FS << /Type /Filespec /F " + name + " /UF " + name + " /EF << /F "
            + ref(file) + " >> >>";
    }
    return ' ' + ref(m_objects.add(dictionary + " >>"));
}

QByteArray PdfInteractiveWriter::write(const PdfBuilder::FormField& field, int pageObject,
                                       qreal pageHeight)
{
    using AppearanceAt = PdfBuilder::AppearanceAt;

    // `entries` holds what belongs to the field and `widgetEntries` what belongs to each widget,
    // so they can share one object or be split between a field and its kids below.
    QByteArray entries = " /FT " + fieldType(field.kind) + " /T " + textString(field.name);
    const int flags = fieldFlags(field);
    if (flags != 0) {
        entries += " /Ff " + QByteArray::number(flags);
    }

    QByteArray widgetEntries;
    const QByteArray appearance
        = "/DA (" + appearanceFont(field) + ' ' + field.fontSize + " Tf 0 g)";
    QByteArray parentAppearance;
    switch (field.kind) {
    case PdfBuilder::FieldKind::Text:
    case PdfBuilder::FieldKind::MultilineText:
    case PdfBuilder::FieldKind::PasswordText:
    case PdfBuilder::FieldKind::FileSelect:
    case PdfBuilder::FieldKind::CombText:
        // For text kinds appearanceAt puts /DA on the field, on the parent, or for any other value
        // nowhere; Parent without a parentName drops it.
        if (field.appearanceAt == AppearanceAt::Field) {
            entries += ' ' + appearance;
        } else if (field.appearanceAt == AppearanceAt::Parent) {
            parentAppearance = ' ' + appearance;
        }
        entries += " /V " + textString(field.text);
        if (field.maximumLength >= 0) {
            entries += " /MaxLen " + QByteArray::number(field.maximumLength);
        }
        if (!field.resources.isEmpty()) {
            entries += " /DR " + field.resources;
        }
        break;
    case PdfBuilder::FieldKind::CheckBox: {
        // The state is written as the field's /V and as each widget's /AS, whose /AP names /Yes as
        // the on state; /DA and the /MK caption appear only when a font is named.
        const QByteArray state = field.checked ? "/Yes" : "/Off";
        entries += " /V " + state;
        if (!field.font.isEmpty()) {
            entries += ' ' + appearance + " /MK << /CA (4) >>";
        }
        widgetEntries += " /AS " + state + buttonAppearances("/Yes");
        break;
    }
    case PdfBuilder::FieldKind::PushButton:
        entries += " /MK << /CA " + textString(field.name) + " >>";
        break;
    case PdfBuilder::FieldKind::ComboBox:
    case PdfBuilder::FieldKind::ListBox:
        entries += " /DA " + QByteArray(defaultAppearance) + choiceEntries(field);
        break;
    case PdfBuilder::FieldKind::Signature:
        break;
    }

    // Widget `index` moves down the page by index times its height plus 10 points: a 20-point-high
    // area at index 2 lands 60 points lower.
    const auto widget = [&](int index) {
        QRectF area = field.area;
        area.translate(0.0, index * (area.height() + 10.0));
        return "/Type /Annot /Subtype /Widget /Rect " + rectangle(area, pageHeight) + " /F "
            + QByteArray::number(field.hidden ? hiddenAnnotationFlag : printAnnotationFlag) + " /P "
            + ref(pageObject) + widgetEntries;
    };

    // The parent's number is reserved before the field exists so the field can name it in /Parent;
    // 0 means no parent, since object numbers start at 1.
    const int parent = field.parentName.isEmpty() ? 0 : m_objects.reserve();
    const QByteArray parentEntry = parent != 0 ? " /Parent " + ref(parent) : QByteArray();
    int top = 0;
    QByteArray widgets;
    // With no widget count the field and its only widget are one merged object, which is also the
    // returned reference. Otherwise the field is reserved, each widget carries just widget entries
    // plus /Parent, and the field body is set last with the collected /Kids.
    if (field.widgets == 0) {
        top = m_objects.add("<< " + widget(0) + entries + parentEntry + " >>");
        widgets = ' ' + ref(top);
    } else {
        top = m_objects.reserve();
        for (int index = 0; index < field.widgets; ++index) {
            widgets
                += ' ' + ref(m_objects.add("<< " + widget(index) + " /Parent " + ref(top) + " >>"));
        }
        m_objects.set(top, "<<" + entries + parentEntry + " /Kids [" + widgets + " ] >>");
    }
    // The parent then becomes the top-level field in /Fields with this field as its only kid; each
    // call makes its own parent, even for a repeated name.
    if (parent != 0) {
        m_objects.set(parent,
                      "<< /T " + textString(field.parentName) + parentAppearance + " /Kids [ "
                          + ref(top) + " ] >>");
        top = parent;
    }
    m_fields += ' ' + ref(top);
    return widgets;
}

QByteArray PdfInteractiveWriter::write(const PdfBuilder::RadioGroup& group, int pageObject,
                                       qreal pageHeight)
{
    const int parent = m_objects.reserve();

    QByteArray kids;
    for (qsizetype index = 0; index < group.areas.size(); ++index) {
        // Kids are named by 1-based position while group.checked is 0-based: checked 1 gives the
        // second kid /AS /2 and the parent /V /2, the rest /Off; a negative checked leaves
        // everything at /Off.
        const QByteArray name = QByteArray::number(index + 1);
        const QByteArray state = index == group.checked ? '/' + name : QByteArray("/Off");
        kids += ' '
            + ref(m_objects.add("<< /Type /Annot /Subtype /Widget /Parent " + ref(parent) + " /T "
                                + literalString(name) + " /Rect "
                                + rectangle(group.areas.at(index), pageHeight) + " /F "
                                + QByteArray::number(printAnnotationFlag) + " /P " + ref(pageObject)
                                + " /AS " + state + buttonAppearances('/' + name) + " >>"));
    }

    const QByteArray value
        = group.checked >= 0 ? '/' + QByteArray::number(group.checked + 1) : QByteArray("/Off");
    m_objects.set(parent,
                  "<< /FT /Btn /Ff " + QByteArray::number(radioFlag | noToggleToOffFlag) + " /T "
                      + textString(group.name) + " /V " + value + " /Kids [" + kids + " ] >>");
    m_fields += ' ' + ref(parent);
    return kids;
}

// With resources unset, /DR names m_font as /Helv; an empty given value leaves /DR out. A given
// appearance must be a whole PDF string, parentheses included.
QByteArray PdfInteractiveWriter::acroForm(const std::optional<QByteArray>& resources,
                                          const QByteArray& appearance,
                                          const QByteArray& entries) const
{
    if (m_fields.isEmpty()) {
        return {};
    }
    const QByteArray dictionary = resources.value_or("<< /Font << /Helv " + ref(m_font) + " >> >>");
    return " /AcroForm << /Fields [" + m_fields + " ] /DA "
        + (appearance.isEmpty() ? QByteArray(defaultAppearance) : appearance)
        + (dictionary.isEmpty() ? QByteArray() : " /DR " + dictionary) + entries + " >>";
}

// The first call adds two 10 by 10 form XObjects, a square filled 2 points in for on and an empty
// stream for off; later buttons reuse them and only the on name varies. Example: "/Yes" with
// objects 5 and 6 gives " /AP << /N << /Yes 5 0 R /Off 6 0 R >> >>".
QByteArray PdfInteractiveWriter::buttonAppearances(const QByteArray& on)
{
    if (m_onAppearance == 0) {
        const QByteArray box = "/Type /XObject /Subtype /Form /BBox [0 0 10 10]";
        m_onAppearance = m_objects.add(stream("0 g 2 2 6 6 re f", box));
        m_offAppearance = m_objects.add(stream({}, box));
    }
    return " /AP << /N << " + on + ' ' + ref(m_onAppearance) + " /Off " + ref(m_offAppearance)
        + " >> >>";
}

} // namespace zelmora::Test

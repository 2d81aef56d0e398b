/*
 * Builds the two-page interactive test PDF through PdfBuilder, and reads values back out of such a
 * file through Poppler. writeInteractiveFixture() puts text, a link, four annotations, fourteen
 * fields stacked 30 points apart and a radio group on page one, then a text-only page two, and
 * saves. interactiveValues() opens a file and collects the first page's annotation contents under
 * fixed keys. It also collects each field's value, as text from valueOf(), under the field's name,
 * so a test can compare a saved file with the fixture as one map.
 */
#include "tests/viewer/model/pdf/interactivefixture.h"

#include "tests/support/pdfbuilder.h"

#include <memory>

#include <poppler-annotation.h>
#include <poppler-form.h>
#include <poppler-qt6.h>

namespace zelmora::Test {

QByteArray attachmentData()
{
    // Appends 0 through 255 in order, so the result is 256 bytes and byte i holds value i.
    QByteArray data;
    for (int value = 0; value < 256; ++value) {
        data.append(char(value));
    }
    return data;
}

QString writeInteractiveFixture(const QString& folder)
{
    using Builder = PdfBuilder;
    using Kind = Builder::FieldKind;

    Builder builder;
    const int page = builder.addPage();
    builder.addText(page, {72, 72}, 12, QStringLiteral("Interactive page"));
    builder.addUriLink(page, {72, 90, 100, 14}, QStringLiteral("https://example.org"));
    builder.addAnnotation(
        page, {Builder::AnnotationKind::Note, {300, 60, 20, 20}, QStringLiteral("A note"), {}, {}});
    builder.addAnnotation(page,
                          {Builder::AnnotationKind::Highlight,
                           {72, 60, 90, 14},
                           QStringLiteral("A highlight"),
                           {},
                           {}});
    builder.addAnnotation(page,
                          {Builder::AnnotationKind::FileAttachment,
                           {340, 60, 20, 20},
                           QStringLiteral("An attachment"),
                           QStringLiteral("report.txt"),
                           attachmentData()});
    builder.addAnnotation(
        page,
        {Builder::AnnotationKind::Square, {380, 60, 20, 20}, QStringLiteral("A square"), {}, {}});

    qreal top = 120;
    // Every field is 200 by 20 at x 72, and each call moves the next one down 30: "name" sits at
    // 120, "address" at 150, and after all fourteen fields top is 540 for the radio row.
    const auto addField = [&](Builder::FormField field) {
        field.area = QRectF(72, top, 200, 20);
        top += 30;
        builder.addFormField(page, field);
    };

    Builder::FormField text;
    text.name = QStringLiteral("name");
    text.text = QStringLiteral("Ada");
    text.maximumLength = 20;
    addField(text);

    Builder::FormField field;
    field.kind = Kind::MultilineText;
    field.name = QStringLiteral("address");
    field.text = QStringLiteral("Main Street\n1");
    addField(field);

    // Resets the text and maximum length left over from "address"; otherwise "secret" would
    // inherit them.
    field = {};
    field.kind = Kind::PasswordText;
    field.name = QStringLiteral("secret");
    addField(field);

    // Reuses the reset password field; only kind and name change, so the other defaults stay
    // empty.
    field.kind = Kind::FileSelect;
    field.name = QStringLiteral("upload");
    addField(field);

    field.kind = Kind::Text;
    field.name = QStringLiteral("hidden");
    field.hidden = true;
    addField(field);

    // Clears hidden before setting readOnly, so "fixed" is visible but locked.
    field.name = QStringLiteral("fixed");
    field.hidden = false;
    field.readOnly = true;
    addField(field);

    // Reset so the read-only flag from "fixed" does not carry into "agree".
    field = {};
    field.kind = Kind::CheckBox;
    field.name = QStringLiteral("agree");
    field.checked = true;
    addField(field);

    // Keeps checked from "agree", so "locked" is a checked read-only box.
    field.name = QStringLiteral("locked");
    field.readOnly = true;
    addField(field);

    field = {};
    field.kind = Kind::PushButton;
    field.name = QStringLiteral("submit");
    addField(field);

    // Builds on the push button's reset state; only kind, name, choices and selection are set.
    field.kind = Kind::ComboBox;
    field.name = QStringLiteral("colour");
    field.choices
        = QStringList {QStringLiteral("red"), QStringLiteral("green"), QStringLiteral("blue")};
    field.selected = {1};
    addField(field);

    field.name = QStringLiteral("size");
    field.choices = QStringList {QStringLiteral("S"), QStringLiteral("M"), QStringLiteral("L")};
    // An empty selection leaves "size" with no choice; the kind and multiSelect carry over from
    // "colour".
    field.selected = {};
    addField(field);

    field.kind = Kind::ListBox;
    field.name = QStringLiteral("toppings");
    field.choices
        = QStringList {QStringLiteral("ham"), QStringLiteral("olives"), QStringLiteral("cheese")};
    field.selected = {0, 2};
    field.multiSelect = true;
    addField(field);

    field.name = QStringLiteral("single");
    field.choices
        = QStringList {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")};
    field.selected = {};
    // Turned off again after "toppings", so "single" allows one choice only.
    field.multiSelect = false;
    addField(field);

    field = {};
    field.kind = Kind::Signature;
    field.name = QStringLiteral("signature");
    addField(field);

    // Three 12 by 12 buttons, 20 apart on the row at the current top, with the first one on.
    builder.addRadioGroup(
        page,
        {QStringLiteral("shipping"),
         {QRectF(72, top, 12, 12), QRectF(92, top, 12, 12), QRectF(112, top, 12, 12)},
         0});

    const int second = builder.addPage();
    builder.addText(second, {72, 72}, 12, QStringLiteral("Second page"));

    return builder.saveIn(folder, QStringLiteral("interactive.pdf"));
}

QString valueOf(const Poppler::FormField& field)
{
    // For a choice field the current indices are joined by spaces; for example, the fixture's
    // "toppings" with {0, 2} gives "0 2".
    switch (field.type()) {
    case Poppler::FormField::FormText:
        return static_cast<const Poppler::FormFieldText&>(field).text();
    case Poppler::FormField::FormButton:
        return static_cast<const Poppler::FormFieldButton&>(field).state() ? QStringLiteral("on")
                                                                           : QStringLiteral("off");
    case Poppler::FormField::FormChoice: {
        QStringList indices;
        for (const int index :
             static_cast<const Poppler::FormFieldChoice&>(field).currentChoices()) {
            indices.append(QString::number(index));
        }
        return indices.join(QLatin1Char(' '));
    }
    default:
        return {};
    }
}

InteractiveValues interactiveValues(const QString& filePath, const QByteArray& password)
{
    InteractiveValues values;
    const std::unique_ptr<Poppler::Document> document
        = Poppler::Document::load(filePath, password, password);
    const std::unique_ptr<Poppler::Page> page = document ? document->page(0) : nullptr;
    // A file that fails to load, or has no first page, yields an empty map rather than an error.
    if (!page) {
        return values;
    }

    const QMap<int, QString> annotationKeys {
        {Poppler::Annotation::AText, QStringLiteral("note")},
        {Poppler::Annotation::AHighlight, QStringLiteral("highlight")},
        {Poppler::Annotation::AFileAttachment, QStringLiteral("attachment")},
        {Poppler::Annotation::AGeom, QStringLiteral("square")}};
    for (const std::unique_ptr<Poppler::Annotation>& annotation : page->annotations()) {
        // Subtypes missing from the map, such as the link, give an empty key and are skipped.
        const QString key = annotationKeys.value(annotation->subType());
        if (!key.isEmpty()) {
            values.insert(key, annotation->contents());
        }
    }

    for (const std::unique_ptr<Poppler::FormField>& field : page->formFields()) {
        // Only the first value seen under a name is kept, so a later widget of the same field
        // cannot overwrite it.
        if (!values.contains(field->fullyQualifiedName())) {
            values.insert(field->fullyQualifiedName(), valueOf(*field));
        }
    }
    return values;
}

} // namespace zelmora::Test

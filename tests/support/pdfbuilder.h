#pragma once

#include "tests/support/pdfunicodefont.h"

#include <optional>
#include <variant>

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

namespace zelmora::Test {

// Writes small PDF files from code: raw objects behind a correct cross-reference table.
//
// Text is set in the standard Helvetica font with WinAnsiEncoding, so Poppler extracts it without
// an embedded font. The font's widths are written into the file, so textWidth() tells exactly
// where a word ends. Text that must extract as other Unicode goes through addUnicodeText().
//
// Positions and areas on a page are points from the top-left corner of the page as stored
// (before /Rotate), y downwards, like the document model. Destination coordinates are the one
// exception: they are PDF user space (origin bottom-left), which is what a destination carries.
class PdfBuilder
{
public:
    struct Destination
    {
        // 1-based. Page 0 or a page beyond the last cannot be a page reference and is written as
        // a bare 0-based page number; Poppler reports page 0 for such a destination in this file.
        int page = 1;
        // Unset is written as null: the reader keeps its current position.
        std::optional<qreal> left;
        std::optional<qreal> top;
        // /Fit carries no position at all.
        bool fit = false;
    };

    struct OutlineItem
    {
        QString title;
        std::optional<Destination> destination;
        QList<OutlineItem> children;
        // When set, the destination lies in this other file.
        QString fileName;
    };

    enum class AnnotationKind { Note, Highlight, Square, FileAttachment };

    struct Annotation
    {
        AnnotationKind kind = AnnotationKind::Note;
        QRectF area;
        QString contents;
        // A file attachment embeds `data` under the name `fileName`.
        QString fileName;
        QByteArray data;
    };

    enum class FieldKind {
        Text,
        MultilineText,
        PasswordText,
        FileSelect,
        CombText,
        CheckBox,
        PushButton,
        ComboBox,
        ListBox,
        Signature
    };

    // Where a field's default appearance (/DA) is written: on the field itself, only on the
    // form (the field inherits it), or on the named parent that holds the field.
    enum class AppearanceAt { Field, Form, Parent };

    // One field with one widget, or with widgets of its own (kids).
    struct FormField
    {
        FieldKind kind = FieldKind::Text;
        QString name;
        QRectF area;
        // The value of a text field.
        QString text;
        // -1 writes no /MaxLen.
        int maximumLength = -1;
        // The items of a choice field and the indices of those chosen.
        QStringList choices;
        QList<int> selected;
        bool multiSelect = false;
        // The state of a check box.
        bool checked = false;
        bool hidden = false;
        bool readOnly = false;
        // The font size a text field's default appearance asks for, written as given.
        QByteArray fontSize = "10";
        // The font that default appearance names; empty is /Helv for a text field and no default
        // appearance at all for a check box, whose appearance then draws the check mark of
        // ZapfDingbats ("4") in the font named.
        QByteArray font;
        AppearanceAt appearanceAt = AppearanceAt::Field;
        // A text field's own resources (/DR), written as given; empty writes none.
        QByteArray resources;
        // 0 makes the field its own widget; more give it that many widgets (kids) of its own,
        // the first at `area` and each next one below the one before.
        int widgets = 0;
        // When set, the field is the kid of a parent field of this name, so that its fully
        // qualified name is "parent.name".
        QString parentName;
    };

    // A radio-button field `name` whose buttons are fields of their own, named "1", "2", ...
    // after their place in `areas`, with the same names as their on-states; so each lists the
    // others as siblings.
    struct RadioGroup
    {
        QString name;
        QList<QRectF> areas;
        // 0-based index of the button that is on; -1 for none.
        int checked = -1;
    };

    static constexpr QSizeF letter {612.0, 792.0};

    // Returns the new page's 0-based index. `rotate` becomes the page's /Rotate entry.
    int addPage(const QSizeF& size = letter, int rotate = 0);

    // Gives the page a /CropBox of [x1 y1 x2 y2] written as given, in PDF user space (origin
    // bottom-left), so that empty, inverted and enormous boxes can be written too.
    void setCropBox(int page, qreal x1, qreal y1, qreal x2, qreal y2);

    // One run of text whose baseline starts at `origin`; WinAnsi characters only.
    void addText(int page, const QPointF& origin, qreal fontSize, const QString& text);

    // One run of text whose baseline starts at `origin`, one glyph per code point, that Poppler
    // extracts as `text` itself: any Unicode, surrogate pairs included (PdfUnicodeFont). At most
    // 128 different code points outside printable ASCII per file.
    void addUnicodeText(int page, const QPointF& origin, qreal fontSize, const QString& text);

    // Lines downwards from the baseline at `origin`, 1.2 font sizes apart; two calls with
    // different origins make two columns.
    void addLines(int page, const QPointF& origin, qreal fontSize, const QStringList& lines);

    // A black filled rectangle.
    void fillRect(int page, const QRectF& rect);

    // Content-stream operators appended as they are, in PDF user space (origin bottom-left), for
    // content the other calls do not write.
    void addContent(int page, const QByteArray& operators);
    // Whole-page fills drawn through a chain of `depth` form XObjects, each drawing the next one
    // `width` times: width^depth fills from a file of width * depth operators. Poppler asks a
    // rendering's abort check between them; text extraction passes over them quickly, so such a
    // page may take minutes to draw and still be searched at once.
    void addNestedFills(int page, int width, int depth);

    // Lists the page's content stream `times` over in its /Contents array, as a hostile file
    // does to make a page cost minutes.
    void setContentRepeats(int page, int times);

    void addGoToLink(int page, const QRectF& area, const Destination& destination);
    void addRemoteGoToLink(int page, const QRectF& area, const QString& fileName,
                           const Destination& destination);
    void addUriLink(int page, const QRectF& area, const QString& uri);
    void addLaunchLink(int page, const QRectF& area, const QString& fileName);

    // Annotations and form fields follow the links in a page's /Annots, in the order added.
    void addAnnotation(int page, const Annotation& annotation);
    void addFormField(int page, const FormField& field);
    void addRadioGroup(int page, const RadioGroup& group);

    void setOutline(const QList<OutlineItem>& items);
    // An outline of one chain `levels` deep in place of the one of setOutline(): "Level 1" holds
    // "Level 2" and so on, each pointing at page 1. Written without nesting, so that it may be as
    // deep as a hostile file.
    void setOutlineChain(int levels);

    // Labels from the 0-based `firstPage` on: `style` is "D", "r", "R", "a", "A" or empty for
    // the prefix alone, numbered from `start`.
    void addPageLabels(int firstPage, const QByteArray& style, const QString& prefix = {},
                       int start = 1);

    // Entries of the /Info dictionary, written in the order added.
    void addInfo(const QByteArray& key, const QString& value);

    // A /PageLayout name such as "TwoPageLeft"; empty writes none.
    void setPageLayout(const QByteArray& name);

    // The form's resources (/DR), written as given in place of the dictionary that names
    // Helvetica /Helv; empty writes none.
    void setFormResources(const QByteArray& resources);
    // The form's default appearance, written as given in place of "(/Helv 10 Tf 0 g)".
    void setFormAppearance(const QByteArray& appearance);
    // Entries written into the form's dictionary as they are, such as "/NeedAppearances true".
    void addFormEntries(const QByteArray& entries);

    QByteArray toPdf() const;
    bool save(const QString& filePath) const;

    // Saves as name inside folder; returns the file's path, or an empty string on failure.
    QString saveIn(const QString& folder, const QString& name) const;

    // Advance width of the text in points, as Poppler measures it in these files.
    static qreal textWidth(const QString& text, qreal fontSize);
    // The same for text written by addUnicodeText().
    static qreal unicodeTextWidth(const QString& text, qreal fontSize);

private:
    enum class ActionKind { GoTo, GoToRemote, Uri, Launch };

    struct LinkEntry
    {
        QRectF area;
        ActionKind kind = ActionKind::GoTo;
        Destination destination;
        QString target;
    };

    struct PageContent
    {
        QSizeF size;
        int rotate = 0;
        QByteArray cropBox;
        QByteArray content;
        int contentRepeats = 1;
        QList<LinkEntry> links;
        QList<Annotation> annotations;
        QList<std::variant<FormField, RadioGroup>> fields;
        int nestedFillWidth = 0;
        int nestedFillDepth = 0;
    };

    struct LabelEntry
    {
        int firstPage = 0;
        QByteArray style;
        QString prefix;
        int start = 1;
    };

    QList<PageContent> m_pages;
    QList<OutlineItem> m_outline;
    int m_outlineChain = 0;
    QList<LabelEntry> m_labels;
    QList<QPair<QByteArray, QString>> m_info;
    QByteArray m_pageLayout;
    std::optional<QByteArray> m_formResources;
    QByteArray m_formAppearance;
    QByteArray m_formEntries;
    PdfUnicodeFont m_unicodeFont;
};

} // namespace zelmora::Test

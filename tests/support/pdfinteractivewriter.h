#pragma once

#include "tests/support/pdfbuilder.h"
#include "tests/support/pdfsyntax.h"

#include <optional>

namespace zelmora::Test {

// Writes PdfBuilder's annotations and form fields into an object table and collects the
// top-level fields for the catalogue's /AcroForm. Areas are points from the top of the page.
class PdfInteractiveWriter
{
public:
    // `font` is the Helvetica object that text fields are set in.
    PdfInteractiveWriter(PdfObjectTable& objects, int font);

    // Each returns the references to append to the page's /Annots.
    QByteArray write(const PdfBuilder::Annotation& annotation, qreal pageHeight);
    QByteArray write(const PdfBuilder::FormField& field, int pageObject, qreal pageHeight);
    QByteArray write(const PdfBuilder::RadioGroup& group, int pageObject, qreal pageHeight);

    // The catalogue's /AcroForm entry; empty when no field was written. Unset `resources` name
    // the Helvetica font /Helv; others are written as given, empty as none. An empty
    // `appearance` is "(/Helv 10 Tf 0 g)"; `entries` are written as they are.
    QByteArray acroForm(const std::optional<QByteArray>& resources,
                        const QByteArray& appearance = {}, const QByteArray& entries = {}) const;

private:
    // The normal appearances of a button, with the state names `on` and /Off.
    QByteArray buttonAppearances(const QByteArray& on);

    PdfObjectTable& m_objects;
    const int m_font;
    QByteArray m_fields;
    int m_onAppearance = 0;
    int m_offAppearance = 0;
};

} // namespace zelmora::Test

#pragma once

#include <QByteArray>
#include <QString>

namespace zelmora::Model {

// Poppler 22.12 fails inside FormFieldText::setText on two kinds of form, whatever the user types:
// - a text field whose default appearance (/DA, its own or a parent's) names a font, with no
//   resources of its own (/DR), in a form whose /DR holds no /Font dictionary: the first
//   character written makes Poppler read through a null pointer;
// - a field whose own /DR holds no /Font dictionary: a character outside the encoding of the
//   appearance font makes Poppler add a font to the form and then abort adding it to the field.
// Returns the PDF file at `filePath` rewritten so that Poppler can write such fields: the form's
// /DR gets a /Font dictionary that gives every font a default appearance names the standard
// Helvetica in WinAnsiEncoding, and a field's /DR without one gets an empty /Font dictionary, so
// that its fonts come from the form's. Nothing else changes; encryption is kept, so the copy
// opens with the same `password` (the bytes that unlocked the file). Empty when the file needs no
// such change or cannot be read with that password.
//
// Reads only the form's fields and the page tree with qpdf, and writes the file anew only when it
// needs the change; any thread.
QByteArray formWithSoundResources(const QString& filePath, const QByteArray& password = {});

} // namespace zelmora::Model

#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>

namespace zelmora::Model {

// What the form check of a document answered (FormCheck).
struct FormVerdict
{
    // The file as Poppler is to read it instead, when the check repaired its form; empty when
    // Poppler reads the file as it is.
    QByteArray repairedCopy;
    // Fully qualified names of text fields that get no editor: Poppler would fail writing them,
    // and the file could not be repaired.
    QSet<QString> refusedTextFields;
    // The form's fields loop through their parents or kids. Poppler walks a looping chain of
    // parents for ever when asked a field's fully qualified name, so no field of such a form is
    // handed out.
    bool fieldsLoop = false;
    // False when no check read the form: only the font size that Poppler reports for a text
    // field's own default appearance can then tell an absurd size.
    bool formRead = false;
};

} // namespace zelmora::Model

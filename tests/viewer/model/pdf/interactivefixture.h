#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

namespace Poppler {
class FormField;
}

namespace zelmora::Test {

// A PDF whose first page holds a link, a note ("A note"), a highlight ("A highlight"), a file
// attachment ("An attachment", embedding attachmentData() as "report.txt") and a square
// ("A square"), followed by one form field of every kind, in this order:
//   "name" text "Ada" (at most 20 characters), "address" multi-line "Main Street\n1",
//   "secret" password, "upload" file select, "hidden" hidden text, "fixed" read-only text,
//   "agree" check box (checked), "locked" read-only check box, "submit" push button,
//   "colour" combo box (red, green, blue; green chosen), "size" combo box (S, M, L; none chosen),
//   "toppings" multi-select list (ham, olives, cheese; ham and cheese chosen), "single" list
//   (one, two, three; none chosen), "signature" signature, and the radio group "shipping" of
//   buttons "1" (on), "2", "3".
// The second page holds the text "Second page" and nothing else.
QString writeInteractiveFixture(const QString& folder);

// Bytes of every value, NUL included.
QByteArray attachmentData();

// A field's value as text: a text field's text, "on" or "off" for a button, the indices of the
// current choices separated by spaces for a choice field; empty for other kinds.
QString valueOf(const Poppler::FormField& field);

// What a file's first page holds: the contents of its annotations under "note", "highlight",
// "attachment" and "square", and each field's value under its fully qualified name (that of its
// first widget, where Poppler keeps a value per widget). A locked file is opened with `password`.
using InteractiveValues = QMap<QString, QString>;
InteractiveValues interactiveValues(const QString& filePath, const QByteArray& password = {});

} // namespace zelmora::Test

#pragma once

#include <set>

#include <qpdf/QPDFObjGen.hh>

class QPDF;

namespace zelmora::Model {

class FormScan;

// Mends, in the objects that qpdf holds, what a scan found; each returns the indirect objects it
// changed or made, which an update of the file must write.

// Every default appearance with an absurd font size gets the automatic size (0) there.
std::set<QPDFObjGen> repairAppearances(const FormScan& scan);

// Field resources without fonts get an empty /Font dictionary, so that their fonts come from
// the form's; a form without a /Font dictionary gets one that gives each font the text fields
// name the standard font of that name (Courier stays Courier, ZapfDingbats stays ZapfDingbats;
// a name that names none gets Helvetica), in WinAnsiEncoding except the symbolic fonts.
std::set<QPDFObjGen> repairFonts(QPDF& pdf, const FormScan& scan);

} // namespace zelmora::Model

#pragma once

#include <set>

#include <QByteArray>
#include <qpdf/QPDFObjGen.hh>

class QPDF;

namespace zelmora::Model {

// The two ways of writing a file that qpdf read after some of its objects changed.

// The `original` bytes followed by an update that holds the `changed` objects as they now are:
// every earlier revision stays byte for byte, as a signature over it needs. Empty when the file
// cannot take such an update from us: it is encrypted, qpdf found it damaged, or its last
// cross-reference section cannot be found.
QByteArray withAppendedUpdate(QPDF& pdf, const QByteArray& original,
                              const std::set<QPDFObjGen>& changed);

// The whole file written anew, encrypted as it was, its streams as they were.
QByteArray rewritten(QPDF& pdf);

} // namespace zelmora::Model

/*
 * Produces the bytes of a changed PDF in one of two ways. withAppendedUpdate keeps the original
 * bytes and adds an update section with the changed objects, a cross-reference table for just
 * those objects, and a trailer whose /Prev points back to the old table. rewritten lets QPDFWriter
 * write the whole document into memory.
 */
#include "viewer/model/pdf/formcheck/formcopy.h"

#include <algorithm>
#include <cctype>
#include <string>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

namespace zelmora::Model {

namespace {

using Object = QPDFObjectHandle;

// The offset of the file's last cross-reference section, as its end says; -1 when there is none.
qint64 lastCrossReference(const QByteArray& original)
{
    // lastIndexOf is used because a file with earlier updates has several startxref keywords, and
    // only the last one names the current table.
    const QByteArray keyword = QByteArrayLiteral("startxref");
    const qsizetype at = original.lastIndexOf(keyword);
    if (at < 0) {
        return -1;
    }
    qsizetype digit = at + keyword.size();
    while (digit < original.size() && std::isspace(static_cast<unsigned char>(original[digit]))) {
        ++digit;
    }
    qsizetype end = digit;
    while (end < original.size() && std::isdigit(static_cast<unsigned char>(original[end]))) {
        ++end;
    }
    bool ok = false;
    const qint64 offset = original.mid(digit, end - digit).toLongLong(&ok);
    return ok && offset < original.size() ? offset : -1;
}

// Each cross-reference entry is exactly 20 bytes; for example, offset 1234 with generation 0 gives
// "0000001234 00000 n \n".
QByteArray entry(qint64 offset, int generation)
{
    return QByteArray::number(offset).rightJustified(10, '0') + ' '
        + QByteArray::number(generation).rightJustified(5, '0') + " n \n";
}

} // namespace

QByteArray withAppendedUpdate(QPDF& pdf, const QByteArray& original,
                              const std::set<QPDFObjGen>& changed)
{
    const qint64 previous = lastCrossReference(original);
    if (pdf.isEncrypted() || pdf.anyWarnings() || previous < 0 || changed.empty()) {
        return {};
    }

    QByteArray update = original;
    if (!update.endsWith('\n')) {
        update += '\n';
    }
    QByteArray crossReference = "xref\n";
    qint64 size = 0;
    for (const QPDFObjGen& objGen : changed) {
        Object object = pdf.getObjectByObjGen(objGen);
        // A stream would need its data written too, and a direct object has no number to index, so
        // either one abandons the whole update.
        if (object.isStream() || !objGen.isIndirect()) {
            return {};
        }
        // The offset is read before the object is appended, so it points at the object's first
        // byte; each object gets its own one-entry subsection.
        crossReference
            += QByteArray::number(objGen.getObj()) + " 1\n" + entry(update.size(), objGen.getGen());
        update += QByteArray::number(objGen.getObj()) + ' ' + QByteArray::number(objGen.getGen())
            + " obj\n" + QByteArray::fromStdString(object.unparseResolved()) + "\nendobj\n";
        size = std::max<qint64>(size, objGen.getObj() + 1);
    }

    Object trailer = pdf.getTrailer();
    Object declaredSize = trailer.getKey("/Size");
    if (declaredSize.isInteger()) {
        size = std::max<qint64>(size, declaredSize.getIntValue());
    }
    QByteArray dictionary = "<< /Size " + QByteArray::number(size);
    for (const char* key : {"/Root", "/Info", "/ID"}) {
        if (trailer.hasKey(key)) {
            dictionary += ' ' + QByteArray(key) + ' '
                + QByteArray::fromStdString(trailer.getKey(key).unparse());
        }
    }
    dictionary += " /Prev " + QByteArray::number(previous) + " >>";

    // start is taken after all objects are appended, so startxref names the new "xref" keyword.
    const qsizetype start = update.size();
    update += crossReference + "trailer\n" + dictionary + "\nstartxref\n"
        + QByteArray::number(start) + "\n%%EOF\n";
    return update;
}

QByteArray rewritten(QPDF& pdf)
{
    QPDFWriter writer(pdf);
    writer.setOutputMemory();
    writer.setDecodeLevel(qpdf_dl_none);
    writer.write();
    const std::shared_ptr<Buffer> buffer = writer.getBufferSharedPointer();
    return QByteArray(reinterpret_cast<const char*>(buffer->getBuffer()),
                      qsizetype(buffer->getSize()));
}

} // namespace zelmora::Model

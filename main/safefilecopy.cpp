/*
 * Streams the source into a QSaveFile in one-megabyte chunks and commits only after every chunk
 * was read and written whole; any failure cancels the save file and reports the failing device's
 * error text.
 */
#include "main/safefilecopy.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

constexpr qint64 chunkSize = 1 << 20;

bool fail(QString* errorString, const QString& error)
{
    if (errorString != nullptr) {
        *errorString = error;
    }
    return false;
}

bool sameFile(const QString& source, const QString& target)
{
    const QString canonicalSource = QFileInfo(source).canonicalFilePath();
    return !canonicalSource.isEmpty() && canonicalSource == QFileInfo(target).canonicalFilePath();
}

} // namespace

bool copyFileReplacing(const QString& source, const QString& target, QString* errorString)
{
    QFile input(source);
    if (!input.open(QIODevice::ReadOnly)) {
        return fail(errorString, input.errorString());
    }
    // Checked after the source opens, so a missing source still fails; a target that does not
    // exist has an empty canonical path and never matches.
    if (sameFile(source, target)) {
        return true;
    }

    QSaveFile output(target);
    if (!output.open(QIODevice::WriteOnly)) {
        return fail(errorString, output.errorString());
    }
    for (;;) {
        const QByteArray chunk = input.read(chunkSize);
        // An empty chunk means either end of file or a read error; only the device's error state
        // tells them apart.
        if (chunk.isEmpty()) {
            if (input.error() != QFileDevice::NoError) {
                output.cancelWriting();
                return fail(errorString, input.errorString());
            }
            break;
        }
        if (output.write(chunk) != chunk.size()) {
            output.cancelWriting();
            return fail(errorString, output.errorString());
        }
    }
    if (!output.commit()) {
        return fail(errorString, output.errorString());
    }
    return true;
}

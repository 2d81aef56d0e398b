/*
 * Keeps compressed images in one temporary file so they can be read back later by position.
 * append() writes each image at the current end and hands back its Span. copy() later streams a
 * Span back to a sink. Both take m_lock because they share the file's single read/write position.
 */
#include "plugins/djvu/pdfwriter/imagestore.h"

#include <QCoreApplication>
#include <QDir>

bool ImageStore::open(const QString& folder, QString* error)
{
    m_file.setFileTemplate(QDir(folder).filePath(QStringLiteral("djvu-images-XXXXXX")));
    if (!QDir().mkpath(folder) || !m_file.open()) {
        *error = QCoreApplication::translate("ImageStore",
                                             "No temporary file can be made in the folder \"%1\".")
                     .arg(QDir::toNativeSeparators(folder));
        return false;
    }
    return true;
}

bool ImageStore::append(const QByteArray& bytes, Span* span)
{
    const std::lock_guard<std::mutex> lock(m_lock);
    // Seeks to m_end every time, because a copy() in between leaves the position inside an earlier
    // image. A failed or short write hands out no span and leaves m_end where it was.
    if (!m_file.seek(m_end) || m_file.write(bytes) != bytes.size())
        return false;
    *span = {m_end, bytes.size()};
    m_end += bytes.size();
    return true;
}

bool ImageStore::copy(const Span& span, const std::function<void(const char*, qint64)>& sink)
{
    constexpr qint64 pieceSize = 1 << 20;
    const std::lock_guard<std::mutex> lock(m_lock);
    if (!m_file.seek(span.offset))
        return false;
    QByteArray piece;
    for (qint64 left = span.size; left > 0; left -= piece.size()) {
        // Reads at most 1 MiB at a time. For example, a 2.5 MiB image is read in pieces of 1, 1
        // and 0.5 MiB.
        piece = m_file.read(qMin(left, pieceSize));
        // An empty read, from an error or the end of the file, ends the copy with false rather
        // than looping forever.
        if (piece.isEmpty())
            return false;
        sink(piece.constData(), piece.size());
    }
    return true;
}

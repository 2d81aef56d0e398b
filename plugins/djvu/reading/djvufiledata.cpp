#include "plugins/djvu/reading/djvufiledata.h"

#include <algorithm>

#include <QCoreApplication>
#include <QFileInfo>
#include <QtEndian>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Opens path for reading only when it is a regular file. Where FIFOs exist the file is opened
// without waiting for a writer and checked on the descriptor itself, so that nothing swapped in
// after a check by name can block.
bool openRegularFile(QFile& file, const QString& path)
{
#ifdef Q_OS_UNIX
    const int descriptor
        = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    struct stat status
    {
    };
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)
        || !file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return false;
    }
    return true;
#else
    file.setFileName(path);
    return QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly);
#endif
}

// Bytes of the file that its outer chunk covers: the chunk's 8-byte header, after the 4-byte
// "AT&T" magic most files have, and the length it declares; 0 when the file's first headSize
// bytes, head, do not begin so.
qint64 djvuExtent(const uchar* head, qint64 headSize, qint64 fileSize)
{
    qint64 offset = 0;
    if (headSize >= 4 && std::equal(head, head + 4, "AT&T"))
        offset = 4;
    if (headSize < offset + 12 || !std::equal(head + offset, head + offset + 4, "FORM"))
        return 0;
    const qint64 declared = qFromBigEndian<quint32>(head + offset + 4);
    return qMin(fileSize, offset + 8 + declared);
}

} // namespace

std::shared_ptr<const DjvuFileData> DjvuFileData::open(const QString& path, QString* error)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    if (!info.exists()) {
        *error = tr("The file \"%1\" does not exist.").arg(name);
        return nullptr;
    }
    std::shared_ptr<DjvuFileData> data(new DjvuFileData);
    if (!info.isFile() || !openRegularFile(data->m_file, path)) {
        *error = info.isFile() ? tr("The file \"%1\" cannot be read.").arg(name)
                               : tr("\"%1\" is not a file that can be read.").arg(name);
        return nullptr;
    }
    const qint64 fileSize = data->m_file.size();
    uchar head[16] = {};
    const qint64 headSize = data->m_file.read(reinterpret_cast<char*>(head), sizeof head);
    const qint64 extent = djvuExtent(head, headSize, fileSize);
    if (extent == 0) {
        *error = tr("The file \"%1\" is not a DjVu document.").arg(name);
        return nullptr;
    }
    data->m_size = extent;
    data->m_data = data->m_file.map(0, data->m_size);
    if (!data->m_data) {
        *error = tr("The file \"%1\" cannot be read.").arg(name);
        return nullptr;
    }
    return data;
}

DjvuFileData::~DjvuFileData()
{
    if (m_data)
        m_file.unmap(const_cast<uchar*>(m_data));
}

bool DjvuFileData::feed(const std::function<bool(const char*, qint64)>& sink) const
{
    constexpr qint64 pieceSize = 1 << 20;
    for (qint64 offset = 0; offset < m_size; offset += pieceSize) {
        if (!sink(reinterpret_cast<const char*>(m_data) + offset, qMin(pieceSize, m_size - offset)))
            return false;
    }
    return true;
}

#include "plugins/pdf/pdfloader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// PDF readers accept a file whose header starts anywhere in its first kilobyte, after whatever
// junk a mail or web gateway put in front of it.
constexpr qint64 headerSearchLength = 1024;

} // namespace

PdfLoader::PdfLoader(const QString& path)
    : m_path(path)
{ }

void PdfLoader::start()
{
    if (m_finished) {
        return;
    }
    m_finished = true;
    if (m_cancelled) {
        emit failed(QString());
        return;
    }
    const QString message = problem();
    if (message.isEmpty()) {
        emit pdfFileReady(m_path);
    } else {
        emit failed(message);
    }
}

// The answer is given inside start(), so only a cancel before it has anything left to stop.
void PdfLoader::cancel()
{
    m_cancelled = true;
}

QString PdfLoader::problem() const
{
    const QString name = QDir::toNativeSeparators(m_path);
    if (!QFileInfo::exists(m_path)) {
        return tr("The file \"%1\" does not exist.").arg(name);
    }
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        return tr("The file \"%1\" cannot be read.").arg(name);
    }
    const QByteArray start = file.read(headerSearchLength);
    if (file.error() != QFileDevice::NoError) {
        return tr("The file \"%1\" cannot be read.").arg(name);
    }
    if (start.isEmpty()) {
        return tr("The file \"%1\" is empty.").arg(name);
    }
    if (!start.contains("%PDF-")) {
        return tr("The file \"%1\" is not a PDF document.").arg(name);
    }
    return QString();
}

/*
 * Converts a DjVu document to PDF by starting the converter in pdf mode, with a target inside a
 * fresh work folder under the per-user temp folder. It relays the converter's messages as
 * progress, warnings and failures. On Finished, the PDF the converter reports is moved to
 * outputPath(), a name derived from the document's absolute path, replacing any earlier conversion
 * of the same document.
 */
#include "plugins/djvu/djvuloader.h"

#include "common/productconstants.h"
#include "plugins/djvu/protocol/workfolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

using ConverterProtocol::Kind;

namespace {

// Bytes of UTF-8 kept of the document's name: with the hash and the suffix the name stays far
// below the 255 bytes (or UTF-16 units) that file systems allow.
constexpr int stemBytes = 80;

constexpr QLatin1String conversionFolderPrefix("djvu-work-");

QString tempFolder()
{
    return QDir::homePath() + TEMP_DIR;
}

QString shortenedStem(const QString& stem)
{
    QString shortened = stem;
    // Trims one UTF-16 unit at a time until the UTF-8 form fits; a 100-character ASCII stem ends
    // at 80 characters.
    while (shortened.toUtf8().size() > stemBytes) {
        shortened.chop(1);
        // Never half of a character outside the Basic Multilingual Plane.
        if (!shortened.isEmpty() && shortened.back().isHighSurrogate())
            shortened.chop(1);
    }
    return shortened;
}

} // namespace

DjvuLoader::DjvuLoader(const QString& filePath)
    : m_filePath(filePath)
    , m_fileName(QFileInfo(filePath).fileName())
    , m_converter(std::make_unique<ConverterProcess>(
          m_fileName, [this](const ConverterProtocol::Message& message) { onMessage(message); }))
{ }

DjvuLoader::~DjvuLoader()
{
    m_converter.reset();
}

void DjvuLoader::start()
{
    const QString temp = tempFolder();
    // Earlier runs' folders are cleared before this loader's own folder is made.
    removeAbandonedWorkFolders();
    m_workFolder = std::make_unique<WorkFolder>(temp, conversionFolderPrefix);
    if (!m_workFolder->isValid()) {
        failLater(tr("No temporary folder can be made in the folder \"%1\".")
                      .arg(QDir::toNativeSeparators(temp)));
        return;
    }
    m_converter->start({QLatin1String(ConverterProtocol::pdfMode), m_filePath,
                        m_workFolder->filePath(QStringLiteral("converted.pdf"))});
}

void DjvuLoader::cancel()
{
    m_converter->cancel();
}

QString DjvuLoader::outputPath(const QString& filePath)
{
    const QFileInfo source(filePath);
    // The first 16 hex digits of the SHA-1 of the absolute path tell apart documents of the same
    // name in different folders.
    const QByteArray key
        = QCryptographicHash::hash(source.absoluteFilePath().toUtf8(), QCryptographicHash::Sha1)
              .toHex()
              .left(16);
    // For "Scan.v2.djvu" the file is "Scan.v2-" plus the 16 hex digits plus ".pdf", in the temp
    // folder.
    return tempFolder() + QLatin1Char('/') + shortenedStem(source.completeBaseName())
        + QLatin1Char('-') + QString::fromLatin1(key) + QStringLiteral(".pdf");
}

void DjvuLoader::removeAbandonedWorkFolders()
{
    WorkFolder::removeAbandoned(tempFolder(), conversionFolderPrefix);
}

void DjvuLoader::onMessage(const ConverterProtocol::Message& message)
{
    switch (message.kind) {
    case Kind::Started:
        emit progress(0, message.total, tr("Converting \"%1\"").arg(m_fileName));
        break;
    case Kind::PageDone:
        m_pagesDone = message.number;
        emit progress(message.number, message.total,
                      tr("Page %1 of %2 converted").arg(message.number).arg(message.total));
        break;
    case Kind::PageDamaged: {
        const QString damage
            = tr("Page %1 is damaged and is shown as a blank page.").arg(message.number);
        // The count stays at the pages done so far; the same text is both the progress detail and
        // a warning.
        emit progress(m_pagesDone, message.total, damage);
        emit warning(damage);
        break;
    }
    case Kind::ImageWritten:
        break;
    case Kind::Finished: {
        const QString target = outputPath(m_filePath);
        // QFile::rename does not replace an existing file, so the last conversion's PDF is removed
        // first.
        QFile::remove(target);
        // message.text is the converter's PDF, the converted.pdf path passed in start().
        if (!QFile::rename(message.text, target)) {
            emit failed(tr("The converted document cannot be written to \"%1\".")
                            .arg(QDir::toNativeSeparators(target)));
            break;
        }
        emit pdfFileReady(target);
        break;
    }
    case Kind::Failed:
        emit failed(message.text);
        break;
    }
}

void DjvuLoader::failLater(const QString& message)
{
    QMetaObject::invokeMethod(
        this, [this, message] { emit failed(message); }, Qt::QueuedConnection);
}

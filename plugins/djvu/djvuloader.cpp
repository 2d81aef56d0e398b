#include "plugins/djvu/djvuloader.h"

#include "common/productconstants.h"
#include "plugins/djvu/charactercodes.h"
#include "plugins/djvu/djvudocument.h"
#include "plugins/djvu/documentoutline.h"
#include "plugins/djvu/imagestore.h"
#include "plugins/djvu/pageconverter.h"
#include "plugins/djvu/pagetargets.h"
#include "plugins/djvu/pageworkers.h"
#include "plugins/djvu/pdffilewriter.h"

#include <vector>

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

DjvuLoader::DjvuLoader(const QString& filePath)
    : m_filePath(filePath)
{ }

DjvuLoader::~DjvuLoader() = default;

void DjvuLoader::start()
{
    m_run.start([this] { convert(); });
}

void DjvuLoader::cancel()
{
    m_run.cancel();
}

QString DjvuLoader::outputPath(const QString& filePath)
{
    const QFileInfo source(filePath);
    const QByteArray key
        = QCryptographicHash::hash(source.absoluteFilePath().toUtf8(), QCryptographicHash::Sha1)
              .toHex()
              .left(12);
    return QDir::homePath() + TEMP_DIR + QLatin1Char('/') + source.completeBaseName()
        + QLatin1Char('-') + QString::fromLatin1(key) + QStringLiteral(".pdf");
}

void DjvuLoader::convert()
{
    QString error;
    const auto document = DjvuDocument::open(m_filePath, &error);
    if (!document) {
        emit failed(error);
        return;
    }
    const int pageCount = document->pageCount();
    emit progress(0, pageCount, tr("Converting \"%1\"").arg(QFileInfo(m_filePath).fileName()));

    const QString target = outputPath(m_filePath);
    ImageStore images;
    if (!images.open(QFileInfo(target).absolutePath(), &error)) {
        emit failed(error);
        return;
    }
    std::vector<ConvertedPage> pages(static_cast<std::size_t>(pageCount));
    CharacterCodes codes;
    const PageTargets targets = PageTargets::read(*document);
    const auto convertPage = [&](DjvuDocument& own, int pageIndex, QString* pageError) {
        return PageConverter(own, codes, images, targets)
            .convert(pageIndex, &pages[std::size_t(pageIndex)], pageError);
    };
    const auto reportPage = [this](int done, int total) {
        emit progress(done, total, tr("Page %1 of %2 converted").arg(done).arg(total));
    };
    const bool converted
        = PageWorkers(pageCount, reportPage).run(*document, m_run.cancelled(), convertPage, &error);
    if (!converted || m_run.cancelled()) {
        emit failed(m_run.cancelled() ? QString() : error);
        return;
    }

    if (!PdfFileWriter::write(pages, readOutline(*document, targets), codes, images, target,
                              &error)) {
        emit failed(error);
        return;
    }
    emit pdfFileReady(target);
}

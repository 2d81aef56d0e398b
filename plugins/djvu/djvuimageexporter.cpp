#include "plugins/djvu/djvuimageexporter.h"

#include "plugins/djvu/colourencoder.h"
#include "plugins/djvu/djvudocument.h"
#include "plugins/djvu/djvupage.h"
#include "plugins/djvu/pageconverter.h"
#include "plugins/djvu/pageencoding.h"
#include "plugins/djvu/pageworkers.h"

#include <cstring>
#include <memory>

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QSaveFile>

namespace {

// A bitonal page as a one-bit image, 0 white and 1 black as the renderer gives it.
QByteArray bitonalPng(const DjvuPage& page)
{
    QImage image(page.width(), page.height(), QImage::Format_Mono);
    if (image.isNull())
        return {};
    image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    image.setDotsPerMeterX(qRound(page.dpi() / 0.0254));
    image.setDotsPerMeterY(qRound(page.dpi() / 0.0254));
    int row = 0;
    const bool rendered = page.render([&](char* rows, int count, int rowBytes) {
        for (int i = 0; i < count; ++i, ++row)
            std::memcpy(image.scanLine(row), rows + std::ptrdiff_t(i) * rowBytes,
                        std::size_t(rowBytes));
        return true;
    });
    if (!rendered)
        image.fill(0);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    return image.save(&buffer, "PNG") ? png : QByteArray();
}

QByteArray colourJpeg(const DjvuPage& page)
{
    return encodePage<ColourEncoder>(page, PageConverter::colourQuality).data;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

} // namespace

DjvuImageExporter::DjvuImageExporter(const QString& filePath, const QString& outputFolder,
                                     int limit)
    : m_filePath(filePath)
    , m_outputFolder(outputFolder)
    , m_limit(limit)
{ }

DjvuImageExporter::~DjvuImageExporter() = default;

void DjvuImageExporter::start()
{
    m_run.start([this] { exportPages(); });
}

void DjvuImageExporter::cancel()
{
    m_run.cancel();
}

QString DjvuImageExporter::fileName(int pageIndex, int pageCount, bool bitonal)
{
    const int width = qMax(4, int(QString::number(pageCount).size()));
    return QStringLiteral("page-%1.%2")
        .arg(pageIndex + 1, width, 10, QLatin1Char('0'))
        .arg(bitonal ? QStringLiteral("png") : QStringLiteral("jpg"));
}

void DjvuImageExporter::exportPages()
{
    QString error;
    const auto document = DjvuDocument::open(m_filePath, &error);
    if (!document) {
        emit failed(error);
        return;
    }
    if (!QDir().mkpath(m_outputFolder)) {
        emit failed(tr("The folder \"%1\" cannot be created.")
                        .arg(QDir::toNativeSeparators(m_outputFolder)));
        return;
    }
    const int pageCount
        = m_limit > 0 ? qMin(m_limit, document->pageCount()) : document->pageCount();
    emit progress(0, pageCount, tr("Exporting \"%1\"").arg(QFileInfo(m_filePath).fileName()));
    const auto exportOne = [&](DjvuDocument& own, int pageIndex, QString* pageError) {
        return exportPage(own, pageIndex, pageCount, pageError);
    };
    const auto reportPage = [this](int done, int total) {
        emit progress(done, total, tr("Page %1 of %2 exported").arg(done).arg(total));
    };
    const bool exported
        = PageWorkers(pageCount, reportPage).run(*document, m_run.cancelled(), exportOne, &error);
    if (!exported || m_run.cancelled()) {
        emit failed(m_run.cancelled() ? QString() : error);
        return;
    }
    emit finished();
}

bool DjvuImageExporter::exportPage(DjvuDocument& document, int pageIndex, int pageCount,
                                   QString* error)
{
    const std::unique_ptr<DjvuPage> page = document.decodePage(pageIndex, error);
    if (!page)
        return false;
    const bool bitonal = page->kind() == DjvuPage::Kind::Bitonal;
    const QByteArray bytes = bitonal ? bitonalPng(*page) : colourJpeg(*page);
    const QString path = QDir(m_outputFolder).filePath(fileName(pageIndex, pageCount, bitonal));
    if (bytes.isEmpty() || !writeFile(path, bytes)) {
        *error = tr("The image of page %1 cannot be written to \"%2\".")
                     .arg(pageIndex + 1)
                     .arg(QDir::toNativeSeparators(path));
        return false;
    }
    emit imageExported(path);
    return true;
}

/*
 * Loads the file with Poppler only to learn its page count, returning an empty count when that
 * fails; otherwise the content costs built for the same path count the page at `index`.
 */
#include "tests/viewer/model/pdf/contentcount.h"

#include <memory>

#include <poppler-qt6.h>

namespace zelmora::Test {

Model::PdfContentCosts::Count contentCountOf(const QString& path, int index)
{
    const std::unique_ptr<Poppler::Document> poppler = Poppler::Document::load(path);
    if (poppler == nullptr) {
        return {};
    }
    Model::PdfContentCosts costs(Model::PdfSource::of(path));
    return costs.count(index, poppler->numPages(), QByteArray(), {});
}

} // namespace zelmora::Test

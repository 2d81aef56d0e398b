/*
 * Fills a fake page with the interaction tests' elements: three links along the top row, an
 * annotation and a form field in the row below, and one character of text, at the positions that
 * the header names.
 */
#include "tests/viewer/render/interactivepage.h"

#include "tests/support/fakepage.h"

namespace zelmora::Test::InteractivePage {

namespace {

// A link over `boundary` in page fractions, to `page`, with an optional file name or URL.
Model::Link link(const QRectF& boundary, int page, const QString& urlOrFileName)
{
    Model::Link result;
    result.boundary.addRect(boundary);
    result.page = page;
    result.urlOrFileName = urlOrFileName;
    return result;
}

} // namespace

void fill(FakePage* page)
{
    // Each element covers a quarter square: 0 to 0.25 is 0 to 100 points on the 400-point page, so
    // the first link holds internalLink (50, 50).
    Model::Link internal = link(QRectF(0.0, 0.0, 0.25, 0.25), 2, QString());
    internal.left = 0.25;
    internal.top = 0.5;
    page->setLinks({internal, link(QRectF(0.25, 0.0, 0.25, 0.25), 3, otherFile),
                    link(QRectF(0.5, 0.0, 0.25, 0.25), -1, url)});
    page->setAnnotations({{QRectF(0.0, 0.25, 0.25, 0.25), annotationContents, QSize()}});
    page->setFormFields({{QRectF(0.25, 0.25, 0.25, 0.25), formFieldName, QSize(), true}});
    // The character's box is in page points, unlike the fractions above.
    page->setCharacters({{QStringLiteral("A"), QRectF(250.0, 150.0, 10.0, 12.0), true}});
}

} // namespace zelmora::Test::InteractivePage

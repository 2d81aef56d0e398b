#include "plugins/djvu/reading/pagelinks.h"

#include "plugins/djvu/reading/djvudocument.h"
#include "plugins/djvu/reading/pagetargets.h"

#include <cstdlib>
#include <libdjvu/ddjvuapi.h>
#include <libdjvu/miniexp.h>
#include <memory>

namespace {

struct ArrayRelease
{
    void operator()(miniexp_t* array) const { std::free(array); }
};

// The bounding rectangle of a shape, in pixels: (rect x y w h), (oval x y w h), (text x y w h)
// give a corner and a size, (poly x0 y0 x1 y1 ...) and (line x0 y0 x1 y1) their points.
QRectF shapeBounds(miniexp_t shape)
{
    if (!miniexp_consp(shape) || !miniexp_symbolp(miniexp_car(shape)))
        return {};
    const QByteArray kind = miniexp_to_name(miniexp_car(shape));
    QList<int> numbers;
    for (miniexp_t rest = miniexp_cdr(shape); miniexp_consp(rest); rest = miniexp_cdr(rest)) {
        if (!miniexp_numberp(miniexp_car(rest)))
            return {};
        numbers.append(miniexp_to_int(miniexp_car(rest)));
    }
    if (kind == "rect" || kind == "oval" || kind == "text") {
        if (numbers.size() < 4)
            return {};
        return QRectF(numbers.at(0), numbers.at(1), numbers.at(2), numbers.at(3)).normalized();
    }
    if ((kind != "poly" && kind != "line") || numbers.size() < 4)
        return {};
    // QRectF's union ignores empty rectangles, which points are.
    int left = numbers.at(0);
    int right = left;
    int bottom = numbers.at(1);
    int top = bottom;
    for (int i = 0; i + 1 < numbers.size(); i += 2) {
        left = qMin(left, numbers.at(i));
        right = qMax(right, numbers.at(i));
        bottom = qMin(bottom, numbers.at(i + 1));
        top = qMax(top, numbers.at(i + 1));
    }
    return QRectF(QPointF(left, bottom), QPointF(right, top));
}

// A map area is (maparea url comment shape option...); the url is a string or (url target).
QByteArray areaTarget(miniexp_t area)
{
    miniexp_t url = miniexp_nth(1, area);
    if (miniexp_consp(url) && miniexp_symbolp(miniexp_car(url)))
        url = miniexp_nth(1, url);
    return miniexp_stringp(url) ? QByteArray(miniexp_to_str(url)) : QByteArray();
}

} // namespace

std::vector<ConvertedLink> readPageLinks(DjvuDocument& document, int pageIndex,
                                         const PageTargets& targets, double pointsPerPixel)
{
    std::vector<ConvertedLink> links;
    miniexp_t annotations = miniexp_dummy;
    document.waitUntil([&] {
        annotations = ddjvu_document_get_pageanno(document.handle(), pageIndex);
        return annotations != miniexp_dummy;
    });
    if (!miniexp_consp(annotations)) {
        ddjvu_miniexp_release(document.handle(), annotations);
        return links;
    }
    const std::unique_ptr<miniexp_t, ArrayRelease> areas(ddjvu_anno_get_hyperlinks(annotations));
    for (miniexp_t* area = areas.get(); area && *area; ++area) {
        const QByteArray target = areaTarget(*area);
        const QRectF bounds = shapeBounds(miniexp_nth(3, *area));
        if (target.isEmpty() || bounds.isEmpty())
            continue;
        ConvertedLink link;
        link.area = QRectF(bounds.topLeft() * pointsPerPixel, bounds.size() * pointsPerPixel);
        if (PageTargets::isPageTarget(target)) {
            link.pageIndex = targets.pageIndex(target, pageIndex);
            if (link.pageIndex < 0)
                continue;
        } else {
            link.uri = PageTargets::uri(target);
        }
        links.push_back(std::move(link));
    }
    ddjvu_miniexp_release(document.handle(), annotations);
    return links;
}

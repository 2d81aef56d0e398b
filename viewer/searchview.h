#pragma once

#include <functional>

#include <QPair>
#include <QRectF>
#include <QString>

namespace zelmora {

// What the search model reads from a document view that has put results into it. The document
// view implements it; the model identifies a view by this interface's address.
//
// Pages are 1-based and rectangles are in page points, as the page's search gives them.
// Everything is called on the GUI thread; the readers that surroundingTextReader() makes run on
// pool threads, and may still run after the view has gone.
class SearchView
{
public:
    // The text inside a result's rectangle and the text of a wider strip around it.
    using TextReader = std::function<QPair<QString, QString>()>;

    virtual ~SearchView() = default;

    virtual QString title() const = 0;
    virtual QString searchText() const = 0;
    virtual bool searchMatchCase() const = 0;
    virtual bool searchWholeWords() const = 0;
    // Percent of the pages searched so far.
    virtual int searchProgress() const = 0;

    // The reader of a result's texts. It holds what it reads (the page and its document), so
    // that nothing waits for it when the view or its document goes.
    virtual TextReader surroundingTextReader(int page, const QRectF& rect) const = 0;

protected:
    SearchView() = default;

private:
    Q_DISABLE_COPY_MOVE(SearchView)
};

} // namespace zelmora

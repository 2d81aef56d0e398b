#pragma once

#include <QPair>
#include <QRectF>
#include <QString>

namespace zelmora {

// What the search model reads from a document view that has put results into it. The document
// view implements it; the model identifies a view by this interface's address.
//
// Pages are 1-based and rectangles are in page points, as the page's search gives them.
// surroundingText() runs on pool threads, concurrently with the GUI thread; everything else is
// called on the GUI thread.
class SearchView
{
public:
    virtual ~SearchView() = default;

    virtual QString title() const = 0;
    virtual QString searchText() const = 0;
    virtual bool searchMatchCase() const = 0;
    virtual bool searchWholeWords() const = 0;
    // Percent of the pages searched so far.
    virtual int searchProgress() const = 0;

    // The text inside the rectangle and the text of a wider strip around it.
    virtual QPair<QString, QString> surroundingText(int page, const QRectF& rect) const = 0;

protected:
    SearchView() = default;

private:
    Q_DISABLE_COPY_MOVE(SearchView)
};

} // namespace zelmora

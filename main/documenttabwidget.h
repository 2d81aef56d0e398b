#pragma once

#include <QPersistentModelIndex>
#include <QString>
#include <QWidget>

class LeftPanel;
class NoDragFilter;
class SearchResultsFeed;

namespace zelmora {
class DocumentView;
} // namespace zelmora

// One tab of the main window: a document already converted to PDF, shown in a document view with
// the side panel to its left, and every toolbar and menu command for that document.
//
// Remembers the document as the user opened it (sourcePath) and the PDF the view shows (pdfPath):
// a loader's output file, or a cached file written here from the bytes a loader delivered. Cached
// files are never deleted; each delivery gets a file of its own.
//
// Owns the splitter, which owns the panel and the view, and the feed that keeps the panel's
// results table in step with the process-wide search model. Listens to the model, the view and
// the panel until its destruction begins, so that the rows the view removes while it goes are not
// handled by a tab whose panel is gone. The view is the tab's focus proxy: the keyboard goes to
// the document. GUI thread only.
class DocumentTabWidget : public QWidget
{
    Q_OBJECT

public:
    explicit DocumentTabWidget(QWidget* parent = nullptr);
    ~DocumentTabWidget() override;

    const QString& sourcePath() const { return m_sourcePath; }
    const QString& pdfPath() const { return m_pdfPath; }
    zelmora::DocumentView* documentView() const { return m_documentView; }
    LeftPanel* leftPanel() const { return m_leftPanel; }

    // False after a warning box; the tab is of no use then.
    bool openPdfFile(const QString& sourcePath, const QString& pdfPath);
    bool openPdfData(const QString& sourcePath, const QByteArray& pdfData);
    // A new file in the application's cache folder holding exactly the bytes; empty on failure.
    static QString writeCacheFile(const QByteArray& pdfData);

    void firstPage();
    void lastPage();
    void nextPage();
    void previousPage();
    void jumpToPage(int page);
    void rotateAllPages(bool clockwise);
    void rotateCurrentPage(bool clockwise);
    void zoomIn();
    void zoomOut();
    void originalSize();
    void fitToWidth();
    void setContinuousMode(bool continuousMode);
    bool continuousMode() const;
    void setSinglePageLayout();
    void setTwoPagesLayout();
    // Whether the view shows more than one page per row.
    bool showsPagesSideBySide() const;

    // A trimmed-empty text clears the search instead.
    void startSearch(const QString& text);
    void clearSearch();

    void hideLeftPanel();
    void showThumbnails();
    // 0 hidden, 1 thumbnails, 2 search results.
    int leftPanelMode() const;

    void addBookmark();
    void print();
    // Writes the document with its changes when it has any, else a copy of the PDF file; false
    // when the user cancelled or the file could not be written (after a warning box).
    bool exportAsPdf();
    // Whether the tab may close: true at once without unsaved changes; otherwise the user is asked
    // once whether to export, discard or cancel, and an export that fails or is cancelled keeps it.
    bool mayClose();
    bool wasModified() const;

signals:
    void fileDropped(const QString& filePath);

protected:
    // Gives the view the keyboard when the tab opens or becomes current.
    void showEvent(QShowEvent* event) override;

private slots:
    void refreshSearchResults();
    void onSearchFinished();
    void onTextChecked(bool hasText);
    void onSearchResultActivated(const QPersistentModelIndex& index);

private:
    void onCurrentPageChanged(int page);
    void showSearchResultsPage();

    QString m_sourcePath;
    QString m_pdfPath;
    QString m_lastWarnedSearchTerm;
    // The term of a search that found nothing, while the view checks whether there is any text.
    QString m_checkedSearchTerm;
    NoDragFilter* m_splitter = nullptr;
    LeftPanel* m_leftPanel = nullptr;
    zelmora::DocumentView* m_documentView = nullptr;
    SearchResultsFeed* m_resultsFeed = nullptr;
};

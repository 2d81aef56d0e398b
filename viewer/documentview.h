#pragma once

#include "viewer/documenttextselection.h"
#include "viewer/jumphistory.h"
#include "viewer/model/global.h"
#include "viewer/printoptions.h"
#include "viewer/render/renderparameters.h"
#include "viewer/searchview.h"
#include "viewer/selectionpress.h"

#include <memory>

#include <QAbstractItemModel>
#include <QFileInfo>
#include <QGraphicsView>
#include <QList>
#include <QSet>
#include <QSize>

class QGraphicsRectItem;
class QPrinter;
class QTimer;

namespace zelmora {

namespace Model {
class Document;
class Page;
} // namespace Model

class AutoRefresh;
class DocumentLayout;
class DocumentPrinter;
class PageItem;
class PageSizeReader;
class TextCheck;
class SearchSession;
class Settings;
class ThumbnailItem;

// Shows one open PDF document: one page item per page in its own scene, placed by the layout of
// the current layout mode, one thumbnail item per page in a second scene for the side panel, the
// jump history, the modes, zoom and rotation.
//
// Opening does not grow with the page count where it need not: the thumbnail items are made when
// first asked for (thumbnailItems), the outline is converted when first asked for (outlineModel),
// and a long document's pages are laid out with an assumed size at first: the first pages' sizes
// are read at once, the rest on the thread pool and applied in one relayout that keeps the
// position, and a page whose real size is needed before (a jump to it, its highlight, its first
// paint) has it read on the spot.
//
// Owns the model document and pages, the page and thumbnail items, the layout and the outline and
// properties models. Pages are numbered from 1 in the interface and signals; page items are
// indexed from 0. A position inside a page is a pair (left, top) of fractions of the page item's
// full bounding rectangle in scene coordinates.
//
// GUI thread only.
class DocumentView : public QGraphicsView, public SearchView
{
    Q_OBJECT

public:
    explicit DocumentView(QWidget* parent = nullptr);
    ~DocumentView() override;

    int currentPage() const { return m_currentPage; }
    int numberOfPages() const { return int(m_pages.size()); }
    // Makes the thumbnail items of every page on the first call; from then on every document this
    // view opens or reloads gets them at once. Until then the thumbnails scene stays empty.
    const QList<ThumbnailItem*>& thumbnailItems();
    QGraphicsScene* thumbnailsScene() const { return m_thumbnailsScene; }
    // Converts the outline of the open document on the first call after opening or reloading it;
    // null while no document is open.
    QAbstractItemModel* outlineModel();
    QAbstractItemModel* propertiesModel() const { return m_propertiesModel.get(); }

    // Whether the document differs from its file: edited, or its file removed, since it was
    // opened or reloaded. Saving a copy does not change it, since the file still lacks the edits.
    bool hasChanges() const { return m_hasChanges; }
    // Whether the document has changes that no saved copy holds: as hasChanges(), but cleared
    // when the document is saved with its changes, until the next edit.
    bool wasModified() const { return m_wasModified; }
    bool continuousMode() const { return m_continuousMode; }
    void setContinuousMode(bool continuousMode);
    LayoutMode layoutMode() const;
    void setLayoutMode(LayoutMode layoutMode);
    bool rightToLeftMode() const { return m_rightToLeftMode; }
    ScaleMode scaleMode() const { return m_scaleMode; }
    void setScaleMode(ScaleMode scaleMode);
    qreal scaleFactor() const { return m_scaleFactor; }
    void setScaleFactor(qreal scaleFactor);
    Rotation rotation() const { return m_rotation; }
    zelmora::RenderFlags renderFlags() const { return m_renderFlags; }
    // Whether every result is highlighted, not only the current one; the search session holds it.
    bool highlightAll() const;

    RubberBandMode rubberBandMode() const { return m_rubberBandMode; }
    // Handed to every page item; a finished rubber band returns to ModifiersMode.
    void setRubberBandMode(RubberBandMode rubberBandMode);

    void setThumbnailsOrientation(Qt::Orientation orientation);
    void setThumbnailsViewportSize(const QSize& size);

    // The page's own label unless it merely repeats the number; else the number in the locale.
    QString pageLabel(int pageNumber) const;

    // What the search model and the shell ask about this view's search.
    QString searchText() const override;
    bool searchMatchCase() const override;
    bool searchWholeWords() const override;
    int searchProgress() const override;
    bool searchWasCanceled() const;
    bool hasSearchResults();
    // Pages whose sizes opening reads itself; the sizes of the pages after them are read on the
    // thread pool.
    static constexpr int synchronousPageSizes = 32;

    // Whether some page has text at all; stops at the first that has. Reads the pages' text here:
    // the shell asks through checkText() instead, which keeps the GUI thread free.
    bool hasText() const;
    // Finds out on the thread pool what hasText() tells, and tells it through textChecked. A check
    // still going is dropped, without textChecked, when the document goes or another starts.
    void checkText();
    // Reads the matched text and a line of context at least half a page wide; the reader holds
    // the page and runs on a pool thread.
    TextReader surroundingTextReader(int page, const QRectF& rect) const override;
    // The document's title, or the file's base name.
    QString title() const override;

signals:
    void documentChanged();
    void documentModified();
    void numberOfPagesChanged(int numberOfPages);
    void currentPageChanged(int currentPage, bool trackChange = false);
    void canJumpChanged(bool backward, bool forward);
    void continuousModeChanged(bool continuousMode);
    void layoutModeChanged(zelmora::LayoutMode layoutMode);
    void rightToLeftModeChanged(bool rightToLeftMode);
    void scaleModeChanged(zelmora::ScaleMode scaleMode);
    void scaleFactorChanged(qreal scaleFactor);
    void rotationChanged(zelmora::Rotation rotation);
    void linkClicked(int page);
    void linkClicked(bool newTab, const QString& filePath, int page);
    void rubberBandModeChanged(zelmora::RubberBandMode rubberBandMode);
    void searchFinished();
    // The answer of checkText().
    void textChecked(bool hasText);
    void searchProgressChanged(int progress);

public slots:
    bool open(const QString& filePath);
    bool refresh();

    void show();

    void firstPage();
    void lastPage();
    void nextPage();
    void previousPage();
    void jumpToPage(int page, bool trackChange = true, qreal newLeft = qQNaN(),
                    qreal newTop = qQNaN());
    bool canJumpBackward() const;
    void jumpBackward();
    bool canJumpForward() const;
    void jumpForward();

    void zoomIn();
    void zoomOut();
    void originalSize();

    void rotateLeft();
    void rotateRight();
    void rotatePageLeft(int page);
    void rotatePageRight(int page);

    // A full-screen presentation over this view's pages, closed with the document.
    void startPresentation();

    void copy();

    void startSearch(const QString& text, bool matchCase, bool wholeWords);
    void cancelSearch();
    void clearResults();
    void findNext();
    void findPrevious();
    void findResult(const QModelIndex& index);
    void temporaryHighlight(int page, const QRectF& highlight);

    // Prints the printer's page range, all pages when it names none. False when the printer
    // cannot start, a page cannot be rendered, the user cancels or the view is destroyed
    // meanwhile; events are processed between pages.
    bool print(QPrinter* printer, const zelmora::PrintOptions& printOptions = PrintOptions());
    // Writes the document to the path, replacing a file there only once the whole copy is done.
    bool save(const QString& filePath, bool withChanges);
    // One page as an image in a new PDF file of the page's size.
    bool exportPageToPdf(int pageNumber, const QString& filePath);

protected slots:
    // What the end of the auto-refresh delay does, at once.
    void onAutoRefreshTimeout();
    void onVerticalScrollBarValueChanged();
    void onPrefetchTimeout();

    void onPagesCropRectChanged();
    void onThumbnailsCropRectChanged();
    void onPagesLinkClicked(bool newTab, int page, qreal left, qreal top);
    void onPagesLinkClicked(bool newTab, const QString& fileName, int page);
    void onPagesLinkClicked(const QString& url);
    void onPagesRubberBandFinished();
    void onPagesZoomToSelection(int page, const QRectF& rect);
    void onPagesWasModified();
    void onPagesTextOrderReady();
    void onPageSizeWanted(int index);
    void onPageSizesRead(int first, const QList<QSizeF>& sizes);

    void onTemporaryHighlightTimeout();

protected:
    // The file's document, null when it cannot be opened: a document of the PDF back end, unless a
    // subclass opens the file otherwise.
    virtual std::unique_ptr<Model::Document> loadDocument(const QString& filePath) const;

    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    Q_DISABLE_COPY_MOVE(DocumentView)

    bool verifyDocument(Model::Document* document, const QString& filePath,
                        QList<Model::Page*>& pages);
    void installDocument(std::unique_ptr<Model::Document> document,
                         const QList<Model::Page*>& pages);
    void cancelDocumentWork();
    // Stops the renders of all items without waiting, before the GUI thread reads a document
    // that a long render may hold.
    void abortRenders();
    void deleteDocumentItems();
    void createPageItems();
    void createThumbnailItems();
    void createOutlineModel();
    void applyBackground();
    void addFileProperties(QList<QPair<QString, QString>>& properties) const;
    static void addProperty(QList<QPair<QString, QString>>& properties, const char* name,
                            const QString& value);
    void applyDocumentPreferences();
    void updateScrollBarPolicy();

    // The real size for the item and its thumbnail; true when the layout changes with it.
    bool applyPageSize(int index, const QSizeF& size);
    // Reads the page's size from the model when it is still assumed; true when it differed.
    bool readPageSize(int index);
    // Reads the real sizes of the row of pages that holds the index where they are still assumed;
    // true when the page layout changes with them. The thumbnails are laid out again then; the
    // pages are left to the caller.
    bool readRowPageSizes(int index);
    void readWantedPageSizes();

    RenderParameters pageRenderParameters() const;
    void layoutPages();
    void layoutThumbnails();
    void scrollToPage(qreal left, qreal top, bool forceScroll, int page = 0);
    QPointF currentPosition() const;
    void rotatePage(int page, int quarterTurns);
    void setRotation(Rotation rotation);
    void relayoutKeepingPosition(bool forceScroll = true);
    // The scale of the current page as displayed, also when a fit mode computed it.
    qreal effectiveScaleFactor() const;
    void placeHighlight(int pageIndex, const QRectF& rect);

    // The key that a configured navigation shortcut stands for, 0 when none matches.
    int mappedNavigationKey(const QKeyEvent* event) const;
    // Copies at once, or once the selected pages still waiting for their reading order have it.
    void copySelectedText();
    // Decides a held press once the page under it has its reading order: on its text it selects
    // from the press to the pointer's place; elsewhere the view's usual handling gets it.
    void settleHeldPress();
    // The view's usual handling of a held press (hand drag, and the links, bands and editors of the
    // page items), caught up with the pointer's place and with the release if the button is up.
    void handOnHeldPress();

    void connectSearchSession();
    void onSearchResultsChanged();
    void onFirstSearchResults();
    void showSearchResult(int page, const QRectF& rect);

    AutoRefresh* m_autoRefresh = nullptr;
    QTimer* m_prefetchTimer = nullptr;

    // Owns the document and its pages, which a job still at work on them holds as well.
    std::shared_ptr<const void> m_documentHold;
    Model::Document* m_document = nullptr;
    QList<Model::Page*> m_pages;
    QFileInfo m_fileInfo;
    bool m_hasChanges = false;
    bool m_wasModified = false;
    int m_currentPage = -1;

    // A new tracked jump forgets the places ahead, as in a browser.
    JumpHistory<HistoryEntry> m_history {JumpHistory<HistoryEntry>::NewJump::ForgetsFuture};

    std::unique_ptr<DocumentLayout> m_layout;

    bool m_continuousMode = false;
    bool m_rightToLeftMode = false;
    ScaleMode m_scaleMode = ScaleFactorMode;
    qreal m_scaleFactor = 1.0;
    Rotation m_rotation = Rotation0;
    QList<Rotation> m_pageRotations;
    zelmora::RenderFlags m_renderFlags;
    qreal m_devicePixelRatio = 1.0;
    RubberBandMode m_rubberBandMode = ModifiersMode;

    QList<PageItem*> m_pageItems;
    QList<ThumbnailItem*> m_thumbnailItems;
    // Set by the first call of thumbnailItems.
    bool m_thumbnailsWanted = false;

    PageSizeReader* m_pageSizeReader = nullptr;
    TextCheck* m_textCheck = nullptr;
    // Pages that asked for their real size while painted; read together once control returns.
    QList<int> m_wantedPageSizes;
    QTimer* m_wantedPageSizesTimer = nullptr;
    QGraphicsRectItem* m_highlight = nullptr;

    QSize m_thumbnailsViewportSize {-1, -1};
    Qt::Orientation m_thumbnailsOrientation = Qt::Vertical;
    QGraphicsScene* m_thumbnailsScene = nullptr;

    std::unique_ptr<QAbstractItemModel> m_outlineModel;
    // The expansion paths that the outline model of a reloaded document takes when it is made.
    QSet<QByteArray> m_expandedOutlinePaths;
    std::unique_ptr<QAbstractItemModel> m_propertiesModel;

    bool m_centeringOnHighlight = false;
    SearchSession* m_searchSession = nullptr;

    DocumentTextSelection m_textSelection {m_pageItems};
    // The left press that began the selection, or that waits for the reading order of the page
    // under it before it is decided (onPagesTextOrderReady).
    SelectionPress m_selectionPress;
    // A copy asked for while a selected page still waited for its reading order.
    bool m_copyAwaitsText = false;

    // While it prints, an automatic reload waits and refresh and open refuse, as they would delete
    // the pages being printed.
    DocumentPrinter* m_printer = nullptr;

    Settings* const m_settings;
};

} // namespace zelmora

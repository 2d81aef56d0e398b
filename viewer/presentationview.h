#pragma once

#include "viewer/jumphistory.h"
#include "viewer/model/global.h"

#include <QGraphicsView>
#include <QList>

class QTimer;

namespace zelmora {

namespace Model {
class Page;
}

class PageItem;
class Settings;

// Shows a document one page at a time in a frameless full-screen window, with a jump history,
// zoom, rotation and render flags of its own and a fixed set of key and wheel bindings.
//
// Owns one page item per page, all at the scene origin and only the current one visible; the
// model pages belong to whoever made the view and must outlive it. Pages are numbered from 1 in
// the interface and signals; page items are indexed from 0. The scene rectangle is the current
// page's bounding rectangle, so the view centres the page when it is smaller than the screen.
//
// GUI thread only; rendering runs through the page items' render tasks.
class PresentationView : public QGraphicsView
{
    Q_OBJECT

public:
    explicit PresentationView(const QList<Model::Page*>& pages, QWidget* parent = nullptr);
    ~PresentationView() override;

    int currentPage() const { return m_currentPage; }
    int numberOfPages() const { return int(m_pages.size()); }
    ScaleMode scaleMode() const { return m_scaleMode; }
    qreal scaleFactor() const { return m_scaleFactor; }
    void setScaleFactor(qreal scaleFactor);
    Rotation rotation() const { return m_rotation; }
    void setRotation(Rotation rotation);
    zelmora::RenderFlags renderFlags() const { return m_renderFlags; }
    void setRenderFlags(zelmora::RenderFlags renderFlags);

signals:
    void currentPageChanged(int currentPage, bool trackChange = false);
    void scaleModeChanged(zelmora::ScaleMode scaleMode);
    void scaleFactorChanged(qreal scaleFactor);
    void rotationChanged(zelmora::Rotation rotation);
    void renderFlagsChanged(zelmora::RenderFlags renderFlags);

public slots:
    void show();

    void previousPage();
    void nextPage();
    void firstPage();
    void lastPage();
    void jumpToPage(int page, bool trackChange = true);
    void jumpBackward();
    void jumpForward();

    void zoomIn();
    void zoomOut();
    void originalSize();

    void rotateLeft();
    void rotateRight();

protected slots:
    void onPrefetchTimeout();
    void onPagesCropRectChanged();
    // A presentation shows whole pages in one window: the tab and the position are not used.
    void onPagesLinkClicked(bool newTab, int page, qreal left, qreal top);

protected:
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    Q_DISABLE_COPY_MOVE(PresentationView)

    void applyBackground();
    void layoutPages();
    void showCurrentPage();
    void setScaleMode(ScaleMode scaleMode);
    qreal zoomBase() const;
    void setCurrentPage(int page, bool trackChange);
    void takeHistoryEntry(int page);

    QTimer* m_prefetchTimer = nullptr;

    const QList<Model::Page*> m_pages;
    int m_currentPage = 1;

    // Pages; a new tracked jump keeps the pages ahead.
    JumpHistory<int> m_history {JumpHistory<int>::NewJump::KeepsFuture};

    ScaleMode m_scaleMode = FitToPageSizeMode;
    qreal m_scaleFactor = 1.0;
    Rotation m_rotation = Rotation0;
    zelmora::RenderFlags m_renderFlags;

    QList<PageItem*> m_pageItems;

    Settings* const m_settings;
};

} // namespace zelmora

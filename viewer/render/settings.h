#pragma once

#include "viewer/model/global.h"

#include <QColor>
#include <QIcon>
#include <QObject>

class QSettings;

namespace zelmora {

// The viewer core's settings over the store of organisation "zelmora", application "zelmora",
// in four sections named after the store's groups. Every getter is named after its key.
//
// Kept values are read from the store once, while instance() makes the object, and never change
// afterwards; a later change of the store reaches them in the next run only. They are:
//   pageItem: cacheSize, useTiling, tileSize, progressIcon, errorIcon, keepObsoletePixmaps,
//             useDevicePixelRatio, decoratePages, decorateLinks, decorateFormFields,
//             backgroundColor, paperColor, highlightColor;
//   documentView: prefetch, prefetchDistance, pagesPerRow, minimalScrolling,
//             highlightCurrentThumbnail, limitThumbnailsToResults, pageSpacing,
//             thumbnailSpacing, thumbnailSize.
// Because they are written before any other thread runs viewer code, render tasks and other
// worker threads read kept values without a lock. Every other getter reads the store on each
// call and, like the setters, belongs to the GUI thread.
//
// A stored value that does not convert gives the null value of its type, not the default.
class Settings : public QObject
{
    Q_OBJECT

public:
    class PageItemSection
    {
    public:
        // In KiB.
        int cacheSize() const { return m_cacheSize; }
        bool useTiling() const { return m_useTiling; }
        // In pixels; never below 1, since tiling divides by it.
        int tileSize() const { return m_tileSize; }
        const QIcon& progressIcon() const { return m_progressIcon; }
        const QIcon& errorIcon() const { return m_errorIcon; }
        bool keepObsoletePixmaps() const { return m_keepObsoletePixmaps; }
        bool useDevicePixelRatio() const { return m_useDevicePixelRatio; }
        bool decoratePages() const { return m_decoratePages; }
        bool decorateLinks() const { return m_decorateLinks; }
        bool decorateFormFields() const { return m_decorateFormFields; }
        const QColor& backgroundColor() const { return m_backgroundColor; }
        const QColor& paperColor() const { return m_paperColor; }
        const QColor& highlightColor() const { return m_highlightColor; }

        QColor annotationColor() const;
        bool annotationOverlay() const;
        bool formFieldOverlay() const;
        Qt::KeyboardModifiers addAnnotationModifiers() const;
        Qt::KeyboardModifiers copyToClipboardModifiers() const;
        Qt::KeyboardModifiers openInSourceEditorModifiers() const;
        Qt::KeyboardModifiers zoomToSelectionModifiers() const;

    private:
        friend class Settings;

        explicit PageItemSection(QSettings* settings);
        void sync();

        QSettings* const m_settings;

        int m_cacheSize = 131072;
        bool m_useTiling = false;
        int m_tileSize = 1024;
        QIcon m_progressIcon;
        QIcon m_errorIcon;
        bool m_keepObsoletePixmaps = false;
        bool m_useDevicePixelRatio = false;
        bool m_decoratePages = true;
        bool m_decorateLinks = true;
        bool m_decorateFormFields = true;
        QColor m_backgroundColor = Qt::darkGray;
        QColor m_paperColor = Qt::white;
        QColor m_highlightColor = Qt::yellow;
    };

    class DocumentViewSection
    {
    public:
        bool prefetch() const { return m_prefetch; }
        int prefetchDistance() const { return m_prefetchDistance; }
        int pagesPerRow() const { return m_pagesPerRow; }
        bool minimalScrolling() const { return m_minimalScrolling; }
        bool highlightCurrentThumbnail() const { return m_highlightCurrentThumbnail; }
        bool limitThumbnailsToResults() const { return m_limitThumbnailsToResults; }
        qreal pageSpacing() const { return m_pageSpacing; }
        qreal thumbnailSpacing() const { return m_thumbnailSpacing; }
        qreal thumbnailSize() const { return m_thumbnailSize; }

        bool autoRefresh() const;
        // In milliseconds, like the other timeouts and durations.
        int autoRefreshTimeout() const;
        CompositionMode compositionMode() const;
        bool continuousMode() const;
        bool convertToGrayscale() const;
        bool highlightAll() const;
        int highlightDuration() const;
        bool invertColors() const;
        LayoutMode layoutMode() const;
        qreal maximumScaleFactor() const;
        qreal minimumScaleFactor() const;
        bool openUrl() const;
        bool parallelSearchExecution() const;
        int prefetchTimeout() const;
        // Defaults to the text direction of the system locale.
        bool rightToLeftMode() const;
        Qt::KeyboardModifiers rotateModifiers() const;
        qreal scaleFactor() const;
        ScaleMode scaleMode() const;
        Qt::KeyboardModifiers scrollModifiers() const;
        bool trimMargins() const;
        qreal zoomFactor() const;
        Qt::KeyboardModifiers zoomModifiers() const;

        // The document view stores its modes so that the next view starts with them. They are
        // written without a sync; the store flushes them on its own.
        void setContinuousMode(bool continuousMode);
        void setLayoutMode(LayoutMode layoutMode);
        void setScaleFactor(qreal scaleFactor);
        void setScaleMode(ScaleMode scaleMode);

    private:
        friend class Settings;

        explicit DocumentViewSection(QSettings* settings);
        void sync();

        QSettings* const m_settings;

        bool m_prefetch = false;
        int m_prefetchDistance = 1;
        int m_pagesPerRow = 3;
        bool m_minimalScrolling = false;
        bool m_highlightCurrentThumbnail = false;
        bool m_limitThumbnailsToResults = false;
        qreal m_pageSpacing = 5.0;
        qreal m_thumbnailSpacing = 3.0;
        qreal m_thumbnailSize = 150.0;
    };

    class PresentationViewSection
    {
    public:
        // Invalid unless set; the presentation view then uses the paper colour.
        QColor backgroundColor() const;
        // -1 (no particular screen) unless the stored index names a screen the application sees.
        int screen() const;
        bool synchronize() const;

    private:
        friend class Settings;

        explicit PresentationViewSection(QSettings* settings);

        QSettings* const m_settings;
    };

    class MainWindowSection
    {
    public:
        bool documentAsTabTitle() const;

    private:
        friend class Settings;

        explicit MainWindowSection(QSettings* settings);

        QSettings* const m_settings;
    };

    // Made on first use as a child of the application object, so it ends with it. Readers keep
    // the pointer and stop using it when the application ends.
    static Settings* instance();

    ~Settings() override;

    PageItemSection& pageItem() { return m_pageItem; }
    const PageItemSection& pageItem() const { return m_pageItem; }
    PresentationViewSection& presentationView() { return m_presentationView; }
    const PresentationViewSection& presentationView() const { return m_presentationView; }
    DocumentViewSection& documentView() { return m_documentView; }
    const DocumentViewSection& documentView() const { return m_documentView; }
    MainWindowSection& mainWindow() { return m_mainWindow; }
    const MainWindowSection& mainWindow() const { return m_mainWindow; }

private:
    explicit Settings(QObject* parent);

    static Settings* s_instance;

    QSettings* const m_settings;

    PageItemSection m_pageItem;
    PresentationViewSection m_presentationView;
    DocumentViewSection m_documentView;
    MainWindowSection m_mainWindow;
};

} // namespace zelmora

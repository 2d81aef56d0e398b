/*
 * Builds the process's settings object over one native-format, user-scope QSettings store and
 * divides its keys among four section objects that share the store's pointer. instance() makes the
 * object, syncs the store, and then copies the kept page-item and document-view values into
 * fields. Every other getter reads its key on each call, with a default written next to it.
 * Setters write one key each, and a later call of the matching getter in the same run returns the
 * new value. Modifier keys go through readModifiers(), which stores the flags as an int.
 */
#include "viewer/render/settings.h"

#include "viewer/render/cachesize.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLocale>
#include <QSettings>

namespace zelmora {

namespace {

// Equal to the in-class initialisers of the page-item fields, so a key missing from the store
// leaves the value that sync() writes the same as the one the field started with.
constexpr int defaultCacheSize = 131072;
constexpr int defaultTileSize = 1024;

// Stores modifiers as the integer of their flags; a stored value that does not convert reads as 0,
// which is no modifier, not the default.
Qt::KeyboardModifiers readModifiers(const QSettings& settings, const QString& key,
                                    Qt::KeyboardModifiers defaultValue)
{
    return Qt::KeyboardModifiers::fromInt(settings.value(key, defaultValue.toInt()).toInt());
}

} // namespace

Settings* Settings::s_instance = nullptr;

// The store is made as a child of this object and deleted with it; it is declared before the
// sections, so it exists when they receive its pointer.
Settings::Settings(QObject* parent)
    : QObject(parent)
    , m_settings(new QSettings(QSettings::NativeFormat, QSettings::UserScope,
                               QStringLiteral("zelmora"), QStringLiteral("zelmora"), this))
    , m_pageItem(m_settings)
    , m_presentationView(m_settings)
    , m_documentView(m_settings)
    , m_mainWindow(m_settings)
{ }

Settings::~Settings()
{
    // Lets the next instance() call make a new object rather than return a destroyed one.
    s_instance = nullptr;
}

Settings* Settings::instance()
{
    if (s_instance == nullptr) {
        s_instance = new Settings(QCoreApplication::instance());
        // The store is synced before the sections read it, so the kept values reflect what the
        // persistent store holds at that moment.
        s_instance->m_settings->sync();
        // Only these two sections keep values; the presentation-view and main-window sections read
        // the store on each call.
        s_instance->m_pageItem.sync();
        s_instance->m_documentView.sync();
    }
    return s_instance;
}

Settings::PageItemSection::PageItemSection(QSettings* settings)
    : m_settings(settings)
{ }

void Settings::PageItemSection::sync()
{
    m_cacheSize = readCacheSize(*m_settings, defaultCacheSize);
    m_useTiling = m_settings->value(QStringLiteral("pageItem/useTiling"), false).toBool();

    // Tiling divides by the tile size, so a size that cannot tile falls back to the default.
    const int tileSize
        = m_settings->value(QStringLiteral("pageItem/tileSize"), defaultTileSize).toInt();
    // Example: a stored 0 or -256 gives 1024, while a stored 512 stays 512; a value that does not
    // convert reads as 0 and also gives 1024.
    m_tileSize = tileSize > 0 ? tileSize : defaultTileSize;

    m_keepObsoletePixmaps
        = m_settings->value(QStringLiteral("pageItem/keepObsoletePixmaps"), false).toBool();
    // Not read from the store: always true after sync(), although the field starts as false.
    m_useDevicePixelRatio = true;
    m_decoratePages = m_settings->value(QStringLiteral("pageItem/decoratePages"), true).toBool();
    m_decorateLinks = m_settings->value(QStringLiteral("pageItem/decorateLinks"), true).toBool();
    m_decorateFormFields
        = m_settings->value(QStringLiteral("pageItem/decorateFormFields"), true).toBool();
    m_backgroundColor
        = m_settings->value(QStringLiteral("pageItem/backgroundColor"), QColor(Qt::darkGray))
              .value<QColor>();
    m_paperColor = m_settings->value(QStringLiteral("pageItem/paperColor"), QColor(Qt::white))
                       .value<QColor>();
    m_highlightColor
        = m_settings->value(QStringLiteral("pageItem/highlightColor"), QColor(Qt::yellow))
              .value<QColor>();
}

// Read on each call on the GUI thread, so a value written to the store earlier in this run is seen
// at once, unlike the kept fields above.
QColor Settings::PageItemSection::annotationColor() const
{
    return m_settings->value(QStringLiteral("pageItem/annotationColor"), QColor(Qt::yellow))
        .value<QColor>();
}

bool Settings::PageItemSection::annotationOverlay() const
{
    return m_settings->value(QStringLiteral("pageItem/annotationOverlay"), false).toBool();
}

bool Settings::PageItemSection::formFieldOverlay() const
{
    return m_settings->value(QStringLiteral("pageItem/formFieldOverlay"), true).toBool();
}

Qt::KeyboardModifiers Settings::PageItemSection::addAnnotationModifiers() const
{
    // Example: with no stored key this returns Qt::ControlModifier; a stored 0 returns no modifier
    // at all.
    return readModifiers(*m_settings, QStringLiteral("pageItem/addAnnotationModifiers"),
                         Qt::ControlModifier);
}

Qt::KeyboardModifiers Settings::PageItemSection::copyToClipboardModifiers() const
{
    return readModifiers(*m_settings, QStringLiteral("pageItem/copyToClipboardModifiers"),
                         Qt::ShiftModifier);
}

Qt::KeyboardModifiers Settings::PageItemSection::openInSourceEditorModifiers() const
{
    return readModifiers(*m_settings, QStringLiteral("pageItem/openInSourceEditorModifiers"),
                         Qt::NoModifier);
}

Qt::KeyboardModifiers Settings::PageItemSection::zoomToSelectionModifiers() const
{
    return readModifiers(*m_settings, QStringLiteral("pageItem/zoomToSelectionModifiers"),
                         Qt::ControlModifier | Qt::ShiftModifier);
}

Settings::PresentationViewSection::PresentationViewSection(QSettings* settings)
    : m_settings(settings)
{ }

QColor Settings::PresentationViewSection::backgroundColor() const
{
    // The default is an invalid QColor, which a caller can tell from a set colour with isValid().
    return m_settings->value(QStringLiteral("presentationView/backgroundColor"), QColor())
        .value<QColor>();
}

int Settings::PresentationViewSection::screen() const
{
    const int screen = m_settings->value(QStringLiteral("presentationView/screen"), -1).toInt();
    // Example with two screens: a stored 1 is returned, a stored 2 or -5 gives -1, and -1 itself
    // passes through; a value that does not convert reads as 0 and is checked like any other.
    return screen < -1 || screen >= QGuiApplication::screens().count() ? -1 : screen;
}

bool Settings::PresentationViewSection::synchronize() const
{
    return m_settings->value(QStringLiteral("presentationView/synchronize"), false).toBool();
}

Settings::DocumentViewSection::DocumentViewSection(QSettings* settings)
    : m_settings(settings)
{ }

void Settings::DocumentViewSection::sync()
{
    m_prefetch = m_settings->value(QStringLiteral("documentView/prefetch"), false).toBool();
    m_prefetchDistance
        = m_settings->value(QStringLiteral("documentView/prefetchDistance"), 1).toInt();
    m_pagesPerRow = m_settings->value(QStringLiteral("documentView/pagesPerRow"), 3).toInt();
    m_minimalScrolling
        = m_settings->value(QStringLiteral("documentView/minimalScrolling"), false).toBool();
    m_highlightCurrentThumbnail
        = m_settings->value(QStringLiteral("documentView/highlightCurrentThumbnail"), false)
              .toBool();
    m_limitThumbnailsToResults
        = m_settings->value(QStringLiteral("documentView/limitThumbnailsToResults"), false)
              .toBool();
    // Spacings and the thumbnail size are read with toReal(), so an integer stored under these
    // keys converts as well.
    m_pageSpacing = m_settings->value(QStringLiteral("documentView/pageSpacing"), 5.0).toReal();
    m_thumbnailSpacing
        = m_settings->value(QStringLiteral("documentView/thumbnailSpacing"), 3.0).toReal();
    m_thumbnailSize
        = m_settings->value(QStringLiteral("documentView/thumbnailSize"), 150.0).toReal();
}

bool Settings::DocumentViewSection::autoRefresh() const
{
    return m_settings->value(QStringLiteral("documentView/autoRefresh"), false).toBool();
}

int Settings::DocumentViewSection::autoRefreshTimeout() const
{
    return m_settings->value(QStringLiteral("documentView/autoRefreshTimeout"), 750).toInt();
}

CompositionMode Settings::DocumentViewSection::compositionMode() const
{
    return static_cast<CompositionMode>(
        m_settings->value(QStringLiteral("documentView/compositionMode"), 0).toInt());
}

bool Settings::DocumentViewSection::continuousMode() const
{
    return m_settings->value(QStringLiteral("documentView/continuousMode"), false).toBool();
}

bool Settings::DocumentViewSection::convertToGrayscale() const
{
    return m_settings->value(QStringLiteral("documentView/convertToGrayscale"), false).toBool();
}

bool Settings::DocumentViewSection::highlightAll() const
{
    return m_settings->value(QStringLiteral("documentView/highlightAll"), false).toBool();
}

int Settings::DocumentViewSection::highlightDuration() const
{
    return m_settings->value(QStringLiteral("documentView/highlightDuration"), 5000).toInt();
}

bool Settings::DocumentViewSection::invertColors() const
{
    return m_settings->value(QStringLiteral("documentView/invertColors"), false).toBool();
}

LayoutMode Settings::DocumentViewSection::layoutMode() const
{
    return static_cast<LayoutMode>(
        m_settings->value(QStringLiteral("documentView/layoutMode"), 0u).toUInt());
}

qreal Settings::DocumentViewSection::maximumScaleFactor() const
{
    return m_settings->value(QStringLiteral("documentView/maximumScaleFactor"), 50.0).toReal();
}

qreal Settings::DocumentViewSection::minimumScaleFactor() const
{
    return m_settings->value(QStringLiteral("documentView/minimumScaleFactor"), 0.1).toReal();
}

bool Settings::DocumentViewSection::openUrl() const
{
    return m_settings->value(QStringLiteral("documentView/openUrl"), false).toBool();
}

bool Settings::DocumentViewSection::parallelSearchExecution() const
{
    return m_settings->value(QStringLiteral("documentView/parallelSearchExecution"), false)
        .toBool();
}

int Settings::DocumentViewSection::prefetchTimeout() const
{
    return m_settings->value(QStringLiteral("documentView/prefetchTimeout"), 250).toInt();
}

// The default follows the locale of this run, so it is computed on every call.
bool Settings::DocumentViewSection::rightToLeftMode() const
{
    // QLocale::system() follows the operating system's locale, not one set with
    // QLocale::setDefault(); a stored key, when present, wins over it.
    const bool localeIsRightToLeft = QLocale::system().textDirection() == Qt::RightToLeft;
    return m_settings->value(QStringLiteral("documentView/rightToLeftMode"), localeIsRightToLeft)
        .toBool();
}

Qt::KeyboardModifiers Settings::DocumentViewSection::rotateModifiers() const
{
    return readModifiers(*m_settings, QStringLiteral("documentView/rotateModifiers"),
                         Qt::ShiftModifier);
}

qreal Settings::DocumentViewSection::scaleFactor() const
{
    return m_settings->value(QStringLiteral("documentView/scaleFactor"), 1.0).toReal();
}

ScaleMode Settings::DocumentViewSection::scaleMode() const
{
    return static_cast<ScaleMode>(
        m_settings->value(QStringLiteral("documentView/scaleMode"), 0u).toUInt());
}

Qt::KeyboardModifiers Settings::DocumentViewSection::scrollModifiers() const
{
    return readModifiers(*m_settings, QStringLiteral("documentView/scrollModifiers"),
                         Qt::AltModifier);
}

bool Settings::DocumentViewSection::trimMargins() const
{
    return m_settings->value(QStringLiteral("documentView/trimMargins"), false).toBool();
}

qreal Settings::DocumentViewSection::zoomFactor() const
{
    return m_settings->value(QStringLiteral("documentView/zoomFactor"), 1.1).toReal();
}

Qt::KeyboardModifiers Settings::DocumentViewSection::zoomModifiers() const
{
    return readModifiers(*m_settings, QStringLiteral("documentView/zoomModifiers"),
                         Qt::ControlModifier);
}

void Settings::DocumentViewSection::setContinuousMode(bool continuousMode)
{
    // The setters write the key only; continuousMode() reads it on each call, so its next call in
    // this run already returns the new value.
    m_settings->setValue(QStringLiteral("documentView/continuousMode"), continuousMode);
}

void Settings::DocumentViewSection::setLayoutMode(LayoutMode layoutMode)
{
    // Stored as uint so that layoutMode(), which reads with toUInt(), gets back the same number;
    // scaleMode() and setScaleMode() pair the same way.
    m_settings->setValue(QStringLiteral("documentView/layoutMode"), static_cast<uint>(layoutMode));
}

void Settings::DocumentViewSection::setScaleFactor(qreal scaleFactor)
{
    // No setter touches the kept documentView fields; only the per-call getters see what the
    // setters write.
    m_settings->setValue(QStringLiteral("documentView/scaleFactor"), scaleFactor);
}

void Settings::DocumentViewSection::setScaleMode(ScaleMode scaleMode)
{
    m_settings->setValue(QStringLiteral("documentView/scaleMode"), static_cast<uint>(scaleMode));
}

Settings::MainWindowSection::MainWindowSection(QSettings* settings)
    : m_settings(settings)
{ }

bool Settings::MainWindowSection::documentAsTabTitle() const
{
    // Read on each call, with true as the default when the key is absent.
    return m_settings->value(QStringLiteral("mainWindow/documentAsTabTitle"), true).toBool();
}

} // namespace zelmora

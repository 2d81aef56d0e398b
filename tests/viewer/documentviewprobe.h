#pragma once

#include "tests/viewer/pageitems.h"

#include <memory>

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QVariant>

namespace zelmora {
class DocumentView;
} // namespace zelmora

namespace zelmora::Test {

// What the geometry tests of the document view read through its public interface: a document
// with pages of two shapes, the page items found in the view's scene, positions in the terms
// the view keeps them, and the settings store the view writes its modes to.

// Ten Letter pages and a landscape A4 page last; page 8 carries the word "needle" near its top.
QString saveNavigationPdf(const QString& folder);

// The page item's full bounding rectangle (1-based page) in scene coordinates.
QRectF pageRect(const DocumentView& view, int page);

// The viewport's top-left corner as fractions of the page item's full rectangle.
QPointF viewPosition(const DocumentView& view, int page);

// A documentView value as another reader of the store sees it; invalid while the key is absent.
QVariant storedViewSetting(const QString& key);

// Removes the stored modes, so that the next view starts with the defaults.
void removeStoredModes();

// A view of 800 × 600, shown and exposed, that starts with the default modes (the stored ones
// removed) and has opened the file; null when it could not be shown or the file not opened.
std::unique_ptr<DocumentView> openShownView(const QString& path);

// The rows of a test that closes or reloads a view ("reload" and "search" columns, both bool),
// each also while a search waits for the document.
void addClosingRows();

// Writes values into the store before anything reads the viewer settings.
void writeSettings(const QList<QPair<QString, QVariant>>& values);

} // namespace zelmora::Test

#pragma once

#include <QObject>
#include <QRectF>
#include <QString>

class QWidget;

namespace zelmora::Model {

// An annotation of a page. Made on a worker thread and used only on the GUI thread after its
// owner has moved it there. `boundary` is normalised (0..1 of the page).
class Annotation : public QObject
{
    Q_OBJECT

public:
    ~Annotation() override = default;

    virtual QRectF boundary() const = 0;
    virtual QString contents() const = 0;

    // A new editing widget without a parent that the caller owns, or null without an editor.
    virtual QWidget* createWidget() = 0;

signals:
    void wasModified();
};

} // namespace zelmora::Model

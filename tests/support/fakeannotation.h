#pragma once

#include "viewer/model/annotation.h"

#include <QSize>

namespace zelmora::Test {

// An annotation of a FakePage. Its editor is a FakeEditor showing the contents, of the given
// preferred size, and every edit in it reports wasModified once; an annotation without an editor
// returns none, like a square. Made on whichever thread asks
// the page; the editor belongs to the caller of createWidget.
class FakeAnnotation : public Model::Annotation
{
public:
    struct Setup
    {
        QRectF boundary;
        QString contents;
        QSize editorSize;
        bool hasEditor = true;
    };

    explicit FakeAnnotation(const Setup& setup);

    QRectF boundary() const override { return m_setup.boundary; }
    QString contents() const override { return m_setup.contents; }
    QWidget* createWidget() override;

private:
    const Setup m_setup;
};

} // namespace zelmora::Test

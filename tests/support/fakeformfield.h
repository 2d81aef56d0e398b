#pragma once

#include "viewer/model/formfield.h"

#include <QSize>

namespace zelmora::Test {

// A form field of a FakePage. Its editor is a FakeEditor showing the name, of the given preferred
// size, and every edit in it reports wasModified once; a field without an editor returns none,
// like a push button. Made on whichever thread asks the page; the editor belongs to the caller
// of createWidget.
class FakeFormField : public Model::FormField
{
public:
    struct Setup
    {
        QRectF boundary;
        QString name;
        QSize editorSize;
        bool hasEditor = true;
    };

    explicit FakeFormField(const Setup& setup);

    QRectF boundary() const override { return m_setup.boundary; }
    QString name() const override { return m_setup.name; }
    QWidget* createWidget() override;

private:
    const Setup m_setup;
};

} // namespace zelmora::Test

/*
 * Builds the annotation's editor on request: none when the setup says so, otherwise a FakeEditor
 * whose user edits are passed on as wasModified.
 */
#include "tests/support/fakeannotation.h"

#include "tests/support/fakeeditor.h"

namespace zelmora::Test {

FakeAnnotation::FakeAnnotation(const Setup& setup)
    : m_setup(setup)
{ }

QWidget* FakeAnnotation::createWidget()
{
    if (!m_setup.hasEditor) {
        return nullptr;
    }
    auto* editor = new FakeEditor(m_setup.contents, m_setup.editorSize);
    connect(editor, &QLineEdit::textEdited, this, &Model::Annotation::wasModified);
    return editor;
}

} // namespace zelmora::Test

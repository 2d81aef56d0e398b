/*
 * Builds the editor for a field from its setup, or none when the setup has no editor.
 */
#include "tests/support/fakeformfield.h"

#include "tests/support/fakeeditor.h"

namespace zelmora::Test {

FakeFormField::FakeFormField(const Setup& setup)
    : m_setup(setup)
{ }

QWidget* FakeFormField::createWidget()
{
    if (!m_setup.hasEditor) {
        return nullptr;
    }
    auto* editor = new FakeEditor(m_setup.name, m_setup.editorSize);
    // textEdited fires only for user edits, so only those report the field modified.
    connect(editor, &QLineEdit::textEdited, this, &Model::FormField::wasModified);
    return editor;
}

} // namespace zelmora::Test

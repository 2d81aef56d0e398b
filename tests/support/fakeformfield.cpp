#include "fakeformfield.h"

#include "fakeeditor.h"

namespace zelmora::Test {

FakeFormField::FakeFormField(const Spec& spec)
    : m_spec(spec)
{ }

QWidget* FakeFormField::createWidget()
{
    if (!m_spec.hasEditor) {
        return nullptr;
    }
    auto* editor = new FakeEditor(m_spec.name, m_spec.editorSize);
    connect(editor, &QLineEdit::textEdited, this, &Model::FormField::wasModified);
    return editor;
}

} // namespace zelmora::Test
